# The envelope of a declaration's files and the sending of the declaration.
target_sources(withholdcore_declare PRIVATE f_YKYJTechnicFile.cpp f_YKYJDeclareSend.cpp)
