# Target helpers: one target per directory, explicit sources and dependencies.

# ulv_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [INCLUDE_ROOT dir])
# A static library. Its headers are included relative to INCLUDE_ROOT (default: the parent folder
# of the current directory), e.g. "rtl/Guid.h".
function(ulv_library name)
    cmake_parse_arguments(A "" "INCLUDE_ROOT" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    if(NOT A_INCLUDE_ROOT)
        get_filename_component(A_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    endif()
    target_include_directories(${name} PUBLIC ${A_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# ulv_plugin(NAME SOURCES ... [DEPS ...]): a shared library exporting only its extern "C" functions.
function(ulv_plugin name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} SHARED ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
    # GNU unique symbols would make a plug-in impossible to unload.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
endfunction()

# ulv_test(NAME SOURCES ... [DEPS ...]): a GoogleTest program registered with CTest.
function(ulv_test name)
    if(NOT BUILD_TESTING)
        return()
    endif()
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ULV_BUILD_DIR=${CMAKE_BINARY_DIR}"
        DISCOVERY_TIMEOUT 60)
endfunction()

# ulv_encrypted_data(TARGET_NAME SOURCE_FILE OUTPUT_RELATIVE_PATH KEYNAME [ROOT dir])
# Encrypts SOURCE_FILE at build time with the installation key KEYNAME (DBConfigKey or
# ConfigFileKey) into ROOT/OUTPUT_RELATIVE_PATH; ROOT defaults to ${CMAKE_BINARY_DIR}/install,
# the installation layout of the build tree. The key is read from ROOT/Common/Security.ini when
# it holds one, else the shipped value is used. TARGET_NAME is part of ALL.
function(ulv_encrypted_data target source relative keyname)
    cmake_parse_arguments(A "" "ROOT" "" ${ARGN})
    if(NOT A_ROOT)
        set(A_ROOT ${CMAKE_BINARY_DIR}/install)
    endif()
    if(NOT keyname MATCHES "^(DBConfigKey|ConfigFileKey)$")
        message(FATAL_ERROR "ulv_encrypted_data(${target}): unknown key name ${keyname}")
    endif()
    if(IS_ABSOLUTE "${relative}" OR relative MATCHES "(^|/)\\.\\.(/|$)")
        message(FATAL_ERROR "ulv_encrypted_data(${target}): ${relative} is not inside the root")
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(output ${A_ROOT}/${relative})
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E env ULV_INSTALL_DIR=${A_ROOT}
                $<TARGET_FILE:ulvdatafile> encrypt ${keyname} ${source} ${output}
        DEPENDS ${source} ulvdatafile
        COMMENT "Encrypting ${relative}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
