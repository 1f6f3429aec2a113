#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace codedict {

// The tokenizer of formula texts. Numbers are maximal runs of digits and points, ">=", "<=",
// "<>" and "max(" are single tokens, "-" is always a token of its own (there are no negative
// literals) and a blank ends a token; every other character is a token by itself.
class TCalcExpr {
public:
    // Lower-cases A-Z and appends "#" as the end marker.
    explicit TCalcExpr(std::string_view formula);

    // The next token; past the end an empty token, and the end flag is set.
    std::string NextToken();
    bool Eof() const { return FEnd; }

private:
    std::string FExpr;
    size_t FLen = 0;
    size_t FPos = 1;  // 1-based
    bool FEnd = false;
};

}  // namespace codedict
