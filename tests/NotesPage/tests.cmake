# The note page's tests open note editors over the app's services on a temporary store.
target_link_libraries(test_NotesPage PRIVATE TevMacApp)
