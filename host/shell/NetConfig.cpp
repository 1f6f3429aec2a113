/*
 * Checks, loads and saves the server address and time-out kept in an INI file below the
 * installation root, and lets a dialog edit them. CheckNetSettings is the one rule for both
 * directions: loading drops settings that fail it, and the dialog refuses to write them.
 * SaveNetSettings itself checks nothing, so its caller runs the check first, as
 * TNetConfigDialog::Save does. Nothing is cached; each load reads the file again.
 */
#include "NetConfig.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "rtl/IniFile.h"
#include "rtl/Text.h"
#include "viewlib/controls/UlvEdit.h"

namespace host {

std::string CheckNetSettings(const TNetSettings& s) {
    const std::string url = rtl::Trim(s.ServerUrl);
    if (!url.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return BadServerText;
    if (s.TimeoutSeconds < 1 || s.TimeoutSeconds > 600) return BadTimeoutText;
    return {};
}

// One bad value discards both: a good address stored with a time-out of 900 comes back as an empty
// address and 60 seconds. An exception while reading ends in the same defaults.
TNetSettings LoadNetSettings(const std::filesystem::path& installRoot) {
    TNetSettings s;
    try {
        const rtl::TIniFile ini(installRoot / NetConfigEntry);
        s.ServerUrl = rtl::Trim(ini.ReadString("Server", "Url", ""));
        s.TimeoutSeconds = ini.ReadInteger("Server", "Timeout", 60);
    } catch (const std::exception&) {
        return {};
    }
    // Damaged settings fall back to the embedded server.
    return CheckNetSettings(s).empty() ? s : TNetSettings{};
}

void SaveNetSettings(const std::filesystem::path& installRoot, const TNetSettings& s) {
    rtl::TIniFile ini(installRoot / NetConfigEntry);
    ini.WriteString("Server", "Url", rtl::Trim(s.ServerUrl));
    ini.WriteInteger("Server", "Timeout", s.TimeoutSeconds);
    ini.UpdateFile();
    // Has to follow UpdateFile, since permissions throws for a file that does not exist. Replace
    // also clears the bits of the group and of others.
    std::filesystem::permissions(installRoot / NetConfigEntry,
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
}

TNetConfigDialog::TNetConfigDialog(const std::filesystem::path& installRoot, QWidget* parent)
    : QDialog(parent), FRoot(installRoot) {
    setObjectName("NetConfigDialog");
    setWindowTitle(QStringLiteral("网络设置"));
    const TNetSettings s = LoadNetSettings(installRoot);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    // One-line boxes: a paste of several lines is refused at the field, not saved into the
    // settings file. Enter is left to the dialog.
    auto box = [this](const char* name, const QString& text) {
        auto* edit = new viewlib::TUlvEdit(this);
        edit->setObjectName(name);
        edit->TabOnEnter = false;
        edit->setText(text);
        return edit;
    };
    FServer = box("ServerUrl", QString::fromStdString(s.ServerUrl));
    FServer->setPlaceholderText(QStringLiteral("留空使用内置演示服务器"));
    FTimeout = box("Timeout", QString::number(s.TimeoutSeconds));
    form->addRow(QStringLiteral("服务器地址"), FServer);
    form->addRow(QStringLiteral("超时时间（秒）"), FTimeout);
    layout->addLayout(form);
    FError = new QLabel(this);
    FError->setObjectName("Error");
    FError->setStyleSheet("color:#c0392b;");
    layout->addWidget(FError);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // A refused save leaves the dialog open, so the entries can be corrected.
    connect(save, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 180);
}

bool TNetConfigDialog::Save() {
    bool ok = false;
    TNetSettings s;
    s.ServerUrl = FServer->text().trimmed().toStdString();
    s.TimeoutSeconds = FTimeout->text().trimmed().toInt(&ok);
    // Text that is no whole number, such as "abc" or an empty box, counts as 0. That lies below
    // the range, so CheckNetSettings answers with the time-out message.
    if (!ok) s.TimeoutSeconds = 0;
    const std::string reason = CheckNetSettings(s);
    if (!reason.empty()) {
        FError->setText(QString::fromStdString(reason));
        return false;
    }
    // A failure to set the permissions throws as well and is shown like a failure to write.
    try {
        SaveNetSettings(FRoot, s);
    } catch (const std::exception& e) {
        FError->setText(QString::fromUtf8(e.what()));
        return false;
    }
    FError->clear();
    return true;
}

QString TNetConfigDialog::Error() const { return FError->text(); }

}  // namespace host
