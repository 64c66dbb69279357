# The end-to-end driver's own test runs the game program.
if(TARGET game_run_test AND TARGET vortaxe)
  add_dependencies(game_run_test vortaxe vtx_data)
  target_compile_definitions(game_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
