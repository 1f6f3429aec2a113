# Target helpers: one target per directory, explicit sources and dependencies.

# Include roots: a target sees the folders of itself and of its declared dependencies only. Each
# folder is offered under its include prefix by a symlink in the build tree
# (inc/<target>/framework -> <source>/framework), so includes keep their "framework/..." text.
# ulv_include_link(TARGET PUBLIC|INTERFACE|PRIVATE PREFIX DIR)
function(ulv_include_link target scope prefix dir)
    set(root ${CMAKE_BINARY_DIR}/inc/${target})
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(parent ${root}/${prefix} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${root}/${prefix})
    file(CREATE_LINK ${dir} ${root}/${prefix} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
endfunction()

# ulv_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [INCLUDE_ROOT dir])
# A static library. Its headers are included relative to INCLUDE_ROOT (default: the parent folder
# of the current directory), e.g. "rtl/Guid.h"; only its own folder is offered under that prefix.
function(ulv_library name)
    cmake_parse_arguments(A "" "INCLUDE_ROOT" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    set_property(GLOBAL APPEND PROPERTY ULV_PCH_LIBRARIES ${name})
    if(NOT A_INCLUDE_ROOT)
        get_filename_component(A_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    endif()
    file(RELATIVE_PATH prefix ${A_INCLUDE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    if(prefix STREQUAL "" OR prefix MATCHES "^\\.\\.")
        message(FATAL_ERROR "ulv_library(${name}): ${A_INCLUDE_ROOT} does not hold this folder")
    endif()
    ulv_include_link(${name} PUBLIC ${prefix} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    if(CMAKE_UNITY_BUILD)
        get_property(libraries GLOBAL PROPERTY ULV_STATIC_LIBRARIES)
        if(NOT libraries)
            cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
                CALL _ulv_unity_keep_registrations_apart)
        endif()
        set_property(GLOBAL APPEND PROPERTY ULV_STATIC_LIBRARIES ${name})
    endif()
endfunction()

# A program or plug-in that links a static library takes only the objects it needs, so a unit that
# registers a service at load time comes in only where it is linked whole. In a batch it would come
# in with whatever else the batch holds (a view plug-in then registered a core plug-in's service),
# so such units keep an object of their own.
function(_ulv_unity_keep_registrations_apart)
    get_property(libraries GLOBAL PROPERTY ULV_STATIC_LIBRARIES)
    foreach(library IN LISTS libraries)
        get_target_property(sources ${library} SOURCES)
        get_target_property(dir ${library} SOURCE_DIR)
        foreach(source IN LISTS sources)
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
            if(path MATCHES "\\.cpp$" AND EXISTS ${path})
                file(STRINGS ${path} hits
                    REGEX "TUnitRegistration|__attribute__\\(\\(constructor")
                if(hits)
                    set_source_files_properties(${path} TARGET_DIRECTORY ${library}
                        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()

# ulv_api(NAME [LINKS prefix=dir ...] [HEADERS pattern ...] [DEPS ...] [USES ...]): an
# interface-only target: the headers other modules compile against, offered under their prefixes.
# HEADERS (globs in the current folder) name the headers that belong to it, for
# scripts/check-includes; without them every header of the linked folders does. USES names what
# the headers include without linking it (the framework, which links the _api targets itself).
function(ulv_api name)
    cmake_parse_arguments(A "" "" "LINKS;HEADERS;DEPS;USES" ${ARGN})
    add_library(${name} INTERFACE)
    foreach(link IN LISTS A_LINKS)
        string(REPLACE "=" ";" parts ${link})
        list(GET parts 0 prefix)
        list(GET parts 1 dir)
        ulv_include_link(${name} INTERFACE ${prefix} ${dir})
        if(NOT A_HEADERS)
            get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            list(APPEND A_HEADERS ${dir}/*.h)
        endif()
    endforeach()
    file(GLOB headers CONFIGURE_DEPENDS ${A_HEADERS})
    set_property(TARGET ${name} PROPERTY ULV_API_HEADERS ${headers})
    set_property(TARGET ${name} PROPERTY ULV_API_USES ${A_USES})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
endfunction()

# Links each library of a WHOLE list as a whole archive, so that the registrations of units nobody
# names are kept; also where the library comes in again through another dependency.
function(ulv_link_whole name)
    get_property(folder TARGET ${name} PROPERTY ULV_TEST_FOLDER)
    if(folder)
        # Tests: their folder's program takes the libraries' objects (made already when a later
        # folder adds to its tests).
        target_link_libraries(${name} PRIVATE ${ARGN})
        _ulv_test_program_name(${folder} program)
        if(TARGET ${program})
            _ulv_test_whole_objects(${program} ${ARGN})
        else()
            set_property(DIRECTORY ${folder} APPEND PROPERTY ULV_TEST_WHOLE ${ARGN})
        endif()
        return()
    endif()
    foreach(lib IN LISTS ARGN)
        target_link_libraries(${name} PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>)
        set_property(TARGET ${name} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endforeach()
endfunction()

# ulv_plugin(NAME SOURCES ... [DEPS ...] [WHOLE ...]): a shared library exporting only its
# extern "C" functions; the WHOLE libraries are linked whole.
function(ulv_plugin name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;WHOLE" ${ARGN})
    add_library(${name} SHARED ${A_SOURCES})
    set_property(GLOBAL APPEND PROPERTY ULV_PCH_LIBRARIES ${name})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    ulv_link_whole(${name} ${A_WHOLE})
    # The fuzz build's instrumented code calls a sanitizer runtime that only executables carry.
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL
        $<$<NOT:$<BOOL:${ULV_RUNTIME_FROM_PROGRAM}>>:-Wl,--no-undefined>)
    ulv_check_resolved(${name})
    set(exports ${PROJECT_SOURCE_DIR}/cmake/PluginExports.map)
    target_link_options(${name} PRIVATE -Wl,--version-script=${exports})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${exports})
    # GNU unique symbols would make a plug-in impossible to unload.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    # Installed, it finds its neighbours (the rendezvous, the host's library) beside itself.
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
        BUILD_RPATH_USE_ORIGIN ON)
endfunction()

# ulv_test(NAME SOURCES ... [DEPS ...] [WHOLE ...] [ALONE]): test cases registered with CTest; the
# WHOLE libraries are linked whole (a test that needs their registrations in-process). The tests of
# one folder are linked into one program, <folder>_test_program: every program carries most of the
# libraries again, so one per folder keeps the build's size and link time down. A folder that sets
# ULV_TEST_GROUP_DIR to itself takes the tests of its subfolders into its program too. NAME is the
# tests' object library, which takes definitions, dependencies and libraries like a program; a
# source already compiled for another NAME of the folder is linked once. ALONE: a program of its
# own, named NAME.
function(ulv_test name)
    if(NOT BUILD_TESTING)
        return()
    endif()
    cmake_parse_arguments(A "ALONE" "" "SOURCES;DEPS;WHOLE" ${ARGN})
    if(A_ALONE)
        add_executable(${name} ${A_SOURCES})
        ulv_link_whole(${name} ${A_WHOLE})
        target_link_libraries(${name} PRIVATE ${A_DEPS} testing_headers
            GTest::gtest GTest::gtest_main GTest::gmock)
        _ulv_test_flags(${name})
        _ulv_test_program_setup(${name})
        if(name MATCHES "_screens_tests$")
            _ulv_screens_program(${name})
        endif()
        return()
    endif()
    if(ULV_TEST_GROUP_DIR)
        set(group ${ULV_TEST_GROUP_DIR})
    else()
        set(group ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(sources)
    get_property(seen DIRECTORY ${group} PROPERTY ULV_TEST_SOURCES)
    foreach(source IN LISTS A_SOURCES)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT path IN_LIST seen)
            list(APPEND sources ${source})
            set_property(DIRECTORY ${group} APPEND PROPERTY ULV_TEST_SOURCES ${path})
        endif()
    endforeach()
    add_library(${name} OBJECT ${sources})
    target_link_libraries(${name} PRIVATE ${A_DEPS} ${A_WHOLE} testing_headers
        GTest::gtest GTest::gmock)
    _ulv_test_flags(${name})
    set_property(TARGET ${name} PROPERTY ULV_TEST_FOLDER ${group})
    get_property(parts DIRECTORY ${group} PROPERTY ULV_TEST_PARTS)
    if(NOT parts)
        cmake_language(DEFER DIRECTORY ${group} CALL _ulv_test_folder_program)
    endif()
    set_property(DIRECTORY ${group} APPEND PROPERTY ULV_TEST_PARTS ${name})
    set_property(DIRECTORY ${group} APPEND PROPERTY ULV_TEST_WHOLE ${A_WHOLE})
endfunction()

function(_ulv_test_flags name)
    target_precompile_headers(${name} REUSE_FROM ulv_test_pch)
    set_property(GLOBAL APPEND PROPERTY ULV_PCH_TESTS ${name})
    # Qt asks for -fPIC; every test and the shared header take it, so that one header serves all.
    target_compile_options(${name} PRIVATE -fPIC)
    # GCC 12 misreads inlined string building and devirtualised calls in optimised test bodies
    # as out-of-bounds access; the sanitizer build checks the real bounds.
    target_compile_options(${name} PRIVATE
        $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-array-bounds
        -Wno-stringop-overflow -Wno-stringop-overread>)
endfunction()

function(_ulv_test_program_setup name)
    # A sanitizer-built position-independent program spends half its start-up relocating the
    # sanitizers' data; every test case is a process of its own, so tests are linked at a fixed
    # address.
    if(ULV_SANITIZE)
        target_link_options(${name} PRIVATE -no-pie)
    endif()
    # Tests find the build and source folders from the program's place and the build cache, so
    # each case and the listing of cases at build time get only the platform, through env(1):
    # the listing starts programs that make their QApplication in main, and a `cmake -E env`
    # wrapper cost about 0.1 s of CPU per case. A folder that sets ULV_TEST_PATHS_FROM_ENVIRONMENT
    # gets both folders named too.
    set(wrapper ${ULV_ENV_PROGRAM} QT_QPA_PLATFORM=offscreen)
    if(ULV_TEST_PATHS_FROM_ENVIRONMENT)
        list(APPEND wrapper ULV_BUILD_DIR=${CMAKE_BINARY_DIR} ULV_SOURCE_DIR=${PROJECT_SOURCE_DIR})
    endif()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${wrapper}")
    # Test names carry the case's index or name, never its printed bytes (which hold pointers and
    # change from build to build).
    gtest_discover_tests(${name}
        NO_PRETTY_VALUES
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60)
    _ulv_test_shards(${name} "${wrapper}")
endfunction()

# ctest registers the program's cases through cmake/UlvTestShards.cmake: each case a test of its
# own as gtest_discover_tests made them, or, with ULV_TEST_SHUFFLE set, shards of about
# ULV_TEST_CASES_PER_SHARD cases (a folder may set fewer where its cases take minutes each) that
# run their cases together in one process in a shuffled order.
set(ULV_TEST_CASES_PER_SHARD 40)
# Programs that keep a process a case under scripts/test too: their cases take minutes each, so
# that one process for all would run past the test time-out (the second company's road, and the
# gateway's installation with its end runs).
set(ULV_TEST_PER_CASE_PROGRAMS host_companiesroad_tests svcloader_install_tests)
function(_ulv_test_shards name wrapper)
    if(name IN_LIST ULV_TEST_PER_CASE_PROGRAMS)
        return()
    endif()
    # gtest_discover_tests appended its include file last; ours includes it in the per-case mode.
    get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
    list(POP_BACK includes per_case)
    if(NOT per_case MATCHES "/${name}\\[[0-9]+\\]_include\\.cmake$")
        message(FATAL_ERROR "_ulv_test_shards(${name}): unexpected test include file ${per_case}")
    endif()
    string(REGEX REPLACE "_include\\.cmake$" "_tests.cmake" cases ${per_case})
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_shards.cmake)
    file(GENERATE OUTPUT ${file} CONTENT
"include([==[${PROJECT_SOURCE_DIR}/cmake/UlvTestShards.cmake]==])
ulv_test_shards(PROGRAM [==[${name}]==]
    CASES_FILE [==[${cases}]==]
    PER_CASE_FILE [==[${per_case}]==]
    WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
    CASES_PER_SHARD ${ULV_TEST_CASES_PER_SHARD}
    COMMAND ${wrapper} [==[$<TARGET_FILE:${name}>]==])
")
    set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes} ${file})
endfunction()

# Runs at the end of a folder with tests: its one test program.
function(_ulv_test_folder_program)
    get_property(parts DIRECTORY PROPERTY ULV_TEST_PARTS)
    get_property(whole DIRECTORY PROPERTY ULV_TEST_WHOLE)
    _ulv_test_program_name(${CMAKE_CURRENT_SOURCE_DIR} program)
    add_executable(${program})
    target_link_libraries(${program} PRIVATE ${parts} testing_headers
        GTest::gtest GTest::gtest_main GTest::gmock)
    if(whole)
        list(REMOVE_DUPLICATES whole)
        _ulv_test_whole_objects(${program} ${whole})
    endif()
    # What the parts depend on (the libraries and files their tests load) is the program's: a
    # part, an object library, only orders its compilation after them, and the program could
    # run against a stale library.
    foreach(part IN LISTS parts)
        get_target_property(needed ${part} MANUALLY_ADDED_DEPENDENCIES)
        if(needed)
            add_dependencies(${program} ${needed})
        endif()
    endforeach()
    _ulv_test_program_setup(${program})
    foreach(part IN LISTS parts)
        if(part MATCHES "_screens_tests$")
            _ulv_screens_program(${program})
            break()
        endif()
    endforeach()
endfunction()

function(_ulv_test_program_name folder out)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" program "${folder}_test_program")
    set(${out} ${program} PARENT_SCOPE)
endfunction()

# ulv_x11_tests(NAME CASES Suite.Case ...): the named cases of the tests NAME (as given to
# ulv_test) once more under a real X server with a window manager (scripts/with-x11), where
# activation, focus and the window's place are the window manager's and come late. Each is the
# test <Suite.Case>_x11 with the label x11; a machine without the server skips them (exit 77). A
# filter that matches no case (a renamed test) fails instead of passing with nothing run.
function(ulv_x11_tests name)
    if(NOT BUILD_TESTING)
        return()
    endif()
    cmake_parse_arguments(A "" "" "CASES" ${ARGN})
    get_target_property(type ${name} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(program ${name})
        set(dir ${CMAKE_CURRENT_BINARY_DIR})
    else()
        get_target_property(folder ${name} ULV_TEST_FOLDER)
        _ulv_test_program_name(${folder} program)
        get_property(dir DIRECTORY ${folder} PROPERTY BINARY_DIR)
    endif()
    foreach(case IN LISTS A_CASES)
        add_test(NAME ${case}_x11
                 COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-x11 $<TARGET_FILE:${program}>
                         --gtest_filter=${case}
                 WORKING_DIRECTORY ${dir})
        set_tests_properties(${case}_x11 PROPERTIES
            LABELS x11
            SKIP_RETURN_CODE 77
            # One desktop at a time: focus and activation are slow to come on a loaded machine.
            RESOURCE_LOCK x11_desktop
            FAIL_REGULAR_EXPRESSION "Running 0 tests")
        if(ULV_TEST_PATHS_FROM_ENVIRONMENT)
            set_tests_properties(${case}_x11 PROPERTIES ENVIRONMENT
                "ULV_BUILD_DIR=${CMAKE_BINARY_DIR};ULV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
        endif()
    endforeach()
endfunction()

# The WHOLE libraries' objects are the program's own: an archive linked whole would come in twice
# where the link line names it again after a library that depends on it.
function(_ulv_test_whole_objects program)
    foreach(lib IN LISTS ARGN)
        get_property(added TARGET ${program} PROPERTY ULV_WHOLE_OBJECTS)
        if(NOT lib IN_LIST added)
            target_sources(${program} PRIVATE $<TARGET_OBJECTS:${lib}>)
            set_property(TARGET ${program} APPEND PROPERTY ULV_WHOLE_OBJECTS ${lib})
        endif()
    endforeach()
    target_link_libraries(${program} PRIVATE ${ARGN})
endfunction()

# scripts/screens builds the programs that render windows.
function(_ulv_screens_program program)
    if(NOT TARGET ulv_screens_programs)
        add_custom_target(ulv_screens_programs)
    endif()
    add_dependencies(ulv_screens_programs ${program})
endfunction()

# The tests share one precompiled header, made once by an empty program compiled with the tests'
# flags: the test framework, JSON and the standard library. Headers are named as includes (not by
# path) so that it is the same in every checkout. The project's own headers stay out: each target
# reaches them through its own include links, which a precompiled header would take for other
# files.
set(ULV_PCH_STD_HEADERS
    <algorithm> <chrono> <cstdint> <cstdlib> <filesystem> <fstream> <functional> <map>
    <memory> <set> <sstream> <stdexcept> <string> <string_view> <utility> <vector>)
# The Qt headers most files of the views include; parsing them took about 2.4 s of each batch.
set(ULV_PCH_QT_HEADERS
    <QApplication> <QCheckBox> <QColor> <QComboBox> <QCoreApplication> <QDate> <QDialog>
    <QEvent> <QFont> <QGridLayout> <QGuiApplication> <QHBoxLayout> <QHeaderView> <QImage>
    <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QMenu> <QMouseEvent> <QPainter> <QPixmap>
    <QPointer> <QPushButton> <QRadioButton> <QRect> <QScreen> <QScrollBar> <QStackedWidget>
    <QString> <QStringList> <QStyledItemDelegate> <QTabWidget> <QTableWidget> <QTimer>
    <QToolButton> <QTreeView> <QTreeWidget> <QVBoxLayout> <QWidget>)

function(_ulv_pch_program name)
    set(main ${CMAKE_BINARY_DIR}/${name}_main.cpp)
    file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
    add_executable(${name} EXCLUDE_FROM_ALL ${main})
    target_compile_options(${name} PRIVATE -fPIC)
endfunction()

function(ulv_test_pch_targets)
    _ulv_pch_program(ulv_test_pch)
    target_link_libraries(ulv_test_pch PRIVATE GTest::gtest GTest::gmock
        nlohmann_json::nlohmann_json)
    target_precompile_headers(ulv_test_pch PRIVATE
        <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> ${ULV_PCH_STD_HEADERS})
    # clang takes a precompiled header where the command line defines more macros than it was
    # made with, so one header of the Qt widgets serves every view library and one every view
    # test. QtTest comes in by its include folder alone: its definitions name each target's own
    # folders.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        find_package(Qt6 QUIET COMPONENTS Widgets Test)
    endif()
    if(NOT TARGET Qt6::Widgets OR NOT TARGET Qt6::Test)
        return()
    endif()
    _ulv_pch_program(ulv_qt_pch)
    target_link_libraries(ulv_qt_pch PRIVATE Qt6::Widgets nlohmann_json::nlohmann_json)
    target_precompile_headers(ulv_qt_pch PRIVATE ${ULV_PCH_STD_HEADERS} ${ULV_PCH_QT_HEADERS})
    _ulv_pch_program(ulv_qt_test_pch)
    target_link_libraries(ulv_qt_test_pch PRIVATE GTest::gtest GTest::gmock Qt6::Widgets
        nlohmann_json::nlohmann_json testing_headers)
    target_include_directories(ulv_qt_test_pch SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    # The one exception to the project's headers staying out: how checks print Qt's values must
    # be the same in every unit of a program.
    target_precompile_headers(ulv_qt_test_pch PRIVATE
        <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> ${ULV_PCH_STD_HEADERS}
        ${ULV_PCH_QT_HEADERS} <QTest> <testing/QtPrinters.h>)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _ulv_qt_pch_assign)
endfunction()

# Whether Qt6::Widgets is among what TARGET links, directly or through its dependencies.
function(_ulv_links_widgets target out)
    set(todo ${target})
    set(seen)
    while(todo)
        list(POP_FRONT todo current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current STREQUAL "Qt6::Widgets")
            set(${out} ON PARENT_SCOPE)
            return()
        endif()
        get_target_property(imported ${current} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(type ${current} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            # $<LINK_ONLY:x> and $<LINK_LIBRARY:FEATURE,x> name x; other expressions are skipped.
            if(link MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
                set(link ${CMAKE_MATCH_1})
            elseif(link MATCHES "^\\$<LINK_LIBRARY:[A-Z_]+,([^>]+)>$")
                set(link ${CMAKE_MATCH_1})
            endif()
            if(TARGET ${link})
                list(APPEND todo ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} OFF PARENT_SCOPE)
endfunction()

# Runs once every folder is read: the targets that compile against the Qt widgets take the
# precompiled Qt headers.
function(_ulv_qt_pch_assign)
    get_property(libraries GLOBAL PROPERTY ULV_PCH_LIBRARIES)
    foreach(target IN LISTS libraries)
        _ulv_links_widgets(${target} widgets)
        if(widgets)
            target_precompile_headers(${target} REUSE_FROM ulv_qt_pch)
        endif()
    endforeach()
    get_property(tests GLOBAL PROPERTY ULV_PCH_TESTS)
    foreach(target IN LISTS tests)
        _ulv_links_widgets(${target} widgets)
        if(widgets)
            set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ulv_qt_test_pch)
        endif()
    endforeach()
endfunction()

# ulv_built_file_paths(TARGET MACRO OTHER [MACRO OTHER ...]): TARGET is compiled with MACRO
# naming the file OTHER builds, relative to the build folder (buildpaths::BuildPath resolves it
# when the test runs), and depends on OTHER. An absolute path would tie the compiled units to one
# checkout and defeat the compiler cache for every other.
function(ulv_built_file_paths target)
    # A test part named after its folder's program was made (a deferred call) tells the program.
    get_property(folder TARGET ${target} PROPERTY ULV_TEST_FOLDER)
    if(folder)
        _ulv_test_program_name(${folder} program)
    endif()
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs macro other)
        target_compile_definitions(${target} PRIVATE
            ${macro}="$<PATH:RELATIVE_PATH,$<TARGET_FILE:${other}>,${CMAKE_BINARY_DIR}>")
        add_dependencies(${target} ${other})
        if(folder AND TARGET ${program})
            add_dependencies(${program} ${other})
        endif()
    endwhile()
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
    if(A_ROOT STREQUAL "${CMAKE_BINARY_DIR}/install")
        ulv_shipped(${target})
    endif()
endfunction()

# ulv_shipped(TARGET): TARGET writes files into the build's installation layout at build time;
# every program that lays out an installation depends on it (ulv_install_program_parts), so that
# building the program alone ships them.
function(ulv_shipped target)
    set_property(GLOBAL APPEND PROPERTY ULV_SHIPPED_TARGETS ${target})
endfunction()

# ulv_installed_program(TARGET): a program laid into installations. Like the plug-ins it finds
# the shared libraries of the build beside itself ($ORIGIN), where the installation lays them,
# and through a path relative to itself in the build tree: never through the build's absolute
# path, so that an installation stands without the build.
function(ulv_installed_program target)
    set_target_properties(${target} PROPERTIES BUILD_RPATH_USE_ORIGIN ON BUILD_RPATH "$ORIGIN"
        ULV_PRODUCT_PROGRAM ON)
endfunction()

# ulv_fuzz(NAME SOURCES ... [DEPS ...]): a libFuzzer target with ULV_FUZZ (scripts/fuzz runs it
# with the seeds committed in fuzz/corpus/NAME beside its source). The test build makes it a
# program that runs those seeds once (testing/FuzzReplay.cpp), the test NAME_seeds: the target
# compiles and links wherever the tests do, and a seed it stops handling fails.
function(ulv_fuzz name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    if(ULV_FUZZ)
        add_executable(${name} ${A_SOURCES})
        target_link_libraries(${name} PRIVATE ${A_DEPS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    elseif(BUILD_TESTING)
        add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/testing/FuzzReplay.cpp)
        target_link_libraries(${name} PRIVATE ${A_DEPS})
        list(GET A_SOURCES 0 first)
        get_filename_component(folder ${first} DIRECTORY)
        get_filename_component(corpus ${folder}/corpus/${name} ABSOLUTE
            BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        add_test(NAME ${name}_seeds COMMAND ${name} ${corpus})
    endif()
endfunction()

# ulv_check_resolved(TARGET): where the sanitizer runtime is left to the program (a plug-in then
# links without --no-undefined), each link of the shared library TARGET is followed by a check
# that every symbol but the runtime's resolves in what it names, as --no-undefined checks it in
# the other builds.
function(ulv_check_resolved name)
    if(ULV_RUNTIME_FROM_PROGRAM)
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-resolved $<TARGET_FILE:${name}>
            VERBATIM)
    endif()
endfunction()

# Writes include-map.txt into the build folder for scripts/check-includes: each target of the
# tree with its folder, its source files, the headers of an _api target and its dependencies.
function(ulv_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        ulv_collect_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(ulv_write_include_map)
    ulv_collect_targets(${PROJECT_SOURCE_DIR} targets)
    set(lines)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(dir ${t} SOURCE_DIR)
        list(APPEND lines "target\t${t}\t${type}\t${dir}")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(sources ${t} SOURCES)
            foreach(s IN LISTS sources)
                if(NOT s MATCHES "\\$<")
                    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${dir})
                    list(APPEND lines "source\t${t}\t${s}")
                endif()
            endforeach()
        endif()
        get_target_property(headers ${t} ULV_API_HEADERS)
        foreach(h IN LISTS headers)
            if(h)
                list(APPEND lines "api\t${t}\t${h}")
            endif()
        endforeach()
        get_target_property(deps ${t} ULV_API_USES)
        if(NOT deps)
            set(deps)
        endif()
        foreach(prop IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            if(type STREQUAL "INTERFACE_LIBRARY" AND prop STREQUAL "LINK_LIBRARIES")
                continue()
            endif()
            get_target_property(items ${t} ${prop})
            if(items)
                string(REGEX MATCHALL "[A-Za-z0-9_.+:-]+" words "${items}")
                list(APPEND deps ${words})
            endif()
        endforeach()
        list(REMOVE_DUPLICATES deps)
        foreach(d IN LISTS deps)
            if(TARGET ${d} AND NOT d STREQUAL t)
                get_target_property(imported ${d} IMPORTED)
                if(NOT imported)
                    list(APPEND lines "dep\t${t}\t${d}")
                endif()
            endif()
        endforeach()
    endforeach()
    list(JOIN lines "\n" text)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/include-map.txt CONTENT "${text}\n" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ulv_write_include_map)

# Product code chooses the lifetime of every object at namespace or function scope (trivially
# destructible, rtl::NoDestructor, or ended by a plug-in's free or a program's main): one the
# exit handlers destroy goes in an order nobody chose, while another thread may still use it.
# clang refuses such an object in every product target: each library, plug-in and program whose
# sources lie outside tests, fixtures, fuzz folders, testing/ and bench/, which keep theirs.
set(ULV_NO_EXIT_TIME_DESTRUCTORS -Werror=exit-time-destructors)
function(_ulv_no_exit_time_destructors)
    ulv_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(imported ${target} IMPORTED)
        if(imported OR NOT type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$|^EXECUTABLE$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(dir ${target} SOURCE_DIR)
        set(product OFF)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<")
                continue()
            endif()
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
            # A generated source decides nothing (the precompiled headers' programs have no other).
            cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE generated)
            if(generated)
                continue()
            endif()
            file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
            if(path MATCHES "^(testing|bench)/|(^|/)(tests|fuzz)/|^\\.\\./")
                set(product OFF)
                break()
            endif()
            if(path MATCHES "\\.(cpp|cc)$")
                set(product ON)
            endif()
        endforeach()
        if(product)
            set(flag ${ULV_NO_EXIT_TIME_DESTRUCTORS})
            target_compile_options(${target} PRIVATE
                $<$<AND:$<CXX_COMPILER_ID:Clang>,$<COMPILE_LANGUAGE:CXX>>:${flag}>)
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _ulv_no_exit_time_destructors)
