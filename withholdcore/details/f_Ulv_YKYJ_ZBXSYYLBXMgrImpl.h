#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbgate/IDBQuery.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "host/IReportData.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYYLBXMgrIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXItemImpl.h"

// The manager of the platform's pension-insurance policies: the month's download, listing,
// export and print (f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.cpp); the check and take-over into the income
// rows and the details, and the report back (f_Ulv_YKYJ_ZBXSYYLBXTakeOver.cpp).
namespace withholdcore {

inline constexpr const char* ZBXSYYLBXTableName = "Ulv_YKYJ_SYYLBXMXB_ZBX";

class TUlv_YKYJ_ZBXSYYLBXManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXManager> {
public:
    TUlv_YKYJ_ZBXSYYLBXManager();

    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYYLBXManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXManager>) {}

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FLastError; }
    TSdxmTableList GetSdxmTableList() override { return FSdxmTableList; }
    void SetSdxmTableList(TSdxmTableList list) override { FSdxmTableList = std::move(list); }
    int32_t DownLoadSYYLBXXX(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& list,
                             svclib::IProgressView* progress) override;
    int32_t UpLoadSYYLBXXX(rtl::TDateTime submitTime, svclib::IProgressView* progress) override;
    int32_t ImportToDUDI(IUlv_YKYJ_ZBXSYYLBXItems* list, std::string_view sdxm,
                         svclib::IProgressView* progress) override;
    int32_t LoadObjects(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& list,
                        IUlv_YKYJ_ZBXSYYLBXQueryCondition* condition,
                        svclib::IProgressView* progress) override;
    int32_t ExportObjects(IUlv_YKYJ_ZBXSYYLBXItems* list, std::string_view fileName,
                          svclib::IProgressView* progress) override;
    int32_t PrintObjects(IUlv_YKYJ_ZBXSYYLBXItems* list) override;
    int32_t VerifyObjects(IUlv_YKYJ_ZBXSYYLBXItems* list, IUlv_YKYJ_TaxItems* rows,
                          rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& passed,
                          std::string_view param) override;
    std::string DKZTCodeToCaption(std::string_view code) override;
    std::string DKZTCaptionToCode(std::string_view caption) override;
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXQueryCondition> NewQueryCondition() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> NewZBXSYYLBXItems() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> NewZBXSYYLBXItem() override;

    // --- the steps behind the operations, open to the tests
    // Replaces the current agent's stored policies of the current month by the list's; inside
    // the caller's transaction.
    int32_t SaveObjects(IUlv_YKYJ_ZBXSYYLBXItems* list);
    // The listing's statement with its bound values; false with the last error set.
    bool MakeUpQuerySQL(IUlv_YKYJ_ZBXSYYLBXQueryCondition* condition, TYKYJSQL& statement);
    // The policy from the query's current record.
    bool FillItemByQuery(IUlv_YKYJ_ZBXSYYLBXItem* item, dbgate::IDBQuery& query);
    host::TReportData DoCreatePrintDataSet(IUlv_YKYJ_ZBXSYYLBXItems* list);
    // Persons for the stored policies that have none yet.
    bool SyncInfoFormNSRJCXXB();
    // The current month's rows of the item (wages or labour remuneration) into rows; -1 without a
    // message for another item code.
    int32_t LoadTaxItems(rtl::Ref<IUlv_YKYJ_TaxItems>& rows, std::string_view sdxm);
    // The passed policies' deductions into their rows, each person's policies summed, capped and
    // shared among them; the changed rows saved once each.
    int32_t ImportToSDXMMX(IUlv_YKYJ_TaxItems* rows, IUlv_YKYJ_ZBXSYYLBXItems* passed,
                           std::string_view sdxm);
    // The passed policies into the pension details, inserted or updated.
    int32_t ImportToSYYLMXB(IUlv_YKYJ_ZBXSYYLBXItems* passed);
    // The "J061" body of the month's pension details: -1 failure, 0 made, 1 nothing to report.
    int32_t GenerateData(rtl::TDateTime submitTime, svclib::IProgressView* progress,
                         std::string& body);

private:
    rtl::Ref<framework::IErrorInfo> FLastError;
    TSdxmTableList FSdxmTableList;
};

}  // namespace withholdcore
