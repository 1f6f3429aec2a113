#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Interface.h"

// The column set manager: each user's choice of a grid's columns, per company and grid.
namespace admincore {

enum TColSortDirection : int32_t { sdNull = 0, sdAsc = 1, sdDesc = 2 };
ULV_ENUM_INFO(TColSortDirection, "sdNull", "sdAsc", "sdDesc")

// One column of a grid as the user set it. IsSum: -1 cannot be summed, 0 not summed, 1 summed.
struct IColumnSetItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{85E34D54-60CD-4D42-9275-98028D7B03B2}")
    virtual void SetCaption(std::string_view value) = 0;
    virtual void SetFieldName(std::string_view value) = 0;
    virtual void SetIsSum(int32_t value) = 0;
    virtual void SetIsVisible(bool value) = 0;
    virtual void SetXH(int32_t value) = 0;
    virtual void SetIsExport(bool value) = 0;
    virtual void SetIsFix(bool value) = 0;
    virtual std::string GetCaption() = 0;
    virtual std::string GetFieldName() = 0;
    virtual int32_t GetIsSum() = 0;
    virtual bool GetIsVisible() = 0;
    virtual int32_t GetXH() = 0;
    virtual bool GetIsExport() = 0;
    virtual bool GetIsFix() = 0;
    virtual TColSortDirection GetSortDirection() = 0;
    virtual void SetSortDirection(TColSortDirection value) = 0;
    virtual void SetbMust(bool value) = 0;
    virtual bool GetbMust() = 0;

protected:
    ~IColumnSetItem() = default;
};

struct IColumnSetItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{C39153C9-23B8-43C5-9FE4-BB465BB68746}")
    // Empty outside the list.
    virtual rtl::Ref<IColumnSetItem> GetColumnSetItem(int32_t index) = 0;
    virtual void SetColumnSetItem(int32_t index, rtl::Ref<IColumnSetItem> item) = 0;
    // The first item of exactly this field name; empty when none.
    virtual rtl::Ref<IColumnSetItem> FindByFieldName(std::string_view fieldName) = 0;
    virtual void ClearSortDirection() = 0;

protected:
    ~IColumnSetItems() = default;
};

// The manager's item list is one shared object, refilled by every load, apply and default.
// SaveColumnSetItems answers 0, or -1 with the reason in GetErrorInfo.
struct IColumnSetManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{D3DC1C9B-13A0-484F-BD08-D6810F23BD2C}")
    virtual rtl::Ref<IColumnSetItem> NewColumnSetItem() = 0;
    virtual rtl::Ref<IColumnSetItems> NewColumnSetItems() = 0;
    // The columns of `columns`, in their order, with the user's stored choices for `moduleKey`.
    virtual rtl::Ref<IColumnSetItems> LoadColumnSetItems(std::string_view moduleKey,
                                                         framework::IColumnInfos* columns) = 0;
    virtual int32_t SaveColumnSetItems(std::string_view moduleKey, IColumnSetItems* items) = 0;
    // Rearranges `columns` into the user's order and visibility; each column's Tag gets its
    // summing state ("-1", "0" or "1").
    virtual void ApplyColumnSetItems(std::string_view moduleKey,
                                     framework::IColumnInfos* columns) = 0;
    // The columns as described, without the stored choices.
    virtual rtl::Ref<IColumnSetItems> GetDefaultColumnSetItems(
        framework::IColumnInfos* columns) = 0;
    virtual rtl::Ref<IColumnSetItems> GetColumnSetItems() = 0;
    // The first sorting column; sdNull (and `fieldName` untouched) when none sorts.
    virtual void GetSortColumn(TColSortDirection& direction, std::string& fieldName) = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;

protected:
    ~IColumnSetManager() = default;
};

}  // namespace admincore
