yunzhan_unit_test(layered_skin_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/layered_skin_test.cpp
    LIBS yunzhan_skin yunzhan_headless)
yunzhan_unit_test(layered_tool_missing_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/layered_tool_missing_test.cpp
    LIBS yunzhan_skin yunzhan_headless)
