# The previous-period cumulative data: the download of "J078" with the readers of its answer,
# the stored rows and their sums.
find_package(nlohmann_json REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PRETAX_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
target_sources(withholdcore_calc PRIVATE f_YKYJPreviousTaxImpl.cpp f_YKYJPreviousTaxAnswer.cpp)
target_link_libraries(withholdcore_calc
    PRIVATE nlohmann_json::nlohmann_json PkgConfig::PRETAX_PUGIXML)

# The readers of the answer, fed anything.
ulv_fuzz(withholdcore_pretax_answer_fuzz SOURCES fuzz/PreviousTaxAnswerFuzz.cpp
    DEPS withholdcore_calc)

if(BUILD_TESTING)
    # The manager over a fixture agent database with persons (the real person manager and its
    # column file), the real JSON network manager and the local tax server remembering
    # declarations; the readers of the answer on their own.
    ulv_test(withholdcore_previous_tax_tests
        SOURCES tests/PreviousTaxTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi taxsim_core
        WHOLE withholdcore_calc payeecore_core globalsvc_core)
    add_dependencies(withholdcore_previous_tax_tests column_files dbgate)
endif()
