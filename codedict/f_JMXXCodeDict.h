#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_TextList.h"
#include "framework/BusinessObject.h"
#include "rtl/Interface.h"

// The reduction-information dictionary over the downloaded rule sets "jmxxGz" (items and
// natures) and "ssxdGz" (treaty contents and treaties). The lookups are shared with the build
// over the XML rule file of PZB, which derives from this class and loads its own way.
namespace codedict {

class TJMXXCodeDict : public framework::TBusinessObjectImpl<IJMXXCodeDict> {
public:
    // Loads for the current income month.
    TJMXXCodeDict();

    std::string GetItemCodesText() override;
    std::string GetItemNamesText() override;
    std::string GetNatureCodesByItem(std::string_view item) override;
    std::string GetNatureNamesByItem(std::string_view item) override;
    std::string GetValidItemCodesText() override;
    std::string GetValidItemNamesText() override;
    std::string GetValidNatureCodesByItem(std::string_view item) override;
    std::string GetValidNatureNamesByItem(std::string_view item) override;
    std::string GetTreatyContentCodesText() override;
    std::string GetTreatyContentNamesText() override;
    bool IsValidForMonth() override { return FValid; }
    std::string GetInterestKind() override { return FInterestKind; }
    std::string GetDividendKind() override { return FDividendKind; }
    std::string GetRoyaltyKind() override { return FRoyaltyKind; }
    std::string GetFirstMonth() override { return FFirstMonth; }
    std::string GetItemNameByCode(std::string_view item) override;
    std::string GetValidItemCodeByName(std::string_view name) override;
    std::string GetNatureNameByCode(std::string_view item, std::string_view natureCode) override;
    std::string GetValidNatureCodeByName(std::string_view item,
                                         std::string_view natureName) override;
    std::string GetTreatyContentNameByCode(std::string_view code) override;
    std::string GetTreatyContentCodeByName(std::string_view name) override;
    void Reload(std::string_view month) override;
    rtl::Ref<IJMXXCodeDict> NewInstance() override;
    std::string GetFixedItemCode() override { return FFixedItemCode; }
    std::string GetTreatyItemCodeByKind(std::string_view kind) override;
    std::string GetTreatyItemCodeByKind2(std::string_view kind) override;
    std::string GetTreatyItemNameByKind(std::string_view kind) override;
    std::string GetTreatyItemNameByKind2(std::string_view kind) override;
    std::string GetTreatyNatureCode(std::string_view kind, std::string_view treatyItem) override;
    std::string GetTreatyNatureCode2(std::string_view kind, std::string_view treatyItem) override;
    std::string GetTreatyName(std::string_view kind, std::string_view treatyItem) override;
    std::string GetTreatyName2(std::string_view kind, std::string_view treatyItem) override;
    std::string GetTreatyCodesText() override;
    std::string GetValidTreatyCodesText() override;
    std::string GetTreatyNamesText() override;
    std::string GetValidTreatyNamesText() override;
    std::string GetTreatyNameByCode(std::string_view code) override;
    std::string GetTreatyCodeByName(std::string_view name) override;
    std::string GetTreatyItemNameByKindAndCode(std::string_view kind,
                                               std::string_view treatyItem) override;
    std::string GetTreatyItemCodeByKindAndName(std::string_view kind,
                                               std::string_view treatyItemName) override;
    std::string GetTreatyNameByNature(std::string_view kind, std::string_view treatyItem,
                                      std::string_view natureCode) override;
    std::string GetTreatyNatureCodeByName(std::string_view kind, std::string_view treatyItem,
                                          std::string_view treatyName) override;

    static constexpr const char* FirstMonth = "200006";

protected:
    // For a build that loads its own way: nothing loaded yet.
    struct TNoLoad {};
    explicit TJMXXCodeDict(TNoLoad);

    // One reduction item; each nature list is a text of lines.
    struct TJMXXItem {
        std::string Code;
        std::string Name;
        std::string NatureCodes;
        std::string NatureNames;
        std::string ValidNatureCodes;
        std::string ValidNatureNames;
    };

    // Loads the rules for the month (already resolved, never empty). Nothing raises out of
    // Reload: a failure is logged.
    virtual void LoadRules(const std::string& month);

    // Appends a nature to the item (and to its valid natures when `valid`).
    static void AddNature(TJMXXItem& item, std::string_view code, std::string_view name,
                          bool valid);
    // Appends the item when it has a code and a nature.
    void AddItem(TJMXXItem item);
    void ClearTreatyContents();
    void AddTreatyContent(std::string code, std::string name);
    void ClearTreaties();
    // Every treaty goes to the full lists; a valid one in force also to the valid lists.
    void AddTreaty(std::string code, std::string name, bool valid);
    // The kind texts and the fixed item code.
    void SetKinds();

    bool FValid = false;
    std::vector<TJMXXItem> FItems;

private:
    // One fixed treaty row; its kind is one of the kind fields.
    struct TTreatyRow {
        const std::string TJMXXCodeDict::*Kind;
        const char* ItemCode;
        const char* ItemName;
        const char* NatureCode;
    };
    static const TTreatyRow TreatyRows[3];

    const TJMXXItem* FindItem(std::string_view item) const;
    // The first fixed row of the kind, else nullptr.
    const TTreatyRow* RowOfKind(std::string_view kind) const;
    // The row of the kind when its item code is `treatyItem`, else nullptr.
    const TTreatyRow* RowOfKindAndItem(std::string_view kind, std::string_view treatyItem) const;

    // The position lookups of the nature lists load a lines text into it.
    TTextList FWorkList;
    TTextList FTreatyContentNames;
    TTextList FTreatyContentCodes;
    std::string FDividendKind;
    std::string FRoyaltyKind;
    std::string FFixedItemCode;
    std::string FInterestKind;
    std::string FFirstMonth = FirstMonth;
    TTextList FTreatyCodes;
    TTextList FTreatyNames;
    TTextList FValidTreatyCodes;
    TTextList FValidTreatyNames;
};

}  // namespace codedict
