# The player's files beside every file the real vortaxe writes in a game.
if(TARGET atomic_file_run_test AND TARGET vortaxe)
  add_dependencies(atomic_file_run_test vortaxe)
  if(TARGET vtx_data)
    add_dependencies(atomic_file_run_test vtx_data)
  endif()
  target_compile_definitions(atomic_file_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
