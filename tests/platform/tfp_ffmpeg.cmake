# The on-demand library test reads the game program's library list.
if(TARGET tfp_ffmpeg_test)
  add_dependencies(tfp_ffmpeg_test vortaxe)
  target_compile_definitions(tfp_ffmpeg_test PRIVATE VORTAXE_PROGRAM="$<TARGET_FILE:vortaxe>")
endif()
