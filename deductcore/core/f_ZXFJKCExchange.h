#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "framework/f_CommonIntf.h"

// The exchange of deduction records with the tax authority: the documents of a report, a
// feedback request and a download, their posting in the envelope of the JSON requests, and the
// reading of the answers.
namespace deductcore {

inline constexpr const char* ReportAction = "J131";
inline constexpr const char* FeedbackAction = "J132";
inline constexpr const char* DownloadAction = "J133";

// Bounds of an answer, checked over the whole text before anything is built from it; the
// transport refuses an answer over MaxAnswerBytes while it arrives.
inline constexpr size_t MaxAnswerBytes = 32u << 20;
// Values, objects and arrays of one answer.
inline constexpr size_t MaxAnswerItems = 200000;
inline constexpr int MaxAnswerDepth = 8;
struct TAnswerBounds {
    size_t Bytes = MaxAnswerBytes;
    size_t Items = MaxAnswerItems;
    int Depth = MaxAnswerDepth;
};

// One record as the tax authority holds it: the kind's code, the person's certificate, the main
// record's and the rows' fields by name. `Table` is the row table's index in the kind. Sub-rows
// hang below a row (a house's loans: "gjjdk", "sydk") or the record (elderly support's
// co-supporters: "gtsyr"), named by `Table`.
struct TExchangeSub {
    std::string Table;
    std::vector<std::pair<std::string, std::string>> Fields;
};
struct TExchangeRow {
    size_t Table = 0;
    std::vector<std::pair<std::string, std::string>> Fields;
    std::vector<TExchangeSub> Subs;
};
struct TExchangeRecord {
    std::string Kind, Zzlx, Zzhm, Xm;
    std::vector<std::pair<std::string, std::string>> Fields;
    std::vector<TExchangeRow> Rows;
    std::vector<TExchangeSub> Subs;
};
// One person's feedback: "zt" 1 pending, 2 accepted, 3 refused.
struct TExchangeFeedback {
    std::string Zzlx, Zzhm, Zt, Fkxx;
};

// The record as it goes out (a JSON object text).
std::string RecordDocument(const TKindDef& def, IUlv_ZXFJKC_SBZB& record);

// Reads the "data" of a feedback or download answer; nothing for a text that is too big, too
// deep, holds too many items or is not of the expected form.
std::optional<std::vector<TExchangeFeedback>> ReadFeedbackAnswer(std::string_view text,
                                                                 const TAnswerBounds& bounds = {});
// A download's records each name their kind and carry "record" (an object) and "rows" (an
// array); an answer of another form is refused.
std::optional<std::vector<TExchangeRecord>> ReadDownloadAnswer(std::string_view text,
                                                               const TAnswerBounds& bounds = {});

// Posts `document` under `action` in the envelope of the JSON requests, its answer bounded by
// MaxAnswerBytes; the answer's text, or nothing with the reason in `error`.
std::optional<std::string> PostDocument(const char* action, const std::string& document,
                                        framework::IErrorInfo& error);

// The kind of a kind code ("0201"...), nothing for another text.
std::optional<TKind> KindOfCode(std::string_view code);

// Whether an answer's size, depth and item count are within the bounds.
bool AnswerWithinBounds(std::string_view text, const TAnswerBounds& bounds = {});

// A downloaded value the record refuses: its text names the field in Chinese and shows at most
// the value's first characters.
struct TDownloadRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The Chinese name of a deduction record's field (the name itself for one it does not know).
std::string_view FieldLabel(std::string_view name);
// An outside value as a message shows it (rtl::ShownText): the characters no text keeps
// escaped, at most `chars` characters, "…" where it was cut.
std::string ShownValue(std::string_view text, size_t chars = 30);

// Fills a new row of the kind from the exchanged one, its sub-rows too; nil when its table is
// not the kind's. Throws TDownloadRefusal for a value a field cannot take.
rtl::Ref<IUlv_ZXFJKC_SBMXB> RowOf(const TKindDef& def, const TExchangeRow& row);
// Writes the main record's downloaded fields (those the receiving side sets itself left out).
// Throws TDownloadRefusal for a value a field cannot take.
void SetDownloadedFields(IUlv_ZXFJKC_SBZB& record,
                         const std::vector<std::pair<std::string, std::string>>& fields);
// Replaces the record's own sub-rows (the co-supporters) with the exchanged ones. Throws
// TDownloadRefusal for a value a field cannot take.
void TakeRecordSubs(IUlv_ZXFJKC_SBZB& record, const std::vector<TExchangeSub>& subs);

}  // namespace deductcore
