#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/IPlatformManager.h"

// The functions the host opens by code: which plug-in file of the client's folder serves it,
// through which export, with which view code. Shipped with the host.
namespace host {

struct TFunctionEntry {
    const char* Code;
    const char* Name;
    // The plug-in file in the client's folder; empty: the host's own function.
    const char* Library;
    // "InternalViewCenter" (menu code, JSON parameter → page handle or -1) or "ShowNSRInfoMgr".
    const char* Export;
    const char* ViewCode;
    // Listed in the navigation; false: opened by its code only.
    bool InNavigation = true;
    // The navigation's heading the entry stands under; nullptr: none.
    const char* Group = nullptr;
    // A step of the page that the entry of the same view shows: that page comes to the front
    // and is asked to open this view code (MsgOpenStep); nullptr: the page as it stands.
    const char* Step = nullptr;
    // A function this system does not offer: opening it answers this reason, never a view.
    const char* NotOffered = nullptr;
};

// The reasons of the functions the system does not offer.
inline constexpr const char* PaymentNotOfferedText =
    "本系统不提供税款缴纳：本系统只办理扣缴申报，不连接银行或缴款渠道。申报并获取反馈后，"
    "请通过电子税务局或到办税服务厅、银行柜台缴纳税款。";
inline constexpr const char* ClassifiedNotOfferedText =
    "本系统不提供分类所得申报：本系统只办理综合所得（工资薪金、劳务报酬、稿酬、特许权使用费）"
    "的预扣预缴申报。利息股息红利、财产租赁、财产转让等所得请通过电子税务局申报。";
inline constexpr const char* NonResidentNotOfferedText =
    "本系统不提供非居民所得申报：本系统只办理居民个人综合所得的预扣预缴申报。"
    "非居民个人的所得请通过电子税务局申报。";

// The heading of the six deduction kinds' entries, the name of the home page's cell.
inline constexpr const char* DeductionGroup = "专项附加扣除信息采集";

// The host's settings centre.
inline constexpr const char* SettingsCentreCode = "01010-01-09";
// The entry plug-in's home page, shown again by the host.
inline constexpr const char* HomePageCode = "01010-01-01";
// Whether `code` is one of the host's own functions (home page, settings centre): the plug-ins'
// menu management neither lists nor hides them, so they stay reachable after login.
bool IsHostFunction(std::string_view code);

const std::vector<TFunctionEntry>& FunctionTable();
// The table's function for `code` under any sub-application's code ("03300-02-01-00-00" and
// "M9300-02-01-00-00" are the same); nullptr for a function the table does not hold.
const TFunctionEntry* FindFunction(std::string_view code);

// The withholding views hand their functions to the host as a sub-application's code, "300-" and
// one of their view codes ("06-…"); the view centre of their plug-in opens them. The view code,
// empty for any other code.
std::string WithholdViewCode(std::string_view code);
inline constexpr const char* WithholdViewLibrary = "libwithholdview.so";
// The table's function that shows what `code` shows: the table's function for `code`, else the
// withholding function with its view code ("03300-06-01-00-00" shows what "M9101-02-01-00-00"
// shows); nullptr when none does.
const TFunctionEntry* FunctionShowing(std::string_view code);
// The code of FunctionShowing(code), else `code`.
std::string MenuCodeOf(std::string_view code);
// Whether the two codes open the same view, under whichever sub-application's code: one
// function has one page, and an entry's step shows the page of its view.
bool SameFunction(std::string_view a, std::string_view b);
inline constexpr const char* ViewCenterExport = "InternalViewCenter";
inline constexpr const char* PersonViewExport = "ShowNSRInfoMgr";

// The settings exports of the entry plug-in that the settings centre lists, with their titles,
// in order; "NoVisibleMenus" names those left out.
struct TSettingsExport {
    const char* Export;
    const char* Title;
    // The menu function the page stands for, under any sub-application's code; nullptr: none.
    const char* MenuCode = nullptr;
};
const std::vector<TSettingsExport>& SettingsExports();
// The function code of a settings page in the earlier layout's lists ("100-04-03-00-00"); empty
// for an unknown export.
const char* SettingsFunctionCode(std::string_view exportName);
// The exports left after removing those `noVisibleMenus` names, by export, by menu code or by a
// function code an entry ends with, in a list separated by "," or "|".
std::vector<TSettingsExport> VisibleSettings(std::string_view noVisibleMenus);

}  // namespace host
