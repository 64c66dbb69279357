# The save pages' end-to-end runs drive the game under Xvfb.
if(TARGET menu_save_run_test)
  add_dependencies(menu_save_run_test vortaxe vtx_data)
  target_compile_definitions(menu_save_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
