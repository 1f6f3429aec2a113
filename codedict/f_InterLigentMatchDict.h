#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "rtl/Interface.h"

// The caption matching of imports: which field a workbook column fills, found from the column's
// caption in four fixed passes, with the user's own captions kept in the user configuration.
namespace codedict {

class TMatchDictItem : public rtl::TInterfacedObject<IMatchDictItem> {
public:
    std::string GetBaseCaption() override { return FBaseCaption; }
    std::string GetExCaptionsText() override { return FExCaptions.Text(); }
    std::string GetFieldName() override { return FFieldName; }
    std::string GetUserCaption() override { return FUserCaption; }
    void SetBaseCaption(std::string_view value) override { FBaseCaption = value; }
    void SetFieldName(std::string_view value) override { FFieldName = value; }
    void SetUserCaption(std::string_view value) override { FUserCaption = value; }
    int32_t IndexOfExCaption(std::string_view caption) override {
        return FExCaptions.IndexOf(caption);
    }
    void AddExCaption(std::string_view caption) override { FExCaptions.Add(std::string(caption)); }
    int32_t GetMatchKind() override { return FMatchKind; }
    void SetMatchKind(int32_t value) override { FMatchKind = value; }

    const std::vector<std::string>& ExCaptions() const { return FExCaptions.Items(); }
    std::string ClassName() const override { return "TMatchDictItem"; }

private:
    std::string FFieldName;
    std::string FBaseCaption;
    TCodeList FExCaptions;
    std::string FUserCaption;
    int32_t FMatchKind = 0;
};

// The items of an XML file (an element per item with "FieldName" and "BaseCaption", its child
// elements each with one "ExCaption"). A user caption is stored under the item's field name in
// the caller's section of "UserConfig.ini"; the value "Empty" stands for no caption and unties a
// caption that the standard or alternative captions would still find.
class TInterLigentMatchDict : public rtl::TInterfacedObject<IInterLigentMatchDict> {
public:
    bool LoadFromFile(std::string_view path) override;
    int32_t SetUserSection(std::string_view section) override;
    rtl::Ref<IMatchDictItem> GetItem(int32_t index) override;
    rtl::Ref<IMatchDictItem> MatchCaption(std::string_view caption) override;
    int32_t GetCount() override { return static_cast<int32_t>(FItems.size()); }
    void Clear() override { FItems.clear(); }
    void SaveUserCaptions() override;
    void AssignUserCaption(std::string_view caption, std::string_view userCaption,
                           std::string_view fieldName) override;
    rtl::Ref<IMatchDictItem> GetItemByFieldName(std::string_view fieldName) override;
    std::string GetAllCaptions() override;
    void UpdateDict() override;

    std::string ClassName() const override { return "TInterLigentMatchDict"; }

    static constexpr const char* EmptyCaption = "Empty";

private:
    // Reads the user captions of the section into the items; failures are ignored.
    void ApplyUserCaptions();

    std::vector<rtl::Ref<TMatchDictItem>> FItems;
    std::string FFileName;
    std::string FUserSection;
};

}  // namespace codedict
