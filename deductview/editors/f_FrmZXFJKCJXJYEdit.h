#pragma once

#include "deductview/editors/f_ZXFJKCEditForm.h"

// The continuing-education editor: one person's degree and vocational-qualification rows of the
// year in two grids.
namespace deductview {

class Tfrm_ZXFJKCJXJYEdit : public Tfrm_ZXFJKCEditBase {
public:
    Tfrm_ZXFJKCJXJYEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_JXJYManager> manager,
                        const std::string& incomeMonth);

    viewlib::TVSTGridViewer* XLVSTEdit = nullptr;
    viewlib::TVSTGridViewer* FXLVSTEdit = nullptr;
    QPushButton* btnXLAdd = nullptr;
    QPushButton* btnXLDelete = nullptr;
    QPushButton* btnFXLAdd = nullptr;
    QPushButton* btnFXLDelete = nullptr;

    void SetDataToView(bool withMain) override;
    void btnXLAddClick() { AddRow(0); }
    void btnFXLAddClick() { AddRow(1); }
    void btnXLDeleteClick() { DeleteRow(*XLVSTEdit); }
    void btnFXLDeleteClick() { DeleteRow(*FXLVSTEdit); }
    // The rows of one grid: degree (0) or vocational (1).
    std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>> Rows(int kind) const;
    // A cell's text as the grids show it.
    QString CellText(int kind, deductcore::IUlv_ZXFJKC_SBMXB* row, int index, int column) const;

protected:
    void UpdateButtons() override;
    std::vector<viewlib::TVSTGridViewer*> Grids() const override { return {XLVSTEdit, FXLVSTEdit}; }

private:
    void InitGrid(viewlib::TVSTGridViewer& grid, int kind);
    QWidget* VSTCreateEditor(int kind, framework::IBusinessObject* row, int column,
                             QWidget* parent);
    void DoInitComboBox_XL(viewlib::TUlvComboBox* combo);
    void DoInitComboBox_FXL(viewlib::TUlvComboBox* combo);
    void DoInitIntelligentSearch(viewlib::TIntelligentSearch* search, const std::string& kind,
                                 const std::string& code);
    void OnVSTEndEdit_XL(deductcore::IUlv_ZXFJKC_SBMXB* row, int column, TZXFJKCEditLink* link);
    void OnVSTEndEdit_FXL(deductcore::IUlv_ZXFJKC_SBMXB* row, int column, TZXFJKCEditLink* link);
    void AddRow(int kind);
    void DeleteRow(viewlib::TVSTGridViewer& grid);
    rtl::Ref<deductcore::IUlv_ZXFJKC_JXJYManager> FManager;
};

// The continuing-education entry of the list views (the editor registry's JXJY entry).
void ShowZXFJKCJXJYEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave);

}  // namespace deductview
