// Compiler features the library's sources ask for by name rather than by platform.
#pragma once

// KSC_HAVE_INT128: a 128-bit integer type, detail::Int128 and detail::Uint128 (gcc and clang on
// 64-bit targets, MinGW-w64 included).
#if defined(__SIZEOF_INT128__)
#define KSC_HAVE_INT128 1
namespace KelvoSimCommon::detail {
__extension__ using Int128 = __int128;
__extension__ using Uint128 = unsigned __int128;
}  // namespace KelvoSimCommon::detail
#else
#define KSC_HAVE_INT128 0
#endif
