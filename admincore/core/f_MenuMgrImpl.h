#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "admincore/api/f_MenuMgrIntf.h"
#include "framework/BusinessObject.h"
#include "host/IPlatformPortal.h"

// The menu manager: computes which host menus to show and hide; the host portal carries it out.
namespace admincore {

// The host's top-level windows and their children, by window id (0: none). Without a host
// frame every lookup finds nothing.
struct TMenuWindows {
    std::function<uint64_t(std::string_view className, std::string_view caption)> FindTop;
    std::function<std::vector<uint64_t>(uint64_t window)> Children;
    std::function<std::string(uint64_t window)> ClassName;
    std::function<std::string(uint64_t window)> Caption;
};

// Where the manager finds the host and the settings; the service's defaults are the platform
// manager's portal, the global variables, the common functions and the UI service.
struct TMenuManagerEnv {
    // Empty when the host has no portal: no menus to show or hide.
    std::function<rtl::Ref<host::IPlatformPortal>()> Portal;
    std::function<std::string()> RegionCode;
    std::function<std::string()> StartType;
    std::function<std::string()> SubAppCode;
    // The client's folder, ending with "/".
    std::function<std::string()> SubAppPath;
    std::function<std::string()> UserHideMenus;
    std::function<int32_t()> SBMS;
    std::function<std::string(std::string_view params, std::string_view name)> ParamValue;
    std::function<void(std::string_view text)> ShowMessage;
    TMenuWindows Windows;
};

#define ULV_MENU_GETTER_IMPL(Code) std::string GetFuncCode_##Code() override;

class TMenuManager : public framework::TBusinessObjectImpl<IMenuManager> {
public:
    TMenuManager();
    explicit TMenuManager(TMenuManagerEnv env);
    ~TMenuManager() override;

    int32_t Init() override;
    int32_t HideMenu(std::string_view code) override;
    int32_t ShowMenu(std::string_view code) override;
    rtl::TStringList& GetHideMenus() override { return FHideMenus; }
    rtl::TStringList& GetAllMenus() override { return FAllMenus; }
    rtl::TStringList& GetShowMenus() override { return FShowMenus; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t SetMenusState(std::string_view mode) override;
    std::string GetShortFuncCode(std::string_view text) override;
    std::string GetFullFuncCode(std::string_view code) override;
    int32_t RefreshModeMenuByModeCode() override { return 0; }
    bool IsMenuUse(std::string_view params) override;
    std::string GetFuncCodes_101_03() override;
    std::string GetFuncCode_Empty() override { return {}; }
    ULV_MENU_CODES_A(ULV_MENU_GETTER_IMPL)
    ULV_MENU_CODES_B(ULV_MENU_GETTER_IMPL)
    ULV_MENU_CODES_C1(ULV_MENU_GETTER_IMPL)
    ULV_MENU_CODES_C2(ULV_MENU_GETTER_IMPL)
    ULV_MENU_CODES_D(ULV_MENU_GETTER_IMPL)

    // Whether the portal's tax-management home page is open.
    bool IsNSGLIsOpen();

    ULV_PROPERTIES(TMenuManager, framework::TBusinessObjectImpl<IMenuManager>) {}

private:
    int32_t InitMenus_DQY(const std::vector<std::string>& codes);
    int32_t InitMenus_DLB(const std::vector<std::string>& codes);
    // The shown list again from all menus without the hidden ones, then both pushed.
    void RebuildAndPush();
    void PushLists();
    std::vector<std::string> HostMenus();

    TMenuManagerEnv FEnv;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    rtl::TStringList FAllMenus;
    rtl::TStringList FHideMenus;
    rtl::TStringList FShowMenus;
};

#undef ULV_MENU_GETTER_IMPL

}  // namespace admincore
