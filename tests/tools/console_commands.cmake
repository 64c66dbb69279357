# The console command tests load real levels and run the real level start,
# profile saves and shut-down sequence: the tools, shell and level libraries
# come first on the link line, ahead of the recording doubles of those
# services in the test support library.
if(TARGET console_commands_test)
  get_target_property(libs console_commands_test LINK_LIBRARIES)
  set_property(TARGET console_commands_test PROPERTY LINK_LIBRARIES
    vtx_tools vtx_shell vtx_level ${libs})
  if(TARGET vtx_data)
    add_dependencies(console_commands_test vtx_data)
  endif()
endif()
