/*
 * Holds what the import knows about each header column, as plain records behind interfaces,
 * together with the list that keeps them. TExcelDataEncode asks the list for a blank record
 * through NewItem, fills it and only then adds it; later it may change the field or the states of
 * a record already listed. The records store what they are given and check nothing, so keeping
 * related values in step is up to the code that sets them.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_ItemsIntf.h"
#include "framework/f_TypedItems.h"
#include "rtl/Interface.h"

// The description of one header column of a workbook being imported: which row property it
// feeds, and the list of them that the data encoder builds.
namespace withholdview::import {

// TExcelDataEncode gives a new column csMatch when its caption was matched and the mapping has a
// line for its field, and csNotImport otherwise.
enum TColumnState : int32_t { csNotImport, csNew, csMatch };
// Set in step with TColumnState by the encoder: isMatch goes with csMatch, isNone with
// csNotImport. Code that changes one has to change the other.
enum TImageState : int32_t { isNone, isNew, isMatch };
enum TColumnStyle : int32_t { csCombobox, csText };
enum TFieldDataType : int32_t {
    fdtUnknown, fdtSmallInt, fdtInteger, fdtInteger64, fdtFloat, fdtCurrency, fdtString,
    fdtWideString, fdtBoolean, fdtDate, fdtTime, fdtDateTime, fdtBlob, fdtMemo, fdtImage, fdtGUID,
    fdtAutoInc
};
// The names are given by position, so they must follow the order of the enumerators above.
ULV_ENUM_INFO(TColumnState, "csNotImport", "csNew", "csMatch")
ULV_ENUM_INFO(TImageState, "isNone", "isNew", "isMatch")
ULV_ENUM_INFO(TColumnStyle, "csCombobox", "csText")
ULV_ENUM_INFO(TFieldDataType, "fdtUnknown", "fdtSmallInt", "fdtInteger", "fdtInteger64",
              "fdtFloat", "fdtCurrency", "fdtString", "fdtWideString", "fdtBoolean", "fdtDate",
              "fdtTime", "fdtDateTime", "fdtBlob", "fdtMemo", "fdtImage", "fdtGUID", "fdtAutoInc")

struct IExcelColumnInfoItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{74A9B572-1B9A-4C49-91F2-9FF048D9A28B}")
    virtual std::string GetCaption() = 0;
    // Counted from 0: the sheet column for a workbook, the position of the field in the header
    // line for a text file.
    virtual int32_t GetColumnIndex() = 0;
    virtual TColumnState GetColumnState() = 0;
    // The column letter, not the header's text: the encoder stores "B" here for index 1, and the
    // header's text goes to Caption.
    virtual std::string GetExcelCaption() = 0;
    virtual std::string GetJSGS() = 0;
    // The left side of the mapping line whose right side is the column's ZDM, or empty when no
    // line names that field.
    virtual std::string GetXTSBX() = 0;
    // The name of the field the column feeds. Empty means none, either because nothing matched or
    // because another column with a better match took the field over.
    virtual std::string GetZDM() = 0;
    virtual void SetCaption(std::string_view value) = 0;
    virtual void SetColumnIndex(int32_t value) = 0;
    virtual void SetColumnState(TColumnState value) = 0;
    virtual void SetExcelCaption(std::string_view value) = 0;
    virtual void SetJSGS(std::string_view value) = 0;
    virtual void SetXTSBX(std::string_view value) = 0;
    virtual void SetZDM(std::string_view value) = 0;
    virtual TImageState GetImageState() = 0;
    virtual void SetImageState(TImageState value) = 0;
    virtual TColumnStyle GetColumnStyle() = 0;
    virtual void SetColumnStyle(TColumnStyle value) = 0;
    // The encoder does not set this, so it stays fdtUnknown until other code does.
    virtual TFieldDataType GetColumnValueType() = 0;
    virtual void SetColumnValueType(TFieldDataType value) = 0;

protected:
    // Protected and not virtual, so that nobody can delete an object through this interface;
    // rtl::Ref manages its lifetime.
    ~IExcelColumnInfoItem() = default;
};

struct IExcelColumnInfoItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{C5C79509-3A85-4606-9BE6-3332E1A24D9B}")
    // Empty outside the list.
    virtual rtl::Ref<IExcelColumnInfoItem> GetColumnItem(int32_t index) = 0;
    // The index goes straight to Put without the range test that GetColumnItem makes, so pass one
    // that is inside the list.
    virtual void SetColumnItem(int32_t index, rtl::Ref<IExcelColumnInfoItem> item) = 0;
    virtual void Reserved() = 0;
    // A new empty description, not added to the list.
    virtual rtl::Ref<IExcelColumnInfoItem> NewItem() = 0;

protected:
    ~IExcelColumnInfoItems() = default;
};

// The setters are independent of each other: setting ZDM to empty, for example, leaves ColumnState
// and ImageState as they were.
class TExcelColumnInfoItem : public framework::TBusinessObjectImpl<IExcelColumnInfoItem> {
public:
    std::string GetCaption() override { return FCaption; }
    int32_t GetColumnIndex() override { return FColumnIndex; }
    TColumnState GetColumnState() override { return FColumnState; }
    std::string GetExcelCaption() override { return FExcelCaption; }
    std::string GetJSGS() override { return FJSGS; }
    std::string GetXTSBX() override { return FXTSBX; }
    std::string GetZDM() override { return FZDM; }
    // The text is copied into the member, so the caller's buffer need not outlive the call.
    void SetCaption(std::string_view v) override { FCaption = v; }
    void SetColumnIndex(int32_t v) override { FColumnIndex = v; }
    void SetColumnState(TColumnState v) override { FColumnState = v; }
    void SetExcelCaption(std::string_view v) override { FExcelCaption = v; }
    void SetJSGS(std::string_view v) override { FJSGS = v; }
    void SetXTSBX(std::string_view v) override { FXTSBX = v; }
    void SetZDM(std::string_view v) override { FZDM = v; }
    TImageState GetImageState() override { return FImageState; }
    void SetImageState(TImageState v) override { FImageState = v; }
    TColumnStyle GetColumnStyle() override { return FColumnStyle; }
    void SetColumnStyle(TColumnStyle v) override { FColumnStyle = v; }
    TFieldDataType GetColumnValueType() override { return FColumnValueType; }
    void SetColumnValueType(TFieldDataType v) override { FColumnValueType = v; }

    std::string FCaption;
    int32_t FColumnIndex = 0;
    // The defaults describe a column that is not imported, which is what a fresh record from
    // NewItem stands for.
    TColumnState FColumnState = csNotImport;
    std::string FExcelCaption, FJSGS, FXTSBX, FZDM;
    TImageState FImageState = isNone;
    TColumnStyle FColumnStyle = csCombobox;
    TFieldDataType FColumnValueType = fdtUnknown;

    // Each Get/Set pair of the interface has its entry here, with the kind that fits its member:
    // Str for text, Int for the index, Enum for the enumerations listed in ULV_ENUM_INFO. A new
    // property needs a line here as well.
    ULV_PROPERTIES(TExcelColumnInfoItem, framework::TBusinessObjectImpl<IExcelColumnInfoItem>) {
        ULV_PROP(Caption, Str);
        ULV_PROP(ColumnIndex, Int);
        ULV_PROP(ColumnState, Enum);
        ULV_PROP(ExcelCaption, Str);
        ULV_PROP(JSGS, Str);
        ULV_PROP(XTSBX, Str);
        ULV_PROP(ZDM, Str);
        ULV_PROP(ImageState, Enum);
        ULV_PROP(ColumnStyle, Enum);
        ULV_PROP(ColumnValueType, Enum);
    }
};

class TExcelColumnInfoItems
    : public framework::TTypedItems<IExcelColumnInfoItems, IExcelColumnInfoItem> {
public:
    std::string ClassName() const override { return "TExcelColumnInfoItems"; }
    rtl::Ref<IExcelColumnInfoItem> GetColumnItem(int32_t index) override {
        // Callers that loop below the count can use the result directly; others have to test it
        // for empty.
        if (index < 0 || index >= Count()) return {};
        return At(index);
    }
    void SetColumnItem(int32_t index, rtl::Ref<IExcelColumnInfoItem> item) override {
        Put(index, std::move(item));
    }
    void Reserved() override {}
    // The caller owns the record until it adds it to a list.
    rtl::Ref<IExcelColumnInfoItem> NewItem() override {
        return rtl::MakeRef<TExcelColumnInfoItem>();
    }
};

}  // namespace withholdview::import
