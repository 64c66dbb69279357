# The console's keys over the failed screen, on the real vortaxe.
if(TARGET console_keys_run_test AND TARGET vortaxe)
  add_dependencies(console_keys_run_test vortaxe vtx_data)
  target_compile_definitions(console_keys_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
