# The timeline store's tests read a real store file through the app's services.
target_link_libraries(test_Calendar PRIVATE TevMacApp)
