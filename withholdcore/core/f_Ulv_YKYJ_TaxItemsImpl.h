#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_ItemsIntf.h"
#include "framework/f_RefList.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_HashTable.h"

namespace withholdcore {

// The list of income rows. Each entry keeps the row key its row had when the entry was made;
// two indexes, by that key and by the row's NSRID (both upper-cased, so lookups ignore letter
// case), answer the highest position of a key. Adding a row indexes it at once; every other
// change of the entries marks the indexes for a rebuild before the next lookup.
//
// Positions outside the list raise rtl::EListError everywhere except in GetItem, which answers
// nothing as every item list does.
class TUlv_YKYJ_TaxItems : public rtl::TInterfacedObject<IUlv_YKYJ_TaxItems> {
public:
    TUlv_YKYJ_TaxItems();
    ~TUlv_YKYJ_TaxItems() override;
    TUlv_YKYJ_TaxItems(const TUlv_YKYJ_TaxItems&) = delete;
    TUlv_YKYJ_TaxItems& operator=(const TUlv_YKYJ_TaxItems&) = delete;

    std::string ClassName() const override { return "TUlv_YKYJ_TaxItems"; }

    // --- IItems
    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override;
    int32_t GetCount() override { return FRows.Count(); }
    framework::TListNotifyEvent GetOnChange() override { return FRows.OnChange(); }
    void SetOnChange(framework::TListNotifyEvent handler) override;
    // Throws rtl::EConvertError when the item is not a row, rtl::EListError for a position
    // outside the list.
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override;
    rtl::TObject* GetObject() override { return this; }
    void Clear() override;
    // Throws rtl::EListError for a position outside the list.
    void Delete(int32_t index) override;
    // Throws rtl::EListError for a position outside the list.
    void Exchange(int32_t index1, int32_t index2) override;
    // Throws rtl::EConvertError when the item is not a row.
    int32_t Add(rtl::Ref<rtl::IInterface> item) override;

    // --- IUlv_YKYJ_TaxItems
    rtl::Ref<IUlv_YKYJ_TaxItem> GetTaxItem(int32_t index) override { return FRows.Get(index); }
    std::string GetTableName() override { return FTableName; }
    // Unlike a plain replacement, marks the indexes for a rebuild: the entry's row may belong to
    // another person now.
    void SetTaxItem(int32_t index, rtl::Ref<IUlv_YKYJ_TaxItem> item) override;
    void SetTableName(std::string_view value) override { FTableName = value; }
    int32_t IndexOfTaxItem(IUlv_YKYJ_TaxItem* item) override;
    int32_t IndexOfRowKey(std::string_view key) override;
    int32_t IndexOfNSRID(std::string_view nsrid) override;
    int32_t IndexOfSDXM(std::string_view sdxm, int32_t occurrence) override;
    int32_t IndexOfNSRIDAndSDXM(std::string_view nsrid, std::string_view sdxm,
                                int32_t occurrence) override;
    int32_t AddTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem> item) override;
    void InsertTaxItem(int32_t index, rtl::Ref<IUlv_YKYJ_TaxItem> item) override;
    int32_t RemoveTaxItem(IUlv_YKYJ_TaxItem* item) override;
    // Quicksort by prop; never throws (a failure is logged and answers -1, the rows then partly
    // reordered).
    int32_t SortBy(std::string_view prop, std::string_view prop2, bool ascending,
                   bool flag) override;

    bool IndexesDirty() const { return FIndexesDirty; }

private:
    // Empties both indexes and fills them from the entries in list order.
    void RebuildIndexes();
    void IndexEntry(int32_t position);
    // The (n+1)-th position in list order whose row matches, -1 when there are fewer.
    template <class F>
    int32_t IndexOfNth(int32_t occurrence, F&& matches);
    void QuickSort(int32_t low, int32_t high, std::string_view prop, bool ascending);
    static void CheckIndex(int32_t index, int32_t limit);

    // The rows and, at the same positions, the keys they had when their entries were made.
    framework::TRefList<IUlv_YKYJ_TaxItem> FRows;
    std::vector<std::string> FKeys;
    // Key to position + 1 (a null object means absent).
    THashTable FKeyIndex;
    THashTable FNsrIndex;
    bool FIndexesDirty = false;
    std::string FTableName;
};

}  // namespace withholdcore
