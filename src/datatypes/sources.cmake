list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/element_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/predicates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_report.cpp
)

# The interleaving kernels and their choice (interleave.h): an object library of the library's,
# which the tests link as well, to run every kernel table directly. On x86-64 with gcc or clang
# (MinGW included) it adds the SSE2 table, the AVX2 table and the AVX-512 table, whose sources alone
# are compiled for AVX2 and for AVX-512 F, BW and VL; the library picks those tables at run time
# only where the processor and the system support them, so the build still runs on any x86-64
# processor. Elsewhere the portable table serves.
add_library(ksc_interleave OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/interleave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interleave_portable.cpp
)
target_include_directories(ksc_interleave PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(ksc_interleave PRIVATE ksc_build_flags)
set_target_properties(ksc_interleave PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(_ksc_avx2_source ${CMAKE_CURRENT_LIST_DIR}/interleave_avx2.cpp)
  set(_ksc_avx512_source ${CMAKE_CURRENT_LIST_DIR}/interleave_avx512.cpp)
  target_sources(ksc_interleave PRIVATE ${CMAKE_CURRENT_LIST_DIR}/interleave_sse2.cpp
                                        ${_ksc_avx2_source} ${_ksc_avx512_source})
  target_compile_definitions(ksc_interleave PUBLIC KSC_INTERLEAVE_X86=1)
  set(_ksc_avx2_flags -mavx2)
  set(_ksc_avx512_flags -mavx2 -mavx512f -mavx512bw -mavx512vl)
  if(WIN32)
    # 64-bit Windows keeps the stack only 16-byte aligned and gcc cannot realign it there, so an
    # aligned move of a 32- or 64-byte register to the stack would fault. gcc 12 spills with
    # unaligned moves already; the assembler option turns any aligned move left into an unaligned
    # one.
    list(APPEND _ksc_avx2_flags -Wa,-muse-unaligned-vector-move)
    list(APPEND _ksc_avx512_flags -Wa,-muse-unaligned-vector-move)
  endif()
  set_source_files_properties(${_ksc_avx2_source} PROPERTIES COMPILE_OPTIONS "${_ksc_avx2_flags}")
  set_source_files_properties(${_ksc_avx512_source}
                              PROPERTIES COMPILE_OPTIONS "${_ksc_avx512_flags}")
endif()
