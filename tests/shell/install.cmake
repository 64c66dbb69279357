# The install rules of the game: installed into a throw-away prefix, started from PATH.
if(TARGET install_test AND TARGET vortaxe)
  add_dependencies(install_test vortaxe vtx_data)
  target_compile_definitions(install_test PRIVATE CMAKE_COMMAND="${CMAKE_COMMAND}"
                                                  VTX_BUILD_DIR="${CMAKE_BINARY_DIR}")
endif()
