# The program's build configuration: the values an installed build reads at start-up.
# Each can be overridden at configure time (-DTEV_BACKEND_HOST=...). A value that is
# empty or begins with "$" makes the program refuse to start.
set(TEV_BUNDLE_IDENTIFIER "com.brindlewharf.tev" CACHE STRING "Bundle identifier (data folder name)")
set(TEV_BACKEND_HOST "api.tev.invalid" CACHE STRING "Backend host; the base URL is https:// plus the host")
set(TEV_CUSTOM_URL_SCHEME "tev" CACHE STRING "Deep-link URL scheme")
set(TEV_APP_GROUP_IDENTIFIER "group.com.brindlewharf.tev" CACHE STRING "Shared container identifier")
set(TEV_ANALYTICS_API_KEY "tev-local" CACHE STRING "Analytics client API key")
set(TEV_CRASH_REPORTER_DSN "local@localhost/0" CACHE STRING "Crash reporter DSN")
set(TEV_WEBSITE_HOST "tev.invalid" CACHE STRING "The product's website host: Help, privacy and terms pages")
set(TEV_UPDATE_FEED_PUBLIC_KEY "" CACHE STRING "Update feed public key (empty: no updater)")
# A PEM file of CA certificates trusted beside the system's, for the backend only (empty:
# the system's alone). The shipped build leaves it empty; the test-backend build names the
# loopback backend's CA.
set(TEV_EXTRA_CA_CERTIFICATE "" CACHE STRING "Extra CA certificate file (PEM) trusted beside the system's")

set(TEV_BUILD_CONFIGURATION_FILE ${CMAKE_BINARY_DIR}/TevBuildConfiguration.json)
configure_file(${CMAKE_CURRENT_LIST_DIR}/TevBuildConfiguration.json.in ${TEV_BUILD_CONFIGURATION_FILE} @ONLY)
