#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/f_ColumnInfoIntf.h"

namespace framework {

class TColumnInfo : public TBusinessObjectImpl<IColumnInfo> {
public:
    std::string GetCaption() override { return FCaption; }
    int32_t GetColumnType() override { return FColumnType; }
    int32_t GetWidth() override { return FWidth; }
    std::string GetFieldName() override { return FFieldName; }
    int32_t GetFieldType() override { return FFieldType; }
    TVariant GetFieldDef() override { return FFieldDef; }
    int32_t GetFieldWidth() override { return FFieldWidth; }
    bool GetFieldKey() override { return FFieldKey; }
    std::string GetPropName() override { return FPropName; }
    std::string GetTag() override { return FTag; }
    bool GetVisible() override { return FVisible; }
    bool GetFix() override { return FFix; }
    bool GetIsMust() override { return FIsMust; }
    bool GetIsImport() override { return FIsImport; }
    bool GetIsExport() override { return FIsExport; }
    bool GetEnable() override { return FEnable; }

    void SetCaption(std::string_view v) override { FCaption = v; }
    void SetColumnType(int32_t v) override { FColumnType = v; }
    void SetWidth(int32_t v) override { FWidth = v; }
    void SetFieldName(std::string_view v) override { FFieldName = v; }
    void SetFieldType(int32_t v) override { FFieldType = v; }
    void SetFieldDef(const TVariant& v) override { FFieldDef = v; }
    void SetFieldWidth(int32_t v) override { FFieldWidth = v; }
    void SetFieldKey(bool v) override { FFieldKey = v; }
    void SetPropName(std::string_view v) override { FPropName = v; }
    void SetTag(std::string_view v) override { FTag = v; }
    void SetVisible(bool v) override { FVisible = v; }
    void SetFix(bool v) override { FFix = v; }
    void SetIsMust(bool v) override { FIsMust = v; }
    void SetIsImport(bool v) override { FIsImport = v; }
    void SetIsExport(bool v) override { FIsExport = v; }
    void SetEnable(bool v) override { FEnable = v; }

    void Assign(IColumnInfo* source) override;
    // Also the business-object Clear: a cleared column has the defaults, not empty values.
    void Clear() override;
    rtl::Ref<IColumnInfo> Setup(std::string_view caption, bool visible, bool fix, bool isMust,
                                bool isImport, bool isExport, int32_t columnType,
                                std::string_view propName, std::string_view fieldName,
                                int32_t fieldType, const TVariant& fieldDef, int32_t fieldWidth,
                                bool fieldKey, int32_t width, bool enable,
                                std::string_view tag) override;
    bool GetEditable() override { return FEditable; }
    void SetEditable(bool v) override { FEditable = v; }

    std::string FCaption;
    bool FVisible = false;
    bool FFix = false;
    int32_t FWidth = 100;
    bool FIsMust = false;
    bool FIsImport = false;
    bool FIsExport = false;
    bool FEnable = true;
    int32_t FColumnType = 0;
    std::string FPropName;
    std::string FFieldName;
    int32_t FFieldType = 0;
    TVariant FFieldDef = std::string();
    int32_t FFieldWidth = 0;
    bool FFieldKey = false;
    std::string FTag;
    bool FEditable = false;

    ULV_PROPERTIES(TColumnInfo, TBusinessObjectImpl<IColumnInfo>) {
        ULV_PROP(Caption, Str);
        ULV_PROP(Visible, Enum);
        ULV_PROP(Fix, Enum);
        ULV_PROP(Width, Int);
        ULV_PROP(IsMust, Enum);
        ULV_PROP(IsImport, Enum);
        ULV_PROP(IsExport, Enum);
        ULV_PROP(Enable, Enum);
        ULV_PROP(ColumnType, Int);
        ULV_PROP(PropName, Str);
        ULV_PROP(FieldName, Str);
        ULV_PROP(FieldType, Int);
        ULV_PROP(FieldDef, Variant);
        ULV_PROP(FieldWidth, Int);
        ULV_PROP(FieldKey, Enum);
        ULV_PROP(Tag, Str);
        ULV_PROP(Editable, Enum);
    }
};

class TColumnInfos : public TBusinessObjectImpl<IColumnInfos> {
public:
    TColumnInfos();

    int32_t GetCount() override { return static_cast<int32_t>(FList.size()); }
    rtl::Ref<IColumnInfo> GetItem(int32_t index) override;
    void SetItem(int32_t index, rtl::Ref<IColumnInfo> column) override;
    rtl::TObject* GetObject() override { return this; }
    bool Init(std::string_view fileName) override;
    void Clear() override;
    void Delete(int32_t index) override;
    void Exchange(int32_t index1, int32_t index2) override;
    rtl::Ref<IColumnInfo> First() override { return GetItem(0); }
    int32_t IndexOf(IColumnInfo* column) override;
    int32_t IndexOfCaption(std::string_view caption) override;
    int32_t IndexOfPropName(std::string_view propName) override;
    int32_t IndexOfFieldName(std::string_view fieldName) override;
    std::string CaptionOfPropName(std::string_view propName) override;
    std::string FieldNameOfPropName(std::string_view propName) override;
    std::string PropNameOfCaption(std::string_view caption) override;
    std::string FieldNameOfCaption(std::string_view caption) override;
    std::string PropNameOfFieldName(std::string_view fieldName) override;
    std::string CaptionOfFieldName(std::string_view fieldName) override;
    int32_t Add(rtl::Ref<IColumnInfo> column) override;
    void Insert(int32_t index, rtl::Ref<IColumnInfo> column) override;
    rtl::Ref<IColumnInfo> Last() override { return GetItem(GetCount() - 1); }
    int32_t Remove(IColumnInfo* column) override;
    void Assign(IColumnInfos* source) override;

    ULV_PROPERTIES(TColumnInfos, TBusinessObjectImpl<IColumnInfos>) {}

private:
    using TKeyIndex = std::unordered_map<std::string, int32_t>;
    // Which key of a column a lookup goes by.
    enum TKey { kCaption, kPropName, kFieldName };

    void CreateObjects();
    bool TryCreateObjects(int attempt);
    void CheckIndex(int32_t index) const;
    // The index of the column whose `key` is `text`, rebuilding the tables first when stale.
    int32_t IndexOfKey(TKey key, std::string_view text);
    // Text of `wanted` of the column found by `key`; empty when there is none.
    std::string Translate(TKey key, std::string_view text, TKey wanted);
    void InitList();
    void Changed() { FListInited = false; }
    // Reads the decrypted column file into the list.
    void ReadColumns(const std::string& xml);

    std::vector<rtl::Ref<IColumnInfo>> FList;
    TKeyIndex FCaptionHash;
    TKeyIndex FPropNameHash;
    TKeyIndex FFieldNameHash;
    bool FListInited = false;
};

}  // namespace framework
