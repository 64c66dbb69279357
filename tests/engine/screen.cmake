# The screen test draws pictures that it packs with the project's packer.
if(TARGET screen_test AND TARGET vtxpack)
  add_dependencies(screen_test vtxpack)
endif()
