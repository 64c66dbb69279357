# The page tests take the menu's own sources as objects, as the menu test
# does, ahead of the weak doubles of the test support library.
foreach(t menu_widgets_test menu_options_test menu_save_test menu_online_test)
  if(TARGET ${t})
    file(GLOB VTX_MENU_PAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/menu*.cpp)
    target_sources(${t} PRIVATE ${VTX_MENU_PAGE_SOURCES})
  endif()
endforeach()
# The save pages' loads reach a recorder of game-flow command 3 that accepts
# or refuses a slot as the test says.
if(TARGET menu_save_test)
  target_link_options(menu_save_test PRIVATE "-Wl,--wrap=_Z18RunGameFlowCommandii")
endif()
