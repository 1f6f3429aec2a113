# The synchronisation of the company manager with the host portal.
target_sources(admincore_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/f_DKDJPortalSync.cpp)

if(BUILD_TESTING)
    ulv_test(admincore_portal_tests
        SOURCES tests/PortalSyncTest.cpp
        DEPS admincore_core testing_support svclib_core nlohmann_json::nlohmann_json)
endif()
