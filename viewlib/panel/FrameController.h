#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <filesystem>
#include <memory>
#include <vector>

#include "rtl/IniFile.h"
#include "viewlib/draw/Colors.h"

namespace viewlib {

enum class TFramingPreference : uint8_t { fpCustomFraming, fpXPThemes };
enum class TVornPathType : uint8_t { ptIniFile, ptRegistry };

// A control that takes the controller's settings itself instead of property by property.
class IVornFramingNotification {
public:
    virtual void FramingChanged(int kind) = 0;

protected:
    ~IVornFramingNotification() = default;
};

// Names where settings are kept. On this platform both path types are an INI file in the user's
// configuration folder: the path is a relative file name below it (for a registry path its key
// names become folders, the last one the file).
class TVornRegIniFile : public QObject {
public:
    explicit TVornRegIniFile(QObject* parent = nullptr) : QObject(parent) {}

    const QString& Path() const { return FPath; }
    void SetPath(const QString& p);
    TVornPathType PathType() const { return FPathType; }
    void SetPathType(TVornPathType t);
    bool LocationChanged() const { return FChanged; }

    // The file: <configuration folder>/<path>[.ini]. Throws rtl::EConvertError for a path that is
    // empty, absolute or leaves the folder.
    std::filesystem::path FileName() const;
    // Opens (or starts) the settings file; UpdateFile writes it private to the user.
    rtl::TIniFile Open() const;

private:
    QString FPath;
    TVornPathType FPathType = TVornPathType::ptIniFile;
    bool FChanged = true;
};

// One set of framing and colour settings pushed onto every control joined to it. A control takes
// a setting when it has a Qt property of that name; others are skipped.
class TVornFrameController : public QObject {
public:
    // The change kinds a setter announces; 0 is all settings.
    enum Kind : int {
        kAll = 0,
        kColor,
        kFocusColor,
        kDisabledColor,
        kParentColor,
        kFlatButtonColor,
        kFlatButtons,
        kFrameColor,
        kFrameHotColor,
        kFrameHotTrack,
        kFrameHotStyle,
        kFrameSides,
        kFrameStyle,
        kFrameVisible,
        kFramingPreference,
    };

    explicit TVornFrameController(QObject* parent = nullptr) : QObject(parent) {}

    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);
    QColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(const QColor& c);
    QColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(const QColor& c);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool on);
    QColor FlatButtonColor() const { return FFlatButtonColor; }
    void SetFlatButtonColor(const QColor& c);
    bool FlatButtons() const { return FFlatButtons; }
    void SetFlatButtons(bool on);
    QColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(const QColor& c);
    QColor FrameHotColor() const { return FFrameHotColor; }
    void SetFrameHotColor(const QColor& c);
    bool FrameHotTrack() const { return FFrameHotTrack; }
    void SetFrameHotTrack(bool on);
    TFrameStyleEx FrameHotStyle() const { return FFrameHotStyle; }
    void SetFrameHotStyle(TFrameStyleEx s);
    TSides FrameSides() const { return FFrameSides; }
    void SetFrameSides(TSides s);
    TFrameStyleEx FrameStyle() const { return FFrameStyle; }
    void SetFrameStyle(TFrameStyleEx s);
    bool FrameVisible() const { return FFrameVisible; }
    void SetFrameVisible(bool on);
    TFramingPreference FramingPreference() const { return FFramingPreference; }
    void SetFramingPreference(TFramingPreference p);
    TVornRegIniFile* RegIniFile() const { return FRegIniFile; }
    void SetRegIniFile(TVornRegIniFile* f) { FRegIniFile = f; }

    void JoinControl(QObject* control);
    void LeaveControl(QObject* control);
    bool HasControlList() const { return FControls != nullptr; }
    int ControlCount() const { return FControls ? int(FControls->size()) : 0; }
    void HoldNotifications() { ++FUpdateCount; }
    void ReleaseNotifications();
    void Assign(const TVornFrameController& source);
    // Settings stored by older forms: "FrameFlat" (Boolean) and "FrameFocusStyle" (a style
    // name) are taken over, "FrameFlatStyle" is read and dropped.
    void ReadOldProperty(const QString& name, const QVariant& value);

    // The settings of one kind (0: all) onto one control, or onto every joined one.
    void PushToControl(QObject* control, int kind);
    void PushToAll(int kind);

    // Saving and loading the settings in the settings file's [FrameController] section.
    void SaveSettings() const;
    void LoadSettings();

private:
    QColor FColor = sys::Window();
    QColor FFocusColor = sys::Window();
    QColor FDisabledColor = sys::BtnFace();
    bool FParentColor = false;
    QColor FFlatButtonColor = sys::BtnFace();
    bool FFlatButtons = true;
    QColor FFrameColor = sys::BtnShadow();
    QColor FFrameHotColor = sys::BtnShadow();
    bool FFrameHotTrack = false;
    TFrameStyleEx FFrameHotStyle = TFrameStyleEx::fsFlatBold;
    TSides FFrameSides = AllSides;
    TFrameStyleEx FFrameStyle = TFrameStyleEx::fsFlat;
    bool FFrameVisible = false;
    TFramingPreference FFramingPreference = TFramingPreference::fpXPThemes;
    QPointer<TVornRegIniFile> FRegIniFile;
    int FUpdateCount = 0;
    std::unique_ptr<std::vector<QPointer<QObject>>> FControls;
};

// The name of a frame style ("fsFlat"); the style of a name, fsNone for an unknown one.
QString FrameStyleName(TFrameStyleEx s);
TFrameStyleEx FrameStyleOfName(const QString& name);

}  // namespace viewlib
