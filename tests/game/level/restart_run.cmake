# The restart run plays the real vortaxe on the packed data, and writes its
# earlier campaign from the same archive.
if(TARGET restart_run_test AND TARGET vortaxe)
  add_dependencies(restart_run_test vortaxe vtx_data)
  target_compile_definitions(restart_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
