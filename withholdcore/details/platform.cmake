# The insurance information platform: the identity credential and the month's health and
# pension policies.
target_sources(withholdcore_details PRIVATE f_YKYJPlatformCredential.cpp f_YKYJPlatformPolicies.cpp
    f_YKYJPlatformTakeOver.cpp f_Ulv_YKYJ_ZBXZDDKMgrImpl.cpp f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.cpp
    f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.cpp)
# The platform's health policies: records, manager, take-over.
target_sources(withholdcore_details PRIVATE f_Ulv_YKYJ_ZBXSYJKBXItemImpl.cpp
    f_Ulv_YKYJ_ZBXSYJKBXTakeOver.cpp)
# The platform's pension policies: records, manager, take-over.
target_sources(withholdcore_details PRIVATE f_Ulv_YKYJ_ZBXSYYLBXItemImpl.cpp
    f_Ulv_YKYJ_ZBXSYYLBXTakeOver.cpp)
target_link_libraries(withholdcore_details PRIVATE nlohmann_json::nlohmann_json)
# The print layouts of the two policy lists, into the client's report folder (the page and the
# printer settings come with the person prints).
foreach(report IN ITEMS rpt_zbxsyjkbx.xml rpt_zbxsyylbx.xml)
    configure_file(${PROJECT_SOURCE_DIR}/data/reports/${report}
        ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Report/${report} COPYONLY)
endforeach()

if(BUILD_TESTING)
    ulv_test(withholdcore_platform_tests
        SOURCES tests/PlatformTest.cpp
        DEPS withholdcore_declare codedict testing_support svclib_core
             dbgate_core dbupgrade_core winapi nlohmann_json::nlohmann_json
        WHOLE withholdcore_details payeecore_core globalsvc_core)
    add_dependencies(withholdcore_platform_tests column_file_NSRJCXXB_ZGJ dbgate)
endif()

# The readers of the platform's answers over any bytes.
ulv_fuzz(withholdcore_platform_answer_fuzz SOURCES fuzz/PlatformAnswerFuzz.cpp
    DEPS withholdcore_details)

if(BUILD_TESTING)
    # The health policy manager over the real wage and labour managers, the health details
    # manager and the credential manager; its download and report against the local servers.
    ulv_test(withholdcore_health_platform_tests
        SOURCES tests/HealthPlatformTest.cpp
        DEPS withholdcore_details withholdcore_declare codedict testing_support svclib_core
             excelsvc workbook dbgate_core dbupgrade_core winapi taxsim_core
             nlohmann_json::nlohmann_json
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(withholdcore_health_platform_tests column_files dbgate
        health_template_files)
endif()

if(BUILD_TESTING)
    # The credential manager against the local tax server.
    ulv_test(withholdcore_credential_manager_tests
        SOURCES tests/CredentialManagerTest.cpp
        DEPS withholdcore_declare codedict testing_support svclib_core dbgate_core
             dbupgrade_core winapi taxsim_core nlohmann_json::nlohmann_json
        WHOLE withholdcore_details payeecore_core globalsvc_core)
    add_dependencies(withholdcore_credential_manager_tests dbgate)
endif()

if(BUILD_TESTING)
    # The pension policy manager over the real wage manager, the pension details manager and the
    # credential manager; its download and report against the local servers.
    ulv_test(withholdcore_pension_platform_tests
        SOURCES tests/PensionPlatformTest.cpp
        DEPS withholdcore_details withholdcore_declare codedict testing_support svclib_core
             excelsvc workbook dbgate_core dbupgrade_core winapi taxsim_core
             nlohmann_json::nlohmann_json
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(withholdcore_pension_platform_tests column_files dbgate
        pension_template_files)
endif()
