#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/DBParam.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXItemImpl.h"

// The tax-deferred pension details manager: the schedule of one income month, matched against
// the income rows' pension deductions, checked, saved to Ulv_YKYJ_SYYLBXMXB, imported from and
// exported to workbooks.
namespace withholdcore {

inline constexpr const char* SYYLBXMXTableName = "Ulv_YKYJ_SYYLBXMXB";
namespace details {
struct TDetailTable;
}
// The statements of that table: the person's id, then the policy row's stored fields from its
// field table. A row's values in the same order, as a save writes them.
const details::TDetailTable& SYYLBXTable();
std::vector<dbgate::DBParam> SYYLBXRowValues(const std::string& nsrid, IUlv_YKYJ_SYYLBXItem& row);
// The fixed monthly cap of the tax-deferred pension premium.
inline constexpr rtl::Currency SyylbxMonthlyCap = rtl::Currency::FromInt(1000);
// A person's schedule holds at most this many policies.
inline constexpr int32_t SYYLBXMaxPolicies = 5;

class TUlv_YKYJ_SYYLBXManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_SYYLBXManager> {
public:
    TUlv_YKYJ_SYYLBXManager();
    ~TUlv_YKYJ_SYYLBXManager() override;

    ULV_PROPERTIES(TUlv_YKYJ_SYYLBXManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_SYYLBXManager>) {}

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FLastError; }
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> GetSYYLBXSummarys() override { return FSummarys; }
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> GetZeroList() override { return FZeroList; }
    rtl::Ref<IUlv_YKYJ_SYYLBXItem> NewSYYLBXItem() override;
    rtl::Ref<IUlv_YKYJ_SYYLBXItems> NewSYYLBXItems() override;
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> NewSYYLBXSummaryItem() override;
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> NewSYYLBXSummaryItems() override;
    rtl::Ref<IUlv_YKYJ_SYYLBXQueryCondition> NewQueryCondition() override;
    int32_t Init(std::string_view sdyf, int32_t carryForward) override;
    int32_t SaveObject(IUlv_YKYJ_SYYLBXSummaryItem* summary, int32_t option,
                       svclib::IProgressView* progress) override;
    int32_t SaveObjects(IUlv_YKYJ_SYYLBXSummaryItems* list, std::string_view param,
                        svclib::IProgressView* progress) override;
    int32_t LoadObjects(IUlv_YKYJ_SYYLBXQueryCondition* condition,
                        rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems>& list,
                        svclib::IProgressView* progress) override;
    int32_t VerifyObject(IUlv_YKYJ_SYYLBXSummaryItem* summary, std::string& fieldName,
                         std::string_view rowNumbers) override;
    int32_t VerifySyylbxSx(IUlv_YKYJ_SYYLBXSummaryItems* list, rtl::IInterface* unused) override;
    // A failure (an amount beyond the money range) answers the fixed cap with code 1000001.
    rtl::Currency GetSyylbxSx(bool fixed, rtl::Currency sre, rtl::Currency monthlyPremium,
                              rtl::Currency annualPremium) override;
    int32_t ExportObjects(std::string_view fileName, IUlv_YKYJ_SYYLBXItems* rows,
                          svclib::IProgressView* progress) override;
    int32_t ImportObjectsFromFile(std::string_view fileName,
                                  rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems>& list,
                                  svclib::IProgressView* progress) override;
    bool CheckSYYLBXExist() override;
    bool GetCanDeclare() override;
    int32_t ClearZeroList() override;

    // "YYYYMM" of the same month a year earlier; empty for a text that is no month.
    static std::string PrevYearMonth(std::string_view sdyf);

private:
    // --- loading and saving (f_Ulv_YKYJ_SYYLBXMgrImpl.cpp)
    bool LoadSYYLBXSummarys(std::string_view sdyf);
    // Nil when the statement failed (the last error says so).
    rtl::Ref<IUlv_YKYJ_SYYLBXItems> LoadSYYLBXMXItems(std::string_view sdyf);
    bool DealWithSYYLBXMXItems(IUlv_YKYJ_SYYLBXItems& rows, bool carryForward);
    // The person's policies of the latest month of the year before the current one, moved to
    // the current month; nil when there are none or the statement failed.
    rtl::Ref<IUlv_YKYJ_SYYLBXItems> LoadRecentRecord(payeecore::INsrItem& person);
    // Deletes the person's stored month and inserts the summary's rows, inside a transaction of
    // its own (a savepoint within a batch); -1 with the reason in the last error.
    int32_t DoSaveObject(IUlv_YKYJ_SYYLBXSummaryItem* summary);
    // Brings the summary list up to date after a save.
    void MergeSaved(IUlv_YKYJ_SYYLBXSummaryItem& summary);
    // The over-cap message of a person's month.
    static std::string OverCapText(IUlv_YKYJ_SYYLBXSummaryItem& summary, rtl::Currency cap);

    rtl::Ref<framework::IErrorInfo> FLastError;
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> FSummarys;
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> FZeroList;
};

}  // namespace withholdcore
