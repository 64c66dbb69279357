# The reload tests load whole levels: they take the real loader as objects of
# their own, which come before the start-up probe's doubles, and read the
# sample content from the packed archive.
if(TARGET level_reload_test)
  target_sources(level_reload_test PRIVATE ${CMAKE_SOURCE_DIR}/game/level/level_loader.cpp
                                           ${CMAKE_SOURCE_DIR}/game/level/level_link.cpp)
  if(TARGET vtx_data)
    add_dependencies(level_reload_test vtx_data)
  endif()
endif()
foreach(t level_editor_test tile_palette_test)
  if(TARGET ${t} AND TARGET vtx_data)
    add_dependencies(${t} vtx_data)
  endif()
endforeach()
