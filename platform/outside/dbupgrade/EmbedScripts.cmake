# Writes a C++ source that holds the upgrade scripts as raw string literals.
# Input: OUTPUT (the .cpp to write), SCRIPTS (the .sql files joined by "|"); optionally
# FUNCTION and NAMESPACE (default: dbupgrade::UpgradeScripts) for another module's scripts.
# Script names are "NNNN_what.sql"; the levels must run 1, 2, 3, ... without a gap.
if(NOT FUNCTION)
    set(FUNCTION UpgradeScripts)
endif()
if(NOT NAMESPACE)
    set(NAMESPACE dbupgrade)
endif()
string(REPLACE "|" ";" scripts "${SCRIPTS}")
list(SORT scripts)
set(body "")
set(expected 1)
foreach(script IN LISTS scripts)
    get_filename_component(name "${script}" NAME)
    if(NOT name MATCHES "^([0-9]+)_[A-Za-z0-9_]+\\.sql$")
        message(FATAL_ERROR "Upgrade script name not of the form NNNN_what.sql: ${name}")
    endif()
    math(EXPR level "${CMAKE_MATCH_1}")
    if(NOT level EQUAL expected)
        message(FATAL_ERROR "Upgrade script ${name}: level ${expected} expected")
    endif()
    file(READ "${script}" sql)
    string(FIND "${sql}" ")ulvsql\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "Upgrade script ${name} contains the literal delimiter")
    endif()
    string(APPEND body "    {${level}, \"${name}\", R\"ulvsql(${sql})ulvsql\"},\n")
    math(EXPR expected "${expected} + 1")
endforeach()
if(expected EQUAL 1)
    message(FATAL_ERROR "No upgrade scripts found")
endif()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the upgrade scripts at build time; do not edit.
#include \"dbupgrade/DBUpgrade.h\"

namespace ${NAMESPACE} {

namespace {
const dbupgrade::TUpgradeScript Scripts[] = {
${body}};
}  // namespace

std::span<const dbupgrade::TUpgradeScript> ${FUNCTION}() { return Scripts; }

}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
