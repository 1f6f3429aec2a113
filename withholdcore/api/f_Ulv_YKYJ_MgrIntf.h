#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_QueryCondition.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"

// The income-item managers: the base manager every item manager shares, its query condition, and
// the six item managers. Other plug-ins reach them only through the category manager and call
// their operations by position, so the order is binding.
//
// Integer results are 0 on success and -1 on failure with the reason in GetLastError (code 2
// with the path of a report file after a batch); none of them throws. A nil progress view is
// replaced by one that shows nothing.
namespace withholdcore {

using payeecore::TExcelColumnInfoRec;

// The person conditions of IQueryCondition plus the row's own. SRE_Q and SRE_Z of -1 and the
// empty date mean "not set"; the month range starts as the current income month.
struct IUlv_YKYJ_TaxQueryCondition : framework::IQueryCondition {
    ULV_INTERFACE(framework::IQueryCondition, "{E0F67CFE-17DC-4467-8A0A-C91CA57AAB78}")
    virtual std::string GetSDXM() = 0;
    virtual rtl::TDateTime GetQSRQ() = 0;
    virtual rtl::TDateTime GetZZRQ() = 0;
    virtual std::string GetNSRID() = 0;
    virtual std::string GetSDYF_Q() = 0;
    virtual std::string GetSDYF_Z() = 0;
    virtual rtl::Currency GetSRE_Q() = 0;
    virtual rtl::Currency GetSRE_Z() = 0;
    virtual void SetSDXM(std::string_view value) = 0;
    virtual void SetQSRQ(rtl::TDateTime value) = 0;
    virtual void SetZZRQ(rtl::TDateTime value) = 0;
    virtual void SetNSRID(std::string_view value) = 0;
    virtual void SetSDYF_Q(std::string_view value) = 0;
    virtual void SetSDYF_Z(std::string_view value) = 0;
    virtual void SetSRE_Q(rtl::Currency value) = 0;
    virtual void SetSRE_Z(rtl::Currency value) = 0;
    // Back to the defaults; with clearSDXM also the income item.
    virtual void ResetConditions(bool clearSDXM) = 0;

protected:
    ~IUlv_YKYJ_TaxQueryCondition() = default;
};

struct IUlv_YKYJ_TaxItemManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{56C7CF95-AB28-47E1-B441-4E1DF7BC5402}")
    virtual rtl::Ref<framework::IColumnInfos> GetColumnInfos() = 0;
    virtual std::string GetTableName() = 0;
    virtual std::string GetBBGTableName() = 0;
    virtual std::string GetSDXM() = 0;
    virtual std::string GetSDXMName() = 0;
    virtual bool IsInited() = 0;
    virtual rtl::Ref<framework::IPageInfo> GetPageInfo() = 0;
    virtual rtl::Ref<IUlv_YKYJ_TaxQueryCondition> GetQueryCondition() = 0;
    virtual rtl::Ref<IUlv_YKYJ_TaxItems> GetAllTaxItems() = 0;
    virtual rtl::Ref<IUlv_YKYJ_TaxItems> GetPageTaxItems() = 0;
    virtual std::string GetTextByColumnCaption(IUlv_YKYJ_TaxItem* item,
                                               std::string_view caption) = 0;
    virtual std::string GetTextByColumn(IUlv_YKYJ_TaxItem* item, int32_t column) = 0;
    virtual std::string GetTextByPropName(IUlv_YKYJ_TaxItem* item, std::string_view prop) = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // The declaration summary of the item for the current income month.
    virtual int32_t GetSummarySBRS() = 0;
    virtual int32_t GetSummarySBRC() = 0;
    virtual rtl::Currency GetSummarySRE() = 0;
    virtual rtl::Currency GetSummaryMSSD() = 0;
    virtual rtl::Currency GetSummaryKCJJCHJ() = 0;
    virtual rtl::Ref<payeecore::INsrItems> GetNsrItems() = 0;
    virtual void SetSDXM(std::string_view value) = 0;
    // Throws when the text does not convert into the column's property.
    virtual void SetTextByColumnCaption(IUlv_YKYJ_TaxItem* item, std::string_view caption,
                                        std::string_view text) = 0;
    // Throws when the text does not convert into the column's property.
    virtual void SetTextByColumnIndex(IUlv_YKYJ_TaxItem* item, int32_t column,
                                      std::string_view text) = 0;
    // Throws when the text does not convert into the column's property.
    virtual void SetTextByPropName(IUlv_YKYJ_TaxItem* item, std::string_view prop,
                                   std::string_view text) = 0;
    virtual void AddColumnInfo(rtl::Ref<framework::IColumnInfo> column) = 0;
    virtual int32_t NewTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>& item, std::string_view sdxm) = 0;
    virtual rtl::Ref<IUlv_YKYJ_TaxItems> NewTaxItems() = 0;
    virtual rtl::Ref<framework::IExportInfo> NewExportInfo() = 0;
    virtual rtl::Ref<IUlv_YKYJ_TaxQueryCondition> NewQueryCondition() = 0;
    // key is an NSRID when byNsrid, else "ZZLX_ZZHM"; reserved is not read.
    virtual int32_t UpdateNsrInfo(std::string_view key, IUlv_YKYJ_TaxItem* item, bool byNsrid,
                                  int32_t reserved, int32_t rowNo) = 0;
    virtual int32_t QueryNsrInfos(std::string_view params, rtl::Ref<payeecore::INsrItems>& nsrs) = 0;
    virtual int32_t Init() = 0;
    // Clear (of IBusinessObject) resets the query here, as ResetQuery does.
    virtual void ResetQuery() = 0;
    virtual int32_t DownLoadTemplet() = 0;
    virtual int32_t VerifyObject(IUlv_YKYJ_TaxItem* item, std::string_view rowNo) = 0;
    virtual int32_t LoadExistData(IUlv_YKYJ_TaxItem* item, bool& found) = 0;
    // option 0 persons without rows, 1 zero income, 2 with income, 5 abnormal.
    virtual int32_t LoadNsrByOption(rtl::Ref<payeecore::INsrItems>& nsrs, bool clear,
                                    std::string_view sdyf, int32_t option,
                                    svclib::IProgressView* progress, IUlv_YKYJ_TaxItems* items) = 0;
    // A nil list is made; rejected (may be nil) receives the rows whose person does not match.
    virtual int32_t LoadObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, bool clear,
                                bool refreshNsr, IUlv_YKYJ_TaxQueryCondition* condition,
                                svclib::IProgressView* progress,
                                IUlv_YKYJ_TaxItems* rejected) = 0;
    // The two flags are not read.
    virtual int32_t QueryObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, IUlv_YKYJ_TaxItems* source,
                                 bool flag1, bool flag2, IUlv_YKYJ_TaxQueryCondition* condition,
                                 svclib::IProgressView* progress) = 0;
    // params holds "SAVETYPE": INSERT, UPDATE, DELETE, DELFFYF, DELETEBySJLY or IMPORT_EXCEL.
    virtual int32_t SaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                                svclib::IProgressView* progress) = 0;
    virtual int32_t SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) = 0;
    virtual int32_t ExportObjects(framework::IExportInfo* info,
                                  svclib::IProgressView* progress) = 0;
    virtual int32_t ExportObjects(framework::IExportInfo* info, framework::IColumnInfos* columns,
                                  svclib::IProgressView* progress) = 0;
    virtual int32_t ExportErrorObjects(framework::IExportInfo* info,
                                       svclib::IProgressView* progress) = 0;
    virtual int32_t ImportExcelObjects(const std::string& fileName, IUlv_YKYJ_TaxItems* items,
                                       svclib::IProgressView* progress,
                                       const std::vector<TExcelColumnInfoRec>& columns,
                                       bool reImport, IUlv_YKYJ_TaxItems* failedItems) = 0;
    virtual int32_t ModifyEntireColumn(IUlv_YKYJ_TaxItems* items, std::string_view op,
                                       std::string_view caption, std::string_view operand,
                                       svclib::IProgressView* progress) = 0;
    virtual int32_t ClearMemItems() = 0;
    virtual bool SupportsSDXM(std::string_view sdxm) = 0;
    virtual std::string GetTempletFileName() = 0;

protected:
    ~IUlv_YKYJ_TaxItemManager() = default;
};

struct IUlv_YKYJ_TaxItemManagerGZXJ : IUlv_YKYJ_TaxItemManager {
    ULV_INTERFACE(IUlv_YKYJ_TaxItemManager, "{CB589ECE-584C-4595-A43C-6B3F87337841}")
    // The income months that hold wage rows of the current withholding agent.
    virtual int32_t GetHistorySBYFList(std::string& months) = 0;
    // params: "SDXM" of the new rows, optionally "SJLY".
    virtual int32_t GenerateZeroSRObjects(payeecore::INsrItems* nsrs, IUlv_YKYJ_TaxItems* items,
                                          svclib::IProgressView* progress,
                                          std::string_view params) = 0;
    // 0, -1, or 6 when there was nothing to copy. unused is not read.
    virtual int32_t ImportFromPreMonth(std::string_view sourceMonth, std::string_view unused,
                                       svclib::IProgressView* progress,
                                       IUlv_YKYJ_TaxItems* saved) = 0;
    virtual int32_t AutoFillZXFJKC(payeecore::INsrItems* nsrs, std::string_view params,
                                   svclib::IProgressView* progress) = 0;

protected:
    ~IUlv_YKYJ_TaxItemManagerGZXJ() = default;
};

struct IUlv_YKYJ_TaxItemManagerLWBC : IUlv_YKYJ_TaxItemManager {
    ULV_INTERFACE(IUlv_YKYJ_TaxItemManager, "{FFAC7EC8-0175-4D96-B771-918A00B6D537}")
protected:
    ~IUlv_YKYJ_TaxItemManagerLWBC() = default;
};

struct IUlv_YKYJ_TaxItemManagerGCSD : IUlv_YKYJ_TaxItemManager {
    ULV_INTERFACE(IUlv_YKYJ_TaxItemManager, "{777A3559-01BF-462D-971B-CBF0DF624EF1}")
protected:
    ~IUlv_YKYJ_TaxItemManagerGCSD() = default;
};

struct IUlv_YKYJ_TaxItemManagerTXQSYFSD : IUlv_YKYJ_TaxItemManager {
    ULV_INTERFACE(IUlv_YKYJ_TaxItemManager, "{EB4AF757-5ECF-446F-B6F3-2552FBE067EB}")
protected:
    ~IUlv_YKYJ_TaxItemManagerTXQSYFSD() = default;
};

struct IUlv_YKYJ_TaxItemManagerQNJ : IUlv_YKYJ_TaxItemManager {
    ULV_INTERFACE(IUlv_YKYJ_TaxItemManager, "{9DE73FDA-C700-4477-B051-33B4DB03C785}")
protected:
    ~IUlv_YKYJ_TaxItemManagerQNJ() = default;
};

struct IUlv_YKYJ_TaxItemManagerNJLQ : IUlv_YKYJ_TaxItemManager {
    ULV_INTERFACE(IUlv_YKYJ_TaxItemManager, "{555AB13A-AB46-4C37-B734-14D855FC7F8B}")
protected:
    ~IUlv_YKYJ_TaxItemManagerNJLQ() = default;
};

}  // namespace withholdcore
