# The probe helper opens the shared OpenAL device in a process of its own, so
# that each test sees a first open (and its probe child) afresh.
add_executable(openal_probe ${CMAKE_SOURCE_DIR}/tests/platform/openal_probe_main.cpp)
target_link_libraries(openal_probe PRIVATE vtx_shell)
if(TARGET openal_device_test)
  add_dependencies(openal_device_test openal_probe)
  target_compile_definitions(openal_device_test PRIVATE OPENAL_PROBE_PATH="$<TARGET_FILE:openal_probe>")
endif()
