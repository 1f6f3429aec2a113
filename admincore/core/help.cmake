# The online help: the help list file "OnLineHelps.xml" and the online help manager.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
target_sources(admincore_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/f_OnLineHelps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_OnlineHelpMgrImpl.cpp)
target_link_libraries(admincore_core PRIVATE PkgConfig::PUGIXML)

if(BUILD_TESTING)
    ulv_test(admincore_help_tests
        SOURCES tests/OnLineHelpsTest.cpp tests/OnlineHelpMgrTest.cpp
        DEPS admincore_core testing_support winapi)
endif()

# Any bytes as the help list file: read or refused with a reason, within the bounds.
ulv_fuzz(admincore_onlinehelps_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/OnLineHelpsFuzz.cpp
    DEPS admincore_core)
