# The GL probe: loads the GL libraries like start-up and prints what it found.
add_executable(gl_probe ${CMAKE_SOURCE_DIR}/tests/platform/gl_probe_main.cpp)
target_link_libraries(gl_probe PRIVATE vtx_shell)
if(TARGET tfp_gl_test)
  add_dependencies(tfp_gl_test gl_probe)
  target_compile_definitions(tfp_gl_test PRIVATE GL_PROBE="$<TARGET_FILE:gl_probe>")
endif()
