#pragma once

#include <string>
#include <string_view>

// The add-declaration dialog inside the host: the earlier layout's services of its own world and
// its system configuration in the layout's folder.
namespace adminview {

// Modal for the income month "YYYYMM"; true after the month's records were created.
// `folder`: the layout's folder, with a trailing "/".
bool ShowAddWSBInLayout(const std::string& folder, std::string_view sdyf);

}  // namespace adminview
