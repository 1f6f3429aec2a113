#include "FunctionTable.h"

#include <utility>

#include "rtl/NoDestructor.h"
#include "rtl/Text.h"

namespace host {

namespace {

std::vector<TFunctionEntry> MakeFunctionTable() {
    return {
        {HomePageCode, "首页", "", "", ""},
        {"M9300-02-01-00-00", "人员信息采集", "libpayeeview.so", "ShowNSRInfoMgr",
         "300-02-01-00-00"},
        {"M9101-02-01-00-00", "综合所得申报", "libwithholdview.so", "InternalViewCenter",
         "06-01-00-00"},
        // Sending the declaration is the fourth step of the withholding main view.
        {"M9103-02-00-00-00", "申报表报送", "libwithholdview.so", "InternalViewCenter",
         "06-01-00-00", true, nullptr, "06-05-00-00"},
        // The six deduction kinds, each its own entry under one heading; the home page's cell
        // opens children's education.
        {"M9300-08-01-00-00", "继续教育支出", "libdeductview.so", "InternalViewCenter",
         "08-01-00-00", true, DeductionGroup},
        {"M9300-08-02-00-00", "住房租金支出", "libdeductview.so", "InternalViewCenter",
         "08-02-00-00", true, DeductionGroup},
        {"M9300-08-03-00-00", "子女教育支出", "libdeductview.so", "InternalViewCenter",
         "08-03-00-00", true, DeductionGroup},
        {"M9300-08-04-00-00", "大病医疗支出", "libdeductview.so", "InternalViewCenter",
         "08-04-00-00", true, DeductionGroup},
        {"M9300-08-05-00-00", "住房贷款利息支出", "libdeductview.so", "InternalViewCenter",
         "08-05-00-00", true, DeductionGroup},
        {"M9300-08-06-00-00", "赡养老人支出", "libdeductview.so", "InternalViewCenter",
         "08-06-00-00", true, DeductionGroup},
        {"M9300-07-01-00-00", "税款缴纳", "", "", "", true, nullptr, nullptr,
         PaymentNotOfferedText},
        {SettingsCentreCode, "系统设置", "", "", ""},
        // The home page's cells and the feedback's payment open these by code.
        {"M9300-05-01-00-00", "分类所得申报", "", "", "", false, nullptr, nullptr,
         ClassifiedNotOfferedText},
        {"M9300-09-01-00-00", "非居民所得申报", "", "", "", false, nullptr, nullptr,
         NonResidentNotOfferedText},
        {"M9104-01-01-00-00", "税款缴纳", "", "", "", false, nullptr, nullptr,
         PaymentNotOfferedText},
        {"M9104-04-01-00-00", "税款缴纳", "", "", "", false, nullptr, nullptr,
         PaymentNotOfferedText},
        {"M9104-04-02-00-00", "税款缴纳", "", "", "", false, nullptr, nullptr,
         PaymentNotOfferedText},
        {"M9104-04-03-00-00", "税款缴纳", "", "", "", false, nullptr, nullptr,
         PaymentNotOfferedText},
        {"M9104-04-04-00-00", "税款缴纳", "", "", "", false, nullptr, nullptr,
         PaymentNotOfferedText},
    };
}

}  // namespace

const std::vector<TFunctionEntry>& FunctionTable() {
    // The program's own: it lives until the process is gone.
    static const rtl::NoDestructor<const std::vector<TFunctionEntry>> table(MakeFunctionTable());
    return *table;
}

namespace {

// A function code is a sub-application's two-character code ("M9", "03", "57") before the
// function's groups; empty for a text too short to be one.
std::string_view FunctionGroups(std::string_view code) {
    constexpr size_t subAppLength = 2;
    return code.size() > subAppLength ? code.substr(subAppLength) : std::string_view();
}

}  // namespace

bool IsHostFunction(std::string_view code) {
    return code == HomePageCode || code == SettingsCentreCode;
}

const TFunctionEntry* FindFunction(std::string_view code) {
    // The plug-ins prefix the groups with the client's code the host lists, the navigation with
    // the edition's: both name the same function.
    const std::string_view groups = FunctionGroups(code);
    if (groups.empty()) return nullptr;
    for (const TFunctionEntry& e : FunctionTable())
        if (groups == FunctionGroups(e.Code)) return &e;
    return nullptr;
}

std::string WithholdViewCode(std::string_view code) {
    constexpr std::string_view marker = "300-06-";
    const std::string_view groups = FunctionGroups(code);
    if (groups.size() <= marker.size() || groups.substr(0, marker.size()) != marker) return {};
    return std::string(groups.substr(4));
}

const TFunctionEntry* FunctionShowing(std::string_view code) {
    if (const TFunctionEntry* entry = FindFunction(code)) return entry;
    const std::string view = WithholdViewCode(code);
    if (!view.empty())
        for (const TFunctionEntry& e : FunctionTable())
            if (std::string_view(e.Library) == WithholdViewLibrary && view == e.ViewCode &&
                !e.Step)
                return &e;
    return nullptr;
}

std::string MenuCodeOf(std::string_view code) {
    const TFunctionEntry* entry = FunctionShowing(code);
    return entry ? std::string(entry->Code) : std::string(code);
}

namespace {

// The code of the function whose page shows `code`: a step's page is its view's function.
std::string PageCodeOf(std::string_view code) {
    const TFunctionEntry* entry = FunctionShowing(code);
    if (!entry) return std::string(code);
    if (entry->Step)
        for (const TFunctionEntry& e : FunctionTable())
            if (!e.Step && std::string_view(e.Library) == entry->Library &&
                std::string_view(e.ViewCode) == entry->ViewCode)
                return e.Code;
    return entry->Code;
}

}  // namespace

bool SameFunction(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const std::string menuA = PageCodeOf(a), menuB = PageCodeOf(b);
    const std::string_view groups = FunctionGroups(menuA);
    return !groups.empty() && groups == FunctionGroups(menuB);
}

namespace {

std::vector<TSettingsExport> MakeSettingsExports() {
    return {
        {"ShowTaxInfoMgr", "税务信息"},
        {"ShowTaxorInfo", "办税人员信息"},
        {"ShowLogPwdMgr", "登录密码设置", "01003-01-02-00-00"},
        {"ShowPayTaxModeSet", "缴款方式设置", "M9301-04-06-00-00"},
        {"ShowCompanyInfo", "企业信息"},
        {"ShowDeclareSecuritySet", "申报安全设置"},
        {"ShowDeclareModeSet", "申报方式设置"},
        {"ShowDownLoadZXFJKC", "专项附加扣除信息下载"},
        {"ShowDeptSet", "部门设置"},
        {"ShowAppModeSet", "应用模式设置"},
    };
}

}  // namespace

const std::vector<TSettingsExport>& SettingsExports() {
    // The program's own: it lives until the process is gone.
    static const rtl::NoDestructor<const std::vector<TSettingsExport>> exports(
        MakeSettingsExports());
    return *exports;
}

const char* SettingsFunctionCode(std::string_view exportName) {
    // The settings functions an entry plug-in may ask the centre to hide, by code.
    static constexpr std::pair<const char*, const char*> codes[] = {
        {"ShowTaxInfoMgr", "100-04-01-00-00"},      {"ShowTaxorInfo", "100-04-02-00-00"},
        {"ShowLogPwdMgr", "100-04-03-00-00"},       {"ShowPayTaxModeSet", "100-04-04-00-00"},
        {"ShowCompanyInfo", "100-04-05-00-00"},     {"ShowDeclareSecuritySet", "100-04-06-00-00"},
        {"ShowDeclareModeSet", "100-04-07-00-00"},
    };
    for (const auto& [name, code] : codes)
        if (exportName == name) return code;
    return "";
}

std::vector<TSettingsExport> VisibleSettings(std::string_view noVisibleMenus) {
    std::vector<TSettingsExport> visible;
    // Export names, or function codes (after a sub-application code), separated by "," or "|".
    const std::vector<std::string> hidden =
        rtl::Split(rtl::ReplaceAll(noVisibleMenus, "|", ","), ",");
    for (const TSettingsExport& e : SettingsExports()) {
        const std::string code = SettingsFunctionCode(e.Export);
        bool hide = false;
        for (const std::string& entry : hidden) {
            const std::string h = rtl::Trim(entry);
            hide = hide || rtl::SameText(h, e.Export) ||
                   (e.MenuCode && !FunctionGroups(h).empty() &&
                    FunctionGroups(h) == FunctionGroups(e.MenuCode)) ||
                   (!code.empty() && h.size() >= code.size() &&
                    h.compare(h.size() - code.size(), code.size(), code) == 0);
        }
        if (!hide) visible.push_back(e);
    }
    return visible;
}

}  // namespace host
