#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>

#include "viewlib/baseforms/FormHost.h"

namespace viewlib {
class TUlvSpeedButton;
class TVornPanel;
}  // namespace viewlib

// The main window's older bordered dialog: a green caption bar with the module name, a bevel
// and a close button at the bottom. It has no hand-over to the GUI thread: make it there.
namespace shellview::forms {

inline constexpr const char* ModuleCaptionText = "模块名称";

class Tfrm_CustomDlg : public QDialog {
public:
    explicit Tfrm_CustomDlg(QWidget* owner = nullptr);

    virtual void ApplySkin();
    // Modal through the modal runner.
    int ShowModal();
    const THostContext& HostContext() const { return FHost; }
    const std::string& FuncCode() const { return FFuncCode; }

    viewlib::TVornPanel* pnlTop;
    QLabel* lbBusinessName;
    QFrame* Bevel;
    viewlib::TUlvSpeedButton* sBtnClose;
    QLabel* lblBrand;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    THostContext FHost;
    std::string FFuncCode;
};

// Without the caption bar: a small brand label at the bottom left with a dotted line beside it.
class Tfrm_CustomDlgEx : public Tfrm_CustomDlg {
public:
    explicit Tfrm_CustomDlgEx(QWidget* owner = nullptr);
    void ApplySkin() override;
    QFrame* Shape1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

}  // namespace shellview::forms
