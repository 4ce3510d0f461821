#pragma once
// Switches the leak checker off around what the SDL and GL drivers keep for the process's life.
// gcc names the sanitizer with a macro, clang with a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AIRBORNE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(AIRBORNE_ASAN)
#include <sanitizer/lsan_interface.h>
#define AIRBORNE_LSAN_DISABLE() __lsan_disable()
#define AIRBORNE_LSAN_ENABLE() __lsan_enable()
#else
#define AIRBORNE_LSAN_DISABLE() (void)0
#define AIRBORNE_LSAN_ENABLE() (void)0
#endif
