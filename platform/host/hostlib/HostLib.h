#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostlib/IHostShell.h"

// hostlib: the host shell's library that the entry plug-ins import. Every call goes to the host
// registered with RegisterHost; with none registered the calls are harmless (no splash, no
// frame: -1, empty texts), so a plug-in loaded outside the host answers without crashing.
#define ULV_HOSTLIB_API __attribute__((visibility("default")))

namespace hostlib {

// The host (or a test) registers its shell; nullptr withdraws it. The shell outlives its use.
ULV_HOSTLIB_API void RegisterHost(IHostShell* shell);
ULV_HOSTLIB_API IHostShell* RegisteredHost();

ULV_HOSTLIB_API void SplashStatus(std::string_view text);
ULV_HOSTLIB_API void StopSplashStatus();
ULV_HOSTLIB_API void CloseSplash();
// `flags` 0: an information box with one button.
ULV_HOSTLIB_API void InfoMsgBox(std::string_view text, int flags);
ULV_HOSTLIB_API void DoPopupBalloon(THandle anchor, std::string_view text,
                                    TBalloonPlacement place);
ULV_HOSTLIB_API void CloseBalloons();

ULV_HOSTLIB_API THandle GetMainFrameHandle();
ULV_HOSTLIB_API bool ModuleFormShowProc(THandle parent, QWidget* form, std::string_view params);
ULV_HOSTLIB_API bool CloseALLOtherForm();
ULV_HOSTLIB_API bool PostMessageTo(THandle window, uint32_t msg, intptr_t wParam, intptr_t lParam);
ULV_HOSTLIB_API intptr_t SendMessageTo(THandle window, uint32_t msg, intptr_t wParam,
                                       intptr_t lParam);
// Plug-ins never end the process themselves: they ask the host to.
ULV_HOSTLIB_API void requestExit(int code);
ULV_HOSTLIB_API THandle FindWindowByClass(std::string_view name);
ULV_HOSTLIB_API std::string TakeNamedReply(std::string_view key, bool& found);

ULV_HOSTLIB_API std::string GetAppPath();
ULV_HOSTLIB_API std::string GetCurSubAppCode();
ULV_HOSTLIB_API std::string GetCurFuncCode();
ULV_HOSTLIB_API std::string GetSubAppPath(std::string_view code);
ULV_HOSTLIB_API std::string GetUserConfigParam(std::string_view section, std::string_view key,
                                               std::string_view defaultValue);
ULV_HOSTLIB_API std::string ktAppVerTypeCode();
ULV_HOSTLIB_API void SetAutoDBSaveRestoreEx(std::string_view params);
// The sub-application code of the library `libraryPath` (the host's module record, typed).
ULV_HOSTLIB_API std::string GetSubAppMoudleByPath(std::string_view libraryPath);
ULV_HOSTLIB_API std::vector<std::string> GetALLProductCodeList();
ULV_HOSTLIB_API std::string GetSubAppCommonUserConfigFile(std::string_view code);
ULV_HOSTLIB_API void SetSubAppCommonUserConfigParam(std::string_view code, std::string_view section,
                                                    std::string_view key, std::string_view value);
// The host's skin (gclModuleBackColor, gclTopBarColor, giSysFontSize, ktSysSkinScheme ...).
ULV_HOSTLIB_API TSkin GetSkin();
ULV_HOSTLIB_API TCompanyInfo GetCompanyInfoVO();
ULV_HOSTLIB_API void SwitchCompanyContext(const TCompanyInfo& company);

}  // namespace hostlib
