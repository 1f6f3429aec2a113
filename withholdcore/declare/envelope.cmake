# The envelope of a declaration's files and the sending of the declaration.
target_sources(withholdcore_declare PRIVATE f_YKYJTechnicFile.cpp f_YKYJDeclareSend.cpp)

if(BUILD_TESTING)
    # The envelope over the fixture agent and installation, read back with a standard parser.
    ulv_test(withholdcore_envelope_tests
        SOURCES tests/EnvelopeTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_declare payeecore_core globalsvc_core)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ENVELOPE_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
    target_link_libraries(withholdcore_envelope_tests PRIVATE PkgConfig::ENVELOPE_PUGIXML)
endif()

if(BUILD_TESTING)
    # Declaring over a fixture agent database with persons and a recording network manager.
    ulv_test(withholdcore_declare_send_tests
        SOURCES tests/DeclareSendTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_declare withholdcore_details payeecore_core globalsvc_core)
    add_dependencies(withholdcore_declare_send_tests column_files dbgate)
endif()

# The invalidation and feedback requests and the query copy of the report.
target_sources(withholdcore_declare PRIVATE f_YKYJRequestFiles.cpp)
if(BUILD_TESTING)
    ulv_test(withholdcore_request_files_tests
        SOURCES tests/RequestFilesTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_declare payeecore_core globalsvc_core)
    add_dependencies(withholdcore_request_files_tests column_files dbgate)
endif()

if(BUILD_TESTING)
    # Declaring a fixture month against the local tax server.
    ulv_test(withholdcore_declare_taxsim_tests
        SOURCES tests/DeclareTaxSimTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi taxsim_core
        WHOLE withholdcore_declare withholdcore_details payeecore_core globalsvc_core)
    add_dependencies(withholdcore_declare_taxsim_tests column_files dbgate)
endif()
