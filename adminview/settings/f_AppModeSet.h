/*
 * Declares the page that pairs the mode widgets with a TAppMode rule object; the handlers are
 * plain methods which the constructor connects to the widgets' signals.
 */
#pragma once

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "adminview/settings/AppMode.h"
#include "viewlib/baseforms/DUDICustomForm.h"

namespace viewlib {
class TVornPanel;
}

// The application-mode page of the earlier layout: one company or several.
namespace adminview::settings {

class TfrmAppModeSet : public shellview::forms::Tfrm_DUDICustomForm {
public:
    explicit TfrmAppModeSet(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

    QToolButton* btnSave;
    QTabWidget* pgConfig;
    QRadioButton* rbMultyMode;
    viewlib::TVornPanel* pnlMulty;
    QLabel* lblMulty;
    QRadioButton* rbSimpleMode;
    viewlib::TVornPanel* pnlSimple;
    QLabel* lblSimple;
    QTimer* tmrHint;

    void btnSaveClick();
    void SelectMode(bool multi);
    void tmrHintTimer();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Held by reference here and again inside FRules, so the environment must outlive the page.
    const TAdminSettingsEnv& FEnv;
    // Holds no copy of the mode: the unsaved choice lives in the radio buttons.
    TAppMode FRules;
};

}  // namespace adminview::settings
