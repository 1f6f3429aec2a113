#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/DBParam.h"
#include "excel/IExcelSheet.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXItemImpl.h"

// The commercial health insurance details manager: the schedule of one income month, matched
// against the income rows' SYJKBX, checked, saved to Ulv_YKYJ_SYJKBXMXB, imported from and
// exported to workbooks.
namespace withholdcore {

inline constexpr const char* SYJKBXMXTableName = "Ulv_YKYJ_SYJKBXMXB";
namespace details {
struct TDetailTable;
}
// The statements of that table: a detail row's stored fields from its field table, then the
// person's id. A row's values in the same order, as a save writes them.
const details::TDetailTable& SYJKBXTable();
std::vector<dbgate::DBParam> SYJKBXRowValues(const std::string& nsrid, IUlv_YKYJ_SYJKBXItem& row);
// The export template in the client's templates folder.
inline constexpr const char* SYJKBXExportTemplateName = "商业健康保险税前扣除情况明细表_导出模板.xls";

class TUlv_YKYJ_SYJKBXManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_SYJKBXManager> {
public:
    TUlv_YKYJ_SYJKBXManager();
    ~TUlv_YKYJ_SYJKBXManager() override;

    ULV_PROPERTIES(TUlv_YKYJ_SYJKBXManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_SYJKBXManager>) {}

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> GetSYJKBXSummarys() override { return FSummarys; }
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> GetZeroList() override { return FZeroList; }
    // A row with the current agent, the current income month and that month's first and last
    // day.
    rtl::Ref<IUlv_YKYJ_SYJKBXItem> NewSYJKBXItem() override;
    rtl::Ref<IUlv_YKYJ_SYJKBXItems> NewSYJKBXItems() override;
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> NewSYJKBXSummaryItems() override;
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem> NewSYJKBXSummaryItem() override;
    rtl::Ref<IUlv_YKYJ_SYJKBXQueryCondition> NewQueryCondition() override;
    int32_t Init(std::string_view sdyf, int32_t reserved, bool carryForward) override;
    int32_t LoadObjects(svclib::IProgressView*) override { return 0; }
    int32_t SaveObject(IUlv_YKYJ_SYJKBXSummaryItem* summary, void* reserved) override;
    int32_t SaveObjects(IUlv_YKYJ_SYJKBXSummaryItems* list, int32_t reserved,
                        svclib::IProgressView* progress) override;
    int32_t VerifyObject(IUlv_YKYJ_SYJKBXItem* row, std::string& message, bool checkDuplicates,
                         std::string& fieldName) override;
    int32_t VerifyObject(IUlv_YKYJ_SYJKBXSummaryItem* summary, std::string& fieldName,
                         bool checkDuplicates) override;
    int32_t ImportObjectsFromFile(std::string_view fileName,
                                  rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems>& list,
                                  svclib::IProgressView* progress) override;
    int32_t ExportObjectsToFile(std::string_view fileName, IUlv_YKYJ_SYJKBXItems* rows,
                                svclib::IProgressView* progress) override;
    bool CheckSYJKBXExist() override;
    bool GetCanDeclare() override;
    int32_t ClearZeroList() override;

    // "YYYYMM" twelve months before the month.
    static std::string PrevYearMonth(std::string_view sdyf);

private:
    // --- loading and saving (f_Ulv_YKYJ_SYJKBXMgrImpl.cpp)
    bool LoadSYJKBXSummarys(IUlv_YKYJ_SYJKBXSummaryItems& list, std::string_view sdyf);
    // Nil when the statement failed (the error info says so).
    rtl::Ref<IUlv_YKYJ_SYJKBXItems> LoadSYJKBXMXItems(std::string_view sdyf);
    bool DealWithSYJKBXMXItems(IUlv_YKYJ_SYJKBXItems& rows, bool carryForward);
    // The person's rows of the latest month among the eleven before the current one, moved to
    // the current month; nil when there are none.
    rtl::Ref<IUlv_YKYJ_SYJKBXItems> LoadRecentRecord(payeecore::INsrItem& person);
    // Replaces the person's stored rows of the current month inside a savepoint of its own.
    int32_t DoSaveObject(IUlv_YKYJ_SYJKBXSummaryItem* summary);
    // Brings the summaries list up to date after a save.
    void UpdateCachedList(IUlv_YKYJ_SYJKBXSummaryItem& summary);
    // The name of another person in normal state that uses the code in the month; empty when
    // none does.
    std::string CheckFoundSYSBH(std::string_view nsrid, std::string_view sysbm,
                                std::string_view sdyf);

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> FSummarys;
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> FZeroList;
};

}  // namespace withholdcore
