#pragma once

#include <span>
#include <string_view>

// The view codes of the withholding views: which entry takes a code and what it opens.
namespace withholdview {

// Who is given the code: the host through InternalViewCenter, or the router inside the main view.
enum class TViewEntry { Center, Router };

enum class TViewAction {
    MainView,          // Tfrm_YKYJView_Main, host frame
    ReportFill,        // TFrm_YKYJView_ReportFill for "SDXM", host frame
    ScheduleJMSE,      // Tfrm_YKYJFuBFill_JMSE, host frame
    ScheduleSYJKBX,    // Tfrm_YKYJFuBFill_SYJKBX, host frame
    ScheduleSYYLBX,    // Tfrm_YKYJFuBFill_SYYLBX, host frame
    ChooserSDXM,       // Tfrm_SelectSDXM, panel of the caller
    ChooserFuB,        // Tfrm_SelectFuB, panel of the caller
    CalcTax,           // Tfrm_YKYJCalcTax, panel of the caller
    ReportDeclare,     // Tfrm_YKYJReportDeclare, panel of the caller
    HostByNbFuncCode,  // hands "NbFuncCode" to the host
    HostByCode,        // hands the code itself to the host
};

struct TViewCodeRow {
    const char* Code;
    TViewEntry Entry;
    TViewAction Action;
    // Compared without regard to case (only "06-02-01-02" at the host's entry).
    bool IgnoreCase = false;
};

inline constexpr const char* CODE_MAIN = "06-01-00-00";
inline constexpr const char* CODE_SELECT_SDXM = "06-02-00-00";
inline constexpr const char* CODE_REPORT_FILL = "06-02-01-00";
inline constexpr const char* CODE_SELECT_FUB = "06-03-00-00";
inline constexpr const char* CODE_CALC_TAX = "06-04-00-00";
inline constexpr const char* CODE_DECLARE = "06-05-00-00";

// The parameter-text names of the views.
inline constexpr const char* PARAM_Code = "Code";
inline constexpr const char* PARAM_NbFuncCode = "NbFuncCode";
inline constexpr const char* PARAM_SDXM = "SDXM";
inline constexpr const char* PARAM_FYKYJMainForm = "FYKYJMainForm";
inline constexpr const char* PARAM_ExecuteMsg = "ExecuteMsg";

std::span<const TViewCodeRow> ViewCodeTable();
// The row of `entry` for `code`; nullptr when that entry does not take the code.
const TViewCodeRow* FindViewCode(TViewEntry entry, std::string_view code);

}  // namespace withholdview
