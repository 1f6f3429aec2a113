#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The reader of the tax authority's answer files to a declaration's requests (the XML files of
// an answer package). It reads text only and keeps nothing; sizes and counts are checked before
// anything is kept. Never throws.
namespace withholdcore {

// The largest answer file read.
inline constexpr size_t MaxAnswerFileBytes = size_t{16} << 20;
// The most entries of one answer file, and the most fields of one entry.
inline constexpr size_t MaxAnswerEntries = 10000;
inline constexpr size_t MaxAnswerFields = 64;

// What an answer file answers, by the name of the document element's first child element.
enum class TAnswerKind {
    // The file is no XML, too large, or its document element has no child element.
    Illegal,
    Declaration,   // "sbfkbody"
    Deduction,     // "kkfkbody"
    Summary,       // "fkxxbody"
    Invalidation,  // "zffk"
    Other,
};

// One entry: its child elements' names in lower case with their trimmed texts.
struct TAnswerEntry {
    std::vector<std::pair<std::string, std::string>> Fields;
    // The text of the field (name in lower case); empty when it is missing.
    std::string Value(std::string_view name) const;
};

struct TAnswerFile {
    TAnswerKind Kind = TAnswerKind::Illegal;
    // The entries: the first child's child elements; for an invalidation answer the first
    // child itself.
    std::vector<TAnswerEntry> Entries;
    // Set when there were more entries than MaxAnswerEntries (then none are kept).
    bool TooMany = false;
};

TAnswerFile ReadAnswerFile(std::string_view xml);

// The digest code and the WYSBH an answer file's name carries: the text before the first "_",
// and everything after it but the last four characters (the extension). Both empty when the
// name has no "_" or is too short.
std::pair<std::string, std::string> SplitAnswerFileName(std::string_view name);

// The tax authority's message as the user reads it: the known codes in it are replaced by their
// texts; `region` is the current region code.
std::string TranslateAnswerMessage(std::string_view message, std::string_view region);

}  // namespace withholdcore
