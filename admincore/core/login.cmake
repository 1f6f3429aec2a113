# The login flow and the pre-login variants.
target_sources(admincore_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/f_DKDJCompanyLogin.cpp)
