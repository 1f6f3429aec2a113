#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXIntf.h"

// The tax-deferred pension insurance details manager: the schedule of one income month matched
// against the income rows' pension deductions, checked against the monthly cap, saved to
// Ulv_YKYJ_SYYLBXMXB, imported from and exported to workbooks. Integer results are 0 on success
// and -1 on failure with the reason in GetLastError (code 2: the path of a report file), unless
// said otherwise; none of them throws.
namespace withholdcore {

struct IUlv_YKYJ_SYYLBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{3146E72D-F2F7-4BDA-9CB1-8AFDBAA3A1F2}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // The manager's own lists: one summary per person with a pension deduction on the month's
    // income rows, and one per person with stored rows but no deduction.
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> GetSYYLBXSummarys() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> GetZeroList() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXItem> NewSYYLBXItem() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXItems> NewSYYLBXItems() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> NewSYYLBXSummaryItem() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> NewSYYLBXSummaryItems() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXQueryCondition> NewQueryCondition() = 0;
    // Loads the month ("YYYYMM"); with carryForward, persons without rows get the policies of
    // their latest earlier month within a year, saved at once.
    virtual int32_t Init(std::string_view sdyf, int32_t carryForward) = 0;
    // Replaces the stored rows of the summary's person and month by its rows.
    virtual int32_t SaveObject(IUlv_YKYJ_SYYLBXSummaryItem* summary, int32_t option,
                               svclib::IProgressView* progress) = 0;
    // The same for every summary in one transaction, each in a savepoint of its own.
    virtual int32_t SaveObjects(IUlv_YKYJ_SYYLBXSummaryItems* list, std::string_view param,
                                svclib::IProgressView* progress) = 0;
    // Always 0; does nothing.
    virtual int32_t LoadObjects(IUlv_YKYJ_SYYLBXQueryCondition* condition,
                                rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems>& list,
                                svclib::IProgressView* progress) = 0;
    // 0 valid, 1 valid but over the monthly cap (message in the last error), -1 invalid.
    // rowNumbers "False" leaves the row numbers out of the messages.
    virtual int32_t VerifyObject(IUlv_YKYJ_SYYLBXSummaryItem* summary, std::string& fieldName,
                                 std::string_view rowNumbers) = 0;
    // -1 with one line per person over the cap in the last error's message, else 0.
    virtual int32_t VerifySyylbxSx(IUlv_YKYJ_SYYLBXSummaryItems* list, rtl::IInterface* unused) = 0;
    // With fixed, the fixed monthly cap 1000.00; otherwise SRE x 6 % (two decimals), at most
    // 1000.00 and at most the monthly premium. The annual premium is not used.
    virtual rtl::Currency GetSyylbxSx(bool fixed, rtl::Currency sre, rtl::Currency monthlyPremium,
                                      rtl::Currency annualPremium) = 0;
    // Writes the rows into a copy of the export template at the path: 0 once saving was tried
    // (code 1 with the outcome), -1 when it stopped before.
    virtual int32_t ExportObjects(std::string_view fileName, IUlv_YKYJ_SYYLBXItems* rows,
                                  svclib::IProgressView* progress) = 0;
    // Reads a filled-in import sheet into summaries (list made when nil); nothing is saved.
    // 0 with code 2 and the path of the import report, -1 when the file cannot be read.
    virtual int32_t ImportObjectsFromFile(std::string_view fileName,
                                          rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems>& list,
                                          svclib::IProgressView* progress) = 0;
    // Whether the current month has any stored row of the company.
    virtual bool CheckSYYLBXExist() = 0;
    // The check before declaration: false with code 2 and a report file when a person's
    // schedule is incomplete or wrong.
    virtual bool GetCanDeclare() = 0;
    // Deletes the zero list's stored rows in one transaction, then empties it.
    virtual int32_t ClearZeroList() = 0;

protected:
    ~IUlv_YKYJ_SYYLBXManager() = default;
};

}  // namespace withholdcore
