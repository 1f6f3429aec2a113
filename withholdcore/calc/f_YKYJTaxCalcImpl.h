#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/DBParam.h"
#include "dbgate/IDBBinding.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBValue.h"
#include "framework/f_CommonIntf.h"
#include "rtl/CompactString.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"
#include "withholdcore/api/f_YKYJPreviousTaxIntf.h"
#include "withholdcore/api/f_YKYJTaxCalcIntf.h"
#include "withholdcore/calc/f_YKYJCalcItem.h"
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"

namespace withholdcore {

// Persons whose wage results the month run writes together.
inline constexpr size_t WageBatchSize = 1000;

// The calculation service. The current company and income month are read at every use; nothing
// but the error information survives a call. A run holds one transaction; every person's step
// and every row's save run in a savepoint of it (a transaction of their own outside a run), so a
// failing person or row is undone alone.
class TYKYJTaxCalcManager : public rtl::TInterfacedObject<IYKYJTaxCalcManager> {
public:
    TYKYJTaxCalcManager();
    std::string ClassName() const override { return "TYKYJTaxCalcManager"; }

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FLastError; }
    bool Init(svclib::IProgressView* progress) override;
    void NewCalcItem(std::string_view sdxm, rtl::Ref<IYKYJCalcItem>& item) override;
    int32_t LoadData(std::string_view sdxm, rtl::Ref<IYKYJCalcItems>& valid,
                     rtl::Ref<IYKYJCalcItems>& invalid, svclib::IProgressView* progress) override;
    int32_t CalcTax(IYKYJCalcItems* items, std::string_view sdxm,
                    svclib::IProgressView* progress) override;
    int32_t CalcTax(IYKYJCalcItem* item, svclib::IProgressView* progress) override;
    int32_t CalcTax(svclib::IProgressView* progress) override;
    void NewCalcItems(rtl::Ref<IYKYJCalcItems>& items) override;
    bool ExportItems(rtl::IInterface* order, std::string_view fileName,
                     svclib::IProgressView* progress, std::string_view options) override;
    int32_t DeleteInvalidItems(IYKYJCalcItems* items) override;
    void NewCalcFilter(rtl::Ref<IYKYJCalcFilter>& filter) override;
    void UnCalcClerkList(rtl::Ref<payeecore::INsrItems>& persons) override;
    bool Summarize(svclib::IProgressView* progress) override;

    // --- the steps of one person (public for their tests)

    // The person's wage rows of the month with the previous-period rows: one cumulative record,
    // split over the wage income items; total, split rows and flags are written together.
    int32_t DoCalcSingleNsrForWage(std::string_view nsrid, IYKYJPreviousTaxItems* previous);
    // The person's changed rows of the labour table, each calculated and saved on its own; only
    // the rows whose SDXM is in `codes` (all for none). 0, 1 some rows failed, -1.
    int32_t DoCalcSingleNsrForNonWage(std::string_view nsrid, int32_t& handled, int32_t& failed,
                                      const std::vector<std::string>& codes);
    // The same for the annual bonus table.
    int32_t DoCalcSingleNsrForQNJ(std::string_view nsrid, int32_t& handled, int32_t& failed,
                                  const std::vector<std::string>& codes);
    // The changed annuity rows of the person (every person for an empty NSRID).
    int32_t DoCalcNJLQRows(std::string_view nsrid, int32_t& handled, int32_t& failed);
    // Replaces one person's split rows of the month. -1 for no rows.
    int32_t SaveSplitTax(IYKYJSplitItems* items);
    int32_t SaveCalcTax(IYKYJCalcItem& item);

private:
    enum class TRowKind { Labour, QNJ };

    bool DoInit();
    // One stored wage row of the month, the columns the wage step reads. A month run holds
    // every row of the company's month at once: the texts are compact ones.
    struct TWageRow {
        rtl::TCompactString NSRID;
        rtl::TCompactString SDXM;
        rtl::Currency SRE, MSSD, BQZXKCHJ, BQQTKCHJ, JMSE, YKJSE, ZYKCDJZE, ZXFJKCHJLJ;
        rtl::TCompactString QSRQ, ZZRQ;
        // Where the row is stored and whether it still waits for the run (GXBZ <> 0).
        int64_t RowId = 0;
        bool Flagged = false;
    };
    // The month's wage rows of the person (of every person with `all`), in key order.
    bool ReadWageRows(std::string_view nsrid, bool all, std::vector<TWageRow>& rows);
    // The read of ReadWageRows, its rows left in `query` with their fields in `fields`.
    bool OpenWageRows(std::string_view nsrid, bool all, rtl::Ref<dbgate::IDBQuery>& query,
                      std::vector<rtl::Ref<dbgate::IDBValue>>& fields);
    // The month run's wage rows, handed out person by person (see the .cpp).
    class TWageRowCursor;
    // The cumulative special additional deduction the person's wage rows of the latest earlier
    // month of the year carried (0 without one); false when the read failed.
    bool LastStoredZXFJKC(std::string_view nsrid, int32_t agent, const std::string& month,
                          rtl::Currency& figure);
    // One person's calculated wage figures, not yet written.
    struct TWageResult {
        std::string NSRID;
        rtl::Ref<IYKYJCalcItem> Total;
        rtl::Ref<IYKYJSplitItems> Splits;
        // Where the person's wage rows still flagged are stored, when a month run read them:
        // a batch clears their flags by these ids.
        std::vector<int64_t> FlaggedRows;
    };
    // What every person of a month run shares: the income items, the company's month and the
    // basic deductions worked out, which cannot change during the run.
    struct TWageRunValues {
        rtl::Ref<codedict::ISDXMCodeDict> Dict;
        int32_t Agent = 0;
        std::string Month;
        std::string WageCode;  // the wage group's, of Dict
        std::shared_ptr<TYKYJCalcItemWage::TJCFYMemo> JCFY =
            std::make_shared<TYKYJCalcItemWage::TJCFYMemo>();
    };
    // The wage step over the person's previous-period figures; `empty` tells a person without
    // any wage figures to calculate. `rows` are the person's wage rows when the run read them
    // already; without them the step reads them. With `pending` the figures are kept there for
    // a batch write instead of written at once. `run` keeps the shared values from the first
    // person that needs them for the next ones.
    int32_t DoCalcWage(std::string_view nsrid, std::span<const TPreviousFigures> previous,
                       bool& empty, std::optional<std::span<const TWageRow>> rows = std::nullopt,
                       std::vector<TWageResult>* pending = nullptr,
                       std::optional<TWageRunValues>* run = nullptr,
                       payeecore::INsrItem* person = nullptr);
    // NewCalcItem of the wage item, with the run's company, month and basic deductions.
    rtl::Ref<IYKYJCalcItem> NewWageRecord(const TWageRunValues& run);
    // Total, split rows and flags of one person together or not at all.
    int32_t WriteWageResult(const TWageResult& result);
    // The results of many persons in a few statements, in one savepoint. Should it fail, each
    // person is written again on its own, so that only the one that fails is lost; those are
    // counted in `failed` with their texts in `text`.
    // `flagged` are the NSRIDs (sorted) of the previous-period rows still to clear: only their
    // rows are touched. Without `replaceSplits` the persons have no split rows of the month to
    // delete first.
    void WriteWageResults(const std::vector<TWageResult>& results,
                          const std::vector<rtl::TCompactString>& flagged, bool replaceSplits,
                          int32_t& failed, std::string& text);
    int32_t WriteWageBatch(const std::vector<TWageResult>& results,
                           const std::vector<rtl::TCompactString>& flagged, bool replaceSplits);
    // Whether the month holds split rows already; false when the read failed.
    bool QuerySplitRowsOfMonth(bool& present);
    // The NSRIDs of the month's flagged previous-period rows, sorted.
    bool QueryFlaggedPrevious(std::vector<rtl::TCompactString>& ids);
    // The stored columns of a wage result and of a split row, and their values after the key
    // columns (company, month, person) in the same order; a split row's key its own.
    static const char* const WageResultColumns;
    static const char* const SplitRowColumns;
    // The ids as ranges of consecutive ones (first, last), in ascending order.
    static std::vector<std::pair<int64_t, int64_t>> RowIdRanges(std::vector<int64_t> rowIds);
    static void BindWageResultValues(IYKYJCalcItem& item, dbgate::IDBBinding& binding);
    static void BindSplitRowKey(IYKYJSplitItem& row, dbgate::IDBBinding& binding);
    static void BindSplitRowValues(IYKYJSplitItem& row, dbgate::IDBBinding& binding);
    int32_t DoLoadData(std::string_view sdxm, IYKYJCalcItems& valid, IYKYJCalcItems& invalid);
    int32_t DoCalcRows(TRowKind kind, std::string_view nsrid, int32_t& handled, int32_t& failed,
                       const std::vector<std::string>& codes);
    // The codes of the income items the service calculates, in the order of the run.
    std::vector<std::string> SupportedCodes();
    bool IsSupported(std::string_view sdxm);
    // The person of the company; nothing with code 1 "NSRID：%s无对应人员。" traced under `step`.
    rtl::Ref<payeecore::INsrItem> FindPerson(std::string_view nsrid, std::string_view step);
    // The persons with changed rows of the table or changed previous-period figures.
    bool QueryNsrNeedCalcTax(const char* table, std::vector<std::string>& ids);
    bool LoadPrevious(rtl::Ref<IYKYJPreviousTaxItems>& items);
    // The wage group's previous-period figures of the company's month.
    bool LoadPreviousFigures(std::vector<TPreviousFigures>& rows);
    // One person of a list or single run, by the income item of its record.
    int32_t CalcPerson(std::string_view sdxm, std::string_view sdzm, std::string_view nsrid,
                       IYKYJPreviousTaxItems* previous);
    // The month run's four steps: their failure count, their text in `text`.
    int32_t AccumulateWage(svclib::IProgressView& progress, int32_t& handled, int32_t& failed);
    int32_t AccumulateRows(TRowKind kind, svclib::IProgressView& progress, int32_t& handled,
                           int32_t& failed);
    int32_t AccumulateNJLQ(svclib::IProgressView& progress, int32_t& handled, int32_t& failed);
    // A person of the wage step: the NSRID its rows carry and the person the company has under
    // it, when looked up already.
    struct TWagePerson {
        rtl::TCompactString NSRID;
        rtl::Ref<payeecore::INsrItem> Person;
    };
    // The persons to calculate; with `count` only counted, and the list left empty. `wage` takes
    // what QueryNsrNeedCalcTax answers for the wage table from the same reads, in byte order,
    // with each one's person.
    void DoUnCalcClerkList(rtl::Ref<payeecore::INsrItems>& persons, int32_t* count = nullptr,
                           std::vector<TWagePerson>* wage = nullptr);
    // Clears GXBZ of the calculated rows: every wage row of the person and the person's
    // previous-period rows for wages, else the one row of `rowid`.
    int32_t DoRelativeAction(std::string_view nsrid, const char* table, int64_t rowid);
    // Replaces the person's split rows inside the caller's transaction: the wage step's own
    // savepoint covers them, a nested one would only cost.
    int32_t WriteSplitRows(IYKYJSplitItems& items);
    // Calculates one row's record and saves it with the row's flag; false with the reason
    // appended to `text` and a line break.
    bool CalcAndSaveRow(IYKYJCalcItem& item, std::string_view nsrid, const char* table,
                        int64_t rowid, std::string& text);
    // Deletes the record's results unless its person is in normal state; false with the reason
    // in `message`.
    bool DoDeleteInvalidItem(IYKYJCalcItem& item, std::string& message);
    // Marks the person's previous-period rows of the month as calculated.
    int32_t ClearPreviousFlags(std::string_view nsrid);
    int32_t ExecSQL(std::string_view step, const std::string& sql,
                    const std::vector<dbgate::DBParam>& params);
    // The same with the values bound as `bind` hands them over.
    int32_t ExecSQL(std::string_view step, const std::string& sql,
                    const std::function<void(dbgate::IDBBinding&)>& bind);
    int32_t DBFailed(std::string_view step, std::string_view sql, std::string_view reason);

    rtl::Ref<framework::IErrorInfo> FLastError;
    // The month run's wage persons, read with the run's count and taken by its wage step.
    std::optional<std::vector<TWagePerson>> FWagePersons;
};

// The service, registered under its interface's GUID while the library is loaded.
// Throws rtl::Exception("创建预扣预缴税款计算管理接口失败！") when it cannot be had.
rtl::Ref<IYKYJTaxCalcManager> GetYKYJTaxCalcManager();

}  // namespace withholdcore
