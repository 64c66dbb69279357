# The message-box probe: one box from the command line, driven by the tests under Xvfb.
add_executable(message_box_probe ${CMAKE_SOURCE_DIR}/tests/platform/message_box_probe_main.cpp)
target_link_libraries(message_box_probe PRIVATE vtx_shell)
if(TARGET tfp_misc_test)
  add_dependencies(tfp_misc_test message_box_probe)
  target_compile_definitions(tfp_misc_test PRIVATE MESSAGE_BOX_PROBE="$<TARGET_FILE:message_box_probe>")
  target_link_libraries(tfp_misc_test PRIVATE PkgConfig::X11)
endif()
