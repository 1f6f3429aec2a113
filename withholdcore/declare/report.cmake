# The monthly withholding report file and the schedule files of a declaration.
target_sources(withholdcore_declare PRIVATE f_Ulv_YKYJ_GenerateDeclareFile.cpp)
