#pragma once

#include "deductview/editors/f_ZXFJKCEditForm.h"
#include "deductview/editors/f_ZXFJKCSpouseFields.h"

#include <optional>

class QRadioButton;

// The elderly-support editor: one person's spouse, whether an only child, the share method and
// the monthly amount of the year, a row per supported person and per co-supporter.
namespace deductview {

// The rules of the elderly-support record without a window. Values come as the editor gives
// them, codes already found: text, code, or a date "yyyy-MM-dd" (empty: none).
struct TSYLRRules {
    // The birth date a resident identity number ("201") carries; nothing for another kind or a
    // number that holds no date.
    static std::optional<rtl::TDateTime> BirthOf(const std::string& zzlx, const std::string& zzhm);
    // The validity of the income month's year: from the latest of the 60th birthday (a day the
    // month lacks is its last), 2019-01-01 and 1 January; to 31 December.
    static void SetKCYXQByCSNY(deductcore::IUlv_ZXFJKC_SYLRMXB& row, const std::string& incomeMonth);
    // A "201" number fills the birth date, the relationship "父母" and the validity.
    static void RefreshCSNY(deductcore::IUlv_ZXFJKC_SYLRMXB& row, const std::string& incomeMonth);
    // Writes the value of a supported person's `column` into the copy: false when it is the
    // same. `prop` is the property to verify.
    static bool Apply(int column, const QString& value, deductcore::IUlv_ZXFJKC_SYLRMXB& copy,
                      std::string& prop, const std::string& incomeMonth);
    // After a passed verification: the nationality by document kind, the validity by birth date.
    static void AfterVerify(int column, deductcore::IUlv_ZXFJKC_SYLRMXB& copy,
                            const std::string& incomeMonth);
    // Writes the value of a co-supporter's `column` (a kind change sets the nationality, a kind
    // or number the birth date and relationship): false when it is the same.
    static bool ApplyCoSupporter(int column, const QString& value,
                                 deductcore::IUlv_ZXFJKC_GTSYR& copy);
    // The header: "是" is the only child's code and the year's amount, "否" the other code with
    // no share method and no amount yet.
    static void ChooseOnlyChild(deductcore::IUlv_ZXFJKC_SYLRZB& record, bool onlyChild,
                                rtl::Currency onlyChildAmount);
    // The refusal of the header before a save: "分摊方式不能为空。", else empty.
    static QString HeaderError(deductcore::IUlv_ZXFJKC_SYLRZB& record);
    // The tip's second line with the year's limit of a share.
    static QString LimitTip(rtl::Currency shareLimit);
};

class Tfrm_ZXFJKCSYLREdit : public Tfrm_ZXFJKCEditBase {
public:
    Tfrm_ZXFJKCSYLREdit(rtl::Ref<deductcore::IUlv_ZXFJKC_SYLRManager> manager,
                        const std::string& incomeMonth);

    viewlib::TVSTGridViewer* VSTEdit = nullptr;
    viewlib::TVSTGridViewer* VSTGTSYR = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnAdd1 = nullptr;
    QPushButton* btnDelete1 = nullptr;
    TSpouseFields Spouse;
    QRadioButton* RBtnYes = nullptr;
    QRadioButton* RBtnNo = nullptr;
    viewlib::TUlvComboBox* cbxFTFS = nullptr;
    viewlib::TUlvEdit* edtBNDYKCJE = nullptr;
    // The red mark of "分摊方式", shown while "否" is checked.
    QLabel* FTFSMark = nullptr;
    // The record holds a row the taxpayer collected: the header stays as it is.
    bool TaxpayerRows = false;

    void DoInitForm() override;
    void SetDataToView(bool withMain) override;
    void btnAddClick();
    void btnDeleteClick();
    void btnAdd1Click();
    void btnDelete1Click();
    void RBtnYesClick();
    void RBtnNoClick();
    std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>> Rows() const;
    std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_GTSYR>> CoSupporters() const;
    QString CellText(deductcore::IUlv_ZXFJKC_SBMXB* row, int index, int column) const;
    QString CoSupporterText(deductcore::IUlv_ZXFJKC_GTSYR* row, int column) const;

protected:
    void UpdateButtons() override;
    std::vector<viewlib::TVSTGridViewer*> Grids() const override { return {VSTEdit, VSTGTSYR}; }

private:
    void AddHeaderPanel();
    void ShowHeader();
    void ApplyOnlyChild(bool onlyChild);
    // The header controls into the working record before a save.
    void CollectHeader();
    deductcore::IUlv_ZXFJKC_SYLRZB* Record() const;
    void ShowCoSupporters();
    QWidget* VSTCreateEditor(framework::IBusinessObject* row, int column, QWidget* parent);
    QWidget* VSTGTSYRCreateEditor(framework::IBusinessObject* row, int column, QWidget* parent);
    void DoInitComboBox(int column, const std::string& current, viewlib::TUlvComboBox* combo);
    void OnVSTEndEdit(deductcore::IUlv_ZXFJKC_SBMXB* row, int column, TZXFJKCEditLink* link);
    void OnVSTGTEndEdit(deductcore::IUlv_ZXFJKC_GTSYR* row, int column, TZXFJKCEditLink* link);
    rtl::Ref<deductcore::IUlv_ZXFJKC_SYLRManager> FManager;
    rtl::Currency FOnlyChildAmount;
};

// The elderly-support entry of the list views (the editor registry's SYLR entry).
void ShowZXFJKCSYLREdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave);

}  // namespace deductview
