# The online pages' run on the game's program with the score server: the
# program (one variable), the packed data, the server, X11 for the window's
# picture.
set(VTX_ONLINE_RUN_PROGRAM vortaxe)
if(TARGET menu_online_run_test)
  add_dependencies(menu_online_run_test ${VTX_ONLINE_RUN_PROGRAM} vtxscores)
  if(TARGET vtx_data)
    add_dependencies(menu_online_run_test vtx_data)
  endif()
  target_compile_definitions(menu_online_run_test PRIVATE
    VTX_GAME_PROGRAM="$<TARGET_FILE:${VTX_ONLINE_RUN_PROGRAM}>")
  find_package(X11 REQUIRED)
  target_link_libraries(menu_online_run_test PRIVATE X11::X11)
endif()
