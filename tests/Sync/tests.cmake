# Sync tests build the app's services (the root) over temporary stores and talk to the
# loopback test backend.
if(TARGET test_Sync)
  target_link_libraries(test_Sync PRIVATE TevMacApp TevTestBackend)
endif()

# The soak runs as its own entry, bounded in rounds and time.
if(TARGET test_Sync)
  set_property(TEST test_Sync APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-Soak.*")
  add_test(NAME test_SyncSoak COMMAND test_Sync --gtest_filter=Soak.*)
  # Long: started early (COST) so it does not run alone at the end of a parallel ctest.
  set_tests_properties(test_SyncSoak PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" COST 500)
endif()
