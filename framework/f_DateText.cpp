#include "framework/f_DateText.h"

#include "framework/f_Debug.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace framework {

namespace {

// The short date format the failure line names: the user's locale step with "/" between the
// parts.
constexpr const char* LocaleShortDateFormat = "yyyy/m/d";

}  // namespace

rtl::TDateTime StrToDateTimeEx(std::string_view s) {
    try {
        return rtl::ParseTolerantDateTime(s);
    } catch (const rtl::EConvertError&) {
        DebugLogError(rtl::Format("%s转为日期失败，当前日期格式：%s",
                                  {rtl::NormaliseDateText(s), LocaleShortDateFormat}));
        throw;
    }
}

rtl::TDateTime StrToDateTimeOf(std::string_view s) { return StrToDateTimeEx(s); }

rtl::TDateTime StrToTimeOf(std::string_view s) { return StrToDateTimeEx(s); }

}  // namespace framework
