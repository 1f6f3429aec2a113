#pragma once

#include <memory>

#include "viewlib/baseforms/FormHost.h"
#include "viewlib/forms/DlgBase.h"

namespace viewlib {
class TFormShadow;
}

// The base of the borderless modal dialogs. A dialog takes the host context once, skins itself
// at creation and on message 1303, shows a drop shadow, asks the host for help on F1 pressed on
// the form itself, maximises to the work area and back on a double click on its title (when it
// offers a maximise button) and is dragged by its title while not maximised. Closing only hides
// it: its creator frees it after ShowModal.
//
// Derived dialogs put their controls into pnl_client and pnl_bottom, set lblSysTitle's caption
// and show sbtn_Max where the dialog may be maximised.
//
// Make, show and destroy dialogs on the GUI thread; from another thread use CreateForm and
// FreeForm (FormHost.h) and ShowModal, which hand the work to the GUI thread.
namespace shellview::forms {

// The entry plug-in's build: 44-pixel white title bar with a line under it. The main-window
// plug-in's build: 35-pixel title bar with the logo and a white bold title, the title picture
// and logo of the skin, a grey button bar.
enum class TDlgBuild { Entry, MainWindow };

class Tfrm_CustomDlgNew : public viewlib::Tfrm_DlgBase {
public:
    explicit Tfrm_CustomDlgNew(QWidget* owner = nullptr, TDlgBuild build = TDlgBuild::Entry);
    ~Tfrm_CustomDlgNew() override;

    TDlgBuild Build() const { return FBuild; }
    // The main-window build applies the skin's fonts, colours and title pictures; the entry build
    // leaves the dialog's own look. May run again at any time.
    virtual void ApplySkin();
    // Modal through the modal runner, on the GUI thread from any thread; -1 when it could not be
    // handed over.
    int ShowModal();

    const THostContext& HostContext() const { return FHost; }
    const std::string& FuncCode() const { return FFuncCode; }
    bool MaxVisibleAtCreation() const { return FMaxVisibleAtCreation; }
    viewlib::TFormShadow* Shadow() const { return FShadow.get(); }

    // The names the derived dialogs use (the same widgets as the base's title and bars).
    QToolButton* sbtn_Max;
    QToolButton* sbtn_restore;
    QToolButton* sbtn_Close;
    viewlib::TVornPanel* vornPnlTopRight;
    viewlib::TVornPanel* pnl_client;
    viewlib::TVornPanel* pnl_bottom;

    // Maximise or restore, swapping the buttons; nothing when neither button is offered.
    void sbtn_MaxClick();
    // Starts the window system's move; refused (false) while maximised.
    bool pnl_TitileMouseDown();
    void sbtn_CloseClick() { close(); }

    // Brings `window` to the front; whether it is the active window afterwards.
    static bool ForceForeground(QWidget* window) { return forms::ForceForeground(window); }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void MaximizeToWorkArea() override;

private:
    void FormCreate();
    void LayoutMainWindowBuild();

    TDlgBuild FBuild;
    THostContext FHost;
    std::string FFuncCode;
    bool FMaxVisibleAtCreation = false;
    std::unique_ptr<viewlib::TFormShadow> FShadow;
};

}  // namespace shellview::forms
