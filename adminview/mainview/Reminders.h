#pragma once

#include <string_view>

#include "adminview/mainview/MainViewWorld.h"

// The reminders of a month's income data filled but not declared, and of declarations not yet
// paid: each shown at most once per agent and month (a row of YWTX remembers it).
namespace adminview {

inline constexpr const char* ReminderUndeclared = "WSBCGTX";
inline constexpr const char* ReminderUnpaid = "WJKCGTX";
inline constexpr const char* TextUnpaidBefore = "系统检测到";
inline constexpr const char* TextUnpaidAfter = "份存在需缴款的申报数据，请确认！如已缴款请忽略该提示。";
inline constexpr const char* TextUndeclaredAfter =
    "份存在已填写但未申报成功的收入数据，请确认！如无需申报或已申报成功，请忽略该提示!";

// `month`: "YYYYMM". Failures are logged.
void ShowWSBCGWJKCGTX(IMainViewWorld& world, std::string_view month);

}  // namespace adminview
