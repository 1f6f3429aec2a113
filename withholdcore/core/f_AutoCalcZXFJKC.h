#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "svclib/IProgressView.h"
#include "withholdcore/core/f_HashTable.h"

// The automatic fill of the special additional deductions: the amounts the deduction module keeps
// per person, kind and year become the cumulative deduction columns of the month's regular-wage
// rows, so that the month's calculation uses them. Works on the database directly, in one
// transaction.
namespace withholdcore {

// The deduction module's table of amounts (company, person, year, kind, validity, amount,
// once or monthly).
inline constexpr const char* KCJEBTableName = "Ulv_ZXFJKC_KCJEB";

// The kinds the fill reads, each with the wage-row column it fills; serious illness ("0203") is
// not filled.
struct TZXFJKCKind {
    const char* Code;
    const char* Column;
};
inline constexpr std::array<TZXFJKCKind, 5> ZXFJKCKinds = {{
    {"0201", "ZNJYZCLJ"},    // children's education
    {"0202", "JXJYZCLJ"},    // continuing education
    {"0204", "ZFDKLXZCLJ"},  // housing-loan interest
    {"0205", "ZFZJZCLJ"},    // housing rent
    {"0206", "SYLRZCLJ"},    // support of the elderly
}};
// The wage-row column of the kinds' sum.
inline constexpr const char* ZXFJKCSumColumn = "ZXFJKCHJLJ";
// Positions of the kinds in ZXFJKCKinds and in TYKYJInfo::Amounts.
enum TZXFJKCKindIndex : int32_t { KindZNJYZC, KindJXJYZC, KindZFDKLXZC, KindZFZJZC, KindSYLRZC };

// The position of a kind code in ZXFJKCKinds; empty for another code.
std::optional<int32_t> ZXFJKCKindIndex(std::string_view code);

// The five amounts of one person, in the order of ZXFJKCKinds.
struct TYKYJInfo {
    std::string NSRID;
    std::array<rtl::Currency, ZXFJKCKinds.size()> Amounts{};

    // Throws rtl::ERangeError when the sum leaves the money range.
    rtl::Currency Sum() const;
};

class TAutoCalcZXFJKC {
public:
    // `month` is the income month "YYYYMM"; `persons` the persons whose deductions may be filled
    // (nil: none); `wageCode` the regular-wage income item; a nil progress view shows nothing.
    // The connection is the main one of the global variables.
    // Throws rtl::Exception when there is no main connection.
    TAutoCalcZXFJKC(std::string_view month, svclib::IProgressView* progress,
                    rtl::Ref<payeecore::INsrItems> persons, std::string_view wageCode);
    ~TAutoCalcZXFJKC();
    TAutoCalcZXFJKC(const TAutoCalcZXFJKC&) = delete;
    TAutoCalcZXFJKC& operator=(const TAutoCalcZXFJKC&) = delete;

    // Cover: clears the cumulative deductions of the month's wage rows (all of them, or those of
    // the listed persons without the whole-month option), then writes the computed amounts.
    // 0, or -1 with the failure in GetLastError; success leaves code 1 and the result message.
    int32_t AutoDeduct();
    // Keeps every cumulative amount a wage row already holds and fills only the kinds still
    // zero. Results as AutoDeduct.
    int32_t AutoDeductNoCover();
    rtl::Ref<framework::IErrorInfo> GetLastError() { return FLastError; }
    // The cover flag, kept for the caller: the fill itself does not read it.
    void SetOption1(bool value) { FCover = value; }
    // The whole-month flag (true at creation): what AutoDeduct clears.
    void SetOption2(bool value) { FWholeMonth = value; }
    bool GetOption1() const { return FCover; }
    bool GetOption2() const { return FWholeMonth; }

    // The computed amount of one kind of one person; 0 when either is absent.
    rtl::Currency GetData(std::string_view nsrid, std::string_view kind);
    // Stores the amount, making the person's entry on first use; an unknown kind is logged and
    // ignored.
    void SetData(std::string_view nsrid, std::string_view kind, rtl::Currency amount);
    rtl::Currency GetZNJYZC(std::string_view nsrid) { return GetData(nsrid, "0201"); }
    rtl::Currency GetJXJYZC(std::string_view nsrid) { return GetData(nsrid, "0202"); }
    rtl::Currency GetZFDKLXZC(std::string_view nsrid) { return GetData(nsrid, "0204"); }
    rtl::Currency GetZFZJZC(std::string_view nsrid) { return GetData(nsrid, "0205"); }
    rtl::Currency GetSYLRZC(std::string_view nsrid) { return GetData(nsrid, "0206"); }

    // Whether a deduction row counts in the month, and for how many months: the person must be
    // employed by the month, the validity must have begun by the month, must not end before the
    // employment and must reach into the month's year. `ydbz` 0 counts once, 1 counts each month
    // from the latest of the year's start, the employment and the validity's start to the
    // earlier of the validity's end and the month; another value does not count.
    bool IsDeductMonthValid(std::string_view kind, payeecore::INsrItem& person,
                            rtl::TDateTime validFrom, rtl::TDateTime validTo, int32_t ydbz,
                            int32_t& months);

private:
    // The stored cumulative columns of one wage row (the kinds, then their sum).
    struct TStoredRow {
        std::string NSRID;
        std::array<rtl::Currency, ZXFJKCKinds.size() + 1> Values{};
    };
    using TStoredRows = std::unordered_map<int64_t, TStoredRow>;

    int32_t QueryKCJEB();
    int32_t UpdateZXFJKC();
    int32_t UpdateZXFJKCNoCover();
    // The writing of both variants in one transaction: the month's rows read, cleared (cover),
    // each person's amounts written and the persons whose rows hold them counted into the result.
    int32_t WriteMonth(std::string_view step, bool cover);
    // Fills the current table with the cumulative amounts the month's wage rows hold.
    bool GetCurYKYJData();
    rtl::Ref<payeecore::INsrItem> FindNsrItem(std::string_view nsrid);

    // The month's wage rows of the company by rowid; false (with the failure in the last error)
    // when the read fails.
    bool ReadWageRows(std::string_view step, TStoredRows& rows);
    // The clear of the cover variant; false with the failure in the last error.
    bool ClearWageRows();
    // Writes one person's amounts; false (logged) when the statement fails.
    bool WriteAmounts(std::string_view step, const TYKYJInfo& info);
    // Code 1 with the database failure text; the statement and reason are logged.
    void DBFailed(std::string_view step, std::string_view sql, std::string_view reason);
    void SetResult(int32_t count);

    static TYKYJInfo* InfoOf(THashTable& table, std::string_view nsrid);
    TYKYJInfo& NewInfo(THashTable& table, std::vector<std::unique_ptr<TYKYJInfo>>& owner,
                       std::string_view nsrid);

    std::string FMonth;
    std::string FYear;
    std::string FWageCode;
    int32_t FKJYWRID = 0;
    rtl::Ref<payeecore::INsrItems> FPersons;
    rtl::Ref<svclib::IProgressView> FProgress;
    rtl::Ref<framework::IErrorInfo> FLastError;
    rtl::Ref<dbgate::IDBMechanism> FDB;
    rtl::Ref<dbgate::IDBCommand> FCommand;
    rtl::Ref<dbgate::IDBQuery> FQuery;
    // NSRID -> TYKYJInfo: the amounts computed from the deduction module's rows.
    THashTable FDeductTable;
    // NSRID -> TYKYJInfo: the cumulative amounts the month's wage rows already hold.
    THashTable FCurTable;
    // The tables hold borrowed pointers: these own the entries.
    std::vector<std::unique_ptr<TYKYJInfo>> FDeductInfos;
    std::vector<std::unique_ptr<TYKYJInfo>> FCurInfos;
    bool FCover = false;
    bool FWholeMonth = true;
};

}  // namespace withholdcore
