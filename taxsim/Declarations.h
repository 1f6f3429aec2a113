#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/Currency.h"
#include "taxsim/FileProtocol.h"
#include "taxsim/PreviousPeriod.h"
#include "taxsim/TaxServer.h"

// The tax authority's side of the monthly withholding declaration "6012": the request's envelope
// ("technic_file_YKYJ.xml") is opened, the Base64 archive inside its `ywbw` unpacked and the
// withholding report "TaxMLBd_A061005019.xml" read with a bounded parser and checked (well-formed,
// every total the sum of its detail column). An accepted declaration is kept per company (DJXH)
// and income month under its WYSBH, and its detail figures go to the previous-period memory, so
// "J078" answers from what was declared. A checked report that fails is answered with an error
// and kept nowhere.
namespace taxsim {

// Where a kept declaration stands. The feedback and the invalidation exchanges move it on.
enum class TDeclarationState {
    // Accepted and checked; the feedback has not been fetched.
    Accepted,
    // The feedback reported success.
    Confirmed,
    // The feedback reported a failure of the declaration.
    Rejected,
    // Invalidated by the company.
    Invalidated,
};

// One element of a report row, its text decoded.
using TReportFields = std::vector<std::pair<std::string, std::string>>;

// A row of the detail or the summary list, its elements in document order.
struct TReportRow {
    TReportFields Fields;
    // The text of the first element `name`; empty when there is none.
    std::string Value(std::string_view name) const;
};

// A withholding report as the parser read it.
struct TReport {
    // The attributes of the root and the children of `head`.
    TReportFields RootAttributes;
    TReportFields Head;
    std::vector<TReportRow> Details;
    std::vector<TReportRow> Summaries;
    // The children of `zhsdykyjbgbLjMxHj`.
    TReportFields Totals;

    std::string HeadValue(std::string_view name) const;
    std::optional<std::string> Total(std::string_view name) const;
};

// Bounds of the report parser, checked before anything is kept.
struct TReportLimits {
    size_t MaxBytes = size_t{64} << 20;
    size_t MaxDepth = 8;
    size_t MaxNameLength = 64;
    size_t MaxTextLength = 4096;
    size_t MaxAttributes = 16;
    size_t MaxRows = 500000;
    size_t MaxFieldsPerRow = 100;
};

// Parses `text` as a withholding report. False with the reason in `error` when it is not
// well-formed, breaks a bound or lacks the root, head, lists or totals.
bool ParseReport(std::string_view text, TReport& report, std::string& error,
                 const TReportLimits& limits = {});
// The figures each detail row of a parsed report declares for the company and month ("yyyymm"),
// as the previous-period memory keeps them. Throws std::exception on an amount that is no number.
std::vector<TDeclaredFigures> DeclaredFigures(const TReport& report, const std::string& djxh,
                                              const std::string& month);
// The checks of a parsed report: every total equals the sum of its detail column, the row
// numbers of each list count from 1 per income item group as written, the amounts are numbers.
// Empty when it passes, else the first fault.
std::string CheckReport(const TReport& report);

// A declaration the server accepted.
struct TDeclaration {
    std::string Wysbh;
    // The company's DJXH and the income month "yyyymm".
    std::string Djxh;
    std::string Month;
    // "0" first declaration, "1" amendment (the request's sblxDm).
    std::string Sblx;
    // The request's YBLSH, kept for the feedback.
    std::string Serial;
    // The header values of the request, in the order sent.
    THeaders Values;
    std::vector<TReportRow> Rows;
    std::vector<TReportRow> Summaries;
    TReportFields Totals;
    TDeclarationState State = TDeclarationState::Accepted;
};

class TDeclarations {
public:
    static constexpr const char* Action = "6012";
    // The code of a report that fails its checks, and of a refusal a test asked for.
    static constexpr const char* RefusedCode = "8001";

    // Both must outlive the server's use of this object.
    TDeclarations(TFileProtocol& files, TPreviousPeriod& previous)
        : FFiles(files), FPrevious(previous) {}

    // Serves "6012" on `server`.
    void Attach(TTaxServer& server);
    // The next declarations are answered with `code` and `text` and kept nowhere; an empty code
    // accepts them again.
    void Refuse(std::string code, std::string text);

    // Opens, checks and keeps the declaration of `request`; the answer's error code is empty
    // when it was accepted. The handler of Attach serves through this.
    TFileAnswer Accept(const TFileRequest& request);

    // The newest declaration of the company for the month that is not invalidated, or of WYSBH.
    std::optional<TDeclaration> Find(const std::string& djxh, const std::string& month) const;
    std::optional<TDeclaration> FindByWysbh(const std::string& wysbh) const;
    // The detail rows of a declaration; empty when there is none.
    std::vector<TReportRow> Rows(const std::string& wysbh) const;
    // False when no declaration has that WYSBH.
    bool SetState(const std::string& wysbh, TDeclarationState state);
    std::optional<TDeclarationState> State(const std::string& wysbh) const;
    bool MarkInvalidated(const std::string& wysbh);
    // Every declaration kept, in the order accepted.
    std::vector<TDeclaration> All() const;
    // Why the last refused declaration was refused.
    std::string LastError() const;

private:
    TFileProtocol& FFiles;
    TPreviousPeriod& FPrevious;
    mutable std::mutex FLock;
    std::vector<TDeclaration> FKept;
    std::string FRefuseCode;
    std::string FRefuseText;
    std::string FLastError;
};

}  // namespace taxsim
