yunzhan_unit_test(com_basics_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/com_basics_test.cpp LIBS yunzhan_com)
yunzhan_unit_test(imp_idispatch_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/imp_idispatch_test.cpp LIBS yunzhan_external)
