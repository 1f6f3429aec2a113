#pragma once

#include <string>

// Whether a file is held by another program, and the check of a file name before writing to it.
// The report fill and the deduction views share them.
namespace viewlib {

// True when the file exists and another program holds it: a spreadsheet's lock file lies beside
// it ("~$name", ".~lock.name#"), a write lock is held on it, or it cannot be opened for writing.
bool FileInUse(const std::string& file);

// Makes `path` absolute and answers whether a file may be written there: a non-empty name whose
// folder exists, that is not itself a folder and that no other program holds.
bool ConfirmFileNameToWrite(std::string& path);

}  // namespace viewlib

namespace withholdview::reportfill {
using viewlib::FileInUse;
}  // namespace withholdview::reportfill
