/*
 * Holds an ordered list of persons beside a set of indexes that turn a key text into a position.
 * Keyed searches pass through Lookup, which first lets ReHash rebuild indexes marked by
 * FNeedReHash. Operations that shift or replace positions just set that mark, so a run of them
 * costs one rebuild at the next search, while AddNsr and MoveKeys update the indexes in place.
 * Searches by XM and ZZHM scan the list instead and work with hashing off. Merging and deleting by
 * state are driven by a tag on each person, and sorting compares property texts through a comparer
 * chosen once by property kind.
 */
#include "payeecore/core/f_NsrItemsImpl.h"

#include <exception>
#include <locale>

#include "framework/BusinessObject.h"
#include "framework/f_Accessors.h"
#include "framework/f_MessagePump.h"
#include "framework/f_Debug.h"
#include "payeecore/core/f_NsrCommon.h"
#include "rtl/Currency.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace payeecore {

namespace {

// The tag that carries a person's state: "1" is what DeleteStateItems removes and ResetStateItems
// turns back to "0"; "2" is what MergeStateItems takes over from another list.
constexpr const char* StateKey = "STATE";

// Uses only the less-than operator, so far-apart integers cannot overflow as a subtraction could.
// The result is exactly -1, 0 or 1, which SortBy can negate for a descending order.
template <class T>
int Sign(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Texts compared by the rules of the current locale.
int LocaleCompare(const std::string& a, const std::string& b) {
    const auto& collate = std::use_facet<std::collate<char>>(std::locale());
    int c = collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

using TTextCompare = std::function<int(const std::string&, const std::string&)>;

// How two property texts of a kind compare. Integers must be numbers; the other numeric kinds
// count a text that is no number as 0. Raises for a kind that cannot be compared.
TTextCompare ComparerOf(framework::TPropKind kind, const std::string& propName) {
    using namespace framework;
    switch (kind) {
        case pkInteger:
        case pkInt64:
            // A text that is no integer raises here; SortBy then ends with -1, possibly with part
            // of the list already exchanged.
            return [](const std::string& a, const std::string& b) {
                return Sign(rtl::StrToInt64(a), rtl::StrToInt64(b));
            };
        case pkEnumeration:
            return [](const std::string& a, const std::string& b) {
                return Sign(rtl::StrToInt64Def(a, 0), rtl::StrToInt64Def(b, 0));
            };
        case pkFloat:
            return [](const std::string& a, const std::string& b) {
                return Sign(rtl::StrToFloatDef(a, 0), rtl::StrToFloatDef(b, 0));
            };
        case pkCurrency:
            return [](const std::string& a, const std::string& b) {
                return Sign(rtl::Currency::TryParse(a).value_or(rtl::Currency()),
                            rtl::Currency::TryParse(b).value_or(rtl::Currency()));
            };
        case pkString:
        case pkDate:
        case pkTime:
        case pkDateTime:
            // Work numbers are ordered by the common functions' CompareStr and not by the locale.
            // The service is captured once, so a sort does not fetch it again for each comparison.
            if (propName == "GH") {
                return [funcs = GetBaseFuncs()](const std::string& a, const std::string& b) {
                    int c = funcs->CompareStr(a, b);
                    return c < 0 ? -1 : c > 0 ? 1 : 0;
                };
            }
            return LocaleCompare;
        default:
            throw rtl::Exception(rtl::Format("属性[%s]不能用于排序。", {propName}));
    }
}

}  // namespace

TNsrItems::TNsrItems() { framework::DebugWriteLog("TNsrItems.Create"); }

TNsrItems::~TNsrItems() {
    framework::DebugWriteLog("TNsrItems.Destroy");
    Clear();
}

// --- indexes

// A work number typed with full-width letters or digits is the same number: the index folds
// case, and the setter drops blanks.
std::string TNsrItems::GHKey(std::string_view gh) { return rtl::HalfWidthLettersDigits(gh); }

// The date enters without its time of day: "Li", "X", 1 and 5 March 1990 at any hour give
// "Li_X_1_19900305". KeysOf and GetNsrItemByXMGJXBCSNY must both build the key here, or stored
// persons would not be found.
std::string TNsrItems::CompositeKey(std::string_view xm, std::string_view gj, int32_t xb,
                                    rtl::TDateTime csny) {
    return rtl::Format("%s_%s_%d_%s", {xm, gj, xb, rtl::FormatDateTime("yyyymmdd", csny)});
}

std::array<std::optional<std::string>, TNsrItems::ikCount> TNsrItems::KeysOf(
    INsrItem& item, std::string uniqueID) {
    std::array<std::optional<std::string>, ikCount> keys;
    keys[ikIdentity] = std::move(uniqueID);
    // Only persons for whom IsWJR holds get this key, so GetNsrItemByXMGJXBCSNY cannot find the
    // others, even when all four values match.
    if (item.IsWJR())
        keys[ikComposite] = CompositeKey(item.GetXM(), item.GetGJ(), item.GetXB(), item.GetCSNY());
    keys[ikNsrID] = item.GetNSRID();
    // The optional keys are not indexed while empty.
    for (const auto& [kind, key] :
         {std::pair{ikGH, GHKey(item.GetGH())}, std::pair{ikDJXH, item.GetZZRDJXH()},
          std::pair{ikDZDAH, item.GetZZRDZDAH()}})
        if (!key.empty()) keys[kind] = key;
    return keys;
}

void TNsrItems::AddKeys(INsrItem& item, std::string uniqueID, int32_t position) {
    auto keys = KeysOf(item, std::move(uniqueID));
    for (size_t kind = 0; kind < ikCount; ++kind)
        if (keys[kind]) FIndexes[kind].Add(*keys[kind], position);
}

void TNsrItems::MoveKeys(INsrItem& item, int32_t position) {
    // Indexes already marked hold outdated positions, and with hashing off they are not kept up;
    // in both cases a later rebuild replaces the work of following one person.
    if (FNeedReHash || !FHashEnabled) {
        FNeedReHash = true;
        return;
    }
    const auto keys = KeysOf(item, item.GetUniqueID());
    for (size_t kind = 0; kind < ikCount; ++kind) {
        // An empty optional tells the index that the person now has no key of this kind, for
        // example after the GH was emptied. The view points into keys, which therefore has to
        // outlive the call to Move.
        const auto key = keys[kind] ? std::optional<std::string_view>(*keys[kind]) : std::nullopt;
        if (!FIndexes[kind].Move(position, key)) {
            FNeedReHash = true;
            return;
        }
    }
}

void TNsrItems::ClearIndexes() {
    for (TNsrKeyIndex& index : FIndexes) index.Clear();
}

void TNsrItems::ReHash() {
    if (!FNeedReHash || !FHashEnabled) return;
    TryLogged("TNsrItems.ReHash", false, [&] {
        ClearIndexes();
        for (int32_t i = 0; i < Count(); ++i)
            if (const auto& item = At(i)) AddKeys(*item, item->GetUniqueID(), i);
        // Cleared only after the last person is indexed, so a rebuild cut short by an exception
        // stays marked and is tried again at the next lookup.
        FNeedReHash = false;
        return true;
    });
}

// Rebuilding here, and not at each change, means that even a plain search can walk the whole list
// once. The position returned holds only until the list changes again.
int32_t TNsrItems::Lookup(TIndexKind kind, std::string_view key) {
    if (!FHashEnabled) return -1;
    ReHash();
    return FIndexes[kind].Find(key);
}

rtl::Ref<INsrItem> TNsrItems::ItemAtLookup(TIndexKind kind, std::string_view key) {
    const int32_t position = Lookup(kind, key);
    if (position < 0 || position >= Count()) return {};
    return At(position);
}

int32_t TNsrItems::IndexOfNsrID(std::string_view nsrid) { return Lookup(ikNsrID, nsrid); }

int32_t TNsrItems::IndexOfZZLXZZHM(std::string_view zzlx, std::string_view zzhm) {
    // The dictionary is not asked while hashing is off.
    if (!FHashEnabled) return -1;
    // Persons are indexed under the text of GetUniqueID, so NsrUniqueKey has to give the same text
    // for the same certificate.
    return Lookup(ikIdentity, NsrUniqueKey(zzlx, zzhm));
}

rtl::Ref<INsrItem> TNsrItems::GetNsrItemByGH(std::string_view gh) {
    return ItemAtLookup(ikGH, GHKey(gh));
}

rtl::Ref<INsrItem> TNsrItems::GetNsrItemByXMGJXBCSNY(std::string_view xm, std::string_view gj,
                                                     int32_t xb, rtl::TDateTime csny) {
    return ItemAtLookup(ikComposite, CompositeKey(xm, gj, xb, csny));
}

rtl::Ref<INsrItem> TNsrItems::GetNsrItemByDJXH(std::string_view zzrdjxh) {
    return TryLogged("TNsrItems.GetNsrItemByDJXH", rtl::Ref<INsrItem>(),
                     [&] { return ItemAtLookup(ikDJXH, zzrdjxh); });
}

rtl::Ref<INsrItem> TNsrItems::GetNsrItemByDZDAH(std::string_view zzrdzdah) {
    return TryLogged("TNsrItems.GetNsrItemByDZDAH", rtl::Ref<INsrItem>(),
                     [&] { return ItemAtLookup(ikDZDAH, zzrdzdah); });
}

// --- changes

void TNsrItems::SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) {
    SetNsrItem(index, rtl::Query<INsrItem>(item));
}

// Unlike AddNsr, this does not look for another person with the same identity.
void TNsrItems::SetNsrItem(int32_t index, rtl::Ref<INsrItem> item) {
    if (!item) return;
    Put(index, std::move(item));
    FNeedReHash = true;
}

rtl::Ref<INsrItem> TNsrItems::GetNsrItem(int32_t index) {
    // Takes the -1 of a failed search and answers with an empty reference, so a search result can
    // be passed straight in.
    if (index == -1) return {};
    return At(index);
}

void TNsrItems::Clear() {
    TryLogged("TNsrItems.Clear", false, [&] {
        TTypedItems::Clear();
        ClearIndexes();
        return true;
    });
    // Set outside the logged block, so the indexes are marked even when clearing failed halfway.
    FNeedReHash = true;
}

void TNsrItems::Delete(int32_t index) {
    TryLogged("TNsrItems.Delete", false, [&] {
        Remove(index);
        return true;
    });
    // Removing one person moves down all that follow, so the positions stored for them no longer
    // hold.
    FNeedReHash = true;
}

void TNsrItems::Exchange(int32_t index1, int32_t index2) {
    FNeedReHash = true;
    TTypedItems::Exchange(index1, index2);
}

int32_t TNsrItems::Add(rtl::Ref<rtl::IInterface> item) {
    return AddNsr(rtl::Query<INsrItem>(item));
}

// Returns the position of the new person, or that of a person already listed under the same
// identity, in which case the new one is not added. The result alone does not tell the two apart.
// With hashing off, duplicates are appended unchecked.
int32_t TNsrItems::AddNsr(rtl::Ref<INsrItem> item) {
    if (!item) return -1;
    int32_t position = -1;
    try {
        if (!FHashEnabled) return Append(item);
        std::string uniqueID = item->GetUniqueID();
        // Must come before Append: a rebuild started by this lookup would otherwise already
        // include the new person, and AddKeys would index it a second time.
        const int32_t existing = Lookup(ikIdentity, uniqueID);
        if (existing >= 0) return existing;
        position = Append(item);
        AddKeys(*item, std::move(uniqueID), position);
    } catch (const std::exception& e) {
        framework::DebugLogError(rtl::Format("[TNsrItems.AddNsr]zzlx[%s]zzhm[%s], Msg:%s",
                                             {item->GetZZLX(), item->GetZZHM(), e.what()}));
    }
    return position;
}

int32_t TNsrItems::AddNsrItems(INsrItems* items) {
    if (!items) return 0;
    // Read once, so adding a list to itself ends even when hashing is off and each addition
    // lengthens it.
    const int32_t count = items->GetCount();
    for (int32_t i = 0; i < count; ++i) AddNsr(items->GetNsrItem(i));
    return 0;
}

// Keeps the persons that are also in the given list, in that list's order: {A, B, C} met with {C,
// A, D} becomes {C, A}. Persons are matched as objects through IndexOfNsrItem, not by certificate.
// A null list empties this one.
int32_t TNsrItems::GetIntersection(INsrItems* items) {
    return TryLogged("TNsrItems.GetIntersection", -1, [&] {
        // A list meets itself whole.
        if (items && items->GetObject() == this) return 0;
        // A second list remembers the former members, since this one is cleared and then refilled.
        auto before = rtl::MakeRef<TNsrItems>();
        before->AddNsrItems(this);
        Clear();
        for (int32_t i = 0; items && i < items->GetCount(); ++i) {
            auto item = items->GetNsrItem(i);
            if (before->IndexOfNsrItem(item.Get()) >= 0) AddNsr(item);
        }
        return 0;
    });
}

void TNsrItems::Insert(int32_t index, rtl::Ref<INsrItem> item) {
    TryLogged("TNsrItems.Insert", false, [&] {
        if (!item) return false;
        if (FHashEnabled && IndexOfZZLXZZHM(item->GetZZLX(), item->GetZZHM()) >= 0) return false;
        InsertAt(index, std::move(item));
        return true;
    });
    FNeedReHash = true;
}

int32_t TNsrItems::RemoveNsrItem(INsrItem* item) {
    const int32_t index = IndexOfObject(item);
    if (index >= 0) Delete(index);
    return index;
}

// --- state marks

void TNsrItems::DeleteStateItems() {
    TryLogged("TNsrItems.DeleteStateItems", false, [&] {
        // Runs backwards because a deletion shifts only the positions after it, which have been
        // visited already.
        for (int32_t i = Count() - 1; i >= 0; --i)
            if (At(i)->GetTagValue(StateKey) == "1") Delete(i);
        return true;
    });
}

void TNsrItems::ResetStateItems() {
    TryLogged("TNsrItems.ResetStateItems", false, [&] {
        for (int32_t i = 0; i < Count(); ++i)
            if (At(i)->GetTagValue(StateKey) == "1") At(i)->SetTagValue(StateKey, "0");
        return true;
    });
}

void TNsrItems::MergeStateItems(INsrItems* items) {
    const bool merged = TryLogged("TNsrItems.MergeStateItems", false, [&] {
        for (int32_t i = items ? items->GetCount() - 1 : -1; i >= 0; --i) {
            auto item = items->GetNsrItem(i);
            if (!item || item->GetTagValue(StateKey) != "2") continue;
            // Matched by NSRID, so a person whose certificate was changed still meets its old
            // record. That record is overwritten in place, and references to it stay valid.
            const int32_t position = IndexOfNsrID(item->GetNSRID());
            if (position >= 0) {
                At(position)->CopyFrom(item.Get());
                // Only the changed persons are indexed again: a save of one person among many
                // costs no rebuild.
                MoveKeys(*At(position), position);
            } else {
                // AddNsr still checks the identity: a person with a new NSRID but an already
                // listed certificate is not added. As the loop runs backwards, new persons end up
                // in reverse order.
                AddNsr(item);
            }
        }
        return true;
    });
    // Without hashing the merge could not look its persons up; a merge cut short may have
    // changed a person its indexes did not follow.
    if (!merged || !FHashEnabled) FNeedReHash = true;
}

// --- scans

template <class F>
int32_t TNsrItems::IndexOfOnly(F&& textOf, std::string_view text) {
    int32_t found = -1;
    int32_t matches = 0;
    // Goes through to the end even after a match, since only then is it known whether the text is
    // unique.
    for (int32_t i = 0; i < Count(); ++i) {
        if (!rtl::SameText(textOf(*At(i)), text)) continue;
        found = i;
        ++matches;
    }
    return matches > 1 ? -2 : found;
}

int32_t TNsrItems::IndexOfXM(std::string_view xm) {
    return IndexOfOnly([](INsrItem& item) { return item.GetXM(); }, xm);
}

int32_t TNsrItems::IndexOfZZHM(std::string_view zzhm) {
    return IndexOfOnly([](INsrItem& item) { return item.GetZZHM(); }, zzhm);
}

// --- sorting

int32_t TNsrItems::SortBy(std::string_view propName, std::string_view secondPropName,
                          bool ascending, int32_t /*unused*/) {
    // Set before sorting starts, because a comparison that raises midway leaves the exchanges made
    // so far in place.
    FNeedReHash = true;
    return TryLogged("TNsrItems.SortBy", -1, [&] {
        const std::string prop = rtl::Trim(propName);
        const std::string second = rtl::Trim(secondPropName);
        if (prop.empty() || Count() == 0) return -1;
        INsrItem& first = *At(0);
        // Only the first person is asked, which takes the whole list to publish the same
        // properties.
        if (!first.HasProp(prop) || (!second.empty() && !first.HasProp(second))) return -1;
        const TTextCompare compareTexts = ComparerOf(first.PropKindByName(prop), prop);
        QuickSort(0, Count() - 1, [&](INsrItem& a, INsrItem& b) {
            const int c = compareTexts(a.GetPropTextByName(prop), b.GetPropTextByName(prop));
            return ascending ? c : -c;
        });
        return 0;
    });
}

void TNsrItems::QuickSort(int32_t left, int32_t right,
                          const std::function<int(INsrItem&, INsrItem&)>& compare) {
    // Needs left <= right, which SortBy ensures by turning away an empty list. The left part is
    // sorted by recursion and the right part by the next pass of the outer loop. Persons that
    // compare equal may change their order.
    int32_t i = left;
    do {
        i = left;
        int32_t j = right;
        // Held by reference, not by position, since the exchanges below may move the pivot person.
        const rtl::Ref<INsrItem> pivot = At((left + right) / 2);
        do {
            while (compare(*At(i), *pivot) < 0) ++i;
            while (compare(*At(j), *pivot) > 0) --j;
            // Equality counts too: when i and j meet on the pivot, both must still step on, or the
            // inner loop would not end.
            if (i <= j) {
                Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j) QuickSort(left, j, compare);
        left = i;
        // Handlers run here may search the list and so rebuild the indexes in mid-sort; each later
        // Exchange marks them again.
        framework::ProcessMessages();
    } while (i < right);
}

}  // namespace payeecore
