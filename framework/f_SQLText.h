#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/Format.h"

namespace framework {

// Every `flag` (any case) becomes a quoted text argument. Inner single quotes of those arguments
// are doubled, so a value can never end the literal early. Table and column names never come
// from outside text.
// Throws rtl::EConvertError for a directive without a matching argument or of the wrong kind.
std::string FormatSQL(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      std::string_view flag = "%q");

}  // namespace framework
