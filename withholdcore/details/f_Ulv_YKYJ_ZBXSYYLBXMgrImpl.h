#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBQuery.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "host/IReportData.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYYLBXMgrIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXItemImpl.h"
#include "withholdcore/details/f_YKYJPolicyManager.h"

// The manager of the platform's pension-insurance policies: the month's download, listing,
// export and print (f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.cpp); the check and take-over into the income
// rows and the details, and the report back (f_Ulv_YKYJ_ZBXSYYLBXTakeOver.cpp).
namespace withholdcore {

inline constexpr const char* ZBXSYYLBXTableName = "Ulv_YKYJ_SYYLBXMXB_ZBX";

class TUlv_YKYJ_ZBXSYYLBXManager;

// The record traits of the pension policies for the platform's policy manager.
using TPensionPolicyRecord =
    details::TPolicyRecord<IUlv_YKYJ_ZBXSYYLBXItem, IUlv_YKYJ_ZBXSYYLBXItems,
                           IUlv_YKYJ_ZBXSYYLBXQueryCondition>;
struct TZBXSYYLBXTraits : TPensionPolicyRecord {
    static constexpr details::TPolicyNames Names{"TUlv_YKYJ_ZBXSYYLBXManager",
                                                 ZBXSYYLBXTableName,
                                                 "税延养老保险",
                                                 "中保信税延养老保险导出模板.xls",
                                                 "rpt_zbxsyylbx.xml",
                                                 "J060",
                                                 "J061",
                                                 CredentialPension,
                                                 "SYYLBX",
                                                 false,
                                                 "ImportToSYYLMXB"};
};

class TUlv_YKYJ_ZBXSYYLBXManager
    : public details::TPlatformPolicyManager<TUlv_YKYJ_ZBXSYYLBXManager, IUlv_YKYJ_ZBXSYYLBXManager,
                                             TZBXSYYLBXTraits> {
    friend TPlatformPolicyManager;

public:
    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYYLBXManager, TPlatformPolicyManager) {}

    int32_t DownLoadSYYLBXXX(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& list,
                             svclib::IProgressView* progress) override {
        return DownloadPolicies("DownLoadSYYLBXXX", list, progress);
    }
    int32_t UpLoadSYYLBXXX(rtl::TDateTime submitTime, svclib::IProgressView* progress) override;
    int32_t VerifyObjects(IUlv_YKYJ_ZBXSYYLBXItems* list, IUlv_YKYJ_TaxItems* rows,
                          rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& passed,
                          std::string_view param) override;
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXQueryCondition> NewQueryCondition() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> NewZBXSYYLBXItems() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> NewZBXSYYLBXItem() override;

    // --- the steps behind the operations, open to the tests
    // Replaces the current agent's stored policies of the current month by the list's; inside
    // the caller's transaction.
    int32_t SaveObjects(IUlv_YKYJ_ZBXSYYLBXItems* list) { return list ? SavePolicies(list) : -1; }
    // The listing's statement with its bound values; false with the last error set.
    bool MakeUpQuerySQL(IUlv_YKYJ_ZBXSYYLBXQueryCondition* condition, TYKYJSQL& statement);
    // The current month's rows of the item (wages or labour remuneration) into rows; -1 without a
    // message for another item code.
    int32_t LoadTaxItems(rtl::Ref<IUlv_YKYJ_TaxItems>& rows, std::string_view sdxm) {
        return LoadPersonTaxItems(rows, sdxm);
    }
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
    // The take-over's steps as the shared procedure calls them.
    int32_t VerifyPolicies(IUlv_YKYJ_ZBXSYYLBXItems* list, IUlv_YKYJ_TaxItems* rows,
                           std::string& param, rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& passed) {
        return VerifyObjects(list, rows, passed, param);
    }
    int32_t TakeIntoRows(IUlv_YKYJ_TaxItems* rows, IUlv_YKYJ_ZBXSYYLBXItems* passed,
                         std::string_view sdxm) {
        return ImportToSDXMMX(rows, passed, sdxm);
    }
    int32_t TakeIntoDetails(IUlv_YKYJ_ZBXSYYLBXItems* passed) { return ImportToSYYLMXB(passed); }
    int32_t GenerateBody(std::string& body, rtl::TDateTime submitTime,
                         svclib::IProgressView* progress) {
        return GenerateData(submitTime, progress, body);
    }
};

}  // namespace withholdcore
