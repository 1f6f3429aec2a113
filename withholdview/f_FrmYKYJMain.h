#pragma once

#include <QDate>
#include <functional>
#include <string>

#include "viewlib/forms/ViewEmbedding.h"
#include "withholdview/f_YKYJMainSteps.h"

namespace withholdview {

class TGuideButton;

// The monthly withholding main view: four step buttons over the work panel in which the step's
// view opens.
class Tfrm_YKYJView_Main : public viewlib::Tfrm_CustomedViewer {
    Q_OBJECT
public:
    explicit Tfrm_YKYJView_Main(QWidget* owner = nullptr);

    int32_t HostValue = 0;
    std::string SDYF;
    TStepStates States;
    // Today's date; the declaration step compares the income month with it.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    TGuideButton* btnTXBB;
    QWidget* btnSplit1;
    TGuideButton* btnTaxCalc;
    QWidget* btnSplit2;
    TGuideButton* btnTXFB;
    QWidget* btnSplit3;
    TGuideButton* btnSBBBS;
    QWidget* pnlMenu;
    QWidget* pnlMain;

    void InitYKYJData();
    void RefreshStepButtons();
    void LayoutStepButtons();
    void SelectStep(int step);
    TGuideButton* StepButton(int step) const;

    void btnTXBBClick();
    void btnTaxCalcClick();
    void btnTXFBClick();
    void btnSBBBSClick();
    // Opens the step whose view code is `code` as its button does; false for no step's code
    // (or a step hidden). Before the first show the step opens when the view shows.
    bool OpenStepByCode(const std::string& code);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void OpenStep(int step, const char* code, const char* logName);
    bool FShown = false;
    // The step asked for before the first show.
    std::string FPendingStep;
};

}  // namespace withholdview
