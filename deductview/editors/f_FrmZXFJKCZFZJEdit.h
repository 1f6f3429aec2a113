#pragma once

#include <QRect>

#include "deductview/editors/f_ZXFJKCSpouse.h"

namespace viewlib {
class TVertListControl;
class TVornPanel;
}  // namespace viewlib

// The housing-rent editor: one person's spouse and a row per rented home and lease of the year.
namespace deductview {

// The rules of the lease grid's columns, without a window. Values come as the editors give
// them, codes already found: text, code, date "yyyy-MM-dd" (empty: none) or amount text.
struct TZFZJCellRules {
    // The lessor's document kind has no editor for an organisation ("1").
    static bool HasDocKindEditor(const std::string& czflx);
    // The validity start of a lease start: the latest of 2019-01-01, the start's month and 1
    // January of the income month's year; none for no start.
    static rtl::TDateTime ValidFrom(rtl::TDateTime leaseStart, const std::string& incomeMonth);
    // The validity end of a lease end: the earliest of 9999-01-31, the end's month end and
    // 31 December of the income month's year; none for no end.
    static rtl::TDateTime ValidTo(rtl::TDateTime leaseEnd, const std::string& incomeMonth);
    // Writes the value of `column` into the copy: false when it is the same or the column
    // writes nothing. `prop` is the property to verify.
    static bool Apply(int column, const QString& value, deductcore::IUlv_ZXFJKC_ZFZJZCMXB& copy,
                      std::string& prop, const std::string& incomeMonth);
    // The rent as the grid shows it: two decimals.
    static QString AmountText(const std::string& amount);
};

// The house-location cell's editor: the four-level address list on a white panel over the cell,
// wider and taller than the cell. Its end writes the row's codes straight (no field check).
class TJZDZPropertyEditLink : public TZXFJKCEditLink {
    Q_OBJECT
public:
    TJZDZPropertyEditLink(QWidget* parent, rtl::Ref<deductcore::IUlv_ZXFJKC_ZFZJZCMXB> row);
    // The editor's place for a cell: the cell's left edge, a right edge of at least 180, 32
    // pixels more height.
    static QRect EditBounds(const QRect& cell);
    viewlib::TVornPanel* Panel() const { return FPanel; }
    viewlib::TVertListControl* List() const { return FList; }
    // The names of the row's codes on the list's levels.
    void LoadAddressNames();

signals:
    // A code of the row changed.
    void AddressChanged();

protected:
    bool TakeValue() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    rtl::Ref<deductcore::IUlv_ZXFJKC_ZFZJZCMXB> FRow;
    viewlib::TVornPanel* FPanel = nullptr;
    viewlib::TVertListControl* FList = nullptr;
    bool FPlacing = false;
};

class Tfrm_ZXFJKCZFZJEdit : public Tfrm_ZXFJKCSpouseGridEdit {
public:
    Tfrm_ZXFJKCZFZJEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_ZFZJZCManager> manager,
                        const std::string& incomeMonth);

    void btnAddClick() override;
    QString CellText(deductcore::IUlv_ZXFJKC_SBMXB* row, int index, int column) const override;

protected:
    QWidget* VSTCreateEditor(framework::IBusinessObject* row, int column,
                             QWidget* parent) override;

private:
    void DoInitComboBox(int column, deductcore::IUlv_ZXFJKC_ZFZJZCMXB* row,
                        viewlib::TUlvComboBox* combo);
    void OnVSTEndEdit(deductcore::IUlv_ZXFJKC_SBMXB* row, int column, TZXFJKCEditLink* link);
    rtl::Ref<deductcore::IUlv_ZXFJKC_ZFZJZCManager> FManager;
};

// The housing-rent entry of the list views (the editor registry's ZFZJ entry).
void ShowZXFJKCZFZJEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave);

}  // namespace deductview
