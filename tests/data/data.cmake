# The content check reads the campaign from the packed archive the build
# makes, with the real level loader taken as objects of its own (as the level
# tests do, ahead of the start-up probe's doubles).
if(TARGET campaign_content_test)
  if(TARGET vtx_data)
    add_dependencies(campaign_content_test vtx_data)
  endif()
  target_sources(campaign_content_test PRIVATE ${CMAKE_SOURCE_DIR}/game/level/level_loader.cpp
                                              ${CMAKE_SOURCE_DIR}/game/level/level_link.cpp)
endif()
if(TARGET packed_data_test AND TARGET vtx_data)
  add_dependencies(packed_data_test vtx_data)
endif()
# The flight check plays the campaign's missions on the real level library,
# which comes first on its link line, ahead of the start-up probe's doubles.
if(TARGET campaign_flight_test)
  get_target_property(libs campaign_flight_test LINK_LIBRARIES)
  set_property(TARGET campaign_flight_test PROPERTY LINK_LIBRARIES vtx_level ${libs})
  if(TARGET vtx_data)
    add_dependencies(campaign_flight_test vtx_data)
  endif()
endif()
# The shop's weapons fly on the real level library too.
if(TARGET shop_weapons_test)
  get_target_property(libs shop_weapons_test LINK_LIBRARIES)
  set_property(TARGET shop_weapons_test PROPERTY LINK_LIBRARIES vtx_level ${libs})
  if(TARGET vtx_data)
    add_dependencies(shop_weapons_test vtx_data)
  endif()
endif()
