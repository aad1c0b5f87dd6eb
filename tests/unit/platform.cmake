yunzhan_unit_test(window_model_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_model_test.cpp LIBS yunzhan_headless)
yunzhan_unit_test(unique_fd_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/unique_fd_test.cpp)
yunzhan_unit_test(window_lifetime_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_lifetime_test.cpp LIBS yunzhan_headless)
