# The quit keys, signals, console typing and display failure on the real vortaxe.
if(TARGET quit_run_test AND TARGET vortaxe)
  add_dependencies(quit_run_test vortaxe)
  if(TARGET vtx_data)
    add_dependencies(quit_run_test vtx_data)
  endif()
  target_compile_definitions(quit_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
