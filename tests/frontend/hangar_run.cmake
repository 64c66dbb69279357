# The hangar's end-to-end runs on the real game: the program, the packed data,
# X11 for the window's pictures. Each run plays for a minute or two.
if(TARGET hangar_run_test AND TARGET vortaxe)
  add_dependencies(hangar_run_test vortaxe)
  if(TARGET vtx_data)
    add_dependencies(hangar_run_test vtx_data)
  endif()
  target_compile_definitions(hangar_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
  find_package(X11 REQUIRED)
  target_link_libraries(hangar_run_test PRIVATE X11::X11)
endif()
