# How a view tries again by itself: the retry back-off and the reload cap, as pure logic.
yunzhan_unit_test(retry_schedule_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/retry_schedule_test.cpp
    LIBS yunzhan_gtk_web)
# What a failed load's error means and the page that says so (no display needed).
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(error_page_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/error_page_test.cpp LIBS yunzhan_gtk)
endif()
# Which certificate beyond the system's store a view trusts: the application's, for its login host alone.
if(TARGET yunzhan-demo-cert)
    yunzhan_unit_test(login_trust_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_trust_test.cpp LIBS yunzhan_gtk_web)
    target_compile_definitions(login_trust_test PRIVATE
        DEMO_CERT="${YUNZHAN_DEMO_CERT}" DEMO_UNTRUSTED_CERT="${YUNZHAN_DEMO_UNTRUSTED_CERT}")
    add_dependencies(login_trust_test yunzhan-demo-cert)
endif()
