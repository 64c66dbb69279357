# The level-run tests load the sample mission from the packed archive, with
# the real level loader and level start: the level library comes first on
# their link lines, ahead of the start-up's recording doubles of both.
foreach(t level_start_test level_run_scene_test in_game_frame_test)
  if(TARGET ${t})
    get_target_property(libs ${t} LINK_LIBRARIES)
    set_property(TARGET ${t} PROPERTY LINK_LIBRARIES vtx_level ${libs})
    if(TARGET vtx_data)
      add_dependencies(${t} vtx_data)
    endif()
  endif()
endforeach()
