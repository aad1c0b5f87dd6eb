# Smoke test of the demo operator site: the real server, spoken to over https with its own certificate.
if(TARGET yunzhan-demo)
    find_package(OpenSSL REQUIRED)
    yunzhan_unit_test(demo_site_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_site_test.cpp
                      LIBS PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
    get_filename_component(demo_dir ${YUNZHAN_DEMO_CERT} DIRECTORY)
    target_compile_definitions(demo_site_test PRIVATE
        CPPHTTPLIB_OPENSSL_SUPPORT
        DEMO_PROGRAM="$<TARGET_FILE:yunzhan-demo>"
        DEMO_CERT="${YUNZHAN_DEMO_CERT}"
        DEMO_THREE_JS="${YUNZHAN_THREE_JS}"
        DEMO_UNTRUSTED_CERT="${demo_dir}/untrusted-cert.pem"
        DEMO_UNTRUSTED_KEY="${demo_dir}/untrusted-key.pem")
    add_dependencies(demo_site_test yunzhan-demo)

    # The site's WebSocket echo, spoken to by an OpenSSL client of the test's own.
    yunzhan_unit_test(demo_echo_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_echo_test.cpp
                      LIBS PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
    target_compile_definitions(demo_echo_test PRIVATE
        CPPHTTPLIB_OPENSSL_SUPPORT
        DEMO_PROGRAM="$<TARGET_FILE:yunzhan-demo>"
        DEMO_CERT="${YUNZHAN_DEMO_CERT}")
    add_dependencies(demo_echo_test yunzhan-demo)
endif()
