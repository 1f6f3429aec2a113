#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "rtl/StringList.h"

// The menu manager: which of the host's menu functions the client shows, and the client's own
// function codes, so that no view spells them itself.
namespace admincore {

// The function codes that have a getter, as the dash-separated groups after the client's
// sub-application code, one run per place in the interface.
// clang-format off
#define ULV_MENU_CODES_A(X) \
    X(300_02_01_00_00) X(103_01_00_00_00) X(103_02_00_00_00) X(101_02_00_00_00)                 \
    X(101_02_00_01_00) X(101_02_01_00_00) X(101_02_01_01_00) X(101_02_01_02_00)                 \
    X(101_02_01_03_00) X(101_02_01_04_00) X(101_02_01_05_00) X(101_02_01_06_00)                 \
    X(101_02_01_07_00) X(101_02_01_08_00) X(101_02_01_09_00) X(101_02_01_10_00)                 \
    X(101_02_01_11_00) X(101_02_01_11_01) X(101_02_01_11_02) X(101_02_01_11_03)                 \
    X(101_02_01_11_04) X(101_02_01_11_05) X(101_02_01_11_06) X(101_02_01_11_07)                 \
    X(101_02_01_11_08) X(101_02_01_12_00) X(101_02_04_00_00) X(101_02_03_00_00)                 \
    X(101_02_02_00_00) X(101_02_01_11_09) X(101_02_01_13_00) X(101_02_01_14_00)                 \
    X(101_02_01_11_10) X(101_02_01_11_11) X(101_02_01_11_12) X(101_02_01_11_13)                 \
    X(101_02_01_11_14) X(101_02_01_11_15)
#define ULV_MENU_CODES_B(X) \
    X(106_01_00_00_00) X(101_02_01_15_00) X(104_04_00_00_00) X(300_07_01_00_00)                 \
    X(104_04_02_00_00) X(101_03_03_00_00) X(101_03_04_00_00) X(110_02_00_00_00)                 \
    X(101_02_05_01_00) X(101_02_05_02_00)
#define ULV_MENU_CODES_C1(X) X(100_01_00_00_00)
#define ULV_MENU_CODES_C2(X) \
    X(103_03_00_00_00) X(105_06_00_00_00) X(111_01_01_00_00) X(111_01_01_01_00)                 \
    X(101_02_01_16_00) X(112_01_01_02_00) X(112_01_01_03_00) X(112_01_01_00_00)                 \
    X(117_01_01_00_00) X(117_01_01_01_00) X(118_01_01_01_00) X(118_01_01_00_00)
#define ULV_MENU_CODES_D(X) \
    X(112_01_01_05_00) X(110_05_00_00_00) X(300_07_03_00_00) X(301_04_06_00_00)
// clang-format on

#define ULV_MENU_GETTER_DECL(Code) virtual std::string GetFuncCode_##Code() = 0;

// Operations answering int32_t give 0, or -1 with the reason in GetErrorInfo. The order is
// binding. The code getters throw when the global variables cannot be reached.
struct IMenuManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{A2FFA8D3-1399-48B4-BE4B-E17E584261FB}")
    // Takes the host's menu list as the list of all menus.
    virtual int32_t Init() = 0;
    virtual int32_t HideMenu(std::string_view code) = 0;
    virtual int32_t ShowMenu(std::string_view code) = 0;
    // The manager's own lists; callers read them and keep no reference past the manager.
    virtual rtl::TStringList& GetHideMenus() = 0;
    virtual rtl::TStringList& GetAllMenus() = 0;
    virtual rtl::TStringList& GetShowMenus() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // Mode "00" (the usual menus) or "99"; any other mode applies no rule and answers -1.
    virtual int32_t SetMenusState(std::string_view mode) = 0;
    // `text` without any occurrence of the client's sub-application code.
    virtual std::string GetShortFuncCode(std::string_view text) = 0;
    // The client's sub-application code followed by `code`.
    virtual std::string GetFullFuncCode(std::string_view code) = 0;
    ULV_MENU_CODES_A(ULV_MENU_GETTER_DECL)
    // Answers 0 and does nothing else.
    virtual int32_t RefreshModeMenuByModeCode() = 0;
    ULV_MENU_CODES_B(ULV_MENU_GETTER_DECL)
    // Whether the function that the parameter text's "funccode" names may be used now.
    virtual bool IsMenuUse(std::string_view params) = 0;
    ULV_MENU_CODES_C1(ULV_MENU_GETTER_DECL)
    // The five codes of the 101-03 branch, full, joined by ",".
    virtual std::string GetFuncCodes_101_03() = 0;
    ULV_MENU_CODES_C2(ULV_MENU_GETTER_DECL)
    virtual std::string GetFuncCode_Empty() = 0;
    ULV_MENU_CODES_D(ULV_MENU_GETTER_DECL)

protected:
    ~IMenuManager() = default;
};

#undef ULV_MENU_GETTER_DECL

}  // namespace admincore
