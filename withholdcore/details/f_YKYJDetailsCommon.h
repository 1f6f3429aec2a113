#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/DBParam.h"
#include "excel/IExcelSheet.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_FileText.h"
#include "framework/f_TypedItems.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXImportRow.h"

// What the detail managers of the income rows' amounts (reductions, health and pension
// insurance) share: fill states, the company's persons by id, the import workbook's heading and
// the report texts of imports and checks.
namespace withholdcore::details {

// A summary's fill state: 1 without detail rows, 2 when the detail total equals the summary's
// amount, else 3.
int32_t SummaryFillState(int32_t detailCount, bool totalEqual);

// A list's fill state from its summaries' states: 4 for none, 1 when all are 1, 2 when all are
// 2, else 3 (so a mix of 1 and 2 is 3).
int32_t ListFillState(const std::vector<int32_t>& states);

// The database text every detail manager reports when the main database is not open.
inline constexpr const char* NoMainDBText = "数据库连接不可用。";

// A failed statement's log line: "[Class.Operation]" + text + the statement (never its values).
void LogStatementFailure(std::string_view className, std::string_view operation,
                         std::string_view text, std::string_view sql, std::string_view reason);

// One manager's statements that replace a summary's stored detail rows, the texts of their
// failures and the class name its log lines carry.
struct TRowStatements {
    std::string_view ClassName;
    const std::string& DeleteSQL;
    const std::string& InsertSQL;
    std::string_view DeleteFailed;
    std::string_view InsertFailed;
};

// The statements of one details table, made once from its stored columns (in the order they are
// selected and inserted) and the keys of the unit a save replaces (deleteWhere): the month's rows,
// a person's rows of the latest month strictly between a year before and the current month, the
// insert, the delete and whether the month has any row. Rows are the replace's statements.
struct TDetailTable {
    TDetailTable(std::string_view className, std::string_view table, std::string columns,
                 size_t columnCount, std::string_view deleteWhere, std::string_view deleteFailed,
                 std::string_view insertFailed);
    TDetailTable(const TDetailTable&) = delete;
    TDetailTable& operator=(const TDetailTable&) = delete;

    const std::string Columns;
    const std::string InsertSQL;
    const std::string SelectMonthSQL;
    const std::string RecentSQL;
    const std::string DeleteSQL;
    const std::string ExistSQL;
    const TRowStatements Rows;
};

// Deletes the rows under deleteKeys, then inserts rowCount rows with the parameters
// rowParams(i), in one transaction (a savepoint of an open one). 0; else -1 with error 1 and
// the text of the failed statement, which is logged under operation, and nothing changed.
// Throws rtl::Exception when no transaction can begin or the commit fails.
int32_t ReplaceRows(framework::IErrorInfo& error, const TRowStatements& statements,
                    std::string_view operation, const std::vector<dbgate::DBParam>& deleteKeys,
                    int32_t rowCount,
                    const std::function<std::vector<dbgate::DBParam>(int32_t)>& rowParams);

// Deletes the rows under each set of keys, all in one transaction; results as ReplaceRows.
int32_t DeleteRows(framework::IErrorInfo& error, const TRowStatements& statements,
                   std::string_view operation,
                   const std::vector<std::vector<dbgate::DBParam>>& keySets);

// Saves one summary with save() and, when it is stored, runs merged(): the cached summary takes
// the saved one's values. 0; -1 as save() failed.
int32_t SaveOneAndMerge(framework::IErrorInfo& error, std::string_view qualifiedName,
                        const std::function<int32_t()>& save, const std::function<void()>& merged);

// Saves count summaries with saveOne(i) in one transaction, so the batch is all or nothing, with
// "正在保存[i/n]" on the progress view (shown when count > showAbove, always for a negative
// showAbove); merged(i) runs for each after the commit. A failed summary sets failText.
int32_t SaveAllOrNothing(framework::IErrorInfo& error, std::string_view qualifiedName,
                         svclib::IProgressView* progress, int32_t count, int32_t showAbove,
                         std::string_view failText, const std::function<int32_t(int32_t)>& saveOne,
                         const std::function<void(int32_t)>& merged);

// After a save: the cached summary of the person takes the saved one's values, or the saved
// summary joins the cache when the person has none there yet.
template <class List, class Summary>
void MergeIntoCache(List& cache, const rtl::Ref<Summary>& cached, Summary& saved) {
    if (cached && cached.Get() != &saved)
        cached->Assign(&saved);
    else if (!cached)
        cache.Add(rtl::Query<rtl::IInterface>(rtl::Ref<Summary>(&saved)));
}

// The person's summary in an import's list; else a copy of the person's stored summary without
// its rows (RowsOf the summary's row list getter), made by newSummary() and added to the list;
// nil when the person has no stored summary.
template <auto RowsOf, class List, class NewSummary>
auto ImportSummaryOf(List& list, List& stored, std::string_view nsrid, NewSummary newSummary) {
    auto summary = list.FindByNSRID(nsrid);
    if (summary) return summary;
    auto base = stored.FindByNSRID(nsrid);
    if (!base) return summary;
    summary = newSummary();
    summary->Assign(base.Get());
    (summary.Get()->*RowsOf)()->Clear();
    list.Add(rtl::Query<rtl::IInterface>(summary));
    return summary;
}

// A detail row that belongs to a person: the person and the identity fields read from it.
template <class Intf>
class TPersonRowOf : public framework::TBusinessObjectImpl<Intf> {
public:
    rtl::Ref<payeecore::INsrItem> GetNsrItem() override { return FNsrItem; }
    void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) override { FNsrItem = std::move(value); }
    std::string GetGH() override { return FNsrItem ? FNsrItem->GetGH() : std::string(); }
    std::string GetXM() override { return FNsrItem ? FNsrItem->GetXM() : std::string(); }
    std::string GetZZHM() override { return FNsrItem ? FNsrItem->GetZZHM() : std::string(); }
    std::string GetZZLX() override { return FNsrItem ? FNsrItem->GetZZLX() : std::string(); }
    // The published fields as the business object copies them, then the source's person.
    void CopyFrom(framework::IBusinessObject* source) override {
        framework::TBusinessObjectImpl<Intf>::CopyFrom(source);
        if (auto row = rtl::Query<Intf>(source)) FNsrItem = row->GetNsrItem();
    }

protected:
    rtl::Ref<payeecore::INsrItem> FNsrItem;
};

// A list of detail rows: a bounded read by index and a copy of another list's rows (which may
// be this list) as new rows of type Row.
template <class ListIntf, class RowIntf, class Row>
class TDetailRowsOf : public framework::TTypedItems<ListIntf, RowIntf> {
protected:
    rtl::Ref<RowIntf> RowAt(int32_t index) {
        if (index < 0 || index >= this->Count()) return {};
        return this->At(index);
    }
    template <class Getter>
    void CopyRows(ListIntf* source, Getter getRow) {
        std::vector<rtl::Ref<RowIntf>> rows;
        const int32_t count = source ? source->GetCount() : 0;
        for (int32_t i = 0; i < count; ++i) rows.push_back((source->*getRow)(i));
        this->Clear();
        for (const auto& row : rows) {
            auto copy = rtl::MakeRef<Row>();
            copy->Assign(row.Get());
            this->Append(rtl::Query<RowIntf>(copy));
        }
    }
};

// A list of per-person summaries whose rows come from RowsOf: fill states, counts, totals and
// the search by person.
template <class ListIntf, class SummaryIntf, auto RowsOf>
class TDetailSummariesOf : public framework::TTypedItems<ListIntf, SummaryIntf> {
public:
    int32_t GetFillState() override {
        std::vector<int32_t> states;
        for (int32_t i = 0; i < this->Count(); ++i) states.push_back(this->At(i)->GetFillState());
        return ListFillState(states);
    }
    int32_t GetFilledCount() override {
        int32_t filled = 0;
        for (int32_t i = 0; i < this->Count(); ++i)
            if (HasRows(i)) ++filled;
        return filled;
    }
    rtl::Currency GetDetailTotal() override {
        rtl::Currency total;
        for (int32_t i = 0; i < this->Count(); ++i)
            if (HasRows(i)) total += this->At(i)->GetDetailTotal();
        return total;
    }
    rtl::Ref<SummaryIntf> GetSummaryItem(int32_t index) override {
        if (index < 0 || index >= this->Count()) return {};
        return this->At(index);
    }
    void SetSummaryItem(int32_t index, rtl::Ref<SummaryIntf> item) override {
        this->Put(index, std::move(item));
    }
    rtl::Ref<SummaryIntf> FindByNSRID(std::string_view nsrid) override {
        for (int32_t i = 0; i < this->Count(); ++i) {
            auto person = this->At(i)->GetNsrItem();
            if (person && person->GetNSRID() == nsrid) return this->At(i);
        }
        return {};
    }

private:
    bool HasRows(int32_t i) { return (this->At(i).Get()->*RowsOf)()->GetCount() > 0; }
};

// The company's person with this id among all persons of the person manager; nil when unknown.
// Throws rtl::Exception when the person manager cannot be had.
rtl::Ref<payeecore::INsrItem> CompanyPerson(std::string_view nsrid);

// The person lookups of an import row over the document types and all persons of the company.
class TCompanyPersonLookup final : public IImportPersonLookup {
public:
    // Throws rtl::Exception when the document types cannot be had.
    TCompanyPersonLookup();
    std::string ZZLXCodeByName(std::string_view name) override;
    TJMImportPerson PersonByDocument(std::string_view zzlx, std::string_view zzhm) override;

    bool HasPersons() const { return bool(FPersons); }
    codedict::IZZLXCodeDict& ZZLX() { return *FZZLX; }

private:
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX;
    rtl::Ref<payeecore::INsrItems> FPersons;
};

// The caller's progress view, else one that shows nothing.
rtl::Ref<svclib::IProgressView> ProgressOrDefault(svclib::IProgressView* progress);

// Appends "\r\n", label, message and "\r\n", as every import and check report line is written.
void AppendReportLine(std::string& report, std::string_view label, std::string_view message);

// The banner that every report section begins with.
using framework::ReportBanner;

}  // namespace withholdcore::details
