# What the window manager's events say of a launcher window it minimised or restored.
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(window_manager_state_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_manager_state_test.cpp LIBS yunzhan_gtk)
endif()

# Where the model's desktop lies on the X screen: the primary monitor.
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(screen_frame_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_frame_test.cpp LIBS yunzhan_gtk)
endif()

# Which places are the window manager's own states.
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(window_manager_mode_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_manager_mode_test.cpp LIBS yunzhan_gtk)
endif()
