#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"
#include "withholdcore/calc/f_YKYJCalcBase.h"
#include "withholdcore/calc/f_YKYJCalcFields.h"

// The calculation records: one per person and income item, carrying every amount of the
// cumulative withholding formula. The class tree is
//
//     TYKYJCalcBase<IYKYJCalcItem> → TYKYJCalcItem → TYKYJCalcItemBase → TYKYJCalcItemWage,
//     ...Labor, ...Royalty, ...Franchise, ...QNJ, ...NJLQ
//
// and only the six item classes are ever created; one object answers both record interfaces.
namespace withholdcore {

// The amounts. CalcTax and the two steps before the rate lookup are left to the item classes.
class TYKYJCalcItem : public TYKYJCalcBase<IYKYJCalcItem> {
public:
    // KJYWRID := the current withholding agent.
    TYKYJCalcItem();
    // KJYWRID := `agent`, the current withholding agent a run read once for its records.
    explicit TYKYJCalcItem(int32_t agent);

    std::string GetSDXM() override { return FSDXM; }
    ULV_YKYJ_CALC_ITEM_FIELDS(ULV_FIELD_ACCESSORS)
    uint32_t GetFTYFS() override { return FFTYFS; }
    void SetFTYFS(uint32_t value) override { FFTYFS = value; }
    uint32_t GetStatus() override { return FStatus; }
    void SetStatus(uint32_t value) override { FStatus = value; }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FLastError; }

    std::string FSDXM;
    ULV_YKYJ_CALC_ITEM_FIELDS(ULV_FIELD_MEMBER)
    uint32_t FFTYFS = 0;
    uint32_t FStatus = 0;

    ULV_PROPERTIES(TYKYJCalcItem, TYKYJCalcBase<IYKYJCalcItem>) {
        ULV_PROP_RO(SDXM, Str);
        ULV_YKYJ_CALC_ITEM_FIELDS(ULV_FIELD_PROP)
        ULV_PROP(FTYFS, Int);
        ULV_PROP(Status, Int);
        ULV_PROP_ACC_RO(LastError, Intf, GetLastError);
    }

protected:
    virtual bool CalcJCFY() = 0;
    virtual bool CalcSL() = 0;

private:
    rtl::Ref<framework::IErrorInfo> FLastError;
};

// The fixed sequence of steps from the income to the tax still to withhold (CalcTax), with the
// input and result checks every item shares.
class TYKYJCalcItemBase : public TYKYJCalcItem {
public:
    // The display name of SDXM: the wage group's name for the wage-group code, else the income
    // item dictionary's name of the code.
    std::string GetSDXMName();

    // Never throws: an exception is reported with code 1000001 in LastError and answers -1.
    int32_t CalcTax() override;

    using TYKYJCalcItem::TYKYJCalcItem;
    ULV_PROPERTIES(TYKYJCalcItemBase, TYKYJCalcItem) {}

protected:
    // SRE not below 0, MSSR not above SRE.
    virtual bool VerifyInput();
    // JMSE not above YNSE.
    virtual bool VerifyResult();

    // The steps of CalcTax after the basic deduction and the rate, shared by the item classes.
    void SumDeductions();
    void CalcTaxable();
    void CalcPayable();
    void CalcStillToWithhold();
    // The template's steps under the trace and exception tag `name`; without `sumDeductions`
    // KCXMHJ keeps its value.
    int32_t RunSteps(std::string_view name, bool sumDeductions);
};

// Wages, cumulative over the year: the basic deduction from the entry and leave months, the
// annual rate table.
class TYKYJCalcItemWage : public TYKYJCalcItemBase {
public:
    // The basic deductions a month run worked out, by income month and the person's entry and
    // leave dates: the comprehensive parameters do not change within a run, and most persons
    // share their dates.
    using TJCFYMemo = std::unordered_map<std::string, rtl::Currency>;

    TYKYJCalcItemWage();
    // With the current agent and the wage group's code a run read once for its records.
    TYKYJCalcItemWage(int32_t agent, std::string_view wageCode);
    // The record's basic deduction is taken from `memo` where a record of the run worked it out
    // already, and kept there otherwise.
    void ShareJCFY(std::shared_ptr<TJCFYMemo> memo) { FJCFYMemo = std::move(memo); }
    // The reduction the month's own wage rows carry (JMSE is the year's so far). Once given, a
    // month without a reduction of its own is not refused for an earlier month's reduction.
    void SetMonthJMSE(rtl::Currency amount) { FMonthJMSE = amount; }
    ULV_PROPERTIES(TYKYJCalcItemWage, TYKYJCalcItemBase) {}

protected:
    bool CalcJCFY() override;
    bool CalcSL() override;
    // JMSE not above YNSE, both of the year so far, when the month carries a reduction.
    bool VerifyResult() override;

private:
    std::shared_ptr<TJCFYMemo> FJCFYMemo;
    std::optional<rtl::Currency> FMonthJMSE;
};

// Labour remuneration: no basic deduction, the rate and tax of the item's formula set.
class TYKYJCalcItemLabor : public TYKYJCalcItemBase {
public:
    TYKYJCalcItemLabor();
    ULV_PROPERTIES(TYKYJCalcItemLabor, TYKYJCalcItemBase) {}

protected:
    bool CalcJCFY() override;
    bool CalcSL() override;
};

// Manuscript remuneration: no basic deduction, 20 % without quick deduction.
class TYKYJCalcItemRoyalty : public TYKYJCalcItemBase {
public:
    TYKYJCalcItemRoyalty();
    ULV_PROPERTIES(TYKYJCalcItemRoyalty, TYKYJCalcItemBase) {}

protected:
    bool CalcJCFY() override;
    bool CalcSL() override;
};

// Royalty and franchise fees: as manuscript remuneration.
class TYKYJCalcItemFranchise : public TYKYJCalcItemRoyalty {
public:
    TYKYJCalcItemFranchise();
    ULV_PROPERTIES(TYKYJCalcItemFranchise, TYKYJCalcItemRoyalty) {}
};

// The annual one-off bonus: the month's shortfall of the wage below the basic deduction is its
// basic deduction, the rate comes from the monthly table of one twelfth, and the loaded KCXMHJ is
// kept.
class TYKYJCalcItemQNJ : public TYKYJCalcItemBase {
public:
    TYKYJCalcItemQNJ();
    int32_t CalcTax() override;
    ULV_PROPERTIES(TYKYJCalcItemQNJ, TYKYJCalcItemBase) {}

protected:
    bool CalcJCFY() override;
    bool CalcSL() override;
};

// Annuity received: the run prepares the total taxable YNSSDE; it is spread over FTYFS months,
// each month taxed by the monthly table.
class TYKYJCalcItemNJLQ : public TYKYJCalcItemBase {
public:
    TYKYJCalcItemNJLQ();
    int32_t CalcTax() override;
    ULV_PROPERTIES(TYKYJCalcItemNJLQ, TYKYJCalcItemBase) {}

protected:
    bool CalcJCFY() override;
    bool CalcSL() override;
};

}  // namespace withholdcore
