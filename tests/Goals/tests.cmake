# The column tests write goals to a real store under the app's services.
target_link_libraries(test_Goals PRIVATE TevMacApp)
