# Tests of the game layers that isolate the menu: the real menu is linked
# into every test program, so these reach the recording doubles of its
# opening (hero_service_doubles.cpp) and of its closing, frame and page
# switch (main_loop_doubles.cpp) through --wrap.
foreach(t hero_flight_test actor_hooks_test level_menu_hooks_test level_start_test)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE "-Wl,--wrap=_ZN5CMenu4OpenEv")
  endif()
endforeach()
foreach(t main_loop_test console_commands_test)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE "-Wl,--wrap=_ZN5CMenu4OpenEv" "-Wl,--wrap=_ZN5CMenu5CloseEv"
      "-Wl,--wrap=_ZN5CMenu4DrawEv" "-Wl,--wrap=_ZN5CMenu7SetMenuEii")
  endif()
endforeach()
