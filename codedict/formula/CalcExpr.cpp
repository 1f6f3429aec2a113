#include "codedict/formula/CalcExpr.h"

#include "rtl/Text.h"

namespace codedict {

namespace {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Whether the character `next` continues the token `token`.
bool CanJoin(const std::string& token, char next) {
    if (token.empty()) return true;  // skips leading blanks
    std::string joined = token + next;
    if (joined.find('-', 1) != std::string::npos) return false;
    if (IsNumberChar(token.back()) && IsNumberChar(next)) return true;
    if (joined == ">=" || joined == "<=" || joined == "<>") return true;
    return std::string_view("max(").find(joined) != std::string_view::npos;
}

}  // namespace

TCalcExpr::TCalcExpr(std::string_view formula) : FExpr(rtl::LowerCase(formula) + "#") {
    FLen = FExpr.size();
}

std::string TCalcExpr::NextToken() {
    if (FPos > FLen) {
        FEnd = true;
        return {};
    }
    char first = FExpr[FPos - 1];
    std::string token = IsBlankOrControl(first) ? std::string() : std::string(1, first);
    ++FPos;
    while (FPos <= FLen) {
        char next = FExpr[FPos - 1];
        if (!CanJoin(token, next)) break;
        // Only blanks are dropped here; a control character joining an empty token stays and
        // later fails as an operand.
        if (next != ' ') token += next;
        ++FPos;
    }
    return token;
}

}  // namespace codedict
