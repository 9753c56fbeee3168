list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/element_converter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_dims.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_params_from_dialog.cpp
)

# The converter's kernels (converter_kernels.h) are compiled portably into element_converter.cpp
# and, on x86-64 with gcc or clang (MinGW included), once more for AVX2 in a source of their own,
# which the converter chooses only where the processor runs AVX2 (as the interleaving kernels are
# chosen, src/datatypes/sources.cmake, whose processor facts it reads).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(_ksc_converter_avx2 ${CMAKE_CURRENT_LIST_DIR}/converter_kernels_avx2.cpp)
  list(APPEND KSC_SOURCES ${_ksc_converter_avx2})
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/element_converter.cpp
                              PROPERTIES COMPILE_DEFINITIONS KSC_CONVERTER_X86=1)
  set(_ksc_converter_flags -mavx2)
  if(WIN32)
    # As for the interleaving kernels: no aligned moves of 32-byte registers to the stack.
    list(APPEND _ksc_converter_flags -Wa,-muse-unaligned-vector-move)
  endif()
  set_source_files_properties(${_ksc_converter_avx2}
                              PROPERTIES COMPILE_OPTIONS "${_ksc_converter_flags}")
endif()
