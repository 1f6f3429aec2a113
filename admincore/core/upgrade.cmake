# The database upgrade and version of the company manager.
target_sources(admincore_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/f_DKDJCompanyUpgrade.cpp)

if(BUILD_TESTING)
    # Over a database of the fixture levels with the real common functions and the global
    # services linked whole, so that the global variables register their class.
    ulv_test(admincore_upgrade_tests
        SOURCES tests/CompanyUpgradeTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE admincore_core globalsvc_core)
    add_dependencies(admincore_upgrade_tests dbgate)
endif()
