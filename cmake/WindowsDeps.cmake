# The dependencies of the Windows cross build. Boost (call_once, numeric_cast, exception), fmt
# (header-only) and utf8cpp are header-only libraries taken from the build machine through a small
# include directory of links, so that the cross compiler sees nothing else of /usr/include.
# GoogleTest is built from the sources Debian ships. Tests and programs run under wine64 through
# the emulator script, which also finds the MinGW runtime DLLs.

set(KSC_CROSS_INCLUDE ${PROJECT_BINARY_DIR}/cross-include)
set(KSC_UTF8CPP_INCLUDE ${KSC_CROSS_INCLUDE}/utf8cpp)
file(MAKE_DIRECTORY ${KSC_CROSS_INCLUDE})
# The installed package takes Boost's headers from the same directory (its package file).
set(KSC_CROSS_BOOST_DIR /usr/include)
foreach(dir boost fmt utf8cpp)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${KSC_CROSS_INCLUDE}/${dir} SYMBOLIC)
endforeach()

# Imported targets under the names find_package gives on Linux, so that targets and the installed
# package refer to them the same way on both platforms.
add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers SYSTEM INTERFACE ${KSC_CROSS_INCLUDE})
add_library(Boost::thread INTERFACE IMPORTED)
target_link_libraries(Boost::thread INTERFACE Boost::headers)

add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${KSC_CROSS_INCLUDE})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

add_library(utf8cpp INTERFACE IMPORTED)
target_include_directories(utf8cpp SYSTEM INTERFACE ${KSC_UTF8CPP_INCLUDE})

# Programs and DLLs share one directory, where Windows looks for a program's DLLs first, and where
# the host's loader finds the code-generation module by its bare name.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# The MinGW runtime DLLs stay shared: diagnostics are C++ exceptions thrown in one DLL and caught
# in another, which needs one libstdc++ and one unwinder for the whole process.
set(KSC_MINGW_RUNTIME_DLLS)
set(KSC_MINGW_RUNTIME_DIRS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The MinGW runtime ${dll} is missing: run scripts/install-deps.sh")
  endif()
  file(REAL_PATH ${path} path)
  get_filename_component(dir ${path} DIRECTORY)
  list(APPEND KSC_MINGW_RUNTIME_DLLS ${path})
  list(APPEND KSC_MINGW_RUNTIME_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES KSC_MINGW_RUNTIME_DIRS)

# The emulator: wine64 with a prefix of the build tree's own and the runtime DLLs on WINEPATH.
set(KSC_WINE64 /usr/lib/wine/wine64 CACHE FILEPATH "wine64 loader that runs the Windows programs")
set(KSC_WINESERVER /usr/lib/wine/wineserver CACHE FILEPATH "wineserver of that wine64")
set(KSC_WINEPREFIX ${PROJECT_BINARY_DIR}/wine)
set(KSC_WINE_TMPDIR /tmp CACHE PATH "TMPDIR of every wine client and server of the build (pinned)")
list(JOIN KSC_MINGW_RUNTIME_DIRS " " KSC_WINE_DLL_DIRS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)

# The runner installed with the package (share/kelvo_sim_common/, beside the toolchain file): the
# package's bin/, which holds the MinGW runtime too, on WINEPATH, and one wine prefix for every
# block project of the user (KSC_WINEPREFIX, by default in the user's cache directory), since a
# prefix takes seconds to create and some hundred megabytes.
set(KSC_WINEPREFIX [=[${KSC_WINEPREFIX:-${XDG_CACHE_HOME:-${HOME}/.cache}/kelvo_sim_common/wine}]=])
set(KSC_WINE_DLL_DIRS [=["$(cd "$(dirname "$0")/../../bin" && pwd)"]=])
configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${PROJECT_BINARY_DIR}/installed/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)
