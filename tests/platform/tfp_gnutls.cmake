# The loader test reads the game program's dynamic section.
if(TARGET tfp_gnutls_test AND TARGET vortaxe)
  add_dependencies(tfp_gnutls_test vortaxe)
endif()
