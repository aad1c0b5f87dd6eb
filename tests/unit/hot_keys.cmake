# The desktop portal's global-shortcut terms: request paths, triggers, and what its answers say.
if(TARGET yunzhan_gtk)
    yunzhan_unit_test(shortcut_portal_terms_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shortcut_portal_terms_test.cpp
        LIBS yunzhan_gtk)
endif()
