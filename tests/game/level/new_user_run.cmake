# The new user's whole game on the real vortaxe and the bundled data.
if(TARGET new_user_run_test AND TARGET vortaxe)
  add_dependencies(new_user_run_test vortaxe)
  if(TARGET vtx_data)
    add_dependencies(new_user_run_test vtx_data)
  endif()
  target_compile_definitions(new_user_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
