# The intro script remakes the committed movie byte for byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME ContentScripts.IntroRemadeByteForByte
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/scripts/make_intro_test.py)
set_tests_properties(ContentScripts.IntroRemadeByteForByte PROPERTIES TIMEOUT 300)
