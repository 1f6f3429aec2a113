#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "rtl/Interface.h"

// Grid column definitions: which record property a column shows, which database field it maps
// to, its caption, width, type and whether it takes part in import and export; and the ordered
// list of them that a view reads from an encrypted column file.
namespace framework {

// One column definition. After construction and after Clear: empty texts, Width 100, Enable
// true, every other flag false, every other number 0, FieldDef an empty text.
struct IColumnInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{E45E6A27-9287-45FC-9842-7AF0528BBF49}")
    virtual std::string GetCaption() = 0;
    virtual int32_t GetColumnType() = 0;
    virtual int32_t GetWidth() = 0;
    virtual std::string GetFieldName() = 0;
    virtual int32_t GetFieldType() = 0;
    virtual TVariant GetFieldDef() = 0;
    virtual int32_t GetFieldWidth() = 0;
    virtual bool GetFieldKey() = 0;
    virtual std::string GetPropName() = 0;
    virtual std::string GetTag() = 0;
    virtual bool GetVisible() = 0;
    virtual bool GetFix() = 0;
    virtual bool GetIsMust() = 0;
    virtual bool GetIsImport() = 0;
    virtual bool GetIsExport() = 0;
    virtual bool GetEnable() = 0;

    virtual void SetCaption(std::string_view value) = 0;
    virtual void SetColumnType(int32_t value) = 0;
    virtual void SetWidth(int32_t value) = 0;
    virtual void SetFieldName(std::string_view value) = 0;
    virtual void SetFieldType(int32_t value) = 0;
    virtual void SetFieldDef(const TVariant& value) = 0;
    virtual void SetFieldWidth(int32_t value) = 0;
    virtual void SetFieldKey(bool value) = 0;
    virtual void SetPropName(std::string_view value) = 0;
    virtual void SetTag(std::string_view value) = 0;
    virtual void SetVisible(bool value) = 0;
    virtual void SetFix(bool value) = 0;
    virtual void SetIsMust(bool value) = 0;
    virtual void SetIsImport(bool value) = 0;
    virtual void SetIsExport(bool value) = 0;
    virtual void SetEnable(bool value) = 0;

    // Copies every field of `source` (Editable included); nullptr does nothing.
    virtual void Assign(IColumnInfo* source) = 0;
    // Back to the values after construction.
    virtual void Clear() = 0;
    // Sets every field but Editable; caption, property and field name are trimmed of blanks.
    // Answers this column.
    virtual rtl::Ref<IColumnInfo> Setup(std::string_view caption, bool visible, bool fix,
                                        bool isMust, bool isImport, bool isExport,
                                        int32_t columnType, std::string_view propName,
                                        std::string_view fieldName, int32_t fieldType,
                                        const TVariant& fieldDef, int32_t fieldWidth, bool fieldKey,
                                        int32_t width, bool enable, std::string_view tag) = 0;
    virtual bool GetEditable() = 0;
    virtual void SetEditable(bool value) = 0;

protected:
    ~IColumnInfo() = default;
};

// An ordered list of column definitions with lookups by Caption, PropName and FieldName. The
// lookups compare exactly (letter case matters); where two columns share a key, the later one
// is found. Unknown keys give -1 or an empty text. Every change of the list is seen by the next
// lookup.
//
// Its GUID is also IItems' (the list classes share it): ask a column list only for this
// interface.
struct IColumnInfos : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{0D9245BA-BE8E-4BD3-A675-9062D92C523F}")
    virtual int32_t GetCount() = 0;
    // Empty outside the list.
    virtual rtl::Ref<IColumnInfo> GetItem(int32_t index) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void SetItem(int32_t index, rtl::Ref<IColumnInfo> column) = 0;
    // The implementing object; borrowed.
    virtual rtl::TObject* GetObject() = 0;
    // Replaces the list by the columns of an encrypted column file, decrypted in memory with the
    // configuration-file key. False after any failure, which is logged; the columns read before
    // it stay.
    virtual bool Init(std::string_view fileName) = 0;
    virtual void Clear() = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void Delete(int32_t index) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void Exchange(int32_t index1, int32_t index2) = 0;
    // Empty when the list is empty.
    virtual rtl::Ref<IColumnInfo> First() = 0;
    // The first index holding this very column; -1 when it is not in the list.
    virtual int32_t IndexOf(IColumnInfo* column) = 0;
    virtual int32_t IndexOfCaption(std::string_view caption) = 0;
    virtual int32_t IndexOfPropName(std::string_view propName) = 0;
    virtual int32_t IndexOfFieldName(std::string_view fieldName) = 0;
    virtual std::string CaptionOfPropName(std::string_view propName) = 0;
    virtual std::string FieldNameOfPropName(std::string_view propName) = 0;
    virtual std::string PropNameOfCaption(std::string_view caption) = 0;
    virtual std::string FieldNameOfCaption(std::string_view caption) = 0;
    virtual std::string PropNameOfFieldName(std::string_view fieldName) = 0;
    virtual std::string CaptionOfFieldName(std::string_view fieldName) = 0;
    // Appends; answers the new index.
    virtual int32_t Add(rtl::Ref<IColumnInfo> column) = 0;
    // Index 0 to GetCount() inserts before that index (GetCount() appends).
    // Throws rtl::EListError for an index outside 0..GetCount().
    virtual void Insert(int32_t index, rtl::Ref<IColumnInfo> column) = 0;
    virtual rtl::Ref<IColumnInfo> Last() = 0;
    // Removes the first entry holding this column; answers its former index, -1 when absent.
    virtual int32_t Remove(IColumnInfo* column) = 0;
    // Replaces the list by copies of the columns of `source` (made through CreateColumnInfo).
    virtual void Assign(IColumnInfos* source) = 0;

protected:
    ~IColumnInfos() = default;
};

// A new column through the service factory (the class registered under IColumnInfo's GUID);
// empty when no factory is reachable or it cannot create one.
rtl::Ref<IColumnInfo> CreateColumnInfo();

}  // namespace framework
