# The level tests read the sample content from the packed archive the build makes.
foreach(t level_memory_test level_sample_test)
  if(TARGET ${t} AND TARGET vtx_data)
    add_dependencies(${t} vtx_data)
  endif()
endforeach()
