#pragma once

#include "deductview/editors/f_ZXFJKCSpouse.h"

class QRadioButton;

namespace viewlib {
class TUlvComboBox;
}

// The children's-education editor: one person's spouse and a row per child of the year.
namespace deductview {

// The rules of the child grid's columns, without a window. Values come as the editor gives
// them, codes already found: text, code, date "yyyy-MM-dd" (empty: none) or share text.
struct TZNJYCellRules {
    // Column 6 has no editor for the kinds that fix the nationality.
    static bool HasNationalityEditor(const std::string& zzlx);
    // Column 8 has none for the pre-school stage.
    static bool HasStartEditor(const std::string& stage);
    // "156" for "201" and "227", "158" for "213" and "238", else empty.
    static std::string NationalityOf(const std::string& zzlx);
    // The first day of the month of the later of 2019-01-01 and `start`.
    static rtl::TDateTime ValidFrom(rtl::TDateTime start);
    // Writes the value of `column` into the copy: false when it is the same or ignored (an
    // empty name, number, school or share). `prop` is the property to verify.
    static bool Apply(int column, const QString& value, deductcore::IUlv_ZXFJKC_ZNJYMXB& copy,
                      std::string& prop);
    // After a passed verification: the nationality by kind, the school country and start for a
    // stage moved to or from pre-school. `oldStage` is the row's stage before this edit.
    static void AfterVerify(int column, const std::string& oldStage,
                            deductcore::IUlv_ZXFJKC_ZNJYMXB& copy, const std::string& incomeMonth);
    // A share as the grid shows it: the whole number, "0" for none.
    static QString ShareText(int32_t share);
};

class Tfrm_ZXFJKCZNJYEdit : public Tfrm_ZXFJKCSpouseGridEdit {
public:
    Tfrm_ZXFJKCZNJYEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_ZNJYManager> manager,
                        const std::string& incomeMonth);

    QRadioButton* RBtnHas = nullptr;
    QRadioButton* RBtnNo = nullptr;
    viewlib::TUlvEdit* edtPOXM = nullptr;
    viewlib::TUlvComboBox* cbxPOZZLX = nullptr;
    viewlib::TUlvEdit* edtPOZZHM = nullptr;

    void btnAddClick() override;
    QString CellText(deductcore::IUlv_ZXFJKC_SBMXB* row, int index, int column) const override;

protected:
    QWidget* VSTCreateEditor(framework::IBusinessObject* row, int column,
                             QWidget* parent) override;

private:
    void DoInitComboBox(int column, viewlib::TUlvComboBox* combo);
    void OnVSTEndEdit(deductcore::IUlv_ZXFJKC_SBMXB* row, int column, TZXFJKCEditLink* link);
    rtl::Ref<deductcore::IUlv_ZXFJKC_ZNJYManager> FManager;
};

// The children's-education entry of the list views (the editor registry's ZNJY entry).
void ShowZXFJKCZNJYEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave);

}  // namespace deductview
