# How a view tries again by itself: the retry back-off and the reload cap, as pure logic.
yunzhan_unit_test(retry_schedule_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/retry_schedule_test.cpp
    LIBS yunzhan_platform)
