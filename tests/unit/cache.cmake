# The cache cleaner and the platform services under it, on the headless display and a temporary folder.
yunzhan_unit_test(cache_platform_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cache_platform_test.cpp
    LIBS yunzhan_headless)
if(TARGET yunzhan_cache)
    yunzhan_unit_test(clean_cache_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/clean_cache_test.cpp ${CMAKE_CURRENT_LIST_DIR}/clean_cache_dlg_test.cpp
        LIBS yunzhan_cache yunzhan_headless)
endif()
