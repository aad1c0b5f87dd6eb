yunzhan_unit_test(layered_skin_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/layered_skin_test.cpp
    LIBS yunzhan_skin yunzhan_headless)
