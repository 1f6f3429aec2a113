#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "payeecore/core/f_NsrKeyIndex.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/core/f_TypedItems.h"

namespace payeecore {

// The person list. Index keys are the Unicode texts with ASCII letters upper-cased, so a lookup
// ignores the case of Latin letters only (folding the GBK bytes instead could merge different
// names). Each index maps a key to the position its last addition stored.
class TNsrItems : public TTypedItems<INsrItems, INsrItem> {
public:
    TNsrItems();
    ~TNsrItems() override;

    std::string ClassName() const override { return "TNsrItems"; }

    // --- IItems: position changes mark the indexes for rebuilding; SetItem and Add go through
    // SetNsrItem and AddNsr. Clear and Delete log a failure instead of raising it.
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override;
    void Clear() override;
    void Delete(int32_t index) override;
    void Exchange(int32_t index1, int32_t index2) override;
    int32_t Add(rtl::Ref<rtl::IInterface> item) override;

    // --- INsrItems
    bool GetHashEnabled() override { return FHashEnabled; }
    void SetHashEnabled(bool value) override { FHashEnabled = value; }
    bool GetNeedReHash() override { return FNeedReHash; }
    void SetNeedReHash(bool value) override { FNeedReHash = value; }
    rtl::Ref<INsrItem> GetNsrItem(int32_t index) override;
    // An empty item is ignored.
    void SetNsrItem(int32_t index, rtl::Ref<INsrItem> item) override;
    int32_t IndexOfNsrItem(INsrItem* item) override { return IndexOfObject(item); }
    int32_t IndexOfNsrID(std::string_view nsrid) override;
    int32_t IndexOfZZLXZZHM(std::string_view zzlx, std::string_view zzhm) override;
    rtl::Ref<INsrItem> GetNsrItemByGH(std::string_view gh) override;
    rtl::Ref<INsrItem> GetNsrItemByXMGJXBCSNY(std::string_view xm, std::string_view gj, int32_t xb,
                                              rtl::TDateTime csny) override;
    int32_t AddNsr(rtl::Ref<INsrItem> item) override;
    int32_t AddNsrItems(INsrItems* items) override;
    int32_t GetIntersection(INsrItems* items) override;
    void Insert(int32_t index, rtl::Ref<INsrItem> item) override;
    int32_t RemoveNsrItem(INsrItem* item) override;
    void DeleteStateItems() override;
    void MergeStateItems(INsrItems* items) override;
    void ResetStateItems() override;
    rtl::Ref<INsrItem> FindNsrItemByGH(std::string_view gh) override { return GetNsrItemByGH(gh); }
    int32_t IndexOfXM(std::string_view xm) override;
    int32_t IndexOfZZHM(std::string_view zzhm) override;
    int32_t SortBy(std::string_view propName, std::string_view secondPropName, bool ascending,
                   int32_t unused) override;
    rtl::Ref<INsrItem> GetNsrItemByDJXH(std::string_view zzrdjxh) override;
    rtl::Ref<INsrItem> GetNsrItemByDZDAH(std::string_view zzrdzdah) override;

private:
    enum TIndexKind { ikIdentity, ikComposite, ikNsrID, ikGH, ikDJXH, ikDZDAH, ikCount };

    // The composite key of a person from abroad.
    static std::string CompositeKey(std::string_view xm, std::string_view gj, int32_t xb,
                                    rtl::TDateTime csny);
    // The key of a work number: full-width letters and digits as their ASCII forms.
    static std::string GHKey(std::string_view gh);
    // The item's key in each index, none where it has no key of that kind; uniqueID is its
    // GetUniqueID().
    static std::array<std::optional<std::string>, ikCount> KeysOf(INsrItem& item,
                                                                 std::string uniqueID);
    // Indexes the item at the position.
    void AddKeys(INsrItem& item, std::string uniqueID, int32_t position);
    // Follows the keys of the item at the position after its texts changed, or marks the
    // indexes for rebuilding where they cannot follow exactly.
    void MoveKeys(INsrItem& item, int32_t position);
    void ClearIndexes();
    // Rebuilds the indexes when they are marked and hashing is on.
    void ReHash();
    // The position an index holds for the key, -1 when absent or hashing is off.
    int32_t Lookup(TIndexKind kind, std::string_view key);
    rtl::Ref<INsrItem> ItemAtLookup(TIndexKind kind, std::string_view key);
    // The position of the only person whose text matches; -1 none, -2 several.
    template <class F>
    int32_t IndexOfOnly(F&& textOf, std::string_view text);
    // Quicksort of the positions left..right, letting the user interface run after each pass.
    void QuickSort(int32_t left, int32_t right,
                   const std::function<int(INsrItem&, INsrItem&)>& compare);

    bool FHashEnabled = true;
    bool FNeedReHash = false;
    std::array<TNsrKeyIndex, ikCount> FIndexes;
};

}  // namespace payeecore
