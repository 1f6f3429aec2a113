#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The readers of the tax authority's answer to "J078": the answer document (a result flag and
// the Base64 of a zip archive) and the "ywbw.xml" of that archive (one row per person and income
// item). They read text only and keep nothing; sizes, nesting and the number of rows are checked
// before a document is built. Never throw.
namespace withholdcore::pretax {

// The largest answer document and "ywbw.xml" read.
inline constexpr size_t MaxDocumentBytes = size_t{64} << 20;
// The deepest element nesting read; the documents need four levels.
inline constexpr size_t MaxNesting = 32;
// The most rows of one answer.
inline constexpr size_t MaxRows = 200000;
// The refusal of a document above MaxDocumentBytes.
inline constexpr const char* TooLargeText = "往月累计数据报文过大，请联系服务提供商。";

// Whether the elements of `xml` nest no deeper than `maxDepth`: a quick scan before the parser
// builds anything (markup inside comments, CDATA, processing instructions, declarations and
// quoted attribute values does not count); the text's validity is left to the parser.
bool XmlNestingWithin(std::string_view xml, size_t maxDepth = MaxNesting);

// What the answer document says.
struct TAnswerDocument {
    // Empty when readable, else the first missing element: "taxML", "xzjgbz" or "ywbw".
    std::string Missing;
    // A message for the user when the document was refused before it was read (too large or
    // too deep); Missing is empty then.
    std::string Refused;
    // The text of "xzjgbz" and whether it counts as success (an integer of value 1).
    std::string Flag;
    bool Success = false;
    // The text of "errMsg" of a failed answer, and whether that element exists.
    bool HasErrMsg = false;
    std::string ErrMsg;
    // The text of "ywbw" of a successful answer.
    std::string Ywbw;
};
TAnswerDocument ReadAnswerDocument(std::string_view xml);

// One answer row: the document number and type (the tax authority's coding), the income item
// and the texts of the amount elements in the order of ULV_YKYJ_PRETAX_AMOUNTS ("" when
// missing).
struct TAnswerRow {
    std::string Sfzjhm;
    std::string Sfzjlxdm;
    std::string SdxmDm;
    std::vector<std::string> Amounts;
};

// What "ywbw.xml" says.
struct TRowsDocument {
    // Set when "taxML" is missing (also for a text that is no XML).
    bool NoTaxML = false;
    // Set when "wqsbsjLb" is missing under it.
    bool NoList = false;
    // A message for the user when the document was refused before its rows were read (too
    // large, too deep, too many rows).
    std::string Refused;
    // What is wrong with the first row that lacks "sfzjhm", "sfzjlxdm" or "sdxmDm"; no rows are
    // given then.
    std::string BadRow;
    std::vector<TAnswerRow> Rows;
};
TRowsDocument ReadRowsDocument(std::string_view xml);

// The element names of the amounts, in the order of TAnswerRow::Amounts.
const std::vector<std::string>& AmountElements();

}  // namespace withholdcore::pretax
