#pragma once

#include <span>
#include <vector>

#include <QObject>
#include <QStringList>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductview/editors/f_ZXFJKCEditForm.h"

class QLabel;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace viewlib {
class TUlvComboBox;
class TUlvEdit;
}  // namespace viewlib

// The spouse panel of the editors whose record names a spouse: "有配偶" / "无配偶", name, document
// kind and number with their red marks, what it shows of the record and what it writes back; and
// the window of the editors with a spouse and one grid of rows.
namespace deductview {

class TZXFJKCEditController;

class TZXFJKCSpousePanel : public QObject {
public:
    // Adds the panel "配偶信息" to `body`; its changes mark the record's main fields changed.
    TZXFJKCSpousePanel(QWidget* parent, QVBoxLayout* body, TZXFJKCEditController& ctrl);

    QRadioButton* RBtnHas = nullptr;
    QRadioButton* RBtnNo = nullptr;
    viewlib::TUlvEdit* edtPOXM = nullptr;
    viewlib::TUlvComboBox* cbxPOZZLX = nullptr;
    viewlib::TUlvEdit* edtPOZZHM = nullptr;
    // The marks of the three spouse fields, shown while "有配偶" is checked.
    std::vector<QLabel*> Marks;
    // The record holds a row the taxpayer collected: the spouse stays as it is.
    bool TaxpayerRows = false;

    // Whether a row of the record was not collected by the withholding agent.
    static bool HasTaxpayerCollectedDetail(deductcore::IUlv_ZXFJKC_SBZB* record);
    // The kind drop-down: "－请选择－" and the document kinds, the first chosen.
    void InitKinds();
    // The record's spouse shown; the main fields count as unchanged afterwards.
    void Show(deductcore::IUlv_ZXFJKC_SBZB* record);
    // Marks by the choice; the controls enabled by it (and emptied without a spouse) unless a
    // taxpayer's row fixes them or the editor only browses.
    void SetSpouseEnabled(bool hasSpouse);
    // The radio buttons and controls enabled as the mode and the rows allow.
    void UpdateEnabled();
    // The controls written into the record before a save (a difference marks it changed).
    void Collect(deductcore::IUlv_ZXFJKC_SBZB* record);

private:
    void DisableControls();
    TZXFJKCEditController& FCtrl;
};

// The window of notice, person, spouse and one grid of the record's rows with "新增" / "删除".
class Tfrm_ZXFJKCSpouseGridEdit : public Tfrm_ZXFJKCEditBase {
public:
    struct TLayout {
        QStringList Notice;
        const char* PersonCaption;
        const char* GridCaption;
        std::span<const TEditColumn> Columns;
    };
    Tfrm_ZXFJKCSpouseGridEdit(const TEditorTexts& texts,
                              rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> manager,
                              const std::string& incomeMonth, const TLayout& layout);

    viewlib::TVSTGridViewer* VSTEdit = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    TZXFJKCSpousePanel* Spouse = nullptr;

    void DoInitForm() override;
    void SetDataToView(bool withMain) override;
    virtual void btnAddClick() = 0;
    void btnDeleteClick();
    std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>> Rows() const;
    // A cell's text as the grid shows it; `index` is the row's place in the grid.
    virtual QString CellText(deductcore::IUlv_ZXFJKC_SBMXB* row, int index, int column) const = 0;

protected:
    void UpdateButtons() override;
    std::vector<viewlib::TVSTGridViewer*> Grids() const override { return {VSTEdit}; }
    virtual QWidget* VSTCreateEditor(framework::IBusinessObject* row, int column,
                                     QWidget* parent) = 0;
    // Appends the manager's new row and selects it.
    void AddRow(rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> row);
};

}  // namespace deductview
