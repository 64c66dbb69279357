# The score service's tests link its modules; the service tests start the
# program itself.
foreach(t score_store_test score_service_test work_pool_test login_guard_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE vtxscores_core)
    add_dependencies(${t} vtxscores)
  endif()
endforeach()
