#pragma once

#include <cstddef>
#include <string_view>

namespace rtl {

// The deepest nesting of arrays and objects accepted in JSON from outside (answers, tokens,
// rule tables). Ours never go past a handful; a deep document would exhaust the stack when the
// parsed value is copied or destroyed.
inline constexpr size_t MaxJsonNesting = 64;

// Whether the arrays and objects of `text` nest no deeper than `maxDepth`. A quick scan, run
// before any parser builds a document: brackets inside strings do not count, and anything else
// about the text (its validity) is left to the parser.
bool JsonNestingWithin(std::string_view text, size_t maxDepth = MaxJsonNesting);

// Outside text as a JSON value of `TJson` (a JSON library's value type): a discarded value
// when it is not JSON or nests too deep. Never throws for bad text.
template <class TJson>
TJson ParseOutsideJson(std::string_view text) {
    if (!JsonNestingWithin(text)) return TJson(TJson::value_t::discarded);
    return TJson::parse(text, nullptr, false);
}

}  // namespace rtl
