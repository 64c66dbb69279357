# A small shared library that the library-search tests copy under various names.
add_library(vtx_fake_library SHARED ${CMAKE_SOURCE_DIR}/tests/platform/fake_library.c)
if(TARGET tfp_library_test)
  add_dependencies(tfp_library_test vtx_fake_library)
  target_compile_definitions(tfp_library_test PRIVATE VTX_FAKE_LIBRARY="$<TARGET_FILE:vtx_fake_library>")
endif()
