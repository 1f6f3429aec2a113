/*
 * Describes a grid's columns as plain items, gathers them in a typed list, and lets one manager
 * turn that list into a single string per module and back. Items hold values and know nothing of
 * storage. The manager reads and writes through the functions of TColumnSetEnv, so the place of
 * storage can be swapped without touching it. Errors are kept in the manager's own error info,
 * which callers fetch after a failed call.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "framework/BusinessObject.h"
#include "framework/f_TypedItems.h"

// The column set manager and its items: each user's grid columns, kept in the user
// configuration under a section per company.
namespace admincore {

// Setters store and getters return, with no check and no notice to anyone, so range and uniqueness
// of the values are left to the code that fills the item.
class TColumnSetItem : public framework::TBusinessObjectImpl<IColumnSetItem> {
public:
    void SetCaption(std::string_view v) override { FCaption = v; }
    void SetFieldName(std::string_view v) override { FFieldName = v; }
    void SetIsSum(int32_t v) override { FIsSum = v; }
    void SetIsVisible(bool v) override { FIsVisible = v; }
    void SetXH(int32_t v) override { FXH = v; }
    void SetIsExport(bool v) override { FIsExport = v; }
    void SetIsFix(bool v) override { FIsFix = v; }
    std::string GetCaption() override { return FCaption; }
    std::string GetFieldName() override { return FFieldName; }
    int32_t GetIsSum() override { return FIsSum; }
    bool GetIsVisible() override { return FIsVisible; }
    int32_t GetXH() override { return FXH; }
    bool GetIsExport() override { return FIsExport; }
    bool GetIsFix() override { return FIsFix; }
    TColSortDirection GetSortDirection() override { return FSortDirection; }
    void SetSortDirection(TColSortDirection v) override { FSortDirection = v; }
    void SetbMust(bool v) override { FbMust = v; }
    bool GetbMust() override { return FbMust; }

    std::string FFieldName;
    // Not part of the stored string, and neither is FbMust: both have to come from another source
    // when a list is rebuilt from the configuration.
    std::string FCaption;
    int32_t FXH = 0;
    // A new item starts hidden, so code that builds one by hand has to switch it on.
    bool FIsVisible = false;
    // An integer between flags of type bool, so it can carry more than two states and must not be
    // narrowed.
    int32_t FIsSum = 0;
    bool FIsExport = false;
    bool FIsFix = false;
    TColSortDirection FSortDirection = sdNull;
    bool FbMust = false;

    // A field is published under its name only through a line here. One added to the class without
    // its ULV_PROP line still works through its getter, but is missing from this property list.
    ULV_PROPERTIES(TColumnSetItem, framework::TBusinessObjectImpl<IColumnSetItem>) {
        ULV_PROP(FieldName, Str);
        ULV_PROP(Caption, Str);
        ULV_PROP(XH, Int);
        ULV_PROP(IsVisible, Enum);
        ULV_PROP(IsSum, Int);
        ULV_PROP(IsExport, Enum);
        ULV_PROP(IsFix, Enum);
        ULV_PROP(SortDirection, Enum);
        ULV_PROP(bMust, Enum);
    }
};

class TColumnSetItems : public framework::TTypedItems<IColumnSetItems, IColumnSetItem> {
public:
    std::string ClassName() const override { return "TColumnSetItems"; }
    rtl::Ref<IColumnSetItem> GetColumnSetItem(int32_t index) override;
    void SetColumnSetItem(int32_t index, rtl::Ref<IColumnSetItem> item) override;
    rtl::Ref<IColumnSetItem> FindByFieldName(std::string_view fieldName) override;
    void ClearSortDirection() override;
};

// Where the manager keeps the choices; the service's defaults are the user configuration and
// the current withholding agent.
struct TColumnSetEnv {
    // Calling an empty std::function throws std::bad_function_call, so an environment handed to
    // the manager should have all three members set.
    std::function<std::string(std::string_view section, std::string_view key)> Read;
    std::function<void(std::string_view section, std::string_view key, std::string_view value)>
        Write;
    // The section of the current company ("DUDI" and its KJYWRID).
    std::function<std::string()> Section;
};

class TColumnSetManager : public framework::TBusinessObjectImpl<IColumnSetManager> {
public:
    TColumnSetManager();
    // Takes the storage from the caller, so the manager can work on something other than the user
    // configuration.
    explicit TColumnSetManager(TColumnSetEnv env);

    rtl::Ref<IColumnSetItem> NewColumnSetItem() override;
    rtl::Ref<IColumnSetItems> NewColumnSetItems() override;
    rtl::Ref<IColumnSetItems> LoadColumnSetItems(std::string_view moduleKey,
                                                 framework::IColumnInfos* columns) override;
    int32_t SaveColumnSetItems(std::string_view moduleKey, IColumnSetItems* items) override;
    void ApplyColumnSetItems(std::string_view moduleKey, framework::IColumnInfos* columns) override;
    rtl::Ref<IColumnSetItems> GetDefaultColumnSetItems(framework::IColumnInfos* columns) override;
    // Hands out the manager's own list and not a copy: what a caller changes in it is changed for
    // the manager too.
    rtl::Ref<IColumnSetItems> GetColumnSetItems() override { return FItems; }
    // Both results come back through the reference parameters.
    void GetSortColumn(TColSortDirection& direction, std::string& fieldName) override;
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }

    // The stored form: "FieldName,XH,IsVisible,IsSum,IsExport,IsFix,SortDirection" per item,
    // joined by "|". Throws rtl::Exception for a field name holding a blank, "," or "|".
    static std::string ConvertItemsToStr(IColumnSetItems* items);
    // Overlays the stored form on the manager's items; stops at the first malformed entry.
    void ConvertStrToItems(std::string_view value);

    ULV_PROPERTIES(TColumnSetManager, framework::TBusinessObjectImpl<IColumnSetManager>) {}

private:
    void FillItemsFromColumns(framework::IColumnInfos* columns);
    void GetUserConfigColumnPZ();
    void SortItemsByXH();

    TColumnSetEnv FEnv;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    // Held as the concrete list class, while callers get it as IColumnSetItems.
    rtl::Ref<TColumnSetItems> FItems;
    std::string FModuleKey;
};

}  // namespace admincore
