# The loopback test backend: a library that network tests link, and a small program that
# end-to-end runs start beside the application.
file(GLOB TEV_TEST_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
list(FILTER TEV_TEST_BACKEND_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(TevTestBackend STATIC ${TEV_TEST_BACKEND_SOURCES})
set_target_properties(TevTestBackend PROPERTIES AUTOMOC ON)
target_include_directories(TevTestBackend PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR})
target_compile_options(TevTestBackend PRIVATE ${TEV_WARNINGS})
tev_use_pch(TevTestBackend TevPchLibrary)
tev_unity_batches(TevTestBackend)
target_link_libraries(TevTestBackend PUBLIC TevPlatformFoundation Qt6::Network Qt6::HttpServer Qt6::WebSockets
  PRIVATE OpenSSL::Crypto)

add_executable(tev-test-backend ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_compile_options(tev-test-backend PRIVATE ${TEV_WARNINGS})
target_link_libraries(tev-test-backend PRIVATE TevTestBackend)

if(TARGET test_BackendClient)
  target_link_libraries(test_BackendClient PRIVATE TevTestBackend)
endif()
if(TARGET test_PlatformNetwork)
  target_link_libraries(test_PlatformNetwork PRIVATE TevTestBackend)
endif()
if(TARGET test_BackendClient)
  add_dependencies(test_BackendClient tev-test-backend)
  target_compile_definitions(test_BackendClient PRIVATE TEV_TEST_BACKEND_PROGRAM="$<TARGET_FILE:tev-test-backend>")
endif()
