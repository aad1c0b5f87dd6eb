# Every embedded image read back by type and number, and every dialog template of the resource script.
if(TARGET yunzhan_resources)
    yunzhan_unit_test(resources_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/resources_test.cpp ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp
        LIBS yunzhan_resources PkgConfig::CAIRO)
    target_compile_definitions(resources_test PRIVATE YUNZHAN_RESOURCE_SCRIPT="${PROJECT_SOURCE_DIR}/res/yunzhan.rc")
endif()
