/// @file
/// Export macro of the stand-in host library (kelvo_host): the host's interface headers and the
/// test kit's headers mark with KELVO_HOST_API every function, class and variable that code outside
/// the host library uses. Header-only inline functions and classes need no mark.
///
/// On Windows the host is a DLL and exports exactly what carries the mark: KELVO_HOST_API is
/// __declspec(dllexport) while the host builds (KELVO_HOST_BUILDING_LIBRARY, set by its build) and
/// __declspec(dllimport) for every user. On Linux it is the default visibility attribute and the
/// host is built with hidden visibility, so its shared object exports the same set.
#pragma once

#if defined(_WIN32)
#if defined(KELVO_HOST_BUILDING_LIBRARY)
#define KELVO_HOST_API __declspec(dllexport)
#else
#define KELVO_HOST_API __declspec(dllimport)
#endif
#else
#define KELVO_HOST_API __attribute__((visibility("default")))
#endif
