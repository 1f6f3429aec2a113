# Registration, update, saving and removal of companies.
target_sources(admincore_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/f_DKDJCompanyRegiste.cpp)
