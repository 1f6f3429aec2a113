/*
 * Decides which of the host portal's menus are shown or hidden and sends both lists to the portal
 * as comma-joined function codes. SetMenusState rebuilds the lists from a mode and the user's own
 * hidden codes, while HideMenu and ShowMenu change one code and recompute the shown list from the
 * codes that Init read. Both paths end in PushLists, where hiding comes last and therefore wins.
 * IsMenuUse is a separate gate: it looks for an open home page among the host's windows and may
 * then refuse a function.
 */
#include "admincore/core/f_MenuMgrImpl.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"

namespace admincore {

namespace {

constexpr std::string_view AuthDiffFile = "AuthDiff.dat";
// Another sub-application's function, shown only in the region 4403.
constexpr std::string_view RegionalCode = "93108-08-00-00-00";
constexpr std::string_view RegionalArea = "4403";
constexpr std::string_view DeclareOnlyText =
    "系统只提供申报表报送功能，如需修改申报数据请登录【Galvo-个人所得税管理】软件。";

// The search state of the portal's view window, shared by every manager of the library.
struct TPortalWindowSearch {
    std::unique_ptr<rtl::TStringList> Visited;
    // 0 means not located; another value is reused by later calls instead of walking the windows
    // again.
    uint64_t ViewWindow = 0;
};
TPortalWindowSearch& PortalWindowSearch() {
    static rtl::TPluginOwned<TPortalWindowSearch> search;
    return search.Get();
}

// The length test comes first: without it the unsigned subtraction would wrap for a short text and
// substr would throw.
bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

TMenuManagerEnv DefaultMenuEnv() {
    TMenuManagerEnv env;
    env.Portal = [] {
        auto pm = framework::GetPlatformManager();
        return pm ? rtl::Query<host::IPlatformPortal>(pm) : rtl::Ref<host::IPlatformPortal>();
    };
    env.RegionCode = [] {
        auto pm = framework::GetPlatformManager();
        return pm ? pm->GetCurrentXZQHDM() : std::string();
    };
    env.StartType = [] { return framework::GetGlobalVars()->GetStartType(); };
    env.SubAppCode = [] { return framework::GlobalVarsSubAppInfo()->GetCode(); };
    env.SubAppPath = [] { return framework::GlobalVarsSubAppInfo()->GetPath(); };
    env.UserHideMenus = [] { return framework::GlobalVarsUserConfig()->GetHideMenus(); };
    env.SBMS = [] { return framework::GlobalVarsSysConfig()->GetSBMS(); };
    env.ParamValue = [](std::string_view params, std::string_view name) {
        return framework::GlobalVarsBaseFuncs()->GetParamValue(params, name);
    };
    env.ShowMessage = [](std::string_view text) {
        framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
    };
    return env;
}

}  // namespace

TMenuManager::TMenuManager() : TMenuManager(DefaultMenuEnv()) {}

TMenuManager::TMenuManager(TMenuManagerEnv env)
    : FEnv(std::move(env)), FErrorInfo(framework::CreateErrorInfo()) {
    FAllMenus.CaseSensitive = FHideMenus.CaseSensitive = FShowMenus.CaseSensitive = true;
    Init();
}

// Drops the shared visited list even if other managers still live; IsNSGLIsOpen creates it again
// when it is null.
TMenuManager::~TMenuManager() { PortalWindowSearch().Visited.reset(); }

std::vector<std::string> TMenuManager::HostMenus() {
    auto portal = FEnv.Portal ? FEnv.Portal() : rtl::Ref<host::IPlatformPortal>();
    return portal ? portal->GetMenuFuncCodes() : std::vector<std::string>();
}

// Takes a snapshot of the host's codes and pushes nothing. ShowMenu and HideMenu work from this
// snapshot, so a code the host adds later stays unknown to them until Init runs again.
int32_t TMenuManager::Init() {
    return framework::RunGuarded(FErrorInfo.Get(), "TMenuManager.Init", [&] {
        FHideMenus.Clear();
        FShowMenus.Clear();
        FAllMenus.Clear();
        for (const auto& code : HostMenus()) FAllMenus.Add(code);
    });
}

void TMenuManager::PushLists() {
    auto portal = FEnv.Portal ? FEnv.Portal() : rtl::Ref<host::IPlatformPortal>();
    if (!portal) return;
    // Shown first, hidden last: a code in both lists ends hidden.
    portal->SetMenusVisible(rtl::Join(FShowMenus.Items(), ","), true);
    portal->SetMenusVisible(rtl::Join(FHideMenus.Items(), ","), false);
}

// Starts from empty lists, so changes made earlier through HideMenu or ShowMenu are lost. A mode
// other than 99 and 00 gives -1, yet the user's hidden codes are still pushed.
int32_t TMenuManager::SetMenusState(std::string_view mode) {
    return framework::RunGuarded(FErrorInfo.Get(), "TMenuManager.SetMenusState", [&] {
        // Only the client started by the host shows and hides the host's menus.
        if (FEnv.StartType() != "0") return -1;
        FHideMenus.Clear();
        FShowMenus.Clear();
        // Added before the mode's codes; the mode may also put such a code in the shown list, and
        // the push order then keeps it hidden.
        for (auto& code : rtl::Split(FEnv.UserHideMenus(), ","))
            if (!code.empty()) FHideMenus.Add(code);
        const auto codes = HostMenus();
        int32_t result = -1;
        if (mode == "99")
            result = InitMenus_DLB(codes);
        else if (mode == "00")
            result = InitMenus_DQY(codes);
        PushLists();
        return result;
    });
}

// The two special cases are tested first because their codes also end in 00 and would otherwise be
// shown. With region 440305 the regional code passes its test and reaches the 00 rule, so it is
// shown; with 440106 it is hidden. Codes with another ending, such as 99, are hidden.
int32_t TMenuManager::InitMenus_DQY(const std::vector<std::string>& codes) {
    return framework::RunGuarded(FErrorInfo.Get(), "TMenuManager.InitMenus_DQY", [&] {
        const std::string subApp = FEnv.SubAppCode();
        const std::string authCode = subApp + "107-00-00-00-00";
        const bool authDiff =
            std::filesystem::exists(FEnv.SubAppPath() + std::string(AuthDiffFile));
        const std::string region = FEnv.RegionCode();
        for (const auto& code : codes) {
            if (code == authCode && authDiff)
                FHideMenus.Add(code);
            else if (code == RegionalCode && region.find(RegionalArea) == std::string::npos)
                FHideMenus.Add(code);
            else if (EndsWith(code, "00"))
                FShowMenus.Add(code);
            else
                FHideMenus.Add(code);
        }
    });
}

// The counterpart of InitMenus_DQY: codes ending in 99 are shown unless they contain the branch.
// If the sub-application's code were 931, 931101-03-00-00-99 would be shown, 931101-02-00-00-99
// and 931101-03-00-00-00 hidden.
int32_t TMenuManager::InitMenus_DLB(const std::vector<std::string>& codes) {
    return framework::RunGuarded(FErrorInfo.Get(), "TMenuManager.InitMenus_DLB", [&] {
        const std::string branch = FEnv.SubAppCode() + "101-02";
        for (const auto& code : codes) {
            if (EndsWith(code, "99") && code.find(branch) == std::string::npos)
                FShowMenus.Add(code);
            else
                FHideMenus.Add(code);
        }
    });
}

// The hidden list decides: a code from Init is shown unless it is listed there. A hidden code that
// Init did not see is still pushed as hidden.
void TMenuManager::RebuildAndPush() {
    FShowMenus.Clear();
    for (const auto& code : FAllMenus)
        if (FHideMenus.IndexOf(code) < 0) FShowMenus.Add(code);
    PushLists();
}

int32_t TMenuManager::HideMenu(std::string_view code) {
    return framework::RunGuarded(FErrorInfo.Get(), "TMenuManager.HideMenu", [&] {
        if (FHideMenus.IndexOf(code) < 0) FHideMenus.Add(code);
        RebuildAndPush();
    });
}

int32_t TMenuManager::ShowMenu(std::string_view code) {
    return framework::RunGuarded(FErrorInfo.Get(), "TMenuManager.ShowMenu", [&] {
        const int index = FHideMenus.IndexOf(code);
        if (index >= 0) FHideMenus.Delete(index);
        RebuildAndPush();
    });
}

// Removes the sub-application's code wherever it occurs, so a comma list is shortened in one call.
// An empty code leaves the text as it is, since there is nothing to search for.
std::string TMenuManager::GetShortFuncCode(std::string_view text) {
    const std::string subApp = FEnv.SubAppCode();
    return subApp.empty() ? std::string(text) : rtl::ReplaceAll(text, subApp, "");
}

std::string TMenuManager::GetFullFuncCode(std::string_view code) {
    return FEnv.SubAppCode() + std::string(code);
}

// The getter's name carries the code: 103_02_00_00_00 is turned into text, becomes 103-02-00-00-00
// and then gets the sub-application's code in front.
#define ULV_MENU_GETTER_DEF(Code)                                                   \
    std::string TMenuManager::GetFuncCode_##Code() {                                \
        return GetFullFuncCode(rtl::ReplaceAll(std::string_view(#Code), "_", "-")); \
    }
ULV_MENU_CODES_A(ULV_MENU_GETTER_DEF)
ULV_MENU_CODES_B(ULV_MENU_GETTER_DEF)
ULV_MENU_CODES_C1(ULV_MENU_GETTER_DEF)
ULV_MENU_CODES_C2(ULV_MENU_GETTER_DEF)
ULV_MENU_CODES_D(ULV_MENU_GETTER_DEF)
#undef ULV_MENU_GETTER_DEF

std::string TMenuManager::GetFuncCodes_101_03() {
    std::vector<std::string> codes;
    for (std::string_view c : {"101-03-00-00-00", "101-03-01-00-00", "101-03-02-00-00",
                               "101-03-03-00-00", "101-03-04-00-00"})
        codes.push_back(GetFullFuncCode(c));
    return rtl::Join(codes, ",");
}

bool TMenuManager::IsNSGLIsOpen() {
    return framework::RunGuardedAs<bool>(FErrorInfo.Get(), "TMenuManager.IsNSGLIsOpen", false, [&] {
        auto& search = PortalWindowSearch();
        if (!search.Visited) search.Visited = std::make_unique<rtl::TStringList>();
        const auto& w = FEnv.Windows;
        if (!w.FindTop || !w.Children || !w.ClassName || !w.Caption) return false;
        if (search.ViewWindow == 0) {
            search.Visited->Clear();
            search.Visited->CaseSensitive = true;
            const uint64_t frame = w.FindTop("Tfrm_MainFrame", "Quistel");
            if (frame != 0) {
                // Depth first, each window once, children in the host's order.
                std::vector<uint64_t> stack;
                // Pushed in reverse because the stack pops from the end: children A, B go in as B,
                // A and A is visited first.
                auto pushChildren = [&](uint64_t parent) {
                    auto children = w.Children(parent);
                    stack.insert(stack.end(), children.rbegin(), children.rend());
                };
                pushChildren(frame);
                while (!stack.empty()) {
                    const uint64_t window = stack.back();
                    stack.pop_back();
                    const std::string id = rtl::IntToStr(static_cast<int64_t>(window));
                    // Keeps the walk finite when a window is reported twice or below itself.
                    if (search.Visited->IndexOf(id) >= 0) continue;
                    search.Visited->Add(id);
                    // The walk goes on after a match, so the last such window in visiting order is
                    // kept.
                    if (w.ClassName(window).substr(0, 255) == "TFrmView")
                        search.ViewWindow = window;
                    pushChildren(window);
                }
            }
        }
        if (search.ViewWindow == 0) return false;
        for (uint64_t child : w.Children(search.ViewWindow)) {
            if (w.ClassName(child) == "TfrmMainFrameNSGL" && w.Caption(child) == "纳税管理首页") {
                // Forgotten after a hit, so the next call searches again; after a miss the window
                // is kept and only its children are read.
                search.ViewWindow = 0;
                return true;
            }
        }
        return false;
    });
}

// Refuses only when the home page is open, SBMS is 1 and the code is not among the declaration
// functions. An empty funccode passes, and so does a call that ends in a standard exception, which
// is logged.
bool TMenuManager::IsMenuUse(std::string_view params) {
    try {
        if (IsNSGLIsOpen() && FEnv.SBMS() == 1) {
            const std::string code = FEnv.ParamValue(params, "funccode");
            const std::string declareOnly = GetFuncCode_103_02_00_00_00() + "," +
                                            GetFuncCode_100_01_00_00_00() + "," +
                                            GetFuncCodes_101_03();
            if (!code.empty() && declareOnly.find(code) == std::string::npos) {
                FEnv.ShowMessage(DeclareOnlyText);
                return false;
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TMenuManager.IsMenuUse]") + e.what());
    }
    return true;
}

ULV_SERVICE_CLASS(TMenuManager);

namespace {
void RegisterMenuManager() {
    framework::RegisterServiceClass(IMenuManager::IID, &TMenuManager_Class);
}
void UnRegisterMenuManager() { framework::UnRegisterServiceClass(IMenuManager::IID); }
const framework::TUnitRegistration MenuManagerRegistration(RegisterMenuManager,
                                                           UnRegisterMenuManager);
}  // namespace

}  // namespace admincore
