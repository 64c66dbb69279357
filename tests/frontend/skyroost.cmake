# The online client's loopback tests start the score server.
foreach(t skyroost_client_test skyroost_events_test menu_online_test)
  if(TARGET ${t})
    add_dependencies(${t} vtxscores)
  endif()
endforeach()
# The client test reads the service's store back.
if(TARGET skyroost_client_test)
  target_link_libraries(skyroost_client_test PRIVATE vtxscores_core)
endif()
