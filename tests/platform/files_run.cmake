# Damaged and unusual files at the real vortaxe's start-up.
if(TARGET files_run_test AND TARGET vortaxe)
  add_dependencies(files_run_test vortaxe)
  if(TARGET vtx_data)
    add_dependencies(files_run_test vtx_data)
  endif()
  target_compile_definitions(files_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
