# The campaign run plays the real vortaxe on the packed data, and writes its
# saved game from the same archive.
if(TARGET campaign_run_test AND TARGET vortaxe)
  add_dependencies(campaign_run_test vortaxe vtx_data)
  target_compile_definitions(campaign_run_test PRIVATE VORTAXE_BINARY="$<TARGET_FILE:vortaxe>")
endif()
