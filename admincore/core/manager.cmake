# The company manager: lists, view slots, registration request, business start, its accessors
# and the login marker.
target_sources(admincore_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJCompanyManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJAccessors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/f_DKDJLoginMarker.cpp)
target_link_libraries(admincore_core PUBLIC dbupgrade_core)
