# The string hash table (the row list's indexes), the sorted item list and the Base64 decoder.
target_sources(withholdcore_core PRIVATE f_HashTable.cpp)

ulv_test(withholdcore_hashtable_tests
    SOURCES tests/HashTableTest.cpp
    DEPS withholdcore_core)
