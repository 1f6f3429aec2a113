/*
 * Holds calculation records in a list and derives smaller lists from it, by search texts or by
 * page number. Filte hands each present record to Matches, which joins the filter's texts with AND
 * and passes over empty ones. PageItems cuts out a run of entries by position. The derived lists
 * share the record references with this list, so a change to a record shows in both.
 */
#include "withholdcore/calc/f_YKYJCalcItems.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "rtl/Text.h"

namespace withholdcore {

// --- the filter

void TYKYJCalcFilter::Clear() {
    FXM.clear();
    FZZLX.clear();
    FZZHM.clear();
    FGH.clear();
}

namespace {

// Whether the record's person matches every non-empty text of the filter, tested in the order
// name, staff number, document type, document number.
bool Matches(IYKYJCalcFilter& filter, IYKYJCalcItem& item) {
    // A part found anywhere counts, with case respected: "02" matches "A023".
    const auto contains = [](const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    };
    const std::string xm = filter.GetXM();
    if (!xm.empty() && !contains(item.GetXM(), xm)) return false;
    const std::string gh = filter.GetGH();
    if (!gh.empty()) {
        // The staff number is read from the person itself: no person, no match.
        auto person = item.GetNsrItem();
        if (!person || !contains(person->GetGH(), gh)) return false;
    }
    const std::string zzlx = filter.GetZZLX();
    // The document type has to agree as a whole, unlike the other three texts, which may be a
    // part.
    if (!zzlx.empty() && !rtl::SameText(item.GetZZLX(), zzlx)) return false;
    const std::string zzhm = filter.GetZZHM();
    if (!zzhm.empty() && !contains(item.GetZZHM(), zzhm)) return false;
    return true;
}

}  // namespace

// --- the list

rtl::Ref<rtl::IInterface> TYKYJCalcItems::GetItem(int32_t index) {
    // An index outside the list gives a null reference, which a caller cannot tell from an empty
    // entry.
    if (index < 0 || index >= FList.Count()) return {};
    return rtl::Ref<rtl::IInterface>(FList.Get(index).Get());
}

void TYKYJCalcItems::SetOnChange(framework::TListNotifyEvent handler) {
    FList.SetOnChange(std::move(handler));
}

void TYKYJCalcItems::SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) {
    FList.Put(index, rtl::Query<IYKYJCalcItem>(item));
}

int32_t TYKYJCalcItems::Add(rtl::Ref<rtl::IInterface> item) {
    return FList.Add(rtl::Query<IYKYJCalcItem>(item));
}

rtl::Ref<IYKYJCalcItem> TYKYJCalcItems::GetCalcItem(int32_t index) {
    if (index < 0 || index >= FList.Count()) return {};
    return FList.Get(index);
}

void TYKYJCalcItems::SetCalcItem(int32_t index, rtl::Ref<IYKYJCalcItem> item) {
    FList.Put(index, std::move(item));
}

void TYKYJCalcItems::Filte(IYKYJCalcFilter* filter, rtl::Ref<IYKYJCalcItems>& result) {
    // Cleared first, so a null filter leaves null, whereas a filter that matches nothing gives an
    // empty list.
    result = nullptr;
    if (!filter) return;
    constexpr const char* name = "TYKYJCalcItems.Filte";
    framework::TDebugScope scope(name);
    auto taken = rtl::MakeRef<TYKYJCalcItems>();
    try {
        for (int32_t i = 0; i < FList.Count(); ++i) {
            const auto& item = FList.Get(i);
            if (item && Matches(*filter, *item)) taken->AddCalcItem(item);
        }
    } catch (const std::exception& e) {
        // What was taken so far is still the answer.
        framework::ReportGuardedError(nullptr, name, e.what());
    }
    result = rtl::Ref<IYKYJCalcItems>(taken.Get());
}

void TYKYJCalcItems::PageItems(int32_t pageSize, int32_t pageNo, rtl::Ref<IYKYJCalcItems>& result) {
    constexpr const char* name = "TYKYJCalcItems.PageItems";
    framework::TDebugScope scope(name);
    result = nullptr;
    try {
        const int32_t count = FList.Count();
        if (pageNo < 1) pageNo = 1;
        // One page holds the whole list, so the caller gets this very list and not a copy,
        // whatever pageNo says. An empty list ends here too, and below this point pageSize lies
        // between 1 and count - 1.
        if (pageSize <= 0 || pageSize >= count) {
            result = rtl::Ref<IYKYJCalcItems>(this);
            return;
        }
        // Rounded up in 64 bits, as the sum may pass the 32-bit range. With 25 entries and a size
        // of 10 there are 3 pages; page 3 takes positions 20 to 24, and page 4 leaves the result
        // null.
        const int64_t pages = (int64_t{count} + pageSize - 1) / pageSize;
        if (pageNo > pages) return;
        const int64_t first = int64_t{pageNo - 1} * pageSize;
        const int64_t end = std::min<int64_t>(int64_t{pageNo} * pageSize, count);
        auto page = rtl::MakeRef<TYKYJCalcItems>();
        for (int64_t i = first; i < end; ++i) page->AddCalcItem(FList.Get(static_cast<int32_t>(i)));
        result = rtl::Ref<IYKYJCalcItems>(page.Get());
    } catch (const std::exception& e) {
        framework::ReportGuardedError(nullptr, name, e.what());
    }
}

}  // namespace withholdcore
