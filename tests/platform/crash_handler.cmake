# The crash probe: sets up the porting utilities and crashes on request. Its
# symbols are exported so that the stack dump can name its functions.
add_executable(crash_probe ${CMAKE_SOURCE_DIR}/tests/platform/crash_probe_main.cpp)
target_link_libraries(crash_probe PRIVATE vtx_shell)
set_target_properties(crash_probe PROPERTIES ENABLE_EXPORTS ON)
foreach(t crash_handler_test tfp_utils_test)
  if(TARGET ${t})
    add_dependencies(${t} crash_probe)
    target_compile_definitions(${t} PRIVATE CRASH_PROBE_PATH="$<TARGET_FILE:crash_probe>")
  endif()
endforeach()
