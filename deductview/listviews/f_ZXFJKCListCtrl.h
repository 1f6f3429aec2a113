#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_MgrIntf.h"
#include "deductview/listviews/f_ZXFJKCViewManager.h"
#include "framework/f_ColumnInfoIntf.h"
#include "rtl/Interface.h"

// The rules of a deduction list view without its window: the year and the records of the kind,
// the search, the cell texts, the operation cell, the checks before an edit and the delete.
namespace deductview {

// The search panel as the user left it.
struct TZXFJKCSearch {
    std::string GH, XM, ZZHM;
    // 待报送, 待反馈, 报送成功, 报送失败.
    bool States[4] = {true, true, true, true};
};

// What a click on the operation cell does.
enum class TZXFJKCCellAction { None, ShowFeedback, Edit };

class TZXFJKCListCtrl {
public:
    explicit TZXFJKCListCtrl(TZXFJKCKind kind);

    const TZXFJKCKindInfo& Info() const { return KindInfo(FKind); }
    TZXFJKCKind Kind() const { return FKind; }
    // "[<class>.<method>]" in front of an error line.
    std::string Tag(std::string_view method) const;

    // The year of the income month, the manager, its record list and query, and the empty list
    // of visible columns. Throws; the view logs and stays empty.
    void FormCreate();
    // The manager's visible column definitions in order, also kept in VisibleColumns.
    std::vector<rtl::Ref<framework::IColumnInfo>> TakeVisibleColumns();

    // Reads the year's records. False after showing the manager's error; true with the records
    // that can no longer be used when they are to be shown now (the first load that has any).
    bool LoadData(rtl::Ref<deductcore::IUlv_ZXFJKC_SBZBs>& showErrors);
    // The loaded records that match the search, in list order.
    std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB>> Rows(const TZXFJKCSearch& search);

    // A cell's text by its column's property name; empty without a record or a person.
    static std::string CellText(deductcore::IUlv_ZXFJKC_SBZB* record, std::string_view prop);
    // The person of a record: its own, else the person manager's by the record's NSRID.
    static rtl::Ref<payeecore::INsrItem> PersonOf(deductcore::IUlv_ZXFJKC_SBZB* record);
    // The custom compare: work numbers by digit runs, quantities by value, else equal.
    static int Compare(const std::string& a, const std::string& b, std::string_view prop);

    // Which images the operation cell shows.
    static bool ShowsEditImage(deductcore::IUlv_ZXFJKC_SBZB* record);
    static bool ShowsFeedbackImage(deductcore::IUlv_ZXFJKC_SBZB* record);
    static TZXFJKCCellAction ClickAction(deductcore::IUlv_ZXFJKC_SBZB* record, bool overEdit,
                                         bool overFeedback);

    // The selection before an edit: true for exactly one row, else the user is told why.
    bool CheckEditSelection(size_t selected);
    // Checks, confirms and deletes; true when records were deleted (the list then reloads).
    bool Delete(const std::vector<deductcore::IUlv_ZXFJKC_SBZB*>& selected);

    std::string Year;
    rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> Manager;
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZBs> Records;
    rtl::Ref<deductcore::IUlv_ZXFJKC_Query> Query;
    rtl::Ref<framework::IColumnInfos> VisibleColumns;
    // Set on show; cleared by the first load that hands back records no longer usable.
    bool FirstLoad = false;

private:
    void ShowManagerError(const std::string& title);
    TZXFJKCKind FKind;
};

}  // namespace deductview
