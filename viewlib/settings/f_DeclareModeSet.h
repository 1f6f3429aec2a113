#pragma once

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/settings/DeclareMode.h"

namespace viewlib {
class TVornPanel;
}

// The declaration mode page: media or network declaration of the current agent.
namespace shellview::settings {

class Tfrm_DeclareModeSet : public forms::Tfrm_CustomEx {
public:
    explicit Tfrm_DeclareModeSet(const TSettingsEnv& env, QWidget* owner = nullptr);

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

}  // namespace shellview::settings
