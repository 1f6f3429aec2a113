#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_Accessors.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_QueryCondition.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"
#include "svclib/IListService.h"
#include "svclib/IProgressView.h"

// The person manager as every plug-in sees it: one service per process that loads the persons of
// the current company, answers queries over them, converts their fields to display texts and
// back, and saves, imports, exports, prints and submits them. Other plug-ins call its operations
// by position, so their order is binding. The global services know only its month switch
// (framework::INsrMonthFollower, which this plug-in registers).
namespace payeecore {

// One column mapping of a workbook import: which person property the workbook column fills.
struct TExcelColumnInfoRec {
    std::string PropName;
    // The header text of the workbook's column.
    std::string ExcelCaption;
    // 0-based column of the workbook; -1 when the property has no column there.
    int32_t ExcelColIndex = -1;
    // The caption of the system's column.
    std::string Caption;
    bool IsMust = false;
    std::string SampleValue;
};

// Views ("view") may be empty: a silent view is used. Persons and lists given as raw pointers are
// borrowed; results handed out as Ref are the manager's own objects unless the operation says it
// creates one. Operations answering 0/-1 leave the reason of a failure in GetErrorInfo (code
// 1000001 and "[TTaxNsrManager.Name]" + text for an unexpected failure); codes 1 and 2 carry a
// text or the path of a report file (".~tmp") for the user.
struct ITaxNsrManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{523BB025-5142-4072-9513-CB89218CAE6A}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // Display texts of a person's value in a column found by caption, index or property name;
    // empty for an empty person or an unknown column.
    virtual std::string GetFieldText(INsrItem* person, std::string_view caption) = 0;
    virtual std::string GetColumnText(INsrItem* person, int32_t index) = 0;
    virtual std::string GetCaptionText(INsrItem* person, std::string_view propName) = 0;
    // The month list's person with that certificate; empty when there is none.
    virtual rtl::Ref<INsrItem> FindNsrItem(std::string_view zzlx, std::string_view zzhm) = 0;
    virtual rtl::Ref<framework::IColumnInfos> GetColumnInfos() = 0;
    // The persons of the current page of the last LoadObjects.
    virtual rtl::Ref<INsrItems> GetPageNsrItems() = 0;
    // All persons of the company, and the persons of the current income month. Before Init
    // both answer the empty list and report "请先调用TTaxNsrManager.Init函数" in the error info.
    virtual rtl::Ref<INsrItems> GetAllNsrItems() = 0;
    virtual rtl::Ref<INsrItems> GetNsrItems() = 0;
    virtual rtl::Ref<INsrPageInfo> GetPageInfo() = 0;
    virtual rtl::Ref<INsrQueryCondition> GetQueryCondition() = 0;
    // The list the person views fill with their query results.
    virtual rtl::Ref<INsrItems> GetWorkNsrItems() = 0;
    // Counters of the current income month.
    virtual int32_t GetCurSdyfDecNsrCount() = 0;
    virtual int32_t GetCurSdyfNewIncNsrCount() = 0;
    virtual int32_t GetCurSdyfNsrCount() = 0;
    virtual int32_t GetCurSdyfWjrCount() = 0;
    virtual int32_t GetCurSdyfFGYCount() = 0;
    // Store a display text into the person's field of the column found by caption, index or
    // property name: 0, also for an unknown column or an empty person (ignored). A text that does
    // not convert answers -1 with the reason in the error info and leaves the field as it was.
    virtual int32_t SetFieldText(INsrItem* person, std::string_view caption,
                                 std::string_view text) = 0;
    virtual int32_t SetColumnText(INsrItem* person, int32_t index, std::string_view text) = 0;
    virtual int32_t SetCaptionText(INsrItem* person, std::string_view propName,
                                   std::string_view text) = 0;
    // "纳税人基础信息管理".
    virtual std::string GetCaption() = 0;
    // "NSRJCXXZB".
    virtual std::string GetTableName() = 0;
    // New objects for the caller; empty when the factory cannot make one.
    virtual rtl::Ref<framework::IColumnInfo> NewColumnInfo() = 0;
    virtual void AddColumnInfo(rtl::Ref<framework::IColumnInfo> column) = 0;
    virtual rtl::Ref<INsrItems> NewNsrItems() = 0;
    // Its item list is a new empty person list.
    virtual rtl::Ref<framework::IExportInfo> NewExportInfo() = 0;
    virtual rtl::Ref<framework::IImportInfo> NewImportInfo() = 0;
    virtual rtl::Ref<INsrItem> NewNsrItem() = 0;
    virtual rtl::Ref<INsrQueryCondition> NewQueryCondition() = 0;
    // Rebuilds the month list for `sdyf` ("YYYYMM"): the persons whose change row covers that
    // month, with that row in their month fields; recounts the counters. 0 or -1.
    virtual int32_t ChangeSDYF(std::string_view sdyf) = 0;
    virtual int32_t UpdateNsrsbh(std::string_view zzlx, std::string_view zzhm,
                                 std::string_view nsrsbh) = 0;
    virtual int32_t UpdateNsrGXBZ() = 0;
    // 0, 4 (valid after the user confirms) or -1.
    virtual int32_t VerifyChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX,
                                         std::string_view newZZHM) = 0;
    virtual int32_t ChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX,
                                   std::string_view newZZHM) = 0;
    // Loads the column file, the company's persons, the month list of the current income month
    // and the counters; a second call does nothing. `message` is not written. 0 or -1.
    virtual int32_t Init(std::string& message, svclib::IProgressView* view) = 0;
    // Both forget the loaded state (lists, columns, paging, condition); Init loads again.
    virtual void Clear() = 0;
    virtual void UnInit() = 0;
    // The stored import rule: kind 0 the workbook rule, 1 the text-file rule.
    virtual void ReadImportRule(int32_t kind, std::string& rule, bool& hasHeader) = 0;
    // 0, 4 (valid after the user confirms) or -1; `caption` names the failing column.
    virtual int32_t VerifyObject(INsrItem* person, std::string& caption,
                                 std::string_view params) = 0;
    // The month list's persons matching the condition into `list` (emptied first when `clear`),
    // which then becomes the page info's list. 0 or -1.
    virtual int32_t LoadObjects(INsrItems* list, bool clear, framework::IQueryCondition* condition,
                                svclib::IProgressView* view) = 0;
    // Removes the persons of `list` that do not match. 0 or -1.
    virtual int32_t FilterObjects(INsrItems* list, framework::IQueryCondition* condition,
                                  svclib::IProgressView* view) = 0;
    // The month list's persons that `list` does not hold. 0 or -1.
    virtual int32_t QueryOppositeObjects(INsrItems* list, INsrItems* result,
                                         svclib::IProgressView* view) = 0;
    // The month list's persons named by parameter strings with ZZLX and ZZHM. 0 or -1.
    virtual int32_t QueryObjects(svclib::IStringList* keys, INsrItems* result,
                                 svclib::IProgressView* view) = 0;
    // The persons with a 15-digit resident identity number. 0 or -1.
    virtual int32_t QuerySFZ15Objects(INsrItems* result, bool clear,
                                      svclib::IProgressView* view) = 0;
    // By the SAVETYPE of `params` ("INSERT", "UPDATE", "DELETE"). 0 or -1.
    virtual int32_t SaveObjects(INsrItems* persons, std::string_view params, bool askUpdate,
                                svclib::IProgressView* view) = 0;
    virtual int32_t ExprotObjects(framework::IExportInfo* info, svclib::IProgressView* view) = 0;
    virtual int32_t ImportObjects(INsrItems* list, framework::IImportInfo* info,
                                  svclib::IProgressView* view, bool clear) = 0;
    virtual int32_t PrintObjects(INsrItems* persons, std::string_view params,
                                 svclib::IProgressView* view) = 0;
    // Moves the company's earliest change month back to `month`. 0 or -1.
    virtual int32_t ChangeBLSDYF(std::string_view month) = 0;
    // Persons with NSRZT 1 in `persons`, or in the month list when it is empty.
    virtual int32_t GetAbnormalCount(INsrItems* persons) = 0;
    // "F" and the 17 digits yyyyMMddhhmmsszzz; never the same text twice in a process.
    virtual std::string NewUniqueID() = 0;
    // Sets one property of every person and saves them. 0 or -1.
    virtual int32_t PLXGSX(INsrItems* persons, std::string_view propName, std::string_view value,
                           int32_t unused) = 0;
    // Persons whose first change month is the current income month (read from the database).
    virtual int32_t GetCurSdyfFirstNsrCount() = 0;
    virtual int32_t PLXGSX(INsrItems* persons, std::string_view propName, std::string_view value,
                           int32_t unused, svclib::IProgressView* view) = 0;
    // The person has income-detail rows (in `month`, or in any month when it is empty).
    virtual bool CheckExistMxData(INsrItem* person, std::string_view month) = 0;
    virtual int32_t CheckErrorData() = 0;
    virtual int32_t GetImportZGJCount() = 0;
    virtual int32_t GetImportWJRCount() = 0;
    // The person of that NSRID from memory, else loaded from the database (in neither list);
    // empty when there is none.
    virtual rtl::Ref<INsrItem> GetNsrItemByNsrid(std::string_view nsrid) = 0;
    virtual int32_t CheckWarningData() = 0;
    virtual int32_t VerifySFZYCRYInfo(int32_t mode, INsrItems* persons,
                                      svclib::IProgressView* view) = 0;
    virtual int32_t SearchNSRInfo(INsrItem* person, std::string_view unused,
                                  svclib::IProgressView* view) = 0;
    virtual int32_t DeclareNSRJCXX(INsrItems* persons, std::string_view params,
                                   svclib::IProgressView* view) = 0;
    virtual int32_t FeedBackNSRJCXX(svclib::IProgressView* view) = 0;
    virtual int32_t LoadDataByClipboard(INsrItems* result, std::string_view params,
                                        svclib::IProgressView* view) = 0;
    virtual int32_t GetCurSdyfDBSCount() = 0;
    virtual int32_t GetCurSdyfDFKCount() = 0;
    virtual int32_t GetCurSdyfYBSCount() = 0;
    virtual int32_t GetIdentityVerifyResult(INsrItems* persons, svclib::IProgressView* view) = 0;
    virtual int32_t GetCurSdyfRZBTGCount() = 0;
    // The names of the verification and submission states in code order; the manager's own
    // lists, valid while it lives.
    virtual const std::vector<std::string>& GetRZZTNames() = 0;
    virtual const std::vector<std::string>& GetSBZTNames() = 0;
    // Empty (and logged) for a code outside the table.
    virtual std::string GetRZZTNameByCode(int32_t code) = 0;
    virtual std::string GetSBZTNameByCode(int32_t code) = 0;
    // -1 for a name outside the table.
    virtual int32_t GetRZZTCodeByName(std::string_view name) = 0;
    virtual int32_t GetSBZTCodeByName(std::string_view name) = 0;
    virtual int32_t ImportExcelObjects(const std::string& fileName, INsrItems* persons,
                                       svclib::IProgressView* view,
                                       const std::vector<TExcelColumnInfoRec>& columns,
                                       bool reImport, INsrItems* failed) = 0;
    virtual int32_t ExportExcelObjects(const std::string& fileName, INsrItems* persons,
                                       svclib::IProgressView* view,
                                       framework::IColumnInfos* columns) = 0;

protected:
    ~ITaxNsrManager() = default;
};

// The process's person manager; empty (and logged) when no loaded plug-in provides it.
inline rtl::Ref<ITaxNsrManager> TaxNsrManager() {
    return framework::AccessService<ITaxNsrManager, framework::TAccessorKind::Guarded>(
        "创建纳税人管理接口失败！", "[TaxNsrManager]");
}

}  // namespace payeecore
