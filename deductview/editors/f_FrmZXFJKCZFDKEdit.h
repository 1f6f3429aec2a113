#pragma once

#include "deductview/editors/f_ZXFJKCEditForm.h"
#include <memory>

#include <QSet>

#include "deductview/editors/f_ZXFJKCSpouse.h"

class QRadioButton;
class QTimer;

namespace viewlib {
class TktXPTolvikDateEdit;
class TVertListControl;
}  // namespace viewlib

namespace payeeview {
class TAddressPreloader;
}

// The housing-loan editor: one person's spouse, the house and its provident-fund and commercial
// loans, one form over the record's first detail row.
namespace deductview {

// The form's rules without a window: a value written by a control's tag, the loans' derived
// kind and validity, the two radio pairs.
struct TZFDKFormRules {
    // The term typed: the number, 0 for anything else.
    static int32_t TermOf(const QString& text);
    // Writes the value of the field named by `tag` into the house or one of its loans; false
    // when it is the same or the tag writes nothing. Dates come as "yyyy-MM-dd" (empty: none).
    static bool Write(deductcore::IUlv_ZXFJKC_ZFDKZCMXB& house, const std::string& tag,
                      const QString& value);
    // A loan holds a loan once it has a contract, a first repayment or a term: its kind code
    // then, its validity from the first repayment's month over the term's months.
    static void DeriveLoan(deductcore::IUlv_ZXFJKC_DKFSItem& loan, const std::string& kindCode);
    // "是" / "否" of the first-home pair: 1 and 50, or 0 and 100; false when already so.
    static bool ChooseFirstHome(deductcore::IUlv_ZXFJKC_ZFDKZCMXB& house, bool yes);
    // "是" / "否" of the borrower pair; false when already so.
    static bool ChooseBorrower(deductcore::IUlv_ZXFJKC_ZFDKZCMXB& house, bool yes);
};

class Tfrm_ZXFJKCZFDKEdit : public Tfrm_ZXFJKCEditBase {
public:
    Tfrm_ZXFJKCZFDKEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_ZFDKZCManager> manager,
                        const std::string& incomeMonth);
    ~Tfrm_ZXFJKCZFDKEdit() override;

    TZXFJKCSpousePanel* Spouse = nullptr;
    viewlib::TVertListControl* lstFWZLDZ_SHENG = nullptr;
    viewlib::TUlvEdit* edtFWZLDZ_XXDZ = nullptr;
    viewlib::TUlvComboBox* cbxFWZSLX = nullptr;
    viewlib::TUlvEdit* edtFWZSBH = nullptr;
    QRadioButton* rbJKR = nullptr;
    QRadioButton* rbNotJKR = nullptr;
    viewlib::TktXPTolvikDateEdit* dtpGXSJ = nullptr;
    QRadioButton* rbHQST = nullptr;
    QRadioButton* rbNotHQST = nullptr;
    viewlib::TUlvEdit* edtCJLY = nullptr;
    viewlib::TUlvEdit* edtGJJ_DKHTBH = nullptr;
    viewlib::TktXPTolvikDateEdit* dtpGJJ_SCHKRQ = nullptr;
    viewlib::TUlvEdit* edtGJJ_DKQX = nullptr;
    viewlib::TUlvEdit* edtGJJ_JRJGMC = nullptr;
    viewlib::TktXPTolvikDateEdit* dtpGJJ_KCYXQQ = nullptr;
    viewlib::TktXPTolvikDateEdit* dtpGJJ_KCYXQZ = nullptr;
    viewlib::TUlvEdit* edtSYD_DKHTBH = nullptr;
    viewlib::TktXPTolvikDateEdit* dtpSYD_SCHKRQ = nullptr;
    viewlib::TUlvEdit* edtSYD_DKQX = nullptr;
    viewlib::TUlvEdit* edtSYD_JRJGMC = nullptr;
    viewlib::TktXPTolvikDateEdit* dtpSYD_KCYXQQ = nullptr;
    viewlib::TktXPTolvikDateEdit* dtpSYD_KCYXQZ = nullptr;
    // Defers the fill of the record's values after showing and after each step.
    QTimer* tmrSetData = nullptr;
    // The first fill has run (the exit checks exist from then on).
    bool Filled = false;
    // Reads the provinces of the address list off the UI thread after the first fill.
    std::unique_ptr<payeeview::TAddressPreloader> Preloader;

    void DoInitForm() override;
    void SetDataToView(bool withMain) override;
    // The house's values shown, the exit checks bound.
    void tmrSetDataTimer();
    // The first detail row of the record, made when there is none.
    deductcore::IUlv_ZXFJKC_ZFDKZCMXB* House(bool create);
    // The field check of one control, its balloon set from the result.
    void OnControlExit(QWidget* control);
    // Every enabled control checked, then the whole record; false when anything failed.
    bool DoCheckViewData();
    // The balloon text of a tagged control.
    static QString HintOf(QWidget* control);

protected:
    void UpdateButtons() override;
    std::vector<viewlib::TVSTGridViewer*> Grids() const override { return {}; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildHouse();
    void BuildLoan(const char* caption, const char* prefix, viewlib::TUlvEdit*& contract,
                   viewlib::TktXPTolvikDateEdit*& first, viewlib::TUlvEdit*& term,
                   viewlib::TUlvEdit*& bank, viewlib::TktXPTolvikDateEdit*& from,
                   viewlib::TktXPTolvikDateEdit*& to);
    void InitHouseControls();
    void BindControlEvents();
    void GetDataFromView(const std::string& tag, QWidget* control);
    void RefreshValidDates(const std::string& tag);
    void RadioChosen(QRadioButton* button);
    // The controls that browsing disables.
    std::vector<QWidget*> DataControls() const;
    std::vector<QWidget*> TaggedControls() const;
    rtl::Ref<deductcore::IUlv_ZXFJKC_ZFDKZCManager> FManager;
    bool FBound = false;
    // The inputs whose leaving runs their check.
    QSet<QObject*> FWatched;
};

// The housing-loan entry of the list views (the editor registry's ZFDK entry).
void ShowZXFJKCZFDKEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave);

}  // namespace deductview
