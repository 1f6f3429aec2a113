/*
 * Keeps one set of colour and frame settings and copies changes to the controls joined to it. A
 * setter stores the new value and passes its change kind to PushToAll, which calls PushToControl
 * for each control still alive. Assign and LoadSettings make many changes between
 * HoldNotifications and ReleaseNotifications, so the controls receive one full push at the end.
 * Part of the settings can be kept in an INI file, whose location TVornRegIniFile derives from a
 * relative path and checks.
 */
#include "viewlib/panel/FrameController.h"

#include <QStandardPaths>
#include <algorithm>

#include "rtl/Exceptions.h"

namespace viewlib {

namespace {
// The order has to match TFrameStyleEx, because both conversions work by position: fsFlat stands
// at index 1 and is read back as TFrameStyleEx(1). A new style needs its name at the same
// position.
const char* const kStyleNames[] = {"fsNone",    "fsFlat",       "fsGroove",   "fsBump",
                                   "fsLowered", "fsButtonDown", "fsRaised",   "fsButtonUp",
                                   "fsStatus",  "fsPopup",      "fsFlatBold", "fsFlatRounded"};

// Sets a property only where the control has one of that name.
void SetIfPublished(QObject* control, const char* name, const QVariant& value) {
    // Without this test setProperty would add a dynamic property to a control that does not
    // declare the name.
    if (control->metaObject()->indexOfProperty(name) >= 0) control->setProperty(name, value);
}
}  // namespace

QString FrameStyleName(TFrameStyleEx s) {
    return QString::fromLatin1(kStyleNames[static_cast<int>(s)]);
}

TFrameStyleEx FrameStyleOfName(const QString& name) {
    for (int i = 0; i < int(std::size(kStyleNames)); ++i)
        if (name.compare(QLatin1String(kStyleNames[i]), Qt::CaseInsensitive) == 0)
            return TFrameStyleEx(i);
    return TFrameStyleEx::fsNone;
}

void TVornRegIniFile::SetPath(const QString& p) {
    if (p != FPath) FPath = p, FChanged = true;
}

void TVornRegIniFile::SetPathType(TVornPathType t) {
    if (t != FPathType) FPathType = t, FChanged = true;
}

std::filesystem::path TVornRegIniFile::FileName() const {
    QString rel = FPath.trimmed();
    rel.replace(u'\\', u'/');
    const std::filesystem::path p(rel.toStdString());
    if (rel.isEmpty() || p.is_absolute() || rel.startsWith(u'/'))
        throw rtl::EConvertError("settings path '" + FPath.toStdString() +
                                 "' must be a relative name");
    // Checked part by part, so a/../b is refused as well, while a name such as a..b passes.
    for (const auto& part : p)
        if (part == "..")
            throw rtl::EConvertError("settings path '" + FPath.toStdString() +
                                     "' leaves its folder");
    std::filesystem::path base =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    std::filesystem::path file = base / "ulvkhd" / p;
    // Appended rather than swapped in, so main.v2 becomes main.v2.ini and keeps its own suffix.
    if (file.extension() != ".ini") file += ".ini";
    return file;
}

rtl::TIniFile TVornRegIniFile::Open() const { return rtl::TIniFile(FileName()); }

void TVornFrameController::SetColor(const QColor& c) {
    if (c == FColor) return;
    // A focus colour equal to the old colour follows the new one: with both white, setting red
    // makes both red, while a separate yellow focus colour stays. The comparison needs the old
    // FColor, so it comes before the assignment.
    if (FFocusColor == FColor) FFocusColor = c;
    FColor = c;
    // An explicit colour ends the use of the parent's. This must precede the push, which withholds
    // Color while FParentColor is set.
    FParentColor = false;
    PushToAll(kColor);
}

// The field is written before the push because PushToControl reads the value from it; an unchanged
// value causes no push.
#define ULV_FC_SETTER(Name, Type, Field, KindValue) \
    void TVornFrameController::Set##Name(Type v) {  \
        if (v == Field) return;                     \
        Field = v;                                  \
        PushToAll(KindValue);                       \
    }
ULV_FC_SETTER(FocusColor, const QColor&, FFocusColor, kFocusColor)
ULV_FC_SETTER(DisabledColor, const QColor&, FDisabledColor, kDisabledColor)
ULV_FC_SETTER(FlatButtonColor, const QColor&, FFlatButtonColor, kFlatButtonColor)
ULV_FC_SETTER(FlatButtons, bool, FFlatButtons, kFlatButtons)
ULV_FC_SETTER(FrameColor, const QColor&, FFrameColor, kFrameColor)
ULV_FC_SETTER(FrameHotColor, const QColor&, FFrameHotColor, kFrameHotColor)
ULV_FC_SETTER(FrameHotStyle, TFrameStyleEx, FFrameHotStyle, kFrameHotStyle)
ULV_FC_SETTER(FrameSides, TSides, FFrameSides, kFrameSides)
ULV_FC_SETTER(FrameStyle, TFrameStyleEx, FFrameStyle, kFrameStyle)
ULV_FC_SETTER(FrameVisible, bool, FFrameVisible, kFrameVisible)
ULV_FC_SETTER(FramingPreference, TFramingPreference, FFramingPreference, kFramingPreference)
#undef ULV_FC_SETTER

void TVornFrameController::SetParentColor(bool on) {
    if (on == FParentColor) return;
    FParentColor = on;
    PushToAll(kParentColor);
    // Color was withheld from property-driven controls while the flag was on, so it is delivered
    // now.
    if (!on) PushToAll(kColor);
}

void TVornFrameController::SetFrameHotTrack(bool on) {
    if (on == FFrameHotTrack) return;
    FFrameHotTrack = on;
    // Turning hot tracking on also shows the frame and selects all sides; turning it off leaves
    // both as they are.
    if (on) {
        SetFrameVisible(true);
        FFrameSides = AllSides;
    }
    PushToAll(kFrameHotTrack);
}

void TVornFrameController::JoinControl(QObject* control) {
    if (!control) return;
    if (!FControls) FControls = std::make_unique<std::vector<QPointer<QObject>>>();
    if (std::find(FControls->begin(), FControls->end(), control) != FControls->end()) return;
    FControls->emplace_back(control);
    // Goes straight to the new control, so it receives the current settings even while
    // notifications are held.
    PushToControl(control, kAll);
}

void TVornFrameController::LeaveControl(QObject* control) {
    if (!FControls) return;
    // Entries of destroyed controls, whose QPointer has become null, are dropped on the same pass;
    // until then they still count in ControlCount.
    std::erase_if(*FControls,
                  [&](const QPointer<QObject>& p) { return p == control || p.isNull(); });
    if (FControls->empty()) FControls.reset();
}

// Holds nest: after two holds the first release takes the count from 2 to 1 and pushes nothing,
// the second reaches 0 and pushes. The kinds changed meanwhile are not recorded, hence kAll. A
// release without a hold is reset to 0 and pushes too.
void TVornFrameController::ReleaseNotifications() {
    if (--FUpdateCount <= 0) {
        FUpdateCount = 0;
        PushToAll(kAll);
    }
}

void TVornFrameController::Assign(const TVornFrameController& s) {
    HoldNotifications();
    // Color comes before FocusColor and ParentColor, since SetColor can change both.
    SetColor(s.FColor);
    SetFocusColor(s.FFocusColor);
    SetDisabledColor(s.FDisabledColor);
    SetParentColor(s.FParentColor);
    SetFlatButtonColor(s.FFlatButtonColor);
    SetFlatButtons(s.FFlatButtons);
    SetFrameColor(s.FFrameColor);
    SetFrameHotColor(s.FFrameHotColor);
    // Has to precede FrameSides and FrameVisible: turning hot tracking on overwrites both, and the
    // later calls put the source's values back.
    SetFrameHotTrack(s.FFrameHotTrack);
    SetFrameHotStyle(s.FFrameHotStyle);
    SetFrameSides(s.FFrameSides);
    SetFrameStyle(s.FFrameStyle);
    SetFrameVisible(s.FFrameVisible);
    SetFramingPreference(s.FFramingPreference);
    ReleaseNotifications();
}

void TVornFrameController::ReadOldProperty(const QString& name, const QVariant& value) {
    if (name.compare(u"FrameFlat", Qt::CaseInsensitive) == 0) {
        const bool on = value.toBool();
        SetFrameHotTrack(on);
        // A stored true also sets the two styles; a stored false changes only hot tracking.
        if (on) {
            SetFrameStyle(TFrameStyleEx::fsStatus);
            SetFrameHotStyle(TFrameStyleEx::fsLowered);
        }
    } else if (name.compare(u"FrameFocusStyle", Qt::CaseInsensitive) == 0) {
        SetFrameHotStyle(FrameStyleOfName(value.toString()));
    }
}

void TVornFrameController::PushToControl(QObject* control, int kind) {
    if (!control) return;
    // Such a control is told only the kind, gets no properties set, and has to fetch the values
    // itself.
    if (auto* n = dynamic_cast<IVornFramingNotification*>(control)) {
        n->FramingChanged(kind);
        return;
    }
    auto one = [&](int k) {
        switch (k) {
            case kColor:
                if (!FParentColor) SetIfPublished(control, "Color", FColor);
                break;
            case kFocusColor:
                SetIfPublished(control, "FocusColor", FFocusColor);
                break;
            case kDisabledColor:
                SetIfPublished(control, "DisabledColor", FDisabledColor);
                break;
            case kParentColor:
                SetIfPublished(control, "ParentColor", FParentColor);
                break;
            case kFlatButtonColor:
                SetIfPublished(control, "FlatButtonColor", FFlatButtonColor);
                break;
            case kFlatButtons:
                SetIfPublished(control, "FlatButtons", FFlatButtons);
                break;
            case kFrameColor:
                SetIfPublished(control, "FrameColor", FFrameColor);
                break;
            case kFrameHotColor:
                SetIfPublished(control, "FrameHotColor", FFrameHotColor);
                break;
            case kFrameHotTrack:
                SetIfPublished(control, "FrameHotTrack", FFrameHotTrack);
                break;
            case kFrameHotStyle:
                SetIfPublished(control, "FrameHotStyle", int(FFrameHotStyle));
                break;
            case kFrameSides:
                SetIfPublished(control, "FrameSides", int(FFrameSides));
                break;
            case kFrameStyle:
                SetIfPublished(control, "FrameStyle", int(FFrameStyle));
                break;
            case kFrameVisible:
                SetIfPublished(control, "FrameVisible", FFrameVisible);
                break;
            case kFramingPreference:
                SetIfPublished(control, "FramingPreference", int(FFramingPreference));
                break;
        }
    };
    if (kind != kAll) {
        one(kind);
        return;
    }
    // A new kind needs a case above and a place in this list, or joining and releasing would leave
    // it out. ParentColor goes ahead of Color, so an own colour is set last.
    for (int k : {kParentColor, kColor, kDisabledColor, kFocusColor, kFlatButtonColor, kFlatButtons,
                  kFrameColor, kFrameHotColor, kFrameHotTrack, kFrameHotStyle, kFrameSides,
                  kFrameStyle, kFrameVisible, kFramingPreference})
        one(k);
}

void TVornFrameController::PushToAll(int kind) {
    if (FUpdateCount > 0 || !FControls) return;
    const auto controls = *FControls;  // a control may leave while it is told
    // The copy holds QPointers, so a control destroyed during the loop reads as null and is
    // skipped.
    for (const QPointer<QObject>& c : controls)
        if (c) PushToControl(c, kind);
}

namespace {
constexpr const char* kSection = "FrameController";
// QColor::name() writes #rrggbb, red as #ff0000, so the alpha channel is not stored.
std::string ColorText(const QColor& c) { return c.name().toStdString(); }
QColor ReadColor(const rtl::TIniFile& ini, const char* key, const QColor& def) {
    const QColor c(QString::fromStdString(ini.ReadString(kSection, key, ColorText(def))));
    return c.isValid() ? c : def;
}
}  // namespace

// Writes the same keys that LoadSettings reads; the flat button, hot frame and FramingPreference
// settings are not kept.
void TVornFrameController::SaveSettings() const {
    if (!FRegIniFile) return;
    rtl::TIniFile ini = FRegIniFile->Open();
    ini.WriteString(kSection, "Color", ColorText(FColor));
    ini.WriteString(kSection, "FocusColor", ColorText(FFocusColor));
    ini.WriteString(kSection, "DisabledColor", ColorText(FDisabledColor));
    ini.WriteBool(kSection, "ParentColor", FParentColor);
    ini.WriteString(kSection, "FrameColor", ColorText(FFrameColor));
    ini.WriteString(kSection, "FrameStyle", FrameStyleName(FFrameStyle).toStdString());
    ini.WriteInteger(kSection, "FrameSides", FFrameSides);
    ini.WriteBool(kSection, "FrameVisible", FFrameVisible);
    ini.UpdateFile();
}

void TVornFrameController::LoadSettings() {
    if (!FRegIniFile) return;
    // Opened before the hold: a path that FileName rejects throws here, while the update count is
    // still untouched.
    const rtl::TIniFile ini = FRegIniFile->Open();
    HoldNotifications();
    // The current values serve as defaults, so a missing key changes nothing by itself. Color is
    // again set ahead of FocusColor and ParentColor.
    SetColor(ReadColor(ini, "Color", FColor));
    SetFocusColor(ReadColor(ini, "FocusColor", FFocusColor));
    SetDisabledColor(ReadColor(ini, "DisabledColor", FDisabledColor));
    SetParentColor(ini.ReadBool(kSection, "ParentColor", FParentColor));
    SetFrameColor(ReadColor(ini, "FrameColor", FFrameColor));
    SetFrameStyle(FrameStyleOfName(QString::fromStdString(
        ini.ReadString(kSection, "FrameStyle", FrameStyleName(FFrameStyle).toStdString()))));
    // The mask clears stored bits that do not stand for a side.
    SetFrameSides(
        static_cast<TSides>(ini.ReadInteger(kSection, "FrameSides", FFrameSides) & AllSides));
    SetFrameVisible(ini.ReadBool(kSection, "FrameVisible", FFrameVisible));
    ReleaseNotifications();
}

}  // namespace viewlib
