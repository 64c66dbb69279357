# save_write_loop: a small process that writes a save over and over through
# the atomic writer, for the kill test of profile_save_test. It holds only
# the writer, so that starting it a thousand times stays cheap.
add_executable(save_write_loop ${CMAKE_SOURCE_DIR}/tests/game/level/save_write_loop_main.cpp
  ${CMAKE_SOURCE_DIR}/platform/atomic_file.cpp)
target_include_directories(save_write_loop PRIVATE ${CMAKE_SOURCE_DIR})
if(TARGET profile_save_test)
  add_dependencies(profile_save_test save_write_loop)
  target_compile_definitions(profile_save_test PRIVATE
    SAVE_WRITE_LOOP="$<TARGET_FILE:save_write_loop>")
endif()
