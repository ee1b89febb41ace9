# The plan tests build the app's services (the root) over a temporary store.
target_link_libraries(test_Day PRIVATE TevMacApp)
