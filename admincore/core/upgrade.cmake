# The database upgrade and version of the company manager.
target_sources(admincore_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/f_DKDJCompanyUpgrade.cpp)
