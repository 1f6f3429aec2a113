#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "payeecore/api/f_TaxNsrIntf.h"
#include "viewlib/forms/DlgBase.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdview/reportfill/f_ReportEditRules.h"

class QLabel;
class QScrollArea;

namespace viewlib {
class TIntelligentSearch;
class TUlvComboBox;
class TUlvEdit;
class TUlvSpeedButton;
}  // namespace viewlib

// The income-row editor: adds one month's income row of an item for one person, edits a
// stored row or shows it read-only, stepping through the caller's rows.
namespace withholdview {

class TKTDKDJHintMgr;

// Told 0 after an insert, 1 after an update.
using TRowChangedProc = std::function<void(int kind)>;
// Direction 1 next, 0 previous; the row then current, and whether none follows or precedes.
using TRowMoveProc = std::function<rtl::Ref<withholdcore::IUlv_YKYJ_TaxItem>(
    int direction, bool& noNext, bool& noPrev)>;

class TFrm_YJYKReportEdit : public viewlib::Tfrm_CustomedDlg {
public:
    TFrm_YJYKReportEdit(withholdcore::IUlv_YKYJ_TaxItemManager* manager,
                        withholdcore::IUlv_YKYJ_TaxItem* row, int mode, TRowChangedProc changed,
                        TRowMoveProc move, QWidget* parent = nullptr);
    ~TFrm_YJYKReportEdit() override;

    static reportedit::TEditKind KindOf(withholdcore::IUlv_YKYJ_TaxItemManager* manager);

    bool InitObj();
    bool InitForm();

    // Components that carry behaviour.
    QScrollArea* jspMain;
    QWidget* pnlNsr;
    viewlib::TIntelligentSearch* edtGH;
    viewlib::TIntelligentSearch* edtXM;
    viewlib::TIntelligentSearch* edtZZHM;
    viewlib::TUlvEdit* edtZZLX;
    viewlib::TUlvEdit* edtQSRQ;
    viewlib::TUlvEdit* edtZZRQ;
    QWidget* pnlSRMS;
    QWidget* pnlSDXM;
    viewlib::TUlvComboBox* cbxSDXM;
    QWidget* pnlTips;
    QLabel* lblTips;
    viewlib::TUlvComboBox* cbxJCFY;
    viewlib::TUlvComboBox* cbxFTYFS;
    viewlib::TUlvComboBox* cbxSFYCXLQ;
    viewlib::TUlvSpeedButton* btnBtnPrev;
    viewlib::TUlvSpeedButton* btnBtnNext;
    viewlib::TUlvSpeedButton* btnSave;
    viewlib::TUlvSpeedButton* btnCancel;

    // A child by name (edits, combo boxes, panels, labels); nullptr for none.
    QWidget* Control(const QString& name) const;
    viewlib::TUlvEdit* Edit(const QString& name) const;

    // State.
    int Mode() const { return FMode; }
    const std::string& ItemCode() const { return FSDXM; }
    withholdcore::IUlv_YKYJ_TaxItem* EditCopy() const { return FEditItem.Get(); }
    withholdcore::IUlv_YKYJ_TaxItem* GivenRow() const { return FTaxItem.Get(); }
    bool Saved() const { return FSaved; }
    bool HasStoredRow() const { return FExistData; }
    // The bound property paths with their controls, in list order.
    std::vector<std::pair<std::string, QWidget*>> Bindings() const { return FBindings; }

    // Handlers.
    void btnSaveClick();
    void btnCancelClick();
    void btnBtnPrevClick();
    void btnBtnNextClick();
    void cbxSDXMChange();
    void OnNsrCompleteSelect(const QVariant& data);
    void edtSREEnter();
    void edtSREExit();
    void edtMSSDExit();
    void edtControlChange(QWidget* control);

    bool DoSave();
    bool CheckData();
    // 0 passes, else fails.
    int DoSetVerifyInfos();
    void SetDataToView(QWidget* except = nullptr);
    void SetViewToData();
    void GetHistoryTaxItemData(withholdcore::IUlv_YKYJ_TaxItem* row);
    QString SnapshotText() const;
    bool IsChanged() const { return SnapshotText() != FSnapshot; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildForm();
    void CreateEditTaxItem();
    void ApplyLayout();
    void BuildBindings();
    void SetViewChangeEvent(bool on);
    void TakeSnapshot() { FSnapshot = SnapshotText(); }
    void EnableSpecialDeductions();
    // After a person or item choice: the stored row of the month, or a fresh one.
    void TakeChoice();
    // The save question: true to go on.
    bool AskSaveChanges();
    void Navigate(int direction);
    std::string ReadField(const std::string& path);
    void WriteField(const std::string& path, const std::string& text);
    std::string CurrentSDYF() const;
    bool IsShown(QWidget* control) const;
    // The caption of a field's label without its colon.
    QString FieldLabel(QWidget* control) const;
    // Focuses the first field that shows a refusal.
    void ShowFirstRefusal();

    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager> FManager;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItem> FTaxItem;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItem> FEditItem;
    rtl::Ref<payeecore::INsrItem> FNsrItem;
    std::vector<rtl::Ref<payeecore::INsrItem>> FPersons;
    int FMode;
    reportedit::TEditKind FKind;
    std::string FSDXM;
    bool FExistData = false;
    bool FCopyReady = true;
    std::string FCopyError;
    bool FSaved = false;
    QString FSnapshot;
    rtl::Currency FSREOnEnter;
    bool FEventsOn = false;
    bool FClosingAsked = false;
    std::vector<std::pair<std::string, QWidget*>> FBindings;
    // Fields whose typed text the row could not take at the last SetViewToData.
    QSet<QWidget*> FUntaken;
    std::unique_ptr<TKTDKDJHintMgr> FHintMgr;
    TRowChangedProc FOnChanged;
    TRowMoveProc FOnMove;
};

// Opens the editor modally; 0 when a save succeeded while it was open, else -1.
int ShowYKYJReportEdit(withholdcore::IUlv_YKYJ_TaxItemManager* manager,
                       withholdcore::IUlv_YKYJ_TaxItem* row, int mode, TRowChangedProc changed,
                       TRowMoveProc move);
bool CheckBaseData(withholdcore::IUlv_YKYJ_TaxItem* row,
                   withholdcore::IUlv_YKYJ_TaxItemManager* manager, int mode);
// The editor while it is open (for tests and the screens); nullptr otherwise.
TFrm_YJYKReportEdit* CurrentReportEdit();

}  // namespace withholdview
