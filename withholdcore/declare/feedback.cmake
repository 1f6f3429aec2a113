# The feedback of a declaration, its invalidation and the amendment, with the reader of the tax
# authority's answer files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FEEDBACK_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
target_sources(withholdcore_declare PRIVATE f_YKYJDeclareAnswer.cpp f_YKYJDeclareFeedback.cpp
    f_YKYJDeclareAmend.cpp)
target_link_libraries(withholdcore_declare PRIVATE PkgConfig::FEEDBACK_PUGIXML)

# The answer reader, fed anything.
ulv_fuzz(withholdcore_declare_answer_fuzz SOURCES fuzz/DeclareAnswerFuzz.cpp
    DEPS withholdcore_declare)

if(BUILD_TESTING)
    # The answer reader alone, in a small program of its own.
    ulv_test(withholdcore_declare_answer_tests
        SOURCES tests/DeclareAnswerTest.cpp
        DEPS withholdcore_declare)

    # The feedback, the invalidation and the amendment over a fixture database, answered by a
    # network manager that hands back answer packages a test builds.
    ulv_test(withholdcore_declare_feedback_tests
        SOURCES tests/DeclareFeedbackTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_declare payeecore_core globalsvc_core)
endif()

if(BUILD_TESTING)
    # A month calculated, declared and answered by the local tax server; the server's answers
    # driving refusal, deduction and invalidation.
    ulv_test(withholdcore_declare_feedback_taxsim_tests
        SOURCES tests/DeclareFeedbackTaxSimTest.cpp
        DEPS testing_support svclib_core dbgate_core dbupgrade_core winapi taxsim_core
        WHOLE withholdcore_declare withholdcore_details withholdcore_calc payeecore_core codedict
              globalsvc_core)
    add_dependencies(withholdcore_declare_feedback_taxsim_tests column_files dbgate)
endif()
