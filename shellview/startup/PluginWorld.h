#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>
#include <string>
#include <string_view>

#include "framework/config/f_KjywrInfoIntf.h"
#include "rtl/Interface.h"
#include "winapi/Module.h"
#include "winapi/TrackedChild.h"
#include "shellview/startup/FrameActions.h"
#include "shellview/startup/Startup.h"

// The start-up's world inside the host: the installation's service library, the factory, the
// company manager, the global variables and hostlib.
namespace shellview {

class TPluginWorld : public IStartupWorld {
public:
    bool InitServiceLib() override;
    std::string ModuleFolder() override;
    bool LoadServiceConfig(const std::string& path) override;
    std::string FactoryLastError() override;
    void SelectProfile(std::string_view name) override;
    bool ExecuteDBUpgrade(std::string& message) override;
    void PlatformNotify() override;
    std::string CurrentSystemCode() override;
    void RestartAuxiliary() override;
    void StopAuxiliary() override { FAuxiliary.Stop(); }
    // Takes the plug-in's windows back from the company manager and deletes them, while their
    // code is still loaded.
    void ReleaseViews();
    void RunDataTransfer() override;
    bool IsLogInByMorvel() override;
    // The client descriptor does not carry the flag: the client never runs inside the
    // tax-management software here.
    bool SFNSGLRJ() override { return false; }
    void CreateViews() override;
    bool SystemLogin(std::string& message) override;
    bool CheckVersionSwitch() override;
    void PostToMainView(uint32_t msg) override;
    void InfoMsgBox(std::string_view text) override;
    void ShowMessage(std::string_view text) override;
    void SplashStatus(std::string_view text) override;
    void CloseSplash() override;
    void Enter(std::string_view name) override;
    void Leave(std::string_view name) override;
    void Log(std::string_view text) override;
    void LogError(std::string_view text) override;

private:
    // Loaded once and kept until the world ends, the service library after what the world
    // holds; the host holds a reference of its own.
    winapi::TLibrary FServiceLibrary;
    winapi::TTrackedChild FAuxiliary;
};

// The frame actions' world inside the host.
class TPluginFrameWorld : public IFrameActionWorld {
public:
    std::string JJLX() override;
    std::string KJYWRBM() override;
    std::string ClientPath() override;
    std::string ClientCode() override;
    std::string AppFolder() override;
    std::string InstallRoot() override;
    std::string RegionCode() override;
    std::string AppVerTypeCode() override;
    bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder) override;
    bool SetCustomNavMenuStyle(const std::string& navCode, const std::string& params) override;
    bool SwitchSubApp(const std::string& code, const std::string& taxNumber) override;
    void SendFrameCopyData(uintptr_t code, const std::string& text) override;
    std::string ManualUrl() override;
    bool OpenUrl(const std::string& url) override;
    bool CompanySelectorReady() override;
    void ClearCompanyError() override;
    bool SelectCompany() override;
    bool LoginChosenCompany() override;
    bool ClosePages() override;
    void CheckCertType() override;
    std::string CompanyErrorMessage() override;
    void ShowMessage(const std::string& text) override;
    void Log(const std::string& text) override;
    void LogError(const std::string& text) override;

private:
    rtl::Ref<framework::IKjywrInfo> FChosen;
};

}  // namespace shellview
