#pragma once

#include <QFrame>
#include <QToolBar>
#include <cstdint>
#include <string>

#include "viewlib/baseforms/FormHost.h"
#include "viewlib/forms/ViewEmbedding.h"

// The base of the pages the host embeds in its frame. A page takes the host context once, skins
// itself at creation and on every message 1303, asks the host for help on F1 (also while one of
// its controls has the focus), frees itself when closed and tells the host when it goes
// (copy-data 1302 "<function code>|<page handle>").
//
// Make, show and destroy pages on the GUI thread; from another thread use CreateForm and
// FreeForm (FormHost.h).
namespace shellview::forms {

class Tfrm_Custom : public viewlib::Tfrm_ViewBase {
public:
    explicit Tfrm_Custom(QWidget* owner = nullptr);
    ~Tfrm_Custom() override;

    // Font and colours of the host's skin. May run again at any time.
    virtual void ApplySkin();
    // Message 1334; nothing by default.
    virtual void HostNotify() {}

    const THostContext& HostContext() const { return FHost; }
    // The function code copied at creation; the destroy notice carries it.
    const std::string& FuncCode() const { return FFuncCode; }
    // What the host handed over with message 1335; 0 until then. The page never reads through
    // it: the destroy notice is what tells the host the page is gone.
    intptr_t HostObject() const { return FHostObject; }

    // Pages free themselves when closed.
    viewlib::TCloseAction CloseAction() const override { return viewlib::caFree; }

    QToolBar* ModuleToolbar;
    // A hidden one-pixel line under the tool bar.
    QFrame* Shape1;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // F1 asks the host for help.
    void FormKeyDown(int key);
    // The copy-data text of the destroy notice.
    std::string DestroyNoticeText() const;

private:
    void FormCreate();
    void FormDestroy();

    THostContext FHost;
    std::string FFuncCode;
    intptr_t FHostObject = 0;
    bool FDestroyNoticeSent = false;
};

}  // namespace shellview::forms
