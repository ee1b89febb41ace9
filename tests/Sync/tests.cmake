# Sync tests build the app's services (the root) over temporary stores and talk to the
# loopback test backend.
if(TARGET test_Sync)
  target_link_libraries(test_Sync PRIVATE TevMacApp TevTestBackend)
endif()
