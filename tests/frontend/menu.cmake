# The menu test takes the menu's own sources as objects, which come before
# the weak doubles of the test support library (the main loop's and the
# hero's tests keep those).
if(TARGET menu_test)
  file(GLOB VTX_MENU_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/menu*.cpp)
  target_sources(menu_test PRIVATE ${VTX_MENU_SOURCES})
endif()
