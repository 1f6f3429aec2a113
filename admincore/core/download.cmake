# The company download and the assessed configuration download.
target_sources(admincore_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/f_DKDJDownLoaders.cpp)

if(BUILD_TESTING)
    # Against the local tax server over a fixture database; the code dictionaries link whole so
    # that their rebuild after a download finds its service.
    ulv_test(admincore_download_tests
        SOURCES tests/DownLoadersTest.cpp tests/HdxxDictionariesTest.cpp
        DEPS testing_support svclib_core dbgate_core dbupgrade_core winapi taxsim_core
             nlohmann_json::nlohmann_json
        WHOLE admincore_core globalsvc_core codedict)
    add_dependencies(admincore_download_tests dbgate)
endif()
