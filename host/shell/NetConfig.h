#pragma once

#include <QDialog>
#include <filesystem>
#include <string>

class QLineEdit;
class QLabel;

// The host's network settings: the tax server's address and time-out, kept in the installation
// ("Common/NetConfig.ini", private to the user). An empty address means the embedded server.
namespace host {

struct TNetSettings {
    std::string ServerUrl;  // "https://host:port"; empty: the embedded server
    int TimeoutSeconds = 60;
};

inline constexpr const char* NetConfigEntry = "Common/NetConfig.ini";
inline constexpr const char* BadServerText = "服务器地址应以 http:// 或 https:// 开头。";
inline constexpr const char* BadTimeoutText = "超时时间应为1到600秒。";

// The reason the settings cannot be kept, empty when they can.
std::string CheckNetSettings(const TNetSettings& s);
TNetSettings LoadNetSettings(const std::filesystem::path& installRoot);
// Throws rtl::EFileError when the file cannot be written.
void SaveNetSettings(const std::filesystem::path& installRoot, const TNetSettings& s);

// The dialog over the settings; "保存" keeps them only when CheckNetSettings passes.
class TNetConfigDialog : public QDialog {
public:
    TNetConfigDialog(const std::filesystem::path& installRoot, QWidget* parent = nullptr);
    // Checks and saves; false with the reason shown in the dialog.
    bool Save();
    QString Error() const;

private:
    std::filesystem::path FRoot;
    QLineEdit* FServer;
    QLineEdit* FTimeout;
    QLabel* FError;
};

}  // namespace host
