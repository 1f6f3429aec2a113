# The login flow and the pre-login variants.
target_sources(admincore_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJCompanyLogin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJPreLoginImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJPelmarReact.cpp)
# The registration-number update reads its JSON answer.
find_package(nlohmann_json REQUIRED)
target_link_libraries(admincore_core PRIVATE nlohmann_json::nlohmann_json)

if(BUILD_TESTING)
    # The login flows against the local tax server, with the registration's stand-ins.
    ulv_test(admincore_login_tests
        SOURCES tests/CompanyLoginTest.cpp
        DEPS testing_support svclib_core dbgate_core dbupgrade_core winapi taxsim_core
             nlohmann_json::nlohmann_json
        WHOLE admincore_core globalsvc_core codedict)
    add_dependencies(admincore_login_tests dbgate)
endif()
