# The identity manager: verification by login account and password and the QR-code login.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
find_package(nlohmann_json REQUIRED)
target_sources(admincore_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJIdentity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJIdentityReply.cpp)
target_link_libraries(admincore_core PRIVATE PkgConfig::QRENCODE OpenSSL::Crypto)

if(BUILD_TESTING)
    # Against the local tax server over a fixture database.
    ulv_test(admincore_identity_tests
        SOURCES tests/IdentityTest.cpp
        DEPS testing_support svclib_core dbgate_core dbupgrade_core winapi taxsim_core
             nlohmann_json::nlohmann_json
        WHOLE admincore_core globalsvc_core)
    add_dependencies(admincore_identity_tests dbgate)
endif()

# The answers' reader alone, under any text.
ulv_fuzz(admincore_identity_reply_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/IdentityReplyFuzz.cpp
            ${CMAKE_CURRENT_LIST_DIR}/f_DKDJIdentityReply.cpp
    DEPS rtl nlohmann_json::nlohmann_json)
if(TARGET admincore_identity_reply_fuzz)
    # The reader is compiled here without admincore_core, so the target offers its folder itself.
    ulv_include_link(admincore_identity_reply_fuzz PRIVATE admincore/core ${CMAKE_CURRENT_LIST_DIR})
endif()
