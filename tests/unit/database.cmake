# The start-up check of the launcher's databases, on real files in a temporary folder.
if(TARGET yunzhan_platform)
    yunzhan_unit_test(database_file_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_file_test.cpp
        LIBS yunzhan_gtk_web)
endif()
