# The image button, the confirmation dialog and the dialog answers of the headless display.
if(TARGET yunzhan_game AND TARGET yunzhan_headless)
    yunzhan_unit_test(png_button_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_button_test.cpp
        LIBS yunzhan_skin yunzhan_headless)
    yunzhan_unit_test(confirm_dlg_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/confirm_dlg_test.cpp
        LIBS yunzhan_game yunzhan_skin yunzhan_headless)
    yunzhan_unit_test(dialog_driver_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialog_driver_test.cpp
        LIBS yunzhan_game yunzhan_skin yunzhan_headless)
endif()
