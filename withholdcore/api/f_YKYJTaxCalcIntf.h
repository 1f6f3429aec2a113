#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"

// The calculation service of the withholding tax: the month's results, the recalculation of the
// whole month, of a selection or of one person, and the wage tax of a person split over the
// person's wage income items. Other plug-ins call these operations by position, so their order is
// binding.
namespace withholdcore {

// A rate as the calculation shows it: whole percent with its sign ("3%"), in the grid and in
// the exported workbook alike.
inline std::string RateText(rtl::Currency rate) { return rate.Round(0).ToString(0) + "%"; }

// One wage income item's share of a person's cumulative wage figures of a month.
struct IYKYJSplitItem : IYKYJCalcBase {
    ULV_INTERFACE(IYKYJCalcBase, "{E898B809-D6B9-41CD-9C2C-C62A7AEDC627}")
    virtual std::string GetSDXM() = 0;
    virtual rtl::Currency GetSRE() = 0;
    virtual rtl::Currency GetMSSR() = 0;
    virtual rtl::Currency GetJCFY() = 0;
    virtual rtl::Currency GetZXKC() = 0;
    virtual rtl::Currency GetZXFJKC() = 0;
    virtual rtl::Currency GetQTKC() = 0;
    virtual rtl::Currency GetYNSSDE() = 0;
    virtual rtl::Currency GetSL() = 0;
    virtual rtl::Currency GetSSKCS() = 0;
    virtual rtl::Currency GetYNSE() = 0;
    virtual rtl::Currency GetJMSE() = 0;
    virtual rtl::Currency GetYINGKJSE() = 0;
    virtual rtl::Currency GetYKJSE() = 0;
    virtual rtl::Currency GetYBTSE() = 0;
    // 0 for a row of a wage row of the month, 1 for one only previous-period figures gave.
    virtual int32_t GetStatus() = 0;
    virtual void SetSDXM(std::string_view value) = 0;
    virtual void SetSRE(rtl::Currency value) = 0;
    virtual void SetMSSR(rtl::Currency value) = 0;
    virtual void SetJCFY(rtl::Currency value) = 0;
    virtual void SetZXKC(rtl::Currency value) = 0;
    virtual void SetZXFJKC(rtl::Currency value) = 0;
    virtual void SetQTKC(rtl::Currency value) = 0;
    virtual void SetYNSSDE(rtl::Currency value) = 0;
    virtual void SetSL(rtl::Currency value) = 0;
    virtual void SetSSKCS(rtl::Currency value) = 0;
    virtual void SetYNSE(rtl::Currency value) = 0;
    virtual void SetJMSE(rtl::Currency value) = 0;
    virtual void SetYINGKJSE(rtl::Currency value) = 0;
    virtual void SetYKJSE(rtl::Currency value) = 0;
    virtual void SetYBTSE(rtl::Currency value) = 0;
    virtual void SetStatus(int32_t value) = 0;
    virtual rtl::Currency GetJXJYZC() = 0;
    virtual rtl::Currency GetZYKCDJZE() = 0;
    virtual void SetJXJYZC(rtl::Currency value) = 0;
    virtual void SetZYKCDJZE(rtl::Currency value) = 0;

protected:
    ~IYKYJSplitItem() = default;
};

// The split rows of one person and month.
struct IYKYJSplitItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{0C6F3E52-7A4B-4F1D-9E2A-5B8C1D7F4A36}")
    // Nothing outside the list or for an entry that is no split row.
    virtual rtl::Ref<IYKYJSplitItem> GetSplitItem(int32_t index) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void SetSplitItem(int32_t index, rtl::Ref<IYKYJSplitItem> item) = 0;
    // The first row whose SDXM equals the code without case, or nothing.
    virtual rtl::Ref<IYKYJSplitItem> GetItemBySDXM(std::string_view sdxm) = 0;

protected:
    ~IYKYJSplitItems() = default;
};

// The calculation service of the current company and income month. Results: 0 success, 1 some
// persons failed (LastError holds their text, or code 2 with the path of a report file), -1
// failure with the reason in GetErrorInfo.
struct IYKYJTaxCalcManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{972B290D-71ED-4B56-8E55-90C86EC47CDC}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // Deletes the results of persons no longer among the month's income rows.
    virtual bool Init(svclib::IProgressView* progress) = 0;
    // A new record of the income item (every labour sub-code gives a labour record), or nothing.
    virtual void NewCalcItem(std::string_view sdxm, rtl::Ref<IYKYJCalcItem>& item) = 0;
    // The stored results of the income item: persons in normal state to `valid`, the others to
    // `invalid` (each list emptied, or created when missing).
    virtual int32_t LoadData(std::string_view sdxm, rtl::Ref<IYKYJCalcItems>& valid,
                             rtl::Ref<IYKYJCalcItems>& invalid,
                             svclib::IProgressView* progress) = 0;
    // Recalculates the persons of the records, all of that income item, in one transaction.
    virtual int32_t CalcTax(IYKYJCalcItems* items, std::string_view sdxm,
                            svclib::IProgressView* progress) = 0;
    // Recalculates the record's person for the record's income item.
    virtual int32_t CalcTax(IYKYJCalcItem* item, svclib::IProgressView* progress) = 0;
    // Recalculates every person with changed rows of the month; failures go to a report file.
    virtual int32_t CalcTax(svclib::IProgressView* progress) = 0;
    virtual void NewCalcItems(rtl::Ref<IYKYJCalcItems>& items) = 0;
    // Every result of the month into the workbook `fileName` (written as .xlsx); the rows of
    // the persons of `order` (the records as the view lists them, may be nil) first, in the
    // order the persons appear there.
    virtual bool ExportItems(rtl::IInterface* order, std::string_view fileName,
                             svclib::IProgressView* progress, std::string_view options) = 0;
    // -1 failure, 0 every record's results deleted, 1 some kept (persons in normal state).
    virtual int32_t DeleteInvalidItems(IYKYJCalcItems* items) = 0;
    virtual void NewCalcFilter(rtl::Ref<IYKYJCalcFilter>& filter) = 0;
    // The persons of the company with changed rows of the month; nothing on failure.
    virtual void UnCalcClerkList(rtl::Ref<payeecore::INsrItems>& persons) = 0;
    // Writes the month's totals into the declaration record.
    virtual bool Summarize(svclib::IProgressView* progress) = 0;

protected:
    ~IYKYJTaxCalcManager() = default;
};

}  // namespace withholdcore
