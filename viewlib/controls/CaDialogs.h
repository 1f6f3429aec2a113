#pragma once

#include <functional>
#include <string>

#include "framework/ca/f_PinViewerIntf.h"
#include "rtl/Interface.h"
#include "viewlib/forms/DlgBase.h"

class QLabel;

namespace framework {
struct IErrorInfo;
struct ISHCAManager;
struct IKjywrInfo;
}  // namespace framework

// The dialogs of the USB certificate key: the PIN dialog (also the key manager's PIN viewer),
// the hint dialog with its three pages and the dialog for a key without driver, and the key
// check that runs before a declaration-type action.
namespace viewlib {

class TUlvEdit;
class TUlvCheckBox;
class TUlvSpeedButton;
class TVornScrollPanel;

// Where the dialogs reach outside themselves: message boxes and the remember-PIN choice.
struct TCaDialogEnv {
    std::function<void(const QString&)> MessageBox;
    // Writes the remember-PIN choice of the current agent.
    std::function<void(bool remember)> SaveRemember;
    // Whether the key manager keeps the PIN of the current agent, and the PIN it keeps (in
    // memory only: the manager stores it encrypted with the installation's key).
    std::function<bool()> Remembered;
    std::function<std::string()> KeptPin;
};
// The environment the dialogs use; tests replace parts of it.
TCaDialogEnv& CaDialogEnv();

class Tfrm_PrivateKeyInput : public Tfrm_CustomedDlg {
public:
    explicit Tfrm_PrivateKeyInput(QWidget* parent = nullptr);

    TVornScrollPanel* pnlMain;
    TUlvEdit* edtKJYWRBM;
    TUlvEdit* edtPrivateKey;
    TUlvCheckBox* ckPSD;
    TUlvCheckBox* ckShowPsd;
    TUlvSpeedButton* btnOk;
    TUlvSpeedButton* btnCancel;

    bool OpenedByManager = false;
    bool FillKeptPin = false;
    // What showing does: the PIN box filled or emptied, the show-PIN box moved beside a hidden
    // remember box.
    void PrepareShow();
    // "确定": an empty PIN keeps the dialog open with its message; otherwise the remember choice
    // is written and the dialog closes with OK.
    void Confirm();
};

// Asks for the PIN: true with `pin` the text as typed on OK, false (pin unchanged) otherwise.
bool InputPrivateKey(std::string& pin, const std::string& account, bool showRemember,
                     const QString& title, bool fillKeptPin);
// The hint dialog with page 0 (key not ready), 1 (wrong PIN) or 2 (driver); always true.
bool ShowCANumberErr(int kind);
// The dialog for a key without driver; always true.
bool ShowNoDriver();

// The page texts of the hint dialog, line by line.
QStringList CANumberErrLines(int kind);

// The PIN viewer the key manager calls when it needs a PIN.
class TPinViewer : public rtl::TInterfacedObject<framework::ISHCAPasswordViewer> {
public:
    int32_t ShowViewer(framework::IKjywrInfo* agent, std::string& pin) override;
    std::string ClassName() const override { return "Tfrm_PrivateKeyInput"; }

private:
    bool FPlacedOnce = false;
};
// Hands the viewer to the manager (at the start of the views) and takes it back (before they
// unload).
void RegisterPinViewer(framework::ISHCAManager& manager);
void UnregisterPinViewer(framework::ISHCAManager& manager);

// What the key check before a declaration-type action needs.
struct TCaVerifyEnv {
    // The configured certificate type; the check applies to "0013" only.
    std::function<std::string()> CAType;
    // Whether the company's rule for the key is present; nothing when it cannot be read.
    std::function<std::optional<bool>()> RulePresent;
    std::function<bool()> UseCA;
    // Shows a progress text; an empty text closes the progress view.
    std::function<void(const QString&)> Progress;
    std::function<void(const QString&)> MessageBox;
    framework::ISHCAManager* Manager = nullptr;
    framework::IKjywrInfo* Agent = nullptr;
    std::function<bool(std::string& pin, const std::string& account)> InputPin;
    std::function<void(int kind)> ShowCANumberErr;
    std::function<void()> ShowNoDriver;
    std::function<void(const QString& title, framework::IErrorInfo* error, const QString& button)>
        ShowResultInfo;
};
// True when the action may go on; every refusal has told the user why.
bool DoCaVerify(const TCaVerifyEnv& env);

}  // namespace viewlib
