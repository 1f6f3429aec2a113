#include "admincore/f_AdminUtils.h"

#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"

namespace admincore {

rtl::TDateTime StrToDateTimeDefEx(std::string_view s, rtl::TDateTime def) {
    return rtl::TryParseTolerantDateTime(s).value_or(def);
}

rtl::TDateTime StrToDateTimeDefOf(std::string_view s, rtl::TDateTime def) {
    return StrToDateTimeDefEx(s, def);
}

void DebugLogErrorFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      std::string_view detail, int level) {
    if (!framework::ServiceFactoryExists()) return;
    framework::DebugLogError(rtl::Format(fmt, args), detail, level);
}

}  // namespace admincore
