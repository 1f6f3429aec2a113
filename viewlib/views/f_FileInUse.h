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

// What the user is told when an export finds its target in use: `shownName` (the file's name, with
// or without its folder as the view shows it) in double quotes, then the request to close it.
std::string FileInUseText(const std::string& shownName);

}  // namespace viewlib

namespace withholdview::reportfill {
using viewlib::FileInUse;
using viewlib::FileInUseText;
}  // namespace withholdview::reportfill
