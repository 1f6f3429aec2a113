/*
 * Formats SQL text by turning a caller-chosen placeholder into the quoting directive before
 * rtl::Format fills it.
 */
#include "framework/f_SQLText.h"

#include "rtl/Text.h"

namespace framework {

std::string FormatSQL(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      std::string_view flag) {
    if (flag.empty()) return rtl::Format(fmt, args);
    return rtl::Format(rtl::ReplaceAllText(fmt, flag, "%q"), args);
}

}  // namespace framework
