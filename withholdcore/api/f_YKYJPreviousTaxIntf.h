#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/IUIService.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"

// The previous-period cumulative figures of the current year that the tax authority keeps per
// person and income item (request "J078"), stored per company and income month in
// Ulv_YKYJ_WYLJB, and handed to the calculation run. Other plug-ins call these operations by
// position, so their order is binding.
namespace withholdcore {

// One person's cumulative figures of one income item before the record's income month.
struct IYKYJPreviousTaxItem : IYKYJCalcBase {
    ULV_INTERFACE(IYKYJCalcBase, "{68D24273-2481-42EC-B468-E71C195473B9}")
    virtual std::string GetSDXM() = 0;
    virtual rtl::Currency GetSRE() = 0;
    virtual rtl::Currency GetMSSR() = 0;
    virtual rtl::Currency GetZXKC() = 0;
    virtual rtl::Currency GetZXFJKC() = 0;
    virtual rtl::Currency GetQTKC() = 0;
    virtual rtl::Currency GetJMSE() = 0;
    virtual rtl::Currency GetYKJSE() = 0;
    // 1 while the figures are new or changed since the person's last calculation.
    virtual int32_t GetGXBZ() = 0;
    virtual rtl::Currency GetJXJYZC() = 0;
    virtual rtl::Currency GetSYLRZC() = 0;
    virtual rtl::Currency GetZFDKLXZC() = 0;
    virtual rtl::Currency GetZFZJZC() = 0;
    virtual rtl::Currency GetZNJYZC() = 0;
    virtual rtl::Currency GetZYKCDJZE() = 0;
    virtual void SetJXJYZC(rtl::Currency value) = 0;
    virtual void SetSYLRZC(rtl::Currency value) = 0;
    virtual void SetZFDKLXZC(rtl::Currency value) = 0;
    virtual void SetZFZJZC(rtl::Currency value) = 0;
    virtual void SetZNJYZC(rtl::Currency value) = 0;
    virtual void SetZYKCDJZE(rtl::Currency value) = 0;
    virtual void SetSDXM(std::string_view value) = 0;
    virtual void SetSRE(rtl::Currency value) = 0;
    virtual void SetMSSR(rtl::Currency value) = 0;
    virtual void SetZXKC(rtl::Currency value) = 0;
    virtual void SetZXFJKC(rtl::Currency value) = 0;
    virtual void SetQTKC(rtl::Currency value) = 0;
    virtual void SetJMSE(rtl::Currency value) = 0;
    virtual void SetYKJSE(rtl::Currency value) = 0;
    virtual void SetGXBZ(int32_t value) = 0;
    // True when every published property has the same text in `other` (letters compared without
    // case, money with two decimals); false for nothing. Never throws.
    virtual bool Equals(IYKYJPreviousTaxItem* other) = 0;

protected:
    ~IYKYJPreviousTaxItem() = default;
};

// An ordered list of previous-period records.
struct IYKYJPreviousTaxItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{5C0D7E31-8F4B-4C8A-9A61-2B7D3E9F0A14}")
    // Nothing outside the list or for an entry that is no previous-period record.
    virtual rtl::Ref<IYKYJPreviousTaxItem> GetPreviousTaxItem(int32_t index) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void SetPreviousTaxItem(int32_t index, rtl::Ref<IYKYJPreviousTaxItem> item) = 0;
    // A new list of the person's records (NSRID compared without case), in list order.
    virtual rtl::Ref<IYKYJPreviousTaxItems> GetItemsByNsrID(std::string_view nsrid) = 0;
    // The same, only the records of wage-group income items (those the income-item dictionary
    // does not list as non-wage).
    // Throws rtl::Exception when the code-dictionary service cannot be had.
    virtual rtl::Ref<IYKYJPreviousTaxItems> GetZhsdItemsByNsrID(std::string_view nsrid) = 0;
    // The first record of the person and income item (both compared without case), or nothing.
    virtual rtl::Ref<IYKYJPreviousTaxItem> GetItemByNsrIDSDXM(std::string_view nsrid,
                                                              std::string_view sdxm) = 0;

protected:
    ~IYKYJPreviousTaxItems() = default;
};

// The previous-period data of the current company and income month. Results: 0 success, -1
// failure with the reason in GetErrorInfo.
struct IYKYJPreviousTaxManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{3B83108F-6F1A-40AA-857B-951B44250C2D}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // The stored rows of the current company and income month into `items` (a new list when
    // empty, else cleared first); a person no longer among the company's is left unattached.
    virtual int32_t LoadData(rtl::Ref<IYKYJPreviousTaxItems>& items,
                             svclib::IProgressView* progress) = 0;
    // Asks the tax authority for the figures of the current company and income month, matches
    // them to the company's persons (rows of unknown persons are dropped) and replaces the
    // stored rows of that company and month with them; `items` gets the rows stored. A failure
    // leaves the stored rows as they were.
    virtual int32_t Download(std::string_view password, rtl::Ref<IYKYJPreviousTaxItems>& items,
                             svclib::IProgressView* progress) = 0;
    // Whether rows of the current company and income month are stored.
    virtual bool HasCurrentDataDownloaded() = 0;
    // The stored sum of "SRE" or "MSSR" of an income item of the current company and income
    // month ("0100": the wage-group items together); 0 for an item without rows. False with the
    // reason in GetErrorInfo for another field name or a failed query.
    virtual bool Summary(std::string_view sdxm, std::string_view field, rtl::Currency& value) = 0;

protected:
    ~IYKYJPreviousTaxManager() = default;
};

}  // namespace withholdcore
