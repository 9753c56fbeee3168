// Marking memory unaddressable under AddressSanitizer (and addressable again before it is freed or
// reused); nothing in other builds. The host poisons the slack it leaves after the values it hands
// out, so a read past them is reported.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KSC_HOST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KSC_HOST_ASAN 1
#endif
#ifdef KSC_HOST_ASAN
#include <sanitizer/asan_interface.h>
#define KSC_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KSC_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KSC_POISON(p, n) static_cast<void>(0)
#define KSC_UNPOISON(p, n) static_cast<void>(0)
#endif
