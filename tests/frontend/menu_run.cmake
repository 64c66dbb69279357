# The menu's end-to-end runs drive the game program under Xvfb; the one
# variable below names it (a target defined in any tests list).
set(VTX_MENU_RUN_PROGRAM vortaxe)
if(TARGET menu_run_test)
  add_dependencies(menu_run_test ${VTX_MENU_RUN_PROGRAM} vtx_data)
  target_compile_definitions(menu_run_test PRIVATE
    VTX_GAME_PROGRAM="$<TARGET_FILE:${VTX_MENU_RUN_PROGRAM}>")
endif()
