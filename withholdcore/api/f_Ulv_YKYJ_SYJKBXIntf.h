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
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The commercial health insurance schedule of an income month: one detail row per policy code,
// person and month that backs the SYJKBX amount of the person's income rows, the per-person
// summaries that carry that amount with their detail rows, and the manager that loads, checks,
// saves, imports and exports them. Other plug-ins call the operations by position, so the order
// is binding.
namespace withholdcore {

// One policy of a person in a month. A text getter hands out a copy; GH, XM, ZZHM and ZZLX come
// from the person at the moment they are read (empty without one).
struct IUlv_YKYJ_SYJKBXItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{29853ECD-B1BA-408A-A289-167924346753}")
    virtual rtl::Currency GetBQKCJE() = 0;
    virtual std::string GetBZ() = 0;
    virtual rtl::Currency GetNDBF() = 0;
    // May be nil.
    virtual rtl::Ref<payeecore::INsrItem> GetNsrItem() = 0;
    virtual rtl::TDateTime GetQSRQ() = 0;
    virtual std::string GetSDYF() = 0;
    virtual std::string GetSYSBM() = 0;
    virtual rtl::Currency GetYDBF() = 0;
    virtual rtl::TDateTime GetZZRQ() = 0;
    virtual std::string GetLSID() = 0;
    virtual std::string GetGH() = 0;
    virtual std::string GetXM() = 0;
    virtual std::string GetZZHM() = 0;
    virtual std::string GetZZLX() = 0;
    virtual int32_t GetKJYWRID() = 0;
    virtual int32_t GetSJLY() = 0;
    // 0 when no effective date is given.
    virtual rtl::TDateTime GetBDSXRQ() = 0;
    virtual void SetBQKCJE(rtl::Currency value) = 0;
    virtual void SetBZ(std::string_view value) = 0;
    virtual void SetNDBF(rtl::Currency value) = 0;
    virtual void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) = 0;
    virtual void SetQSRQ(rtl::TDateTime value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetSYSBM(std::string_view value) = 0;
    virtual void SetYDBF(rtl::Currency value) = 0;
    virtual void SetZZRQ(rtl::TDateTime value) = 0;
    virtual void SetLSID(std::string_view value) = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetSJLY(int32_t value) = 0;
    virtual void SetBDSXRQ(rtl::TDateTime value) = 0;
    // 0 when the row is valid; else -1 with the first failing field and its message (both left
    // untouched on success).
    virtual int32_t Verify(std::string& fieldName, std::string& message) = 0;
    // The published fields and the person of the source.
    virtual void Assign(IUlv_YKYJ_SYJKBXItem* source) = 0;

protected:
    ~IUlv_YKYJ_SYJKBXItem() = default;
};

// Detail rows in the order they were added.
struct IUlv_YKYJ_SYJKBXItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{87301754-EEF0-4B20-9DAF-EBF84EAA4DD9}")
    // Nil outside the list.
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXItem> GetSYJKBXItem(int32_t index) = 0;
    // Throws rtl::EListError outside the list.
    virtual void SetSYJKBXItem(int32_t index, rtl::Ref<IUlv_YKYJ_SYJKBXItem> item) = 0;
    // Empties the list, then appends a new copy of each source row; a nil source leaves it empty.
    virtual void AssignItems(IUlv_YKYJ_SYJKBXItems* source) = 0;

protected:
    ~IUlv_YKYJ_SYJKBXItems() = default;
};

// A person's insurance total of the month (BXHJ, from the income rows) with its detail rows.
struct IUlv_YKYJ_SYJKBXSummaryItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{2E97555F-5580-4034-9096-9134A6D4D56C}")
    // 1 without rows, 2 when the detail total equals BXHJ, else 3.
    virtual int32_t GetFillState() = 0;
    virtual rtl::Ref<payeecore::INsrItem> GetNsrItem() = 0;
    // The summary's own list, not a copy.
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXItems> GetSYJKBXItems() = 0;
    virtual rtl::Currency GetBXHJ() = 0;
    virtual int32_t GetKJYWRID() = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) = 0;
    virtual void SetBXHJ(rtl::Currency value) = 0;
    // The exact sum of the rows' BQKCJE.
    virtual rtl::Currency GetDetailTotal() = 0;
    // The published fields, the person and new copies of the source's rows.
    virtual void Assign(IUlv_YKYJ_SYJKBXSummaryItem* source) = 0;

protected:
    ~IUlv_YKYJ_SYJKBXSummaryItem() = default;
};

struct IUlv_YKYJ_SYJKBXSummaryItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{BAFE8281-D1E7-4291-ACC4-1B030C55D11D}")
    // 4 for an empty list; 1 when every summary is in state 1, 2 when every one is in state 2,
    // else 3.
    virtual int32_t GetFillState() = 0;
    // The summaries with at least one row, and the sum of their detail totals.
    virtual int32_t GetFilledCount() = 0;
    virtual rtl::Currency GetDetailTotal() = 0;
    // Nil outside the list.
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem> GetSummaryItem(int32_t index) = 0;
    // Throws rtl::EListError outside the list.
    virtual void SetSummaryItem(int32_t index, rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem> item) = 0;
    // The first summary whose person's NSRID equals the text exactly; nil when none does.
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem> FindByNSRID(std::string_view nsrid) = 0;

protected:
    ~IUlv_YKYJ_SYJKBXSummaryItems() = default;
};

// The person conditions plus the month; nothing reads it yet.
struct IUlv_YKYJ_SYJKBXQueryCondition : framework::IQueryCondition {
    ULV_INTERFACE(framework::IQueryCondition, "{6AC6BB49-397C-4662-8EF2-D12A87DE093F}")
    virtual std::string GetSDYF() = 0;
    virtual void SetSDYF(std::string_view value) = 0;

protected:
    ~IUlv_YKYJ_SYJKBXQueryCondition() = default;
};

// The health insurance schedule of one income month. Integer results are 0 on success and -1 on
// failure with the reason in GetLastError (code 2: the path of a report file); the checks answer
// 1 for valid with a warning. None of them throws.
struct IUlv_YKYJ_SYJKBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{F6909982-3231-4A47-A990-871E0B3666C1}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // One summary per person with SYJKBX on the loaded month's income rows.
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> GetSYJKBXSummarys() = 0;
    // Persons with stored rows but no SYJKBX amount behind them.
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> GetZeroList() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXItem> NewSYJKBXItem() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXItems> NewSYJKBXItems() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> NewSYJKBXSummaryItems() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem> NewSYJKBXSummaryItem() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYJKBXQueryCondition> NewQueryCondition() = 0;
    // Loads the month ("YYYYMM"); with carryForward, persons without rows get the policies of
    // their latest month among the eleven before (stored under this month). reserved is unused.
    virtual int32_t Init(std::string_view sdyf, int32_t reserved, bool carryForward) = 0;
    // Does nothing; the lists are loaded by Init.
    virtual int32_t LoadObjects(svclib::IProgressView* progress) = 0;
    // Replaces the person's stored rows of the current month by the summary's rows.
    virtual int32_t SaveObject(IUlv_YKYJ_SYJKBXSummaryItem* summary, void* reserved) = 0;
    // The same for every summary inside one transaction: all or nothing.
    virtual int32_t SaveObjects(IUlv_YKYJ_SYJKBXSummaryItems* list, int32_t reserved,
                                svclib::IProgressView* progress) = 0;
    // 0 valid, 1 valid with a warning in message, -1 invalid with message and field name.
    virtual int32_t VerifyObject(IUlv_YKYJ_SYJKBXItem* row, std::string& message,
                                 bool checkDuplicates, std::string& fieldName) = 0;
    // The same for a summary with its rows; the message goes into the last error.
    virtual int32_t VerifyObject(IUlv_YKYJ_SYJKBXSummaryItem* summary, std::string& fieldName,
                                 bool checkDuplicates) = 0;
    // Reads a filled-in import workbook into summaries (list made when nil); nothing is saved.
    // 0 with code 2 and the path of the import report.
    virtual int32_t ImportObjectsFromFile(std::string_view fileName,
                                          rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems>& list,
                                          svclib::IProgressView* progress) = 0;
    // Writes the rows into a copy of the export template at fileName.
    virtual int32_t ExportObjectsToFile(std::string_view fileName, IUlv_YKYJ_SYJKBXItems* rows,
                                        svclib::IProgressView* progress) = 0;
    // Whether the company has stored rows in the current month.
    virtual bool CheckSYJKBXExist() = 0;
    // The check before declaration: false with code 2 and a report file when a summary fails.
    virtual bool GetCanDeclare() = 0;
    // Deletes the zero list's stored rows of the current month in one transaction, then empties
    // it.
    virtual int32_t ClearZeroList() = 0;

protected:
    ~IUlv_YKYJ_SYJKBXManager() = default;
};

}  // namespace withholdcore
