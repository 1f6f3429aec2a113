/*
 * Implements copying, index access, key search and totals for the reduction schedule's detail
 * rows, summaries and their lists. Copying a summary goes down through its list to each row,
 * making new rows but sharing the person objects. Totals and fill states travel the other way:
 * rows add up to a summary's detail total, which is compared with its own amount, and a list
 * combines the states of its summaries.
 */
#include "withholdcore/details/f_Ulv_YKYJ_JMXXItemImpl.h"

#include <vector>

#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore {

// --- the detail row

void TUlv_YKYJ_JMItem::CopyFrom(framework::IBusinessObject* source) {
    TBusinessObject::CopyFrom(source);
    // The person is no published field, so the base copy leaves it out. A source of another type
    // leaves the present person in place.
    if (auto row = rtl::Query<IUlv_YKYJ_JMItem>(source)) FNsrItem = row->GetNsrItem();
}

// --- the detail rows

rtl::Ref<IUlv_YKYJ_JMItem> TUlv_YKYJ_JMItems::GetJMItem(int32_t index) {
    // An index outside the list gives an empty reference, which callers have to test.
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

void TUlv_YKYJ_JMItems::SetJMItem(int32_t index, rtl::Ref<IUlv_YKYJ_JMItem> item) {
    Put(index, std::move(item));
}

void TUlv_YKYJ_JMItems::AssignItems(IUlv_YKYJ_JMItems* source) {
    // The source may be this list: copy its rows before emptying.
    std::vector<rtl::Ref<IUlv_YKYJ_JMItem>> rows;
    // A null source counts as an empty list, so this list ends up empty.
    const int32_t count = source ? source->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) rows.push_back(source->GetJMItem(i));
    Clear();
    for (const auto& row : rows) {
        auto copy = rtl::MakeRef<TUlv_YKYJ_JMItem>();
        // Each row becomes a new object, so later edits in one list don't reach the other.
        copy->Assign(row.Get());
        Append(rtl::Query<IUlv_YKYJ_JMItem>(copy));
    }
}

// --- the summary

TUlv_YKYJ_JMSummary::~TUlv_YKYJ_JMSummary() {
    // Whoever still holds the detail list finds it empty once its summary is gone.
    if (FJMItems) FJMItems->Clear();
}

rtl::Currency TUlv_YKYJ_JMSummary::GetDetailTotal() {
    rtl::Currency total;
    const int32_t count = FJMItems ? FJMItems->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (auto row = FJMItems->GetJMItem(i)) total += row->GetJMJE();
    return total;
}

int32_t TUlv_YKYJ_JMSummary::GetFillState() {
    const int32_t count = FJMItems ? FJMItems->GetCount() : 0;
    // The count test keeps a summary without rows from passing as matched when its amount is zero,
    // since zero would equal zero.
    return details::SummaryFillState(count, count > 0 && GetDetailTotal() == FJMJE);
}

void TUlv_YKYJ_JMSummary::CopyFrom(framework::IBusinessObject* source) {
    TBusinessObject::CopyFrom(source);
    auto summary = rtl::Query<IUlv_YKYJ_JMSummary>(source);
    if (!summary) return;
    FNsrItem = summary->GetNsrItem();
    // The list may have been set to nil through SetJMItems; a new one is made before copying into
    // it.
    if (!FJMItems) FJMItems = rtl::MakeRef<TUlv_YKYJ_JMItems>();
    FJMItems->AssignItems(summary->GetJMItems().Get());
}

// --- the summaries

namespace {
// A summary whose list was replaced by nil counts as one without detail rows.
int32_t DetailCount(IUlv_YKYJ_JMSummary& summary) {
    auto rows = summary.GetJMItems();
    return rows ? rows->GetCount() : 0;
}
}  // namespace

rtl::Ref<IUlv_YKYJ_JMSummary> TUlv_YKYJ_JMSummarys::GetSummaryItem(int32_t index) {
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

void TUlv_YKYJ_JMSummarys::SetSummaryItem(int32_t index, rtl::Ref<IUlv_YKYJ_JMSummary> summary) {
    Put(index, std::move(summary));
}

int32_t TUlv_YKYJ_JMSummarys::GetFillState() {
    std::vector<int32_t> states;
    for (int32_t i = 0; i < Count(); ++i) states.push_back(At(i)->GetFillState());
    return details::ListFillState(states);
}

int32_t TUlv_YKYJ_JMSummarys::GetFilledCount() {
    int32_t filled = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (DetailCount(*At(i)) > 0) ++filled;
    return filled;
}

rtl::Currency TUlv_YKYJ_JMSummarys::GetDetailTotal() {
    rtl::Currency total;
    for (int32_t i = 0; i < Count(); ++i)
        if (DetailCount(*At(i)) > 0) total += At(i)->GetDetailTotal();
    return total;
}

void TUlv_YKYJ_JMSummarys::FindSummary(std::string_view nsrid, std::string_view sdxm,
                                       rtl::Ref<IUlv_YKYJ_JMSummary>& summary, int32_t jmfs) {
    // Reset first, so the caller gets nil, not an old reference, when nothing matches. The first
    // match wins. Month and agent are not compared, so the list should hold only one of each.
    summary = nullptr;
    for (int32_t i = 0; i < Count(); ++i) {
        const auto& entry = At(i);
        if (entry->GetNSRID() == nsrid && entry->GetSDXM() == sdxm && entry->GetJMFS() == jmfs) {
            summary = entry;
            return;
        }
    }
}

}  // namespace withholdcore
