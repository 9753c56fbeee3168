# Warning flags, sanitizer sets and visibility shared by every target of the project.

add_library(ksc_build_flags INTERFACE)
if(MSVC)
  # Standard conformance, UTF-8 sources, and __cplusplus telling the truth (not verified here).
  target_compile_options(ksc_build_flags INTERFACE /W4 /permissive- /utf-8 /Zc:__cplusplus)
  # The DLLs' interfaces are C++ with standard-library members and bases by design (their users
  # need the same compiler), which C4251 and C4275 would report on every exported class.
  target_compile_options(ksc_build_flags INTERFACE /wd4251 /wd4275)
  if(KSC_WARNINGS_AS_ERRORS)
    target_compile_options(ksc_build_flags INTERFACE /WX)
  endif()
else()
  target_compile_options(ksc_build_flags INTERFACE -Wall -Wextra -Wpedantic)
  if(KSC_WARNINGS_AS_ERRORS)
    target_compile_options(ksc_build_flags INTERFACE -Werror)
  endif()
endif()

if(KSC_SANITIZE STREQUAL "address-undefined")
  set(_ksc_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Casting NaN or an out-of-range double to an integer is undefined; gcc checks it only on request.
    list(APPEND _ksc_san -fsanitize=float-cast-overflow)
  endif()
  add_compile_options(${_ksc_san})
  add_link_options(${_ksc_san})
elseif(KSC_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(KSC_TSAN=1)
elseif(NOT KSC_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown KSC_SANITIZE value '${KSC_SANITIZE}'")
endif()

if(KSC_BUILD_FUZZERS)
  # Coverage instrumentation for everything; the fuzz executables add the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
