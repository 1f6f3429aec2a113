# The system-login helpers.
target_sources(admincore_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/f_DKDJSystemLoginHelper.cpp)
