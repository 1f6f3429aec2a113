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
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYJKBXMgrIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXItemImpl.h"
#include "withholdcore/details/f_YKYJPolicyManager.h"

// The manager of the platform's health-insurance policies: the month's download ("J024"), its
// storage in Ulv_YKYJ_SYJKBXMXB_ZBX, the listing with the deduction state, the export and the
// print (f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.cpp); the take-over into the income rows and the details and
// the report back ("J025") (f_Ulv_YKYJ_ZBXSYJKBXTakeOver.cpp).
namespace withholdcore {

inline constexpr const char* ZBXSYJKBXTableName = "Ulv_YKYJ_SYJKBXMXB_ZBX";
// The export template in the client's templates folder.
inline constexpr const char* ZBXSYJKBXExportTemplateName = "中保信商业健康保险导出模板.xls";

class TUlv_YKYJ_ZBXSYJKBXManager;

// The record traits of the health policies for the platform's policy manager.
using THealthPolicyRecord =
    details::TPolicyRecord<IUlv_YKYJ_ZBXSYJKBXItem, IUlv_YKYJ_ZBXSYJKBXItems,
                           IUlv_YKYJ_ZBXSYJKBXQueryCondition>;
struct TZBXSYJKBXTraits : THealthPolicyRecord {
    static constexpr details::TPolicyNames Names{"TUlv_YKYJ_ZBXSYJKBXManager",
                                                 ZBXSYJKBXTableName,
                                                 "商业健康保险",
                                                 ZBXSYJKBXExportTemplateName,
                                                 "rpt_zbxsyjkbx.xml",
                                                 "J024",
                                                 "J025",
                                                 CredentialHealth,
                                                 "SYJKBX",
                                                 true,
                                                 "ImportToSYJKMXB"};
};

class TUlv_YKYJ_ZBXSYJKBXManager
    : public details::TPlatformPolicyManager<TUlv_YKYJ_ZBXSYJKBXManager, IUlv_YKYJ_ZBXSYJKBXManager,
                                             TZBXSYJKBXTraits> {
    friend TPlatformPolicyManager;

public:
    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYJKBXManager, TPlatformPolicyManager) {}

    int32_t DownLoadSYJKBXXX(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& list,
                             svclib::IProgressView* progress) override {
        return DownloadPolicies("DownLoadSYJKBXXX", list, progress);
    }
    int32_t UpLoadSYJKBXXX(rtl::TDateTime submitTime, svclib::IProgressView* progress) override {
        return ReportBack("UpLoadSYJKBXXX", submitTime, progress);
    }
    int32_t VerifyObjects(IUlv_YKYJ_ZBXSYJKBXItems* list, IUlv_YKYJ_TaxItems* rows,
                          std::string& param,
                          rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& accepted) override;
    std::string BDZTCodeToCaption(std::string_view code) override;
    std::string BDZTCaptionToCode(std::string_view caption) override;
    std::string GetBDZTCaptions() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXQueryCondition> NewQueryCondition() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> NewZBXSYJKBXItems() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> NewZBXSYJKBXItem() override;

    // --- internal operations
    // Replaces the current agent's stored policies of the month with the list's.
    int32_t SaveObjects(IUlv_YKYJ_ZBXSYJKBXItems* list, svclib::IProgressView*) {
        return SavePolicies(list);
    }
    // The listing's statement; false with the last error set.
    bool MakeUpQuerySQL(IUlv_YKYJ_ZBXSYJKBXQueryCondition* condition, TYKYJSQL& sql);
    // The month's rows of the item, one per person; -1 for an item without rows of this kind.
    int32_t LoadTaxItems(rtl::Ref<IUlv_YKYJ_TaxItems>& rows, std::string_view sdxm,
                         svclib::IProgressView*) {
        return LoadPersonTaxItems(rows, sdxm);
    }
    // The rows of the accepted policies' persons carry their policies' sum and are stored.
    int32_t ImportToSDXMMX(IUlv_YKYJ_TaxItems* rows, IUlv_YKYJ_ZBXSYJKBXItems* accepted,
                           svclib::IProgressView* progress, std::string_view sdxm);
    // One detail row per accepted policy, inserted or updated.
    int32_t ImportToSYJKMXB(IUlv_YKYJ_ZBXSYJKBXItems* accepted, std::string_view sdxm,
                            svclib::IProgressView* progress);
    // The "J025" body of the month's details: 0, 1 when there are none, -1.
    int32_t GenerateData(std::string& request, rtl::TDateTime submitTime,
                         svclib::IProgressView* progress);

private:
    // The take-over's steps as the shared procedure calls them.
    int32_t VerifyPolicies(IUlv_YKYJ_ZBXSYJKBXItems* list, IUlv_YKYJ_TaxItems* rows,
                           std::string& param, rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& accepted) {
        return VerifyObjects(list, rows, param, accepted);
    }
    int32_t TakeIntoRows(IUlv_YKYJ_TaxItems* rows, IUlv_YKYJ_ZBXSYJKBXItems* accepted,
                         std::string_view sdxm) {
        return ImportToSDXMMX(rows, accepted, nullptr, sdxm);
    }
    int32_t TakeIntoDetails(IUlv_YKYJ_ZBXSYJKBXItems* accepted) {
        return ImportToSYJKMXB(accepted, {}, nullptr);
    }
    int32_t GenerateBody(std::string& request, rtl::TDateTime submitTime,
                         svclib::IProgressView* progress) {
        return GenerateData(request, submitTime, progress);
    }
};

}  // namespace withholdcore
