#include "framework/f_ColumnInfoImpl.h"

#include <pugixml.hpp>

#include <exception>
#include <fstream>
#include <iterator>
#include <utility>

#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace framework {

namespace {

// Buckets of each lookup table.
constexpr size_t HashBuckets = 256;
constexpr int CreateAttempts = 5;
constexpr const char* DecryptFailedText = "系统异常，解密失败！";

// "true"/"false" in any case, or a number (non-zero is true); anything else is false.
bool AttrBool(const pugi::xml_node& node, const char* name) {
    const std::string text = rtl::Trim(node.attribute(name).value());
    if (rtl::SameText(text, "true")) return true;
    if (rtl::SameText(text, "false")) return false;
    double number = 0;
    return rtl::TryStrToFloat(text, number) && number != 0;
}

// Absent, empty or not an integer: 0.
int32_t AttrInt(const pugi::xml_node& node, const char* name) {
    return rtl::StrToIntDef(rtl::Trim(node.attribute(name).value()), 0);
}

std::string AttrText(const pugi::xml_node& node, const char* name) {
    return node.attribute(name).value();
}

// The whole file as bytes; false when it cannot be read.
bool ReadFileBytes(const std::string& fileName, std::string& bytes) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The plain text of an encrypted column file. The plain form never touches the disk.
std::string DecryptColumnFile(const std::string& fileName) {
    std::string cipher;
    std::string plain;
    bool ok = ReadFileBytes(fileName, cipher);
    if (ok) {
        auto funcs = GetBaseFuncs();
        const std::string key = GetGlobalVars()->GetConfigFileKey();
        ok = funcs->DecryptBytes(cipher, key, plain);
    }
    if (!ok) {
        DebugWriteLog(DecryptFailedText);
        throw rtl::Exception(DecryptFailedText);
    }
    return plain;
}

}  // namespace

rtl::Ref<IColumnInfo> CreateColumnInfo() {
    auto factory = GetServiceFactory();
    if (!factory) return {};
    rtl::Ref<rtl::IInterface> created;
    if (!factory->CreateService(IColumnInfo::IID.ToString(), IColumnInfo::IID, created)) return {};
    return rtl::Query<IColumnInfo>(created);
}

// --- TColumnInfo

void TColumnInfo::Assign(IColumnInfo* source) {
    if (!source) return;
    FCaption = source->GetCaption();
    FVisible = source->GetVisible();
    FFix = source->GetFix();
    FWidth = source->GetWidth();
    FIsMust = source->GetIsMust();
    FIsImport = source->GetIsImport();
    FIsExport = source->GetIsExport();
    FEnable = source->GetEnable();
    FColumnType = source->GetColumnType();
    FPropName = source->GetPropName();
    FFieldName = source->GetFieldName();
    FFieldType = source->GetFieldType();
    FFieldDef = source->GetFieldDef();
    FFieldWidth = source->GetFieldWidth();
    FFieldKey = source->GetFieldKey();
    FTag = source->GetTag();
    FEditable = source->GetEditable();
}

void TColumnInfo::Clear() {
    TColumnInfo defaults;
    Assign(&defaults);
}

rtl::Ref<IColumnInfo> TColumnInfo::Setup(std::string_view caption, bool visible, bool fix,
                                         bool isMust, bool isImport, bool isExport,
                                         int32_t columnType, std::string_view propName,
                                         std::string_view fieldName, int32_t fieldType,
                                         const TVariant& fieldDef, int32_t fieldWidth,
                                         bool fieldKey, int32_t width, bool enable,
                                         std::string_view tag) {
    FCaption = rtl::Trim(caption);
    FVisible = visible;
    FFix = fix;
    FIsMust = isMust;
    FIsImport = isImport;
    FIsExport = isExport;
    FColumnType = columnType;
    FPropName = rtl::Trim(propName);
    FFieldName = rtl::Trim(fieldName);
    FFieldType = fieldType;
    FFieldDef = fieldDef;
    FFieldWidth = fieldWidth;
    FFieldKey = fieldKey;
    FWidth = width;
    FEnable = enable;
    FTag = tag;
    return rtl::Ref<IColumnInfo>(this);
}

// --- TColumnInfos

TColumnInfos::TColumnInfos() { CreateObjects(); }

void TColumnInfos::CreateObjects() {
    for (int attempt = 1; attempt <= CreateAttempts; ++attempt) {
        if (TryCreateObjects(attempt)) return;
    }
}

bool TColumnInfos::TryCreateObjects(int attempt) {
    DebugEnter("TColumnInfos.createObjects 第" + rtl::IntToStr(attempt) + "次创建");
    bool ok = true;
    try {
        FList.clear();
        for (TKeyIndex* table : {&FCaptionHash, &FPropNameHash, &FFieldNameHash}) {
            table->clear();
            table->reserve(HashBuckets);
        }
        FListInited = false;
    } catch (const std::exception& e) {
        DebugLogError("[TColumnInfos.createObjects] 第 " + rtl::IntToStr(attempt) +
                      " 次创建失败。");
        DebugLogError(std::string("[TColumnInfos.createObjects]") + e.what());
        ok = false;
    }
    DebugLeave("TColumnInfos.createObjects");
    return ok;
}

void TColumnInfos::CheckIndex(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(FList.size()))
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
}

rtl::Ref<IColumnInfo> TColumnInfos::GetItem(int32_t index) {
    if (index < 0 || index >= GetCount()) return {};
    return FList[index];
}

void TColumnInfos::SetItem(int32_t index, rtl::Ref<IColumnInfo> column) {
    CheckIndex(index);
    FList[index] = std::move(column);
    Changed();
}

void TColumnInfos::Clear() {
    FList.clear();
    Changed();
}

void TColumnInfos::Delete(int32_t index) {
    CheckIndex(index);
    FList.erase(FList.begin() + index);
    Changed();
}

void TColumnInfos::Exchange(int32_t index1, int32_t index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FList[index1], FList[index2]);
    Changed();
}

int32_t TColumnInfos::IndexOf(IColumnInfo* column) {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (FList[i].Get() == column) return i;
    return -1;
}

int32_t TColumnInfos::Add(rtl::Ref<IColumnInfo> column) {
    FList.push_back(std::move(column));
    Changed();
    return GetCount() - 1;
}

void TColumnInfos::Insert(int32_t index, rtl::Ref<IColumnInfo> column) {
    if (index != GetCount()) CheckIndex(index);
    FList.insert(FList.begin() + index, std::move(column));
    Changed();
}

int32_t TColumnInfos::Remove(IColumnInfo* column) {
    const int32_t index = IndexOf(column);
    if (index >= 0) {
        FList.erase(FList.begin() + index);
        Changed();
    }
    return index;
}

void TColumnInfos::Assign(IColumnInfos* source) {
    Clear();
    if (!source) return;
    for (int32_t i = 0; i < source->GetCount(); ++i) {
        // Without a factory there is no copy to hold.
        auto column = CreateColumnInfo();
        if (!column) continue;
        column->Assign(source->GetItem(i).Get());
        FList.push_back(std::move(column));
    }
    Changed();
}

void TColumnInfos::InitList() {
    if (FListInited) return;
    TDebugScope scope("TColumnInfos.InitList");
    try {
        FCaptionHash.clear();
        FPropNameHash.clear();
        FFieldNameHash.clear();
        for (int32_t i = 0; i < GetCount(); ++i) {
            IColumnInfo* column = FList[i].Get();
            if (!column) continue;
            // Assignment, not insertion: of two columns with one key the later one is found.
            FCaptionHash[column->GetCaption()] = i;
            FPropNameHash[column->GetPropName()] = i;
            FFieldNameHash[column->GetFieldName()] = i;
        }
        FListInited = true;
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TColumnInfos.InitList]") + e.what());
    }
}

int32_t TColumnInfos::IndexOfKey(TKey key, std::string_view text) {
    InitList();
    const TKeyIndex& table = key == kCaption    ? FCaptionHash
                             : key == kPropName ? FPropNameHash
                                                : FFieldNameHash;
    auto it = table.find(std::string(text));
    return it == table.end() ? -1 : it->second;
}

std::string TColumnInfos::Translate(TKey key, std::string_view text, TKey wanted) {
    auto column = GetItem(IndexOfKey(key, text));
    if (!column) return {};
    switch (wanted) {
        case kCaption:
            return column->GetCaption();
        case kPropName:
            return column->GetPropName();
        case kFieldName:
            return column->GetFieldName();
    }
    return {};
}

int32_t TColumnInfos::IndexOfCaption(std::string_view caption) {
    return IndexOfKey(kCaption, caption);
}
int32_t TColumnInfos::IndexOfPropName(std::string_view propName) {
    return IndexOfKey(kPropName, propName);
}
int32_t TColumnInfos::IndexOfFieldName(std::string_view fieldName) {
    return IndexOfKey(kFieldName, fieldName);
}
std::string TColumnInfos::CaptionOfPropName(std::string_view propName) {
    return Translate(kPropName, propName, kCaption);
}
std::string TColumnInfos::FieldNameOfPropName(std::string_view propName) {
    return Translate(kPropName, propName, kFieldName);
}
std::string TColumnInfos::PropNameOfCaption(std::string_view caption) {
    return Translate(kCaption, caption, kPropName);
}
std::string TColumnInfos::FieldNameOfCaption(std::string_view caption) {
    return Translate(kCaption, caption, kFieldName);
}
std::string TColumnInfos::PropNameOfFieldName(std::string_view fieldName) {
    return Translate(kFieldName, fieldName, kPropName);
}
std::string TColumnInfos::CaptionOfFieldName(std::string_view fieldName) {
    return Translate(kFieldName, fieldName, kCaption);
}

bool TColumnInfos::Init(std::string_view fileName) {
    TDebugScope scope("TColumnInfos.Init");
    Clear();
    const std::string file(fileName);
    try {
        ReadColumns(DecryptColumnFile(file));
        return true;
    } catch (const std::exception& e) {
        DebugLogError("[" + file + "]");
        DebugLogError(std::string("[TColumnInfos.Init]") + e.what());
    }
    return false;
}

void TColumnInfos::ReadColumns(const std::string& xml) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) throw rtl::Exception(parsed.description());
    const pugi::xml_node root = doc.document_element();
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        auto column = CreateColumnInfo();
        if (!column) throw rtl::Exception("创建列信息接口失败！");
        column->Setup(AttrText(node, "Caption"), AttrBool(node, "Visible"), AttrBool(node, "Fix"),
                      AttrBool(node, "IsMust"), AttrBool(node, "IsImport"),
                      AttrBool(node, "IsExport"), AttrInt(node, "ColumnType"),
                      AttrText(node, "PropName"), AttrText(node, "FieldName"),
                      AttrInt(node, "FieldType"), AttrText(node, "FieldDef"),
                      AttrInt(node, "FieldWidth"), AttrBool(node, "FieldKey"),
                      AttrInt(node, "Width"), AttrBool(node, "Enable"), AttrText(node, "Tag"));
        if (node.attribute("Editable")) column->SetEditable(AttrBool(node, "Editable"));
        Add(column);
    }
}

}  // namespace framework
