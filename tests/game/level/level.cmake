# The level tests read the sample content from the packed archive the build makes.
foreach(t level_memory_test level_sample_test)
  if(TARGET ${t} AND TARGET vtx_data)
    add_dependencies(${t} vtx_data)
  endif()
endforeach()
# The start-up probe keeps recording doubles of LoadLevel, FreeLevel and
# FindLevelIndex in the test support library; the level tests take the real
# loader as objects of their own, which come before any double.
foreach(t level_loader_test level_link_test level_sound_test level_memory_test level_sample_test)
  if(TARGET ${t})
    target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/game/level/level_loader.cpp
                                ${CMAKE_SOURCE_DIR}/game/level/level_link.cpp)
  endif()
endforeach()
