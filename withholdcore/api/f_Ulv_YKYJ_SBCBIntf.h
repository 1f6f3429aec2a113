#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"

namespace dbgate {
struct IDBCommand;
}  // namespace dbgate

// The declaration summary: one row of totals per withholding agent, income month and income item
// (table Ulv_YKYJ_SBCB), written by the item managers whenever their rows change and read back
// for the month's counts and sums. Other plug-ins call the operations by position, so the order
// is binding.
namespace withholdcore {

struct IUlv_YKYJ_SBCBItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{1DC5408A-04D7-470D-9AC2-4399C3E407EA}")
    virtual int32_t GetKJYWRID() = 0;
    virtual std::string GetSDYF() = 0;
    virtual std::string GetKJYF() = 0;
    virtual std::string GetSDXM() = 0;
    // Rows (person-times).
    virtual int32_t GetSBRC() = 0;
    // Distinct persons.
    virtual int32_t GetSBRS() = 0;
    virtual rtl::Currency GetSRE() = 0;
    virtual rtl::Currency GetKCJJCHJ() = 0;
    virtual rtl::Currency GetYBTSE() = 0;
    virtual rtl::Currency GetMSSD() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    virtual int32_t GetGXBZ() = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetKJYF(std::string_view value) = 0;
    virtual void SetSDXM(std::string_view value) = 0;
    virtual void SetSBRC(int32_t value) = 0;
    virtual void SetSBRS(int32_t value) = 0;
    virtual void SetSRE(rtl::Currency value) = 0;
    virtual void SetKCJJCHJ(rtl::Currency value) = 0;
    virtual void SetYBTSE(rtl::Currency value) = 0;
    virtual void SetMSSD(rtl::Currency value) = 0;
    virtual void SetGXBZ(int32_t value) = 0;
    // Copies every column of the source (nothing for nil).
    virtual void Assign(IUlv_YKYJ_SBCBItem* source) = 0;

protected:
    ~IUlv_YKYJ_SBCBItem() = default;
};

struct IUlv_YKYJ_SBCBItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{2F8626CE-CB99-46D8-9DF5-3955C8C4502E}")
    // Empty outside the list.
    virtual rtl::Ref<IUlv_YKYJ_SBCBItem> GetSBCBItem(int32_t index) = 0;
    // The first row of the same KJYWRID, SDYF and SDXM (texts compared exactly); -1 when none.
    virtual int32_t IndexOf(IUlv_YKYJ_SBCBItem* item) = 0;

protected:
    ~IUlv_YKYJ_SBCBItems() = default;
};

// Reads and writes the rows of the current withholding agent on the main connection. Integer
// results are 0 or -1 with the reason in GetLastError (code 1 "数据查询出错。" or "数据保存出错。"
// for a database failure, 1000001 for anything else); none of them throws.
struct IUlv_YKYJ_SBCBManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{345CC4FC-6695-493B-9253-AF3BFE7FC563}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SBCBItem> NewSBCBItem() = 0;
    virtual rtl::Ref<IUlv_YKYJ_SBCBItems> NewSBCBItems() = 0;
    // Each row through SaveObject inside one transaction, stopping at the first failure; a
    // transaction the caller opened is joined, not ended. An empty list answers -1.
    virtual int32_t SaveObjects(IUlv_YKYJ_SBCBItems* items, std::string_view params) = 0;
    // params "SAVETYPE=INSERT;" (an existing row of the same key is updated), "UPDATE" or
    // "DELETE". command may be nil: a new command of the main connection is used.
    virtual int32_t SaveObject(IUlv_YKYJ_SBCBItem* item, std::string_view params,
                               dbgate::IDBCommand* command) = 0;
    // The month's rows; no rows leave items nil.
    virtual int32_t GetSBCBItems(rtl::Ref<IUlv_YKYJ_SBCBItems>& items, std::string_view sdyf) = 0;
    // The stored row, or, when none is stored, a new one (KJYF the month, zero counts and sums,
    // GXBZ 1) that is not written.
    virtual int32_t GetSBCBItem(rtl::Ref<IUlv_YKYJ_SBCBItem>& item, std::string_view sdyf,
                                std::string_view sdxm) = 0;

protected:
    ~IUlv_YKYJ_SBCBManager() = default;
};

}  // namespace withholdcore
