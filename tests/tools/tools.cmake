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
# The editor's run on the probe: the program, the packed data, X11 for the
# window's picture.
if(TARGET level_editor_run_test)
  add_dependencies(level_editor_run_test vortaxe_probe)
  if(TARGET vtx_data)
    add_dependencies(level_editor_run_test vtx_data)
  endif()
  target_compile_definitions(level_editor_run_test PRIVATE
    VORTAXE_PROBE="$<TARGET_FILE:vortaxe_probe>")
  find_package(X11 REQUIRED)
  target_link_libraries(level_editor_run_test PRIVATE X11::X11)
endif()
# The F9 run plays the real vortaxe on the packed data.
if(TARGET level_reload_run_test AND TARGET vortaxe)
  add_dependencies(level_reload_run_test vortaxe vtx_data)
  target_compile_definitions(level_reload_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
# The console's level run plays the real vortaxe on the packed data.
if(TARGET console_level_run_test AND TARGET vortaxe)
  add_dependencies(console_level_run_test vortaxe vtx_data)
  target_compile_definitions(console_level_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
