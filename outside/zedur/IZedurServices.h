#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Currency.h"
#include "rtl/Interface.h"

namespace zedur {

// Rereads which report each income item is filled into.
struct IReportFillModeManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{5F10B84F-FC93-4507-808B-EE152B65CB87}")
    virtual void Refresh() = 0;

protected:
    ~IReportFillModeManager() = default;
};

// One income row (SRMX) of an item manager.
struct IIncomeRow : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{A6933210-8664-4C84-BCCB-0E70F55A80B7}")
    virtual int64_t Id() = 0;
    virtual rtl::Currency Income() = 0;
    virtual rtl::Currency Deduction() = 0;
    virtual void SetDeduction(rtl::Currency value) = 0;
    // The follow-up after a change: the row is marked for the next save.
    virtual void Update() = 0;

protected:
    ~IIncomeRow() = default;
};

// The rows of one income item (SDXM) of a month.
struct IIncomeItemManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{348020AF-6638-4F97-B677-7813DCE973D8}")
    virtual std::string TableName() = 0;
    virtual std::string ItemCode() = 0;
    // 0 when loaded, else non-zero with ErrorText.
    virtual int32_t Load(std::string_view sdyf) = 0;
    virtual std::vector<rtl::Ref<IIncomeRow>> Rows() = 0;
    // Writes the updated rows in one transaction: 0, or -1 with ErrorText (nothing written).
    virtual int32_t Save(std::string_view params) = 0;
    virtual std::string ErrorText() = 0;

protected:
    ~IIncomeItemManager() = default;
};

struct IReportManageService : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{C1810D96-E286-489C-8E01-EF12C6D8859E}")
    // One manager per income item of the company's rows, by item code.
    virtual std::vector<rtl::Ref<IIncomeItemManager>> ItemManagers() = 0;
    // The salary rows ("01…") of the month whose deduction is an old standard amount (3500.00
    // or 4800.00): 0 with `count`, non-zero when the query fails.
    virtual int32_t OldRuleCount(std::string_view sdyf, int32_t& count) = 0;
    // Drops the managers handed out; the next call makes them afresh.
    virtual void Reset() = 0;

protected:
    ~IReportManageService() = default;
};

struct TKjywrEntry {
    std::string TaxNumber;
    std::string Name;
    std::string TaxOfficeCode;
    std::string TaxOfficeName;
    std::string IndustryCode;
    bool operator==(const TKjywrEntry&) const = default;
};

// An agent's id and its numbers with the tax authority (DJXH empty before it is known).
struct TKjywrKey {
    int64_t KJYWRID = 0;
    std::string DJXH;
    std::string NSRSBH;
    bool operator==(const TKjywrKey&) const = default;
};

// The withholding agents of the layout's database.
struct IKjywrInfoManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{B87C6B38-FDDC-4316-9C4F-FBF0D438FEB0}")
    // By taxpayer number.
    virtual std::vector<TKjywrEntry> CompanyList() = 0;
    // Every agent by id; `mode` and `scope` are the layout's list selection (the start-up asks
    // with 0 and 1: all agents). 0, or -1 when the database cannot be read.
    virtual int32_t LoadList(int32_t mode, int32_t scope, std::vector<TKjywrKey>& list) = 0;

protected:
    ~IKjywrInfoManager() = default;
};

// The persons of the layout's database as the add-declaration dialog changes them.
struct IZedurNsrManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{B0876CB8-C7B1-432D-9F51-149D6CE881D8}")
    // Moves the logged-in company's earliest change month (USERPZB "BLSDYF") back to `month`; a
    // later month leaves it. 0, or -1 with ErrorText.
    virtual int32_t ChangeBLSDYF(std::string_view month) = 0;
    virtual std::string ErrorText() = 0;

protected:
    ~IZedurNsrManager() = default;
};

// Risk notices pushed to the logged-in company.
struct IFXTSManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{59811225-CA24-432F-8098-B2E7E327EF9E}")
    // The titles of the notices not yet read.
    virtual std::vector<std::string> Entries() = 0;
    // Where the notices are read; empty when none is set.
    virtual std::string Address() = 0;

protected:
    ~IFXTSManager() = default;
};

// What the earlier layout asks of its code dictionary. The service is registered under the
// code dictionary's GUID (codedict::ICodeDictService::IID) in the earlier world only; this
// interface is what that object answers to.
struct IZedurCodeDict : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{C489533E-8D24-402A-869F-71FAF849FC6C}")
    // "YYYY-MM-DD": the declaration deadline of a kind in the system month.
    virtual std::string Deadline(std::string_view kind) = 0;
    // Months from 201810 fall under the salary deduction of 5000.00; earlier ones use 3500.00.
    virtual bool IsNewDeductionMonth(std::string_view sdyf) = 0;
    virtual rtl::Currency DeductionAmount(std::string_view sdyf) = 0;
    virtual bool MenuFlag() = 0;

protected:
    ~IZedurCodeDict() = default;
};

}  // namespace zedur
