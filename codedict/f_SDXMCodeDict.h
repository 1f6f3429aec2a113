#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "rtl/StringList.h"

// The income-item dictionary over downloaded rule sets: it carries its 43 items itself and loads
// them once the agent has an income-item rule set ("sdxxGz").
namespace codedict {

// One income item as a loader collects it.
struct TSDXMItem {
    std::string Code;
    std::string Name;
    std::string Zspm;       // tax item code
    std::string NewCode;    // the code of the current scheme
    rtl::TStringList Sdzm;  // sub-items, "name=value" lines
};

// The items named by the fixed getters of ISDXMCodeDict, in the order of those getters.
#define ULV_SDXM_NAMED_ITEMS(X)                                                                    \
    X(CCZL)                                                                                        \
    X(CCZR) X(GC) X(SSGSGXHL) X(LWBC) X(SBJJJ) X(CCPM) X(Item9901) X(TXQSYF) X(ZCGZXJ)             \
        X(WJRYZCGZXJ) X(QNYCXJJ) X(WJRYSYJJ) X(Item0105) X(Item0106) X(NTYCXBCJ) X(JCLDHTBCJ)      \
            X(GRGQJL) X(QYNJ) X(TQTXBT) X(XSGZR) X(Item0112) X(Item0113) X(GZXJ) X(JYSD) X(CBCZJY) \
                X(GRFWZR) X(GRFWCZ) X(QTCCZL) X(GQZR) X(GPZR) X(QTCCZR) X(Item9999) X(SBSCGXHL)    \
                    X(ZQZJLX) X(GZLX) X(JRZQLX) X(DFZFZQLX) X(CXCKLX) X(QTLXGXHL) X(WGZZJJ)        \
                        X(JYYWJJ) X(JBXCJJ) X(SHFLMJJJ) X(YJFPJJ) X(QTORSD) X(YBLWBC) X(BXYXYLWBC) \
                            X(ZQJJRLWBC) X(QTLWBC)

enum class TSDXMNamed : uint8_t {
#define ULV_SDXM_ENUM(Item) Item,
    ULV_SDXM_NAMED_ITEMS(ULV_SDXM_ENUM)
#undef ULV_SDXM_ENUM
        Count
};

// The code and name one fixed getter pair answers.
struct TSDXMNamedText {
    std::string Code;
    std::string Name;
};

class TSDXMCodeDict : public TBaseCodeDict<ISDXMCodeDict> {
public:
    TSDXMCodeDict();

    // Also empties the columns of this class; the named codes and names stay.
    void Clear() override;
    // A code without an entry gets the alias name of that code ("0301").
    std::string GetNameByCode(std::string_view code) override;

    std::string GetZspmByName(std::string_view name) override;
    std::string GetZspmByCode(std::string_view code) override;
    std::string GetZspmByText(std::string_view text) override;
    std::string GetSdxmNewCode(std::string_view code) override;
    bool IsNonWageItem(std::string_view code) override;
    std::string GetNonWageCodesList(std::string_view sep, std::string_view quote) override;
    std::string GetNonWageNamesList(std::string_view sep, std::string_view quote) override;
    std::string GetNamesByCodes(std::string_view codes) override;
    std::string GetSdzmValues(std::string_view code) override;
    std::string GetSdzmNames(std::string_view code) override;
    int32_t IndexOfSdzmName(std::string_view code, std::string_view name) override;
    int32_t IndexOfSdzmValue(std::string_view code, std::string_view value) override;
    int32_t GetSdzmCount(std::string_view code) override;
    std::string GetSdzmValue(std::string_view code, std::string_view name) override;
    std::string GetSdzmName(std::string_view code, std::string_view value) override;

#define ULV_SDXM_GETTERS(Item)                                                      \
    std::string Get##Item##Code() override { return Named(TSDXMNamed::Item).Code; } \
    std::string Get##Item##Name() override { return Named(TSDXMNamed::Item).Name; }
    ULV_SDXM_NAMED_ITEMS(ULV_SDXM_GETTERS)
#undef ULV_SDXM_GETTERS

protected:
    // The built-in items, once the agent has a rule set of the type.
    int32_t DoUpdateDict(int32_t flag) override;

    // Appends the item to every column.
    void AddItem(TSDXMItem item);
    // The alias lists that GetNameByCode falls back to.
    void SetAliases(std::vector<std::pair<std::string, std::string>> codeNames);
    // Every listed code outside the wage group (01..) other than `restrictedShareCode`.
    void FillNonWageCodes(std::string_view restrictedShareCode);
    // The sub-items of the entry with this code; nullptr for an unknown code.
    const rtl::TStringList* Sdzm(std::string_view code);

    TSDXMNamedText& Named(TSDXMNamed item) { return FNamed[static_cast<size_t>(item)]; }

    std::vector<std::string> FZspms;
    std::vector<std::string> FNewCodes;
    std::vector<rtl::TStringList> FSdzms;
    TCodeList FNonWageCodes;
    std::vector<std::string> FAliasNames;
    std::vector<std::string> FAliasCodes;
    std::array<TSDXMNamedText, static_cast<size_t>(TSDXMNamed::Count)> FNamed;
};

}  // namespace codedict
