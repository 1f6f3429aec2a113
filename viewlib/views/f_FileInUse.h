#pragma once

#include <string>

namespace withholdview::reportfill {

// True when the file exists and cannot be opened for writing now, or an office program has it open
// (its lock file ".~lock.<name>#" lies beside it): Linux does not stop a second writer itself.
bool FileInUse(const std::string& file);

// What the user is told when an export finds its target in use: `shownName` (the file's name, with
// or without its folder as the view shows it) in double quotes, then the request to close it.
std::string FileInUseText(const std::string& shownName);

}  // namespace withholdview::reportfill
