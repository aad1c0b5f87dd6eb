if(TARGET yunzhan_app)
    yunzhan_unit_test(login_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_window_test.cpp
        LIBS yunzhan_app yunzhan_headless)
endif()
if(TARGET yunzhan_app)
    yunzhan_unit_test(login_app_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_app_test.cpp
        LIBS yunzhan_app yunzhan_headless)
endif()
if(TARGET yunzhan_app)
    yunzhan_unit_test(hand_off_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hand_off_test.cpp
        LIBS yunzhan_app yunzhan_headless)
endif()
