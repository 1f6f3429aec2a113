#pragma once

#include <string>

namespace withholdview::reportfill {

// True when the file exists and cannot be opened for writing now.
bool FileInUse(const std::string& file);

}  // namespace withholdview::reportfill
