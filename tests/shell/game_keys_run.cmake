# The game keys on the new-game page and under the console, on the real vortaxe.
if(TARGET game_keys_run_test AND TARGET vortaxe)
  add_dependencies(game_keys_run_test vortaxe vtx_data)
  target_compile_definitions(game_keys_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
