# The login flow and the pre-login variants.
target_sources(admincore_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJCompanyLogin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJPreLoginImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJPelmarReact.cpp)
# The registration-number update reads its JSON answer.
find_package(nlohmann_json REQUIRED)
target_link_libraries(admincore_core PRIVATE nlohmann_json::nlohmann_json)
