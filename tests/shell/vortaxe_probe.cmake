# vortaxe_probe: the game's main sequence with recording doubles of the
# services not built yet; the end-to-end start-up tests run it.
# The levels, the hero's load and the level start are real; the level start
# is wrapped to record when it runs. The in-game frame is an object of its
# own, ahead of the main loop's recording double, so that levels play: their
# starters and triggers run and end them. The menu is the game's.
add_executable(vortaxe_probe ${CMAKE_SOURCE_DIR}/tests/shell/vortaxe_probe_main.cpp
  ${CMAKE_SOURCE_DIR}/game/level/in_game_frame.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/startup_service_doubles.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/level_service_doubles.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/enemy_service_doubles.cpp)
target_link_libraries(vortaxe_probe PRIVATE vtx_shell vtx_test_support)
target_link_options(vortaxe_probe PRIVATE "-Wl,--wrap=_Z10StartLevelv")
set_target_properties(vortaxe_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(TARGET startup_test)
  add_dependencies(startup_test vortaxe_probe vtxpack vtx_data)
  target_compile_definitions(startup_test PRIVATE
    VORTAXE_PROBE="$<TARGET_FILE:vortaxe_probe>" VTXPACK="$<TARGET_FILE:vtxpack>")
endif()
if(TARGET startup_test)
  find_package(X11 REQUIRED)
  target_link_libraries(startup_test PRIVATE X11::X11)
endif()
