# The link test's own TLS peers call GnuTLS directly.
if(TARGET tether_link_test)
  target_link_libraries(tether_link_test PRIVATE PkgConfig::GNUTLS)
endif()
