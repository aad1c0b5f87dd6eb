# The pure parts of the StatusNotifierItem tray icon: its pixels and the host's calls as mouse messages.
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(status_item_calls_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/status_item_calls_test.cpp LIBS yunzhan_gtk)
endif()

# The tray menu's layout as dbusmenu hosts read it.
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(dbus_menu_layout_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbus_menu_layout_test.cpp LIBS yunzhan_gtk)
endif()
