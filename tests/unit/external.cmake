yunzhan_unit_test(com_basics_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/com_basics_test.cpp LIBS yunzhan_com)
yunzhan_unit_test(imp_idispatch_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/imp_idispatch_test.cpp LIBS yunzhan_external)

# Desktop check of the web-process extension in a real WebKit view, on a virtual display of its own when there
# is none.
add_executable(webext_test ${CMAKE_CURRENT_LIST_DIR}/webext_test.cpp)
target_link_libraries(webext_test PRIVATE PkgConfig::WEBKIT PkgConfig::GTK yunzhan_desktop_harness GTest::gtest
    GTest::gtest_main)
target_include_directories(webext_test PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(webext_test PRIVATE YUNZHAN_WEBEXT_DIR="${CMAKE_BINARY_DIR}/webext")
add_dependencies(webext_test yunzhan-webext)
gtest_discover_tests(webext_test DISCOVERY_MODE PRE_TEST PROPERTIES LABELS desktop TIMEOUT 180)
