# Which way pages draw on a machine: the choice, the remembered mark and the render-node check.
yunzhan_unit_test(render_path_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_path_test.cpp LIBS yunzhan_gtk_web)
