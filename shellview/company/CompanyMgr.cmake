# The multi-company manager and its add-company dialogs (the dialogs live beside the wizard whose
# route controllers they bind). Included from shellview/.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
set(_cm ${CMAKE_CURRENT_LIST_DIR})
set(_reg ${CMAKE_CURRENT_LIST_DIR}/../registration)

ulv_library(shellview_companymgr
    SOURCES ${_reg}/NewCompanyRules.cpp ${_reg}/f_FrmNewCompany.cpp
            ${_cm}/CompanyMgrRules.cpp ${_cm}/CompanyMgrServices.cpp ${_cm}/f_FrmCompanyMgrView.cpp
    PUBLIC_DEPS shellview_registration viewlib_baseforms viewlib framework admincore_api host_api
                hostlib_api ulvhostlib svclib_api withholdcore_api rtl Qt6::Widgets
    INCLUDE_ROOT ${PROJECT_SOURCE_DIR})

if(BUILD_TESTING)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    ulv_test(shellview_companymgr_tests
        SOURCES ${_cm}/tests/CompanyMgrTest.cpp ${_cm}/tests/NewCompanyTest.cpp
        DEPS shellview_companymgr svclib_core Qt6::Test)
    # The manager with its department columns, balloon and editor, and each add dialog.
    ulv_test(shellview_companymgr_screens_tests
        SOURCES ${_cm}/tests/ScreensTest.cpp
        DEPS shellview_companymgr svclib_core build_paths Qt6::Test)
endif()
