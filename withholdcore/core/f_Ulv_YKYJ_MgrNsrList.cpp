/*
 * Builds person lists in two steps: it collects distinct NSRIDs, then lets a filter append
 * matching persons to the result. LoadNsrByOption chooses a DoLoad method, and these lead into
 * LoadNsrList, where the option number selects both the SQL tail and the filter. The ids come from
 * the rows handed in or else from the manager's table, and pass between the steps in a TNsrIdSet.
 * The month check is DoFilterNsr, run against the current month.
 */
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

#include <string>

#include "framework/f_DefaultProgressView.h"
#include "framework/f_MessagePump.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

// The person lists of an income item: NSRIDs collected from the item's rows (in the table or a
// given list), then the company's persons picked by them.
namespace withholdcore {

namespace {

// Ties an option number to the end of the progress caption and to the SQL tail. The suffixes begin
// with "]" because LoadNsrList opens the bracket before the item name.
struct TListOption {
    int32_t Option;
    const char* CaptionSuffix;
    const char* Grouping;
};

// Grouping yields one record per NSRID, and HAVING tests the total, not single rows: amounts of
// 100 and -100 sum to 0 and fall under option 1, while 100 and 50 fall under option 2.
constexpr TListOption ListOptions[] = {
    {0, "]纳税人无记录数据", ""},
    {1, "]纳税人无收入数据", " GROUP BY NSRID HAVING SUM(SRE)=0"},
    {2, "]纳税人有收入数据", " GROUP BY NSRID HAVING SUM(SRE)<>0"},
    {5, "]纳税人非正常数据", " GROUP BY NSRID"},
};

// Returns null for a number without an entry, such as 3, which LoadNsrList turns into -1.
const TListOption* FindListOption(int32_t option) {
    for (const TListOption& entry : ListOptions) {
        if (entry.Option == option) return &entry;
    }
    return nullptr;
}

}  // namespace

// The set decides whether an id is new and the list keeps the order of first arrival: adding A, B,
// A leaves A, B.
void TNsrIdSet::Add(std::string_view nsrid) {
    if (FSet.emplace(nsrid).second) FItems.emplace_back(nsrid);
}

int32_t TUlv_YKYJ_TaxItemManager::LoadNsrByOption(rtl::Ref<payeecore::INsrItems>& nsrs, bool clear,
                                                  std::string_view sdyf, int32_t option,
                                                  svclib::IProgressView* progress,
                                                  IUlv_YKYJ_TaxItems* items) {
    return framework::RunGuarded(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.LoadNsrByOption", [&]() -> int32_t {
            if (EnsureInited() != 0) return -1;
            // This reference keeps the view alive while the raw pointer is handed down through the
            // calls below.
            auto view = framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(progress));
            int32_t result = -1;
            switch (option) {
                case 0:
                    result = DoLoadNsrZeroData(nsrs, clear, sdyf, view.Get(), items);
                    break;
                case 1:
                    result = DoLoadNsrZeroIncome(nsrs, clear, sdyf, view.Get(), items);
                    break;
                case 2:
                    result = DoLoadNsrHasIncome(nsrs, clear, sdyf, view.Get(), items);
                    break;
                case 5:
                    result = DoLoadNsrUnNormal(nsrs, clear, sdyf, view.Get(), items);
                    break;
                default:
                    // No list of that kind; nothing is stored.
                    return -1;
            }
            return result == 0 ? 0 : -1;
        });
}

// This and the next three methods differ only in the option number they pass on. They give no
// sdxm, so the parameter's default applies.
int32_t TUlv_YKYJ_TaxItemManager::DoLoadNsrZeroData(rtl::Ref<payeecore::INsrItems>& nsrs,
                                                    bool clear, std::string_view sdyf,
                                                    svclib::IProgressView* progress,
                                                    IUlv_YKYJ_TaxItems* items) {
    return LoadNsrList(0, nsrs, clear, sdyf, progress, items);
}

int32_t TUlv_YKYJ_TaxItemManager::DoLoadNsrZeroIncome(rtl::Ref<payeecore::INsrItems>& nsrs,
                                                      bool clear, std::string_view sdyf,
                                                      svclib::IProgressView* progress,
                                                      IUlv_YKYJ_TaxItems* items) {
    return LoadNsrList(1, nsrs, clear, sdyf, progress, items);
}

int32_t TUlv_YKYJ_TaxItemManager::DoLoadNsrHasIncome(rtl::Ref<payeecore::INsrItems>& nsrs,
                                                     bool clear, std::string_view sdyf,
                                                     svclib::IProgressView* progress,
                                                     IUlv_YKYJ_TaxItems* items) {
    return LoadNsrList(2, nsrs, clear, sdyf, progress, items);
}

int32_t TUlv_YKYJ_TaxItemManager::DoLoadNsrUnNormal(rtl::Ref<payeecore::INsrItems>& nsrs,
                                                    bool clear, std::string_view sdyf,
                                                    svclib::IProgressView* progress,
                                                    IUlv_YKYJ_TaxItems* items) {
    return LoadNsrList(5, nsrs, clear, sdyf, progress, items);
}

// Creates the list if the caller has none. With clear unset, the persons found are added to those
// already in it, and nothing here looks for repeats. A failing step returns -1.
int32_t TUlv_YKYJ_TaxItemManager::LoadNsrList(int32_t option, rtl::Ref<payeecore::INsrItems>& nsrs,
                                              bool clear, std::string_view sdyf,
                                              svclib::IProgressView* progress,
                                              IUlv_YKYJ_TaxItems* items, std::string_view sdxm) {
    return framework::RunGuarded(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.LoadNsrList", [&]() -> int32_t {
            const TListOption* kind = FindListOption(option);
            if (!kind) return -1;
            auto view = framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(progress));
            if (!nsrs) nsrs = NsrManager()->NewNsrItems();
            if (clear) nsrs->Clear();
            TNsrIdSet ids;
            view->Start("查询[" + FItemName + kind->CaptionSuffix, 100, "进度");
            // Collecting the ids takes the first half of the 100 steps and picking the persons the
            // second.
            view->BeginSubRange(0, 50);
            // Rows handed in take precedence; the table is queried only without them.
            if (items) {
                LoadNsrZeroDataFromTaxItems(ids, *items, sdxm);
            } else if (GetNsrListFromDB(ids, sdyf, kind->Grouping, *view, sdxm) != 0) {
                // The view was started above, so it has to be finished on this early exit too.
                view->Finish();
                return -1;
            }
            view->EndSubRange();
            view->BeginSubRange(50, 100);
            int32_t result = 0;
            // Option 0 wants the persons whose ids were not collected, option 5 the collected ones
            // that fail the month check, and options 1 and 2 take the collected ones without a
            // further check.
            switch (option) {
                case 0:
                    result = DoFilterWJLNsrByNsrIdList(*nsrs, ids, *view);
                    break;
                case 5:
                    result = DoFilterUnNormalNsrByNsrIdList(*nsrs, ids, *view);
                    break;
                default:
                    result = DoFilterNsrByNsrIdList(*nsrs, ids, *view);
                    break;
            }
            view->Finish();
            return result == 0 ? 0 : -1;
        });
}

int32_t TUlv_YKYJ_TaxItemManager::GetNsrListFromDB(TNsrIdSet& ids, std::string_view sdyf,
                                                   std::string_view clause,
                                                   svclib::IProgressView& progress,
                                                   std::string_view sdxm) {
    const std::string current = CurrentSDYF();
    // A blank month falls back to the current one. Trim serves only this test; a month that is
    // given is used untrimmed.
    const std::string month = rtl::Trim(std::string(sdyf)).empty() ? current : std::string(sdyf);
    const std::string table = GetTableName();
    // The table comes from the manager itself, the clause from the fixed list of options;
    // every value is bound.
    TYKYJSQL statement("SELECT NSRID FROM " + table + " WHERE KJYWRID=? AND SDYF=? ",
                       {CurrentKjywr()->GetKJYWRID(), month});
    // A given SDXM narrows the query to that one; otherwise the manager's own condition applies.
    // The placeholders are positional, so this value must follow KJYWRID and the month.
    if (!sdxm.empty()) {
        statement.Add("AND SDXM=?", {sdxm});
    } else {
        statement.Add(GetSDXMCondition());
    }
    // The clause goes last, because GROUP BY must follow the complete WHERE part.
    statement.Add(clause);
    auto db = MainDB();
    // A missing database gives a null query, which shares the error exit below with a failed Open.
    auto query = db ? db->NewQuery() : nullptr;
    if (query) {
        query->SetSQL(statement.SQL);
        statement.BindTo(*query);
    }
    if (!query || !query->Open()) {
        SetLastErrorFmt(2002025, "查询[%s]表[%s]所得月份的明细数据出错。", {table, month});
        return -1;
    }
    // The count only feeds the progress display; the loop itself ends at Eof.
    const int32_t count = query->GetRecordCount();
    progress.SetMax(count);
    for (int32_t i = 0; !query->Eof(); ++i) {
        progress.SetPosition(i);
        progress.SetCaption(
            rtl::Format("正在校验[%s]所得月份的明细数据[%d/%d]，请稍等", {current, i + 1, count}));
        framework::ProcessMessages();
        // A record without the field adds no id, but Next is still called, as the loop could not
        // end otherwise.
        auto field = query->GetRecord()->Field(0);
        if (field) ids.Add(field->AsString());
        query->Next();
    }
    query->Close();
    return 0;
}

// Collects the ids from rows in memory. An empty sdxm accepts every row, null rows are skipped,
// and ids shared by several rows are merged by the set.
int32_t TUlv_YKYJ_TaxItemManager::LoadNsrZeroDataFromTaxItems(TNsrIdSet& ids,
                                                              IUlv_YKYJ_TaxItems& items,
                                                              std::string_view sdxm) {
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        auto row = items.GetTaxItem(i);
        if (!row) continue;
        if (sdxm.empty() || row->GetSDXM() == sdxm) ids.Add(row->GetNSRID());
    }
    return 0;
}

namespace {

// Appends the company's persons with a collected NSRID that `keep` accepts.
template <class F>
void PickCompanyPersons(payeecore::INsrItems& nsrs, const TNsrIdSet& ids,
                        svclib::IProgressView& progress, payeecore::INsrItems* company, F keep) {
    progress.SetMax(company ? company->GetCount() : 0);
    int32_t i = 0;
    for (const std::string& nsrid : ids.Items()) {
        progress.SetPosition(i++);
        framework::ProcessMessages();
        // An id unknown to the company list is passed over without an error; without a list this
        // happens to every id.
        const int32_t index = company ? company->IndexOfNsrID(nsrid) : -1;
        if (index < 0) continue;
        auto person = company->GetNsrItem(index);
        if (person && keep(*person)) nsrs.AddNsr(person);
    }
}

}  // namespace

// Accepts every person found. The reference returned by GetAllNsrItems lives until the whole call
// expression ends, so the raw pointer taken from it stays valid during the loop.
int32_t TUlv_YKYJ_TaxItemManager::DoFilterNsrByNsrIdList(payeecore::INsrItems& nsrs,
                                                         const TNsrIdSet& ids,
                                                         svclib::IProgressView& progress) {
    PickCompanyPersons(nsrs, ids, progress, NsrManager()->GetAllNsrItems().Get(),
                       [](payeecore::INsrItem&) { return true; });
    return 0;
}

// Turns the month check round: a person is kept when DoFilterNsr refuses it. That covers a nonzero
// NSRZT and also a person with no entry for the current month.
int32_t TUlv_YKYJ_TaxItemManager::DoFilterUnNormalNsrByNsrIdList(payeecore::INsrItems& nsrs,
                                                                 const TNsrIdSet& ids,
                                                                 svclib::IProgressView& progress) {
    const std::string month = CurrentSDYF();
    std::string field;
    PickCompanyPersons(
        nsrs, ids, progress, NsrManager()->GetAllNsrItems().Get(),
        [&](payeecore::INsrItem& person) { return DoFilterNsr(&person, field, month) != 0; });
    return 0;
}

// Walks the persons and not the ids, because the result is whoever has no collected id. With
// persons A, B, C and the id of B collected, A and C remain, provided that both pass the month
// check.
int32_t TUlv_YKYJ_TaxItemManager::DoFilterWJLNsrByNsrIdList(payeecore::INsrItems& nsrs,
                                                            const TNsrIdSet& ids,
                                                            svclib::IProgressView& progress) {
    auto persons = NsrManager()->GetNsrItems();
    const int32_t count = persons ? persons->GetCount() : 0;
    const std::string month = CurrentSDYF();
    std::string field;
    progress.SetMax(count);
    for (int32_t i = 0; i < count; ++i) {
        progress.SetPosition(i);
        framework::ProcessMessages();
        auto person = persons->GetNsrItem(i);
        if (!person || ids.Contains(person->GetNSRID())) continue;
        if (DoFilterNsr(person.Get(), field, month) == 0) nsrs.AddNsr(person);
    }
    return 0;
}

}  // namespace withholdcore
