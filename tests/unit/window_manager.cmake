# What the window manager's events say of a launcher window it minimised or restored.
if(TARGET yunzhan_x11)
    yunzhan_unit_test(window_manager_state_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_manager_state_test.cpp LIBS yunzhan_x11)
endif()
