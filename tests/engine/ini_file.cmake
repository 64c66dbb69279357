# The archive test packs its fixture with the project's packer.
if(TARGET ini_file_test AND TARGET vtxpack)
  add_dependencies(ini_file_test vtxpack)
endif()
