# The checkpoint run plays the real vortaxe on the packed data.
if(TARGET checkpoint_run_test AND TARGET vortaxe)
  add_dependencies(checkpoint_run_test vortaxe vtx_data)
  target_compile_definitions(checkpoint_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
