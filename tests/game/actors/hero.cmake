# The hero, ship model and weapon tests share doubles of the level-flow and
# menu services their modules call.
foreach(t weapon_test hero_model_test hero_test)
  if(TARGET ${t})
    target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/game/actors/hero_service_doubles.cpp)
  endif()
endforeach()
