# The operator manager: the operator's record, its local password and the checks of its data.
find_package(OpenSSL 3 REQUIRED)
target_sources(admincore_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/f_CZYManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_CZYPassword.cpp)
target_link_libraries(admincore_core PRIVATE OpenSSL::Crypto)

if(BUILD_TESTING)
    # Over a fixture database with the real common functions for the older password forms.
    ulv_test(admincore_operator_tests
        SOURCES tests/CZYManagerTest.cpp
        DEPS testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE admincore_core globalsvc_core)
    add_dependencies(admincore_operator_tests dbgate)
endif()
