#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "framework/f_QueryCondition.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The reduction schedule of an income month: the detail rows that explain the tax reduction
// (JMFS 0, the income rows' JMSE) and the tax-exempt income (JMFS 1, MSSD) of a person's income
// item, the per-person summaries that carry the income rows' total with its detail rows, and the
// manager that loads, checks, saves, imports and exports them. Other plug-ins reach the manager
// through the category manager and call the operations by position, so the order is binding.
namespace withholdcore {

// The fill state of a summary: no detail rows, detail total equal to the summary's amount,
// detail total different; of a list also: empty.
inline constexpr int32_t JMFillStateEmpty = 1;
inline constexpr int32_t JMFillStateFilled = 2;
inline constexpr int32_t JMFillStateDiffers = 3;
inline constexpr int32_t JMFillStateNoSummary = 4;

// One detail row. A text getter hands out a copy.
struct IUlv_YKYJ_JMItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{F4BD2BD7-13EF-4F9D-904D-AEB0C11691F1}")
    virtual int32_t GetKJYWRID() = 0;
    // May be nil.
    virtual rtl::Ref<payeecore::INsrItem> GetNsrItem() = 0;
    virtual std::string GetNSRID() = 0;
    virtual std::string GetSDYF() = 0;
    virtual std::string GetSDXM() = 0;
    virtual std::string GetJMSX() = 0;
    virtual std::string GetJMXZ() = 0;
    virtual rtl::Currency GetJMJE() = 0;
    virtual int32_t GetSJLY() = 0;
    virtual int32_t GetJMFS() = 0;
    virtual void SetSJLY(int32_t value) = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) = 0;
    virtual void SetNSRID(std::string_view value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetSDXM(std::string_view value) = 0;
    virtual void SetJMSX(std::string_view value) = 0;
    virtual void SetJMXZ(std::string_view value) = 0;
    virtual void SetJMJE(rtl::Currency value) = 0;
    virtual void SetJMFS(int32_t value) = 0;
    // The published fields and the person of the source.
    virtual void Assign(IUlv_YKYJ_JMItem* source) = 0;
    // A parameter text; a row read from a workbook carries "RowId" with its 1-based row number.
    virtual std::string GetTag() = 0;
    virtual void SetTag(std::string_view value) = 0;

protected:
    ~IUlv_YKYJ_JMItem() = default;
};

// Detail rows in the order they were added.
struct IUlv_YKYJ_JMItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{15211A48-DED3-455B-A087-2ADFB193851C}")
    // Nil outside the list.
    virtual rtl::Ref<IUlv_YKYJ_JMItem> GetJMItem(int32_t index) = 0;
    // Throws rtl::EListError outside the list.
    virtual void SetJMItem(int32_t index, rtl::Ref<IUlv_YKYJ_JMItem> item) = 0;
    // Empties the list, then appends a new copy of each source row; a nil source leaves it empty.
    virtual void AssignItems(IUlv_YKYJ_JMItems* source) = 0;

protected:
    ~IUlv_YKYJ_JMItems() = default;
};

// The total of one manner for one person, income item and month, with the detail rows that
// explain it.
struct IUlv_YKYJ_JMSummary : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{BE8EB974-41DF-4118-A767-A32ACD676A0C}")
    virtual int32_t GetKJYWRID() = 0;
    virtual rtl::Ref<payeecore::INsrItem> GetNsrItem() = 0;
    virtual std::string GetNSRID() = 0;
    virtual std::string GetSDYF() = 0;
    virtual std::string GetSDXM() = 0;
    // The summary's own list, not a copy.
    virtual rtl::Ref<IUlv_YKYJ_JMItems> GetJMItems() = 0;
    // The exact sum of the detail rows' JMJE.
    virtual rtl::Currency GetDetailTotal() = 0;
    virtual int32_t GetJMFS() = 0;
    // JMFillStateEmpty, JMFillStateFilled or JMFillStateDiffers.
    virtual int32_t GetFillState() = 0;
    virtual rtl::Currency GetJMJE() = 0;
    virtual void SetJMFS(int32_t value) = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) = 0;
    virtual void SetNSRID(std::string_view value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetSDXM(std::string_view value) = 0;
    virtual void SetJMJE(rtl::Currency value) = 0;
    virtual void SetJMItems(rtl::Ref<IUlv_YKYJ_JMItems> value) = 0;
    // The published fields, the person and new copies of the source's detail rows.
    virtual void Assign(IUlv_YKYJ_JMSummary* source) = 0;

protected:
    ~IUlv_YKYJ_JMSummary() = default;
};

struct IUlv_YKYJ_JMSummarys : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{34111554-F9EE-4AA4-825C-D28E5BF35703}")
    // Nil outside the list.
    virtual rtl::Ref<IUlv_YKYJ_JMSummary> GetSummaryItem(int32_t index) = 0;
    // JMFillStateNoSummary for an empty list; 1 when every summary is in state 1, 2 when every
    // one is in state 2, else 3.
    virtual int32_t GetFillState() = 0;
    // The summaries that hold at least one detail row, and the sum of their detail totals.
    virtual int32_t GetFilledCount() = 0;
    virtual rtl::Currency GetDetailTotal() = 0;
    // Throws rtl::EListError outside the list.
    virtual void SetSummaryItem(int32_t index, rtl::Ref<IUlv_YKYJ_JMSummary> summary) = 0;
    // The first summary of the person, income item and manner (texts compared exactly); nil when
    // there is none.
    virtual void FindSummary(std::string_view nsrid, std::string_view sdxm,
                             rtl::Ref<IUlv_YKYJ_JMSummary>& summary, int32_t jmfs) = 0;

protected:
    ~IUlv_YKYJ_JMSummarys() = default;
};

// The person conditions plus the schedule's own; LoadObjects reads JMFS and TXZT (a fill state,
// 0 for all).
struct IUlv_YKYJ_JMQueryCondition : framework::IQueryCondition {
    ULV_INTERFACE(framework::IQueryCondition, "{EE801B94-9F00-424A-AD1A-547864AD4CD1}")
    virtual std::string GetJMDM() = 0;
    virtual std::string GetSDYF() = 0;
    virtual int32_t GetKJYWRID() = 0;
    virtual int32_t GetJMFS() = 0;
    virtual int32_t GetTXZT() = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetJMDM(std::string_view value) = 0;
    virtual void SetJMFS(int32_t value) = 0;
    virtual void SetTXZT(int32_t value) = 0;

protected:
    ~IUlv_YKYJ_JMQueryCondition() = default;
};

// The reduction schedule of one income month. Integer results are 0 on success and -1 on failure
// with the reason in GetLastError (code 2: the path of a report file); none of them throws.
struct IUlv_YKYJ_JMXXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{8DF24AAF-AB2F-4496-885D-351DB3C30E56}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // The manager's own lists: reductions (JMFS 0), exemptions (JMFS 1), and the stored detail
    // rows whose person, income item and manner have no amount on the income rows.
    virtual rtl::Ref<IUlv_YKYJ_JMSummarys> GetJSSummarys() = 0;
    virtual rtl::Ref<IUlv_YKYJ_JMSummarys> GetMSSummarys() = 0;
    virtual rtl::Ref<IUlv_YKYJ_JMSummarys> GetZeroList() = 0;
    // The check before declaration: false with code 1 when a list has no detail rows at all,
    // with code 2 and a report file when totals differ.
    virtual bool GetCanDeclare() = 0;
    // Loads the month ("YYYYMM") from the income rows and the stored detail rows.
    virtual int32_t Init(std::string_view sdyf) = 0;
    virtual rtl::Ref<IUlv_YKYJ_JMItem> NewJMItem() = 0;
    virtual rtl::Ref<IUlv_YKYJ_JMItems> NewJMItems() = 0;
    virtual rtl::Ref<IUlv_YKYJ_JMSummary> NewJMSummary() = 0;
    virtual rtl::Ref<IUlv_YKYJ_JMSummarys> NewJMSummarys() = 0;
    virtual rtl::Ref<IUlv_YKYJ_JMQueryCondition> NewQueryCondition() = 0;
    // Fills the caller's list with the manager's summaries of the condition's manner (shared,
    // not copied), only those of its fill state when TXZT is not 0.
    virtual int32_t LoadObjects(IUlv_YKYJ_JMQueryCondition* condition, IUlv_YKYJ_JMSummarys* list,
                                svclib::IProgressView* progress) = 0;
    // Replaces the stored rows of the summary's person, income item and manner by its detail
    // rows, then updates the manager's lists. The option has no effect.
    virtual int32_t SaveObject(IUlv_YKYJ_JMSummary* summary, int32_t option) = 0;
    // The same for every summary, in one transaction: all or nothing.
    virtual int32_t SaveObjects(IUlv_YKYJ_JMSummarys* list, int32_t option,
                                svclib::IProgressView* progress) = 0;
    // Removes the failing summaries from the list and adds their reasons, one a line, to message.
    virtual int32_t VerifyJMSummarys(IUlv_YKYJ_JMSummarys* list, std::string& message) = 0;
    // 0 valid, -1 with code 1 and the reason.
    virtual int32_t VerifyJMSummary(IUlv_YKYJ_JMSummary* summary) = 0;
    // Reads a filled-in schedule workbook into summaries (list made when nil); nothing is saved.
    // 0 with code 2 and the path of the import report, -1 when the file cannot be read.
    virtual int32_t ImportJMFromFile(std::string_view fileName, rtl::Ref<IUlv_YKYJ_JMSummarys>& list,
                                     svclib::IProgressView* progress) = 0;
    // Writes the import workbook with its sheet of every reduction item and nature to the path.
    virtual int32_t ExportTemplate(std::string_view path, svclib::IProgressView* progress) = 0;
    // Writes the reduction list's detail rows into the report workbook at the path.
    virtual int32_t ExportObjects(IUlv_YKYJ_JMSummarys* jsList, IUlv_YKYJ_JMSummarys* msList,
                                  std::string_view path) = 0;
    // Deletes the zero list's stored rows in one transaction, then empties it.
    virtual int32_t ClearZeroList() = 0;

protected:
    ~IUlv_YKYJ_JMXXManager() = default;
};

}  // namespace withholdcore
