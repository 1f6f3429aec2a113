#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The readers of the tax authority's answers about persons: the registration feedback, the
// identity-verification results and the person lookups. Each bounds the size of the text and the
// number of rows before it builds anything; none throws for bad text.
namespace payeecore::answers {

// Texts above this size are refused unread; rows past MaxRows are not read.
inline constexpr size_t MaxDocumentBytes = 64 * 1024 * 1024;
inline constexpr size_t MaxRows = 200000;

// The envelope of a registration feedback: taxML/ywbw, the Base64 text of a zip archive.
struct TFeedbackEnvelope {
    bool HasYwbw = false;
    std::string Ywbw;
};
TFeedbackEnvelope ReadFeedbackEnvelope(std::string_view xml);

// One person of a registration feedback, every text trimmed (missing elements empty).
struct TFeedbackRow {
    std::string SfzjlxDm, Sfzjhm, Zrrdjxh, Zrrdah, Nsrsbh, Djjg, Djsbyy, Jdjg, Jdsbyy, Sfyzzt;
};

// The result document of a registration feedback.
struct TFeedbackResult {
    bool Loaded = false;
    std::string Bsjg, Sbyy;
    // taxML/cjxxfkLb with its children, in document order.
    std::vector<TFeedbackRow> Rows;
    // More children than MaxRows: the document is refused.
    bool TooManyRows = false;
};
TFeedbackResult ReadFeedbackResult(std::string_view xml);

// One person of an identity-verification result.
struct TIdentityRow {
    std::string Sfzjlxdm, Sfzjhm, Djxh, Zrrdah, Nsrsbh, Sfyzzt;
};
struct TIdentityResult {
    // taxML/zrrxxBatchResponses is there.
    bool HasList = false;
    std::vector<TIdentityRow> Rows;
    bool TooManyRows = false;
};
TIdentityResult ReadIdentityResult(std::string_view xml);

// The JSON answer of a request: its "errorCode" and "errorMessage" (strings, else empty), and
// "data" as text: a string as it is, anything else (an array, an object) as JSON, empty when
// missing or null. `Object` is false when the text is no JSON object within the bounds.
struct TJsonAnswerText {
    bool Object = false;
    std::string ErrorCode, ErrorMessage, Data;
};
TJsonAnswerText ReadJsonAnswer(std::string_view text);

// One person of a lookup answer ("data" array of J057): its texts ("" when missing).
struct TLookupRow {
    std::string Nsrsbh, Xm, Zrrdah, Sfzjlxdm, Zjhm, GjDm, Sfyzzt;
};
struct TLookupAnswer {
    bool Object = false;
    // "data" is an array.
    bool DataIsArray = false;
    bool HasData = false;
    std::string ErrorMessage;
    std::vector<TLookupRow> Rows;
};
TLookupAnswer ReadLookupAnswer(std::string_view text);

// The "fkmx" texts of the elements of a verification answer's "data" array (J075), in order.
struct TVerifyAnswer {
    bool Object = false;
    // "data" is missing, null, empty or "null".
    bool NoData = false;
    std::vector<std::string> Fkmx;
};
TVerifyAnswer ReadVerifyAnswer(std::string_view text);

}  // namespace payeecore::answers
