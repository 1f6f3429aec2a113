#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/DateTime.h"
#include "viewlib/forms/DlgBase.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace viewlib {
class TIntelligentSearch;
class TUlvComboBox;
class TUlvEdit;
class TktXPTolvikDateEdit;
}  // namespace viewlib

// Persons the person editor cannot take: a resident identity number outside the ordinary coding
// rules, or a person who holds a taxpayer number but no resident identity card. The tax authority
// confirms each person before it is stored; a second page takes over a name the tax authority
// changed.
namespace payeeview {

inline constexpr const char* SFZYCRYSavedText = "保存成功，请及时【报送】和【获取反馈】。";
inline constexpr int PickListMax = 50;
// What the pick list searches (the list's tag).
inline constexpr int PickByName = 1;
inline constexpr int PickByNumber = 2;

// Which panels of the adding page are shown: what the checks look at.
struct TSFZYCRYPanels {
    bool NSRSBH = false;
    bool ZJXX = true;
    bool GJ = false;
    bool Other = false;
};

// The adding page's own checks on the collected record, in their order: the first failing
// message, empty when the record passes. `today` is the day the birth date must lie before.
std::string SFZYCRYCheck(payeecore::INsrItem& p, const TSFZYCRYPanels& shown,
                         rtl::TDateTime today);

// The text shown when the tax authority's reply does not confirm the person (kind 1 or 2).
std::string SFZYCRYNotConfirmedText(int kind);

// Stars and locks from two facts: the person is an employee, the nationality is China.
struct TSFZYCRYStars {
    bool RZSGRQ = false, DH = false, CSD = false, SCRJSJ = false, YJLJSJ = false;
    // Birth country and the two border dates may be entered (else cleared and locked).
    bool AbroadInputs = false;
};
TSFZYCRYStars SFZYCRYStarsOf(bool employee, bool chinese);

// One entry of the name update's pick list: its text and the person's index in the month list.
struct TPickEntry {
    QString Text;
    int Index = -1;
};
// The persons whose name (PickByName) or certificate number (PickByNumber) contains `text`,
// letter case ignored; every person for an empty text; at most PickListMax entries.
std::vector<TPickEntry> PickListEntries(payeecore::INsrItems& persons, const QString& text,
                                        int by);

// Why the picked person's name cannot be updated; empty when it can.
std::string NameUpdateRefusal(const QString& name, const QString& number,
                              payeecore::INsrItem* picked);

class TfrmAddSFZYCRYView : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmAddSFZYCRYView(QWidget* parent = nullptr);
    ~TfrmAddSFZYCRYView() override;

    rtl::Ref<payeecore::INsrItem> FNsrItem;
    rtl::Ref<payeecore::INsrItems> FNsrList;
    // An object of the manager's list, not a copy.
    rtl::Ref<payeecore::INsrItem> FPickedNsrItem;
    int FStep = 0;
    bool FSaved = false;
    // The day the checks take as today.
    std::function<rtl::TDateTime()> Today;

    QTabWidget* pgControl;
    QWidget* tsAdd;
    QWidget* tsUpdate;
    QLabel* lblHeader;
    QRadioButton* rbSFZ;
    QRadioButton* rbNSRSBH;
    QWidget* pnlNSRSBH;
    viewlib::TUlvEdit* edtEdtNSRSBH;
    QWidget* pnlRYXM;
    viewlib::TUlvEdit* edtXM;
    QWidget* pnlZJXX;
    viewlib::TUlvEdit* edtZZLX;
    viewlib::TUlvEdit* edtSFZ;
    QWidget* pnlGJ;
    viewlib::TIntelligentSearch* cbbEdtGJ;
    QWidget* pnlSGXX;
    viewlib::TUlvComboBox* cbbEdtSFGY;
    viewlib::TUlvEdit* edtLXDH;
    viewlib::TktXPTolvikDateEdit* dtpEdtRZSGRQ;
    QWidget* pnlOther;
    viewlib::TUlvComboBox* cbbEdtXB;
    viewlib::TktXPTolvikDateEdit* dtpEdtCSNY;
    viewlib::TIntelligentSearch* cbbEdtCSD;
    viewlib::TktXPTolvikDateEdit* dtpEdtSCRJSJ;
    viewlib::TktXPTolvikDateEdit* dtpEdtYJLJSJ;
    QLabel* lbl_RZSGRQ;
    QLabel* lbl_DH;
    QLabel* lbl_CSD;
    QLabel* lbl_SCRJSJ;
    QLabel* lbl_YJLJSJ;
    QPushButton* btnStep;
    QPushButton* btnSave;
    QPushButton* btnCancel1;

    QLabel* lblUpdateHeader;
    viewlib::TUlvEdit* edtEdtXM;
    viewlib::TUlvEdit* edtEdtZZLX;
    viewlib::TUlvEdit* edtEdtZZHM;
    QPushButton* btnUpdate;
    QPushButton* btnCancel2;
    QWidget* pnlListBox;
    QListWidget* lstNsr;

    void FormShow();
    void rbSFZClick();
    void rbNSRSBHClick();
    void pgControlChange();
    void btnStepClick();
    // The second step of the second situation: the first step's inputs locked, the rest open.
    void ShowStep2();
    void btnSaveClick();
    void cbbEdtSFGYChange();
    void edtSFZExit();
    int NsrItemVerify();
    void SetDataToNsrItem();
    void SetOtherDataToNsrItem();
    bool QuerySFZYCRYItem();
    bool SaveSFZYCRYItem();
    void ResetSFZYCRYInputs();
    // The name update: the pick list of the edit typed in, picking, leaving and 更新.
    void FillPickList(viewlib::TUlvEdit* edit);
    void PickSelected();
    void LeavePicking(QWidget* focus);
    void btnUpdateClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ApplyStars();
    void ShowPicked();
    void SetStepInputsEnabled(bool on);
    bool IsEmployee() const;
    bool IsChinese() const;
    std::string ChinaName() const;

    rtl::Ref<payeecore::ITaxNsrManager> FManager;
    // The edit whose text the pick list shows.
    viewlib::TUlvEdit* FPickEdit = nullptr;
    bool FBuilt = false;
};

// Runs the dialog modally; true when it stored a person.
bool ShowAddSFZYCRYView();

}  // namespace payeeview
