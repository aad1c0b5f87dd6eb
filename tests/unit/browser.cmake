# Browser hosting: the wrapper, the custom control site and its document handler.
if(TARGET yunzhan_browser AND TARGET yunzhan_headless)
    yunzhan_unit_test(browser_hosting_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/browser_hosting_test.cpp
        LIBS yunzhan_browser yunzhan_headless)
endif()

# What the framework and the hosting keep per platform.
if(TARGET yunzhan_browser AND TARGET yunzhan_headless)
    yunzhan_unit_test(framework_state_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/framework_state_test.cpp
        LIBS yunzhan_browser yunzhan_headless)
endif()
