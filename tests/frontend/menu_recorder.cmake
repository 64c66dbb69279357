# The menu page and hangar panel tests record the page switches and closings
# the pages ask for (tests/support/menu_call_recorder.h); the real ones run.
foreach(t menu_cargo_test menu_hangar_test menu_ship_test menu_item_page_test menu_shop_test
    menu_panels_test)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE "-Wl,--wrap=_ZN5CMenu7SetMenuEii" "-Wl,--wrap=_ZN5CMenu5CloseEv"
      "-Wl,--wrap=_ZN5CMenu9OnConfirmEv")
  endif()
endforeach()
