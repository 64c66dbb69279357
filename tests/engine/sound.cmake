# The sound manager test packs its archive fixture with the project's packer.
if(TARGET sound_test AND TARGET vtxpack)
  add_dependencies(sound_test vtxpack)
endif()
