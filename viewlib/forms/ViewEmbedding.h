#pragma once

#include <QWidget>

#include "host/window/IHostWindows.h"

namespace viewlib {

// The host's windows, as the plug-in got them from its host; nullptr until set.
host::IHostWindows* HostWindows();
void SetHostWindows(host::IHostWindows* windows);

// The close actions a view reports to its host.
enum TCloseAction : int { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

// The base of every view a plug-in hands to the host: a borderless widget, hidden and parentless
// until the host attaches it into one of its windows with CONST_UI_MSG_AttachView; on closing it
// tells the host with CONST_UI_MSG_ViewClosed.
class Tfrm_ViewBase : public QWidget {
public:
    explicit Tfrm_ViewBase(QWidget* owner = nullptr);

    // The view's own handle in the host's registry (NoWindow without a registry).
    host::THandle Handle() const;
    // The host window the view lives in; NoWindow until attached.
    host::THandle HostWnd() const { return FHostWnd; }
    // The close action reported to the host; caHide unless a view says otherwise.
    virtual TCloseAction CloseAction() const { return caHide; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void AttachView(intptr_t sizeParam, host::THandle hostWnd);

private:
    host::THandle FHostWnd = host::NoWindow;
};

// The base of the list views.
class Tfrm_CustomedViewer : public Tfrm_ViewBase {
public:
    using Tfrm_ViewBase::Tfrm_ViewBase;
    // Whether the export file of a person ("【first】_【second】的专项附加扣除信息.xls") already
    // exists in the folder; then sets the question to ask before overwriting it.
    bool ExportFileExists(const QString& folder, const QString& first, const QString& second,
                          QString& question) const;
};

}  // namespace viewlib
