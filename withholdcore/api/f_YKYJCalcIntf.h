#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"

// The calculation records of the withholding tax, one per person and income item, their list and
// the search filter the calculation views hand to the list. Other plug-ins call these operations
// by position, so their order is binding. Texts are UTF-8; money is rtl::Currency; a tax rate
// `SL` is a percentage (20 % is 20).
namespace withholdcore {

// Company, income month and person of a calculation record.
struct IYKYJCalcBase : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{E66B851C-CAD9-4D43-AFA9-C35426A7DA28}")
    virtual int32_t GetKJYWRID() = 0;
    virtual std::string GetSDYF() = 0;
    // The attached person, or nothing.
    virtual rtl::Ref<payeecore::INsrItem> GetNsrItem() = 0;
    // The person's NSRID, name, document type and document number; empty without a person.
    virtual std::string GetNSRID() = 0;
    virtual std::string GetXM() = 0;
    virtual std::string GetZZLX() = 0;
    virtual std::string GetZZHM() = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) = 0;
    // Attaches the company's person of that NSRID; no such person leaves the record without one.
    // Throws what the person manager throws before it is initialised.
    virtual void SetNSRID(std::string_view value) = 0;
    // Every published property of the source by name, then the source's person.
    virtual void AssignFrom(IYKYJCalcBase* source) = 0;

protected:
    ~IYKYJCalcBase() = default;
};

// The amounts of the cumulative withholding formula from the income to the tax still to withhold.
struct IYKYJCalcItem : IYKYJCalcBase {
    ULV_INTERFACE(IYKYJCalcBase, "{42FEBCFA-2708-4B4D-AF35-93FB6664C597}")
    // The income-item code of the record's class.
    virtual std::string GetSDXM() = 0;
    // The income sub-item of the underlying row.
    virtual std::string GetSDZM() = 0;
    virtual rtl::Currency GetSRE() = 0;
    virtual rtl::Currency GetMSSR() = 0;
    virtual rtl::Currency GetJCFY() = 0;
    virtual rtl::Currency GetZXKC() = 0;
    virtual rtl::Currency GetQTKC() = 0;
    virtual rtl::Currency GetZXFJKC() = 0;
    virtual rtl::Currency GetKCXMHJ() = 0;
    virtual rtl::Currency GetYNSSDE() = 0;
    virtual rtl::Currency GetSL() = 0;
    virtual rtl::Currency GetSSKCS() = 0;
    virtual rtl::Currency GetYNSE() = 0;
    virtual rtl::Currency GetJMSE() = 0;
    virtual rtl::Currency GetYINGKJSE() = 0;
    virtual rtl::Currency GetYKJSE() = 0;
    virtual rtl::Currency GetYBTSE() = 0;
    virtual uint32_t GetStatus() = 0;
    virtual rtl::Currency GetYGZXJSDYJCFYECE() = 0;
    virtual uint32_t GetFTYFS() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    virtual void SetSDZM(std::string_view value) = 0;
    virtual void SetSRE(rtl::Currency value) = 0;
    virtual void SetMSSR(rtl::Currency value) = 0;
    virtual void SetJCFY(rtl::Currency value) = 0;
    virtual void SetZXKC(rtl::Currency value) = 0;
    virtual void SetQTKC(rtl::Currency value) = 0;
    virtual void SetZXFJKC(rtl::Currency value) = 0;
    virtual void SetKCXMHJ(rtl::Currency value) = 0;
    virtual void SetYNSSDE(rtl::Currency value) = 0;
    virtual void SetSL(rtl::Currency value) = 0;
    virtual void SetSSKCS(rtl::Currency value) = 0;
    virtual void SetYNSE(rtl::Currency value) = 0;
    virtual void SetJMSE(rtl::Currency value) = 0;
    virtual void SetYINGKJSE(rtl::Currency value) = 0;
    virtual void SetYKJSE(rtl::Currency value) = 0;
    virtual void SetYBTSE(rtl::Currency value) = 0;
    virtual void SetStatus(uint32_t value) = 0;
    virtual rtl::Currency GetZYKCDJZE() = 0;
    virtual void SetZYKCDJZE(rtl::Currency value) = 0;
    virtual rtl::Currency GetNJ() = 0;
    virtual void SetNJ(rtl::Currency value) = 0;
    virtual rtl::Currency GetFY() = 0;
    virtual void SetFY(rtl::Currency value) = 0;
    virtual void SetYGZXJSDYJCFYECE(rtl::Currency value) = 0;
    virtual rtl::Currency GetDYGZ() = 0;
    virtual rtl::Currency GetDYGZJCFY() = 0;
    virtual void SetDYGZ(rtl::Currency value) = 0;
    virtual void SetDYGZJCFY(rtl::Currency value) = 0;
    virtual void SetFTYFS(uint32_t value) = 0;
    // 0 when calculated and checked; -1 with the reason in GetLastError, or in the tax-formula
    // dictionary's error information when the dictionary refused a lookup.
    virtual int32_t CalcTax() = 0;

protected:
    ~IYKYJCalcItem() = default;
};

// The four search texts of the calculation views; all empty when created.
struct IYKYJCalcFilter : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{942B8B9B-E449-4A2C-AC7B-DBE50EFA3698}")
    // The person's name, matched as a substring.
    virtual std::string GetXM() = 0;
    // The person's document type, equal ignoring case.
    virtual std::string GetZZLX() = 0;
    // The person's document number, matched as a substring.
    virtual std::string GetZZHM() = 0;
    // The person's staff number, matched as a substring.
    virtual std::string GetGH() = 0;
    virtual void SetXM(std::string_view value) = 0;
    virtual void SetZZLX(std::string_view value) = 0;
    virtual void SetZZHM(std::string_view value) = 0;
    virtual void SetGH(std::string_view value) = 0;
    // Empties all four.
    virtual void Clear() = 0;

protected:
    ~IYKYJCalcFilter() = default;
};

// An ordered list of calculation records.
struct IYKYJCalcItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{DD5023E7-BA3D-4A41-9B9E-02B0AF7DC203}")
    // Nothing outside the list or for an entry that is no calculation record.
    virtual rtl::Ref<IYKYJCalcItem> GetCalcItem(int32_t index) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void SetCalcItem(int32_t index, rtl::Ref<IYKYJCalcItem> item) = 0;
    virtual int32_t AddCalcItem(rtl::Ref<IYKYJCalcItem> item) = 0;
    // A new list of the records that match every non-empty text of the filter, in list order
    // (the records are shared); nothing for no filter.
    virtual void Filte(IYKYJCalcFilter* filter, rtl::Ref<IYKYJCalcItems>& result) = 0;
    // Page `pageNo` (from 1; 0 counts as 1) of `pageSize` records as a new list; the list itself
    // when the page size is 0 or not below the count; nothing beyond the last page.
    virtual void PageItems(int32_t pageSize, int32_t pageNo, rtl::Ref<IYKYJCalcItems>& result) = 0;

protected:
    ~IYKYJCalcItems() = default;
};

}  // namespace withholdcore
