# The system-login helpers.
target_sources(admincore_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/f_DKDJSystemLoginHelper.cpp)

if(BUILD_TESTING)
    # The company manager is the real one, registered by the core linked whole over a fixture
    # database; the operator is a fake held by the factory.
    ulv_test(admincore_loginhelper_tests
        SOURCES tests/SystemLoginHelperTest.cpp
        DEPS testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE admincore_core globalsvc_core codedict)
    add_dependencies(admincore_loginhelper_tests dbgate)
endif()
