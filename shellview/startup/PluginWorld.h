#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shellview/startup/AuxiliaryProcess.h"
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
    TTrackedChild FAuxiliary;
};

}  // namespace shellview
