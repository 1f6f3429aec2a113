# Registration, update, saving and removal of companies.
target_sources(admincore_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/f_DKDJCompanyRegiste.cpp)

if(BUILD_TESTING)
    # The company manager of the factory against the local tax server: the global services and
    # the core link whole so that the global variables and the manager register their classes.
    ulv_test(admincore_registe_tests
        SOURCES tests/CompanyRegisteTest.cpp
        DEPS testing_support svclib_core dbgate_core dbupgrade_core winapi taxsim_core
             nlohmann_json::nlohmann_json
        WHOLE admincore_core globalsvc_core codedict)
    add_dependencies(admincore_registe_tests dbgate)
endif()
