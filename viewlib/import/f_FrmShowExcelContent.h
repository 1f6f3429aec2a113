#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/import/f_ImportExcelResultVST.h"
#include "viewlib/import/f_ImportExcelRole.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace viewlib {
class TVSTGridViewer;
}

// The window an import's caller embeds to show the rows that passed ("信息正确") and those that
// failed ("信息有误"); submitting, exporting the failures and re-checking the corrected file are
// the caller's, through three callbacks.
namespace withholdview::import {

// Failure rows and their column descriptions; the result is not read.
using TExportErrorsEvent =
    std::function<void(framework::IItems* failed, framework::IColumnInfos* infos, int& result)>;
// 0: the two lists were rebuilt from the file.
using TReCheckEvent =
    std::function<void(const std::string& file, framework::IItems* succeeded,
                       framework::IItems* failed, TExcelColumnInfoRecs& records, int& result)>;
// 0: the rows were saved.
using TSubmitEvent = std::function<void(framework::IItems* succeeded, int& result)>;

// A page size typed by the user: not a number, or not above 0, gives 1000; at most 10000.
int32_t ParsePageSize(const QString& text);

// A tab of the window: its label, the count after it and the underline of the active tab.
class TResultTab : public QWidget {
public:
    TResultTab(const QString& caption, QWidget* parent);
    QLabel* Label;
    QLabel* Count;
    QFrame* Underline;
    std::function<void()> OnClick;
    void SetState(int count, bool active);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class TfrmYKYJShowExcelContent : public viewlib::Tfrm_CustomedViewer {
public:
    explicit TfrmYKYJShowExcelContent(QWidget* parent = nullptr);
    ~TfrmYKYJShowExcelContent() override;

    void ShowForm(const std::string& fileName, rtl::Ref<IBaseVSTMgr> success,
                  rtl::Ref<IBaseVSTMgr> failure, TExcelColumnInfoRecs* records,
                  TExportErrorsEvent onExport, TReCheckEvent onReCheck, TSubmitEvent onSubmit);

    QLabel* lblTitle;
    TResultTab* pnlFail1;
    TResultTab* pnlSucc1;
    QWidget* pnlResult;
    QWidget* pnlFail;
    QWidget* pnlSucc;
    QPushButton* btnPagePre;
    QPushButton* btnPageNext;
    QLabel* lblPageInfo;
    QLabel* lblPageRecCount;
    QLineEdit* edtPageNum;
    QPushButton* btnPageNum;
    QPushButton* btnExportExcel;
    QPushButton* btnReLoad;
    QPushButton* btnSaveData;
    QPushButton* btnCancel;
    QWidget* pnlOver;
    QPushButton* btnFinish;

    void pnlFail1Click();
    void pnlSucc1Click();
    void btnPagePreClick();
    void btnPageNextClick();
    void btnPageNumClick();
    void btnExportExcelClick();
    void btnSaveDataClick();
    void btnReLoadClick();
    void btnCancelClick();
    void btnFinishClick();

    bool ShowingFailures() const { return FShowFailures; }
    bool Submitted() const { return FSubmitted; }
    viewlib::TVSTGridViewer* SuccessViewer() const { return FSuccViewer.get(); }
    viewlib::TVSTGridViewer* FailureViewer() const { return FFailViewer.get(); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void PlaceOver();
    void MovePage(int32_t step);
    void RefreshData();
    void RefreshCaption();
    void RefreshForm();
    IBaseVSTMgr* Shown() const { return FShowFailures ? FFailure.Get() : FSuccess.Get(); }
    int SuccessCount() const;
    int FailureCount() const;

    std::string FFileName;
    bool FShowFailures = false;
    bool FSubmitted = false;
    std::unique_ptr<viewlib::TVSTGridViewer> FSuccViewer, FFailViewer;
    rtl::Ref<IBaseVSTMgr> FSuccess, FFailure;
    TExcelColumnInfoRecs* FRecords = nullptr;
    TExportErrorsEvent FOnExport;
    TReCheckEvent FOnReCheck;
    TSubmitEvent FOnSubmit;
};

// Creates the window in the calling view, shows the two lists and returns it; the caller keeps
// it and deletes the previous one before the next import.
TfrmYKYJShowExcelContent* ShowImportExcelResult(QWidget* parent, const std::string& fileName,
                                                rtl::Ref<IBaseVSTMgr> success,
                                                rtl::Ref<IBaseVSTMgr> failure,
                                                TExcelColumnInfoRecs* records,
                                                TExportErrorsEvent onExport,
                                                TReCheckEvent onReCheck, TSubmitEvent onSubmit);

}  // namespace withholdview::import
