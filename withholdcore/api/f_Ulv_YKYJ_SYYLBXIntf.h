#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_ItemsIntf.h"
#include "framework/f_QueryCondition.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"

// The tax-deferred pension insurance schedule of an income month: one policy row per person,
// account and month, the per-person summaries that carry the income rows' pension deduction
// (BXHJ) and income (SRE) with their rows, their lists and the query condition. Other plug-ins
// call the operations by position, so the order is binding.
namespace withholdcore {

// One policy row. The person's texts (GH, XM, ZZLX, ZZHM) come from the person when read and
// are empty without one.
struct IUlv_YKYJ_SYYLBXItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{01BC08EC-9930-418F-A9B4-F501E8CCB273}")
    virtual rtl::Currency GetBQKCJE() = 0;
    virtual std::string GetBSJYM() = 0;
    virtual std::string GetGH() = 0;
    virtual int32_t GetKJYWRID() = 0;
    virtual rtl::Currency GetNDBF() = 0;
    // May be nil.
    virtual rtl::Ref<payeecore::INsrItem> GetNsrItem() = 0;
    virtual std::string GetSBKCYF_Q() = 0;
    virtual std::string GetSBKCYF_Z() = 0;
    virtual int32_t GetSJLY() = 0;
    virtual std::string GetSYYLZHBH() = 0;
    virtual std::string GetXM() = 0;
    virtual rtl::Currency GetYDBF() = 0;
    virtual std::string GetZZHM() = 0;
    virtual std::string GetZZLX() = 0;
    virtual std::string GetSDYF() = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetBQKCJE(rtl::Currency value) = 0;
    virtual void SetBSJYM(std::string_view value) = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetNDBF(rtl::Currency value) = 0;
    virtual void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) = 0;
    virtual void SetSBKCYF_Q(std::string_view value) = 0;
    virtual void SetSBKCYF_Z(std::string_view value) = 0;
    virtual void SetSJLY(int32_t value) = 0;
    virtual void SetSYYLZHBH(std::string_view value) = 0;
    virtual void SetYDBF(rtl::Currency value) = 0;
    // 0 when the row is valid; else -1 with the failing column and its message.
    virtual int32_t Verify(std::string& fieldName, std::string& message,
                           std::string_view spare) = 0;
    // The published fields and the person of the source.
    virtual void Assign(IUlv_YKYJ_SYYLBXItem* source) = 0;

protected:
    ~IUlv_YKYJ_SYYLBXItem() = default;
};

// Policy rows in the order they were added.
struct IUlv_YKYJ_SYYLBXItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{E7C8EB3D-2DF5-400A-BFCD-293CF8B9BD89}")
    // Nil outside the list.
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXItem> GetSYYLBXItem(int32_t index) = 0;
    // Throws rtl::EListError outside the list.
    virtual void SetSYYLBXItem(int32_t index, rtl::Ref<IUlv_YKYJ_SYYLBXItem> item) = 0;
    // Empties the list, then appends a new copy of each source row; a nil source leaves it empty.
    virtual void AssignItems(IUlv_YKYJ_SYYLBXItems* source) = 0;

protected:
    ~IUlv_YKYJ_SYYLBXItems() = default;
};

// A person's month: the income rows' pension deduction and income with the person's policies.
struct IUlv_YKYJ_SYYLBXSummaryItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{B4140459-A9A6-4A57-AC9B-1DBB709D2753}")
    // 1 without rows, 2 when the rows' deductions add up to BXHJ, else 3.
    virtual int32_t GetFillState() = 0;
    virtual rtl::Currency GetBXHJ() = 0;
    virtual int32_t GetKJYWRID() = 0;
    virtual rtl::Ref<payeecore::INsrItem> GetNsrItem() = 0;
    // The exact sum of the rows' BQKCJE.
    virtual rtl::Currency GetDetailTotal() = 0;
    virtual rtl::Currency GetSRE() = 0;
    // The summary's own list, not a copy.
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXItems> GetSYYLBXItems() = 0;
    virtual std::string GetSDYF() = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetBXHJ(rtl::Currency value) = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) = 0;
    virtual void SetSRE(rtl::Currency value) = 0;
    // The published fields, the person and new copies of the source's rows; nil does nothing.
    virtual void Assign(IUlv_YKYJ_SYYLBXSummaryItem* source) = 0;

protected:
    ~IUlv_YKYJ_SYYLBXSummaryItem() = default;
};

struct IUlv_YKYJ_SYYLBXSummaryItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{38534253-5090-43A1-85A3-935BE81A2A20}")
    // 4 for an empty list; 1 when every summary is in state 1, 2 when every one is in state 2,
    // else 3.
    virtual int32_t GetFillState() = 0;
    // The summaries that hold at least one row, and the sum of their detail totals.
    virtual int32_t GetFilledCount() = 0;
    virtual rtl::Currency GetDetailTotal() = 0;
    // Nil outside the list.
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> GetSummaryItem(int32_t index) = 0;
    // Throws rtl::EListError outside the list.
    virtual void SetSummaryItem(int32_t index, rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> summary) = 0;
    // The first summary whose person has exactly this id; nil when there is none.
    virtual rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> FindByNSRID(std::string_view nsrid) = 0;

protected:
    ~IUlv_YKYJ_SYYLBXSummaryItems() = default;
};

// The person conditions plus the month and the company; nothing reads them yet.
struct IUlv_YKYJ_SYYLBXQueryCondition : framework::IQueryCondition {
    ULV_INTERFACE(framework::IQueryCondition, "{807A91F5-486C-4DA1-82E6-76DAA928EFC6}")
    virtual std::string GetSDYF() = 0;
    virtual int32_t GetKJYWRID() = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetKJYWRID(int32_t value) = 0;

protected:
    ~IUlv_YKYJ_SYYLBXQueryCondition() = default;
};

}  // namespace withholdcore
