# The company manager: lists, view slots, registration request, business start, its accessors
# and the login marker.
target_sources(admincore_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJCompanyManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJAccessors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJLoginMarker.cpp)
target_link_libraries(admincore_core PUBLIC dbupgrade_api)

if(BUILD_TESTING)
    # Over a fixture database with the real common functions; the global services link whole so
    # that the global variables register their class, the core so that the manager does, the
    # code dictionaries so that the business start finds their service.
    ulv_test(admincore_manager_tests
        SOURCES tests/CompanyManagerTest.cpp
        DEPS testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE admincore_core globalsvc_core codedict)
    add_dependencies(admincore_manager_tests dbgate)
endif()
