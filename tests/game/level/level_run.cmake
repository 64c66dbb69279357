# The level-run tests load the sample mission from the packed archive.
foreach(t level_start_test level_run_scene_test in_game_frame_test)
  if(TARGET ${t} AND TARGET vtx_data)
    add_dependencies(${t} vtx_data)
  endif()
endforeach()
