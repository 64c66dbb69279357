# vortaxe_probe: the game's main sequence with recording doubles of the
# services not built yet; the end-to-end start-up tests run it.
# The levels, the hero's load, the level start, the in-game frame and the
# menu are the game's; the probe records when each level starts (through
# g_LevelFlowServices).
add_executable(vortaxe_probe ${CMAKE_SOURCE_DIR}/tests/shell/vortaxe_probe_main.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/startup_service_doubles.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/level_service_doubles.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/enemy_service_doubles.cpp)
target_link_libraries(vortaxe_probe PRIVATE vtx_shell vtx_test_support)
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
