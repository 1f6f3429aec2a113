/*
 * Keeps the choice between one and several companies in the user configuration and keeps a desktop
 * launcher in step with it. LoadMulti reads the stored value and falls back to looking for a
 * launcher; Save writes the value and creates the launcher, or removes the launchers and writes
 * the value. Presence test, cleanup and deletion all go through Launchers, so they agree on which
 * files count. Apart from the environment reference no state is held: the desktop is read anew on
 * each call.
 */
#include "adminview/settings/AppMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include "rtl/Text.h"

namespace adminview::settings {

namespace {

QDir Desktop(const TAdminSettingsEnv& env) {
    return QDir(QString::fromStdString(env.DesktopFolder ? env.DesktopFolder() : std::string()));
}

// Matches the name in any letter case, since a case-sensitive file system can hold several
// spellings side by side. QDir::System is needed to list links whose target is gone, which would
// otherwise stay unseen.
QStringList Launchers(const QDir& desktop) {
    QStringList found;
    if (!desktop.exists()) return found;
    for (const QString& name : desktop.entryList(QDir::Files | QDir::System | QDir::Hidden))
        if (name.compare(QString::fromLatin1(ShortcutFile), Qt::CaseInsensitive) == 0)
            found << desktop.filePath(name);
    return found;
}

// A desktop entry's Exec argument: quoted, with the characters that quoting reserves escaped,
// then escaped again as a string value.
std::string ExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A percent sign starts a field code in Exec, so /opt/50%off has to be written as
        // /opt/50%%off.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The second escaping round: /opt/a$b first becomes "/opt/a\$b" and leaves here as
    // "/opt/a\\$b".
    return rtl::ReplaceAll(quoted, "\\", "\\\\");
}

std::string StringValue(const std::string& text) { return rtl::ReplaceAll(text, "\\", "\\\\"); }

}  // namespace

std::string ShortcutEntry(const std::string& program) {
    for (unsigned char c : program)
        if (c < 0x20 || c == 0x7f) return {};
    // /opt/app/run gives the folder /opt/app. A bare name, or a program directly under /, gives an
    // empty folder and the entry then has no Path line.
    const size_t slash = program.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash);
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += std::string("Name=") + ShortcutTitle + "\n";
    entry += std::string("Comment=") + ShortcutTitle + "\n";
    entry += "Exec=" + ExecArgument(program) + "\n";
    if (!folder.empty()) entry += "Path=" + StringValue(folder) + "\n";
    entry += "Terminal=false\n";
    return entry;
}

bool TAppMode::LoadMulti() const {
    const std::string mode = FEnv.ReadUser(AppModeSection, AppModeKey, "");
    if (mode.empty()) return ShortcutPresent();
    // Only the exact value "1" means one company; every other non-empty value counts as several.
    return mode != SingleMode;
}

bool TAppMode::ShortcutPresent() const { return !Launchers(Desktop(FEnv)).isEmpty(); }

bool TAppMode::CreateShortcut() const {
    const std::string root = FEnv.InstallRoot ? FEnv.InstallRoot() : std::string();
    std::string program = root;
    // The roots /opt/app and /opt/app/ lead to the same path; an empty root leaves MultiProgram
    // alone.
    if (!program.empty() && program.back() != '/') program += '/';
    program += MultiProgram;
    const std::string entry = ShortcutEntry(program);
    QDir desktop = Desktop(FEnv);
    if (entry.empty() || desktop.path().isEmpty() || !desktop.mkpath(QStringLiteral(".")))
        return false;
    // One launcher only: another spelling of the name goes first.
    for (const QString& old : Launchers(desktop))
        if (QFileInfo(old).fileName() != QString::fromLatin1(ShortcutFile)) QFile::remove(old);
    // QSaveFile writes to a temporary file and replaces the target in commit, which also fails
    // after an earlier write error, so a launcher of this exact name survives a failed write.
    QSaveFile file(desktop.filePath(QString::fromLatin1(ShortcutFile)));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(entry.data(), static_cast<qint64>(entry.size()));
    if (!file.commit()) return false;
    // Desktops start only launchers their owner may run.
    QFile::setPermissions(desktop.filePath(QString::fromLatin1(ShortcutFile)),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ReadGroup | QFile::ReadOther);
    return true;
}

void TAppMode::DeleteShortcuts() const {
    for (const QString& path : Launchers(Desktop(FEnv))) QFile::remove(path);
}

void TAppMode::OfferShortcut(bool multi) const {
    // The tests run from left to right, so the question appears only for several companies without
    // a launcher. Declining leaves the stored mode as it is.
    if (multi && !ShortcutPresent() && FEnv.Confirm(OfferShortcutText)) CreateShortcut();
}

void TAppMode::Save(bool multi) const {
    if (multi) {
        FEnv.WriteUser(AppModeSection, AppModeKey, MultiMode);
        // The mode is kept; the user is told that the launcher is missing.
        if (!CreateShortcut()) {
            FEnv.Message(ShortcutFailed);
            return;
        }
    } else {
        DeleteShortcuts();
        FEnv.WriteUser(AppModeSection, AppModeKey, SingleMode);
    }
    FEnv.Message(AppModeSaved);
}

}  // namespace adminview::settings
