# The game window on the headless display. It calls the hand-off, so the program's libraries come along.
if(TARGET yunzhan_game AND TARGET yunzhan_app AND TARGET yunzhan_headless)
    yunzhan_unit_test(game_dialog_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_window_test.cpp ${CMAKE_CURRENT_LIST_DIR}/game_modes_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/game_tray_test.cpp
        LIBS yunzhan_game yunzhan_app yunzhan_headless)
endif()
