#pragma once

#include "deductview/editors/f_ZXFJKCEditForm.h"
#include "deductview/editors/f_ZXFJKCSpouseFields.h"

// The serious-illness editor: one person's spouse and a row per patient of the year.
namespace deductview {

// The rules of the patient grid's columns, without a window. Values come as the editor gives
// them, codes already found: a relationship code (the prompt passes its own text), a kind or
// country code, a name, number or amount text.
struct TDBYLCellRules {
    // Column 5 has no editor for the kinds that fix the nationality.
    static bool HasNationalityEditor(const std::string& zzlx);
    // Writes the value of `column` into the copy: false when it is the same. `prop` is the
    // property to verify.
    static bool Apply(int column, const QString& value, deductcore::IUlv_ZXFJKC_DBYLMXB& copy,
                      std::string& prop);
    // After a passed verification: the person's own identity for "本人或户主", the nationality by
    // document kind.
    static void AfterVerify(int column, deductcore::IUlv_ZXFJKC_DBYLMXB& copy,
                            payeecore::INsrItem* person);
    // An amount as the grid shows it: two decimals, no grouping.
    static QString AmountText(rtl::Currency amount);
};

class TTfrm_ZXFJKCDBYLEdit : public Tfrm_ZXFJKCEditBase {
public:
    TTfrm_ZXFJKCDBYLEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_DBYLManager> manager,
                         const std::string& incomeMonth);

    viewlib::TVSTGridViewer* VSTEdit = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    TSpouseFields Spouse;
    // The record holds a row the taxpayer collected: the spouse stays as it is.
    bool TaxpayerRows = false;

    void DoInitForm() override;
    void SetDataToView(bool withMain) override;
    void btnAddClick();
    void btnDeleteClick();
    std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>> Rows() const;
    QString CellText(deductcore::IUlv_ZXFJKC_SBMXB* row, int index, int column) const;

protected:
    void UpdateButtons() override;
    std::vector<viewlib::TVSTGridViewer*> Grids() const override { return {VSTEdit}; }

private:
    QWidget* VSTCreateEditor(framework::IBusinessObject* row, int column, QWidget* parent);
    void DoInitComboBox(int column, deductcore::IUlv_ZXFJKC_DBYLMXB* row,
                        viewlib::TUlvComboBox* combo);
    void OnVSTEndEdit(deductcore::IUlv_ZXFJKC_SBMXB* row, int column, TZXFJKCEditLink* link);
    rtl::Ref<deductcore::IUlv_ZXFJKC_DBYLManager> FManager;
};

// The serious-illness entry of the list views (the editor registry's DBYL entry).
void ShowZXFJKCDBYLEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave);

}  // namespace deductview
