# The save pages' end-to-end runs drive the probe under Xvfb.
if(TARGET menu_save_run_test)
  add_dependencies(menu_save_run_test vortaxe_probe vtx_data)
  target_compile_definitions(menu_save_run_test PRIVATE VORTAXE_PROBE="$<TARGET_FILE:vortaxe_probe>")
endif()
