#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbgate/IDBQuery.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "host/IReportData.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYJKBXMgrIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXItemImpl.h"

// The manager of the platform's health-insurance policies: the month's download ("J024"), its
// storage in Ulv_YKYJ_SYJKBXMXB_ZBX, the listing with the deduction state, the export and the
// print (f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.cpp); the take-over into the income rows and the details and
// the report back ("J025") (f_Ulv_YKYJ_ZBXSYJKBXTakeOver.cpp).
namespace withholdcore {

inline constexpr const char* ZBXSYJKBXTableName = "Ulv_YKYJ_SYJKBXMXB_ZBX";
// The export template in the client's templates folder.
inline constexpr const char* ZBXSYJKBXExportTemplateName = "中保信商业健康保险导出模板.xls";

// The manager's class name, and "TUlv_YKYJ_ZBXSYJKBXManager." + an operation as its trace and
// error lines name it.
inline constexpr const char* ZBXSYJKBXManagerName = "TUlv_YKYJ_ZBXSYJKBXManager";
inline std::string ZBXSYJKBXQualified(std::string_view operation) {
    return std::string(ZBXSYJKBXManagerName) + "." + std::string(operation);
}

class TUlv_YKYJ_ZBXSYJKBXManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXManager> {
public:
    TUlv_YKYJ_ZBXSYJKBXManager();

    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYJKBXManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXManager>) {}

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    TSdxmTableList GetSdxmTableList() override { return FSdxmTableList; }
    void SetSdxmTableList(TSdxmTableList list) override { FSdxmTableList = std::move(list); }
    int32_t DownLoadSYJKBXXX(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& list,
                             svclib::IProgressView* progress) override;
    int32_t UpLoadSYJKBXXX(rtl::TDateTime submitTime, svclib::IProgressView* progress) override;
    int32_t ImportToDUDI(IUlv_YKYJ_ZBXSYJKBXItems* list, std::string_view sdxm,
                         svclib::IProgressView* progress) override;
    int32_t LoadObjects(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& list,
                        IUlv_YKYJ_ZBXSYJKBXQueryCondition* condition,
                        svclib::IProgressView* progress) override;
    int32_t ExportObjects(IUlv_YKYJ_ZBXSYJKBXItems* list, std::string_view fileName,
                          svclib::IProgressView* progress) override;
    int32_t PrintObjects(IUlv_YKYJ_ZBXSYJKBXItems* list) override;
    int32_t VerifyObjects(IUlv_YKYJ_ZBXSYJKBXItems* list, IUlv_YKYJ_TaxItems* rows,
                          std::string& param,
                          rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& accepted) override;
    std::string BDZTCodeToCaption(std::string_view code) override;
    std::string BDZTCaptionToCode(std::string_view caption) override;
    std::string DKZTCodeToCaption(std::string_view code) override;
    std::string DKZTCaptionToCode(std::string_view caption) override;
    std::string GetBDZTCaptions() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXQueryCondition> NewQueryCondition() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> NewZBXSYJKBXItems() override;
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> NewZBXSYJKBXItem() override;

    // --- internal operations
    // Replaces the current agent's stored policies of the month with the list's.
    int32_t SaveObjects(IUlv_YKYJ_ZBXSYJKBXItems* list, svclib::IProgressView* progress);
    // The listing's statement; false with the last error set.
    bool MakeUpQuerySQL(IUlv_YKYJ_ZBXSYJKBXQueryCondition* condition, TYKYJSQL& sql);
    // The policy from the listing's current record.
    bool FillItemByQuery(IUlv_YKYJ_ZBXSYJKBXItem& policy, dbgate::IDBQuery& query);
    host::TReportData DoCreatePrintDataSet(IUlv_YKYJ_ZBXSYJKBXItems* list);
    // Gives the stored policies without a person the NSRID of their person.
    bool SyncInfoFormNSRJCXXB();
    // The month's rows of the item, one per person; -1 for an item without rows of this kind.
    int32_t LoadTaxItems(rtl::Ref<IUlv_YKYJ_TaxItems>& rows, std::string_view sdxm,
                         svclib::IProgressView* progress);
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
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    TSdxmTableList FSdxmTableList;
};

}  // namespace withholdcore
