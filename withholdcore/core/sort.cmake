# The string hash table (the row list's indexes), the sorted item list and the Base64 decoder.
target_sources(withholdcore_core PRIVATE f_HashTable.cpp f_SortItems.cpp f_Base64.cpp)

# The common functions are the service library's own class, registered with a fake factory.
ulv_test(withholdcore_sort_tests
    SOURCES tests/HashTableTest.cpp tests/SortItemsTest.cpp tests/Base64Test.cpp
    DEPS withholdcore_core testing_support svclib_core)

# Compared with the common functions' lenient decoder and encoder.
ulv_fuzz(withholdcore_base64_fuzz SOURCES fuzz/Base64DecodeFuzz.cpp
    DEPS withholdcore_core svclib_core)

# The accessors over the real global variables (globalsvc linked whole registers their class).
ulv_test(withholdcore_accessor_tests
    SOURCES tests/YKYJAccessorsTest.cpp
    DEPS withholdcore_core codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
    WHOLE globalsvc_core)
