# Notes tests build the app's services (the root) over a temporary store; the version history
# talks to the loopback test backend.
target_link_libraries(test_Notes PRIVATE TevMacApp TevTestBackend)
