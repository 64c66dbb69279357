# The music script remakes the committed tracks byte for byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME ContentScripts.MusicRemadeByteForByte
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/scripts/make_music_test.py)
set_tests_properties(ContentScripts.MusicRemadeByteForByte PROPERTIES TIMEOUT 300)
