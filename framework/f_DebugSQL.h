#pragma once

#include <string_view>

namespace framework {

// A statement that failed: its text is a trace line (it may hold persons' data and is no
// failure of its own), `message`, which names the failure and its reason, an error line.
// Never raises.
void DebugLogFailedSQL(std::string_view message, std::string_view sql) noexcept;

}  // namespace framework
