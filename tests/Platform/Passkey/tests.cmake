# The device-status table needs libfido2's own codes.
if(TARGET test_PlatformPasskey)
  target_link_libraries(test_PlatformPasskey PRIVATE PkgConfig::FIDO2 TevPlatformAsync)
endif()
