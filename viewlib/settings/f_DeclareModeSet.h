#pragma once

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/DeclareMode.h"

namespace viewlib {
class TVornPanel;
}

// The declaration mode page: media or network declaration of the current agent; the entry
// plug-in builds it on Tfrm_CustomEx, the main window on Tfrm_DUDICustomForm.
namespace shellview::settings {

template <class TBase>
class TDeclareModePage : public TBase {
public:
    explicit TDeclareModePage(const TSettingsEnv& env, QWidget* owner = nullptr);

    QToolButton* btnSave;
    QTabWidget* pgConfig;
    QLabel* lbl1;
    QRadioButton* rbMediaDeclare;
    viewlib::TVornPanel* pnlMedia;
    QLabel* lblMedia;
    QRadioButton* rbNetDeclare;
    viewlib::TVornPanel* pnlNet;
    QLabel* lblNet;

    void FormShow();
    void btnSaveClick();
    void rbNetDeclareClick();
    void rbMediaDeclareClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Tick(bool net);

    const TSettingsEnv& FEnv;
    TDeclareMode FRules;
    bool FLoaded = false;
};

extern template class TDeclareModePage<forms::Tfrm_CustomEx>;
extern template class TDeclareModePage<forms::Tfrm_DUDICustomForm>;

class Tfrm_DeclareModeSet : public TDeclareModePage<forms::Tfrm_CustomEx> {
public:
    using TDeclareModePage::TDeclareModePage;
};

}  // namespace shellview::settings
