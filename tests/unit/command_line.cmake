# The launcher's command line: help, version and the refusal of anything else.
if(TARGET yunzhan_command_line)
    yunzhan_unit_test(command_line_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
        LIBS yunzhan_command_line)
    target_compile_definitions(command_line_test PRIVATE YUNZHAN_VERSION="${PROJECT_VERSION}")
endif()
