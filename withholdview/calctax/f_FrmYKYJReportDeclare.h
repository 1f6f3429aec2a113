#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "host/window/IHostWindows.h"
#include "rtl/Currency.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdview/calctax/f_YKYJCalcTaxRules.h"

namespace withholdview {

// One row of the report tree.
struct TReportItem {
    std::string Name;
    int32_t RS = 0;
    rtl::Currency SRE, YINGKJSE, YKJSE, YBTSE;
    bool CanDeclare = false;
    std::vector<std::unique_ptr<TReportItem>> Children;
    int Level = 0;
};

// The declaration step: the month's declaration record with its totals and state, the report
// and the attached schedules with their can-declare marks, the data checks' results, and the one
// or two actions the record's state offers.
class Tfrm_YKYJReportDeclare : public viewlib::Tfrm_CustomedViewer {
    Q_OBJECT
public:
    explicit Tfrm_YKYJReportDeclare(QWidget* owner = nullptr);

    int32_t HostValue = 0;
    std::string SDYF;
    rtl::Ref<withholdcore::IUlv_DeclareInfo> DeclareInfo;
    std::vector<std::unique_ptr<TReportItem>> ReportItems;
    int32_t JMSXCount = 0, SYJKCount = 0, SYYLCount = 0;
    calctax::TCheckFlags Flags;
    host::THandle MainViewHandle = 0;
    bool ShowFeedbackInfo = false;

    QLabel *lbl_NY, *lblBBInfo, *lblRS, *lblSRZE, *lblYNSE, *lblYINGKJSE, *lblSBLX, *lblStatus;
    QPushButton *btnOne, *btnTwo;
    QTreeWidget* VSTMain;
    QPlainTextEdit* mmoInfo;
    QSplitter* splBottom;
    QTimer* tmrFK;
    // The wait before the one automatic feedback fetch, given to every new view; a host that
    // drives the views itself (or a test) may lengthen it.
    static inline int FeedbackDelayMs = 1000;

    void RefreshView();
    void DoAction(const QString& action);
    void btnOneClick();
    void btnTwoClick();
    void tmrFKTimer();
    // Shows an action's result in the memo; a result file is read and then deleted.
    void ShowActionResult(const QString& title, framework::IErrorInfo* error, bool clear,
                          bool feedback);
    void AddInfoLine(const std::string& text);
    void ShowInfoFromItsStart();
    bool Busy() const { return FBusy; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void ShowDeclareSummary();
    void SetActionButtons();
    void DoLoadData();
    void DoVerifyDeclare();
    void InitNodeItems();
    void FillTree();
    bool FShown = false;
    bool FBusy = false;
};

// Opens the view in the host control (the main view's work panel); its window handle, or -1.
int32_t ShowReportDeclare(int32_t hostValue, QWidget* hostPanel);
Tfrm_YKYJReportDeclare* ReportDeclareInstance();

}  // namespace withholdview
