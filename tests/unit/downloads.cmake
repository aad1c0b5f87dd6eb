# What a page may do on the player's computer: the save dialog's names and the new-window rules.
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(download_name_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_name_test.cpp
        LIBS yunzhan_gtk)
endif()
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(new_window_policy_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/new_window_policy_test.cpp
        LIBS yunzhan_gtk)
endif()
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(sound_output_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_output_test.cpp
        LIBS yunzhan_gtk)
endif()
