#pragma once

#include <functional>

#include "shellview/home/HomePageRules.h"

// The home page's world inside the host: the global services, the company manager, the menu
// manager, the notice manager and hostlib. Also binds the function cells to them.
namespace shellview::home {

class THomeWorld : public IHomeWorld {
public:
    std::string SDYF() override;
    bool SwitchSDYF(const std::string& month) override;
    std::string Today() override;
    std::string KJYWRBM() override;
    int SBMS() override;
    bool BranchNeedsBMBH() override;
    std::string RegionCode() override;
    std::string XTZXKYNY() override;
    bool ShowSDYFChangeMessage() override;
    bool IsShowYHDDYSZ() override;
    std::string UserConfig(const std::string& key, const std::string& def) override;
    void WriteUserConfig(const std::string& key, const std::string& value) override;
    std::string SubAppCode() override;
    std::string ClientPath() override;
    std::string InstallRoot() override;
    std::filesystem::path TempFolder() override;
    std::filesystem::path PrivateTempFolder() override;
    std::filesystem::path DkdjInfoFile() override;
    void SetMainViewHandle(QWidget* page) override;
    std::string StartParam(std::string_view name) override;
    std::string ConfigFileKey() override;
    void CheckCertTypeSetting() override;
    int SetMenusState() override;
    void HideMenu(const std::string& code) override;
    void WarmAddressDictionary() override;
    void ShowSetBMBH() override;
    bool OpenFunction(const std::string& code, std::string& params) override;
    void PostFrameMessage(int32_t kind, int64_t value) override;
    bool SwitchSubApp(const std::string& code, const std::string& taxNumber) override;
    void PlatformNotify() override;
    bool CheckToken(std::string& token) override;
    void RefreshFrameInfo() override;
    void ReinitPersons() override;
    bool CloseAllOtherForms() override;
    rtl::Ref<notice::INoticeManager> NoticeManager() override;
    bool StartProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& args) override;
    void SetNamedEvent(const std::string& name) override;
    void RequestExit(int code) override;
    void ShowMessage(const std::string& text) override;
    bool Ask(const std::string& text) override;
    void Log(const std::string& text) override;
    void LogError(const std::string& text) override;
};

// The department-number dialog of the company views; until it is set the page only logs.
void SetShowSetBMBH(std::function<void()> show);

// Binds the function cells to the services (SetCellEnv).
void BindCellEnv();

}  // namespace shellview::home
