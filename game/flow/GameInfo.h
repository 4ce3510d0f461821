#pragma once
namespace game { const char* gameName(); }
