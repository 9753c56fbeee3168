# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain (the POSIX threading model,
# whose libstdc++ has std::thread and std::mutex). Libraries and headers are looked up only under
# the toolchain's own root; the header-only libraries the build needs from the build machine are
# handed over one by one (cmake/WindowsDeps.cmake), never its whole /usr/include.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_ksc_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_ksc_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_ksc_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_ksc_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_ksc_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Installed with the Windows package (<prefix>/share/kelvo_sim_common/, beside the wine runner),
# the file also points a block project at that package: the package's prefix joins the search root,
# so that find_package(kelvo_sim_common) finds it, and the runner becomes the test emulator (unless
# the project names another), so that ctest runs the project's tests under wine64.
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
  get_filename_component(_ksc_package_prefix "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
  list(APPEND CMAKE_FIND_ROOT_PATH "${_ksc_package_prefix}")
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
  endif()
endif()
