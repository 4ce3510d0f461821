#pragma once
namespace kit { const char* kitName(); }
