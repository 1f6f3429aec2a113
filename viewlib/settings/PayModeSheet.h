#pragma once

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "viewlib/settings/CompanyInfo.h"

namespace viewlib {
class TVornPanel;
}

// The payment mode page's body, the same in both view plug-ins (each page adds only its form):
// the two modes with their explanations, read when the page first shows and saved through the
// payment mode rules.
namespace shellview::settings {

class TPayModeSheet {
public:
    QToolButton* tbtSave;
    QTabWidget* pgConfig;
    QRadioButton* rbSFXY;
    viewlib::TVornPanel* pnlSFXY;
    QLabel* lblSFXY;
    QRadioButton* rbYHD;
    viewlib::TVornPanel* pnlYHD;
    QLabel* lblYHD;

    void FormShow();
    void tbtSaveClick();
    void rbSFXYClick();
    void rbYHDClick();

protected:
    // Lays the tab out on `page` under its toolbar; `earlier` chooses the earlier layout's menu
    // table. The environment must outlive the page.
    TPayModeSheet(const TSettingsEnv& env, QWidget& page, QToolBar& toolbar, bool earlier);
    ~TPayModeSheet() = default;
    TPayModeSheet(const TPayModeSheet&) = delete;
    TPayModeSheet& operator=(const TPayModeSheet&) = delete;

    const TSettingsEnv& FEnv;
    TPayTaxModel FRules;

private:
    void Tick(bool sfxy);

    QWidget& FPage;
    bool FLoaded = false;
};

}  // namespace shellview::settings
