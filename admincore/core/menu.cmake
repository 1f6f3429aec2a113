# The menu manager and the column set manager: what the host's menus show and each user's grid
# columns.
target_sources(admincore_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/f_MenuMgrImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_ColumnSetMgrImpl.cpp)

if(BUILD_TESTING)
    ulv_test(admincore_menu_tests
        SOURCES tests/MenuMgrTest.cpp
        DEPS admincore_core testing_support svclib_core winapi)
    ulv_test(admincore_columnset_tests
        SOURCES tests/ColumnSetMgrTest.cpp
        DEPS admincore_core)
endif()
