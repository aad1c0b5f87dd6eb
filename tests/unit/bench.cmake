# The bench's own reading of /proc and of the demo site's probe lists.
yunzhan_unit_test(bench_parsing_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_parsing_test.cpp
                  LIBS yunzhan_bench_core)
