# The registration submission of persons, its feedback, the lookups and the identity results,
# and the readers of the tax authority's answers about persons.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PAYEECORE_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
target_sources(payeecore_core PRIVATE
    f_NsrAnswers.cpp f_NsrSubmitDoc.cpp f_NsrSubmit.cpp f_NsrFeedback.cpp f_NsrLookup.cpp
    f_CqwjrPzxx.cpp)
target_link_libraries(payeecore_core PRIVATE admincore_api PkgConfig::PAYEECORE_PUGIXML)

# The answer readers, bounded for any text.
ulv_fuzz(payeecore_answers_fuzz SOURCES fuzz/NsrAnswersFuzz.cpp DEPS payeecore_core)

if(BUILD_TESTING)
    # Over a fixture database with the person columns, against the local tax server.
    ulv_test(payeecore_submission_tests
        SOURCES tests/NsrSubmissionTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi taxsim_core
             admincore_api
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(payeecore_submission_tests column_file_NSRJCXXB_ZGJ dbgate)
endif()
