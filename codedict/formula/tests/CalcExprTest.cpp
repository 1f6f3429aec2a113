#include "codedict/formula/CalcExpr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codedict {
namespace {

std::vector<std::string> Tokens(const std::string& text) {
    TCalcExpr expr(text);
    std::vector<std::string> tokens;
    for (std::string t = expr.NextToken(); !expr.Eof(); t = expr.NextToken()) tokens.push_back(t);
    return tokens;
}

TEST(TCalcExpr, SplitsTextIntoTokens) {
    struct Case {
        const char* Text;
        std::vector<std::string> Tokens;
    } cases[] = {
        {"1+2*3", {"1", "+", "2", "*", "3", "#"}},
        {"12.50/0.2", {"12.50", "/", "0.2", "#"}},
        {"MAX(1, 25)", {"max(", "1", ",", "25", ")", "#"}},
        {"a>=b<=c<>d", {"a", ">=", "b", "<=", "c", "<>", "d", "#"}},
        {"=<", {"=", "<", "#"}},
        // "-" always stands alone: there are no negative literals.
        {"3*-2", {"3", "*", "-", "2", "#"}},
        {"--1", {"-", "-", "1", "#"}},
        // A blank ends a number; leading blanks are skipped.
        {"12 34", {"12", "34", "#"}},
        {"   7  ", {"7", "#"}},
        {"1.2.3", {"1.2.3", "#"}},
        // Letters stay together only as pieces of "max(".
        {"ab", {"a", "b", "#"}},
        {"ax", {"ax", "#"}},
        {"x(", {"x(", "#"}},
        {"max (", {"max", "(", "#"}},
        {"max(max(", {"max(", "max(", "#"}},
        {"", {"#"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Tokens(c.Text), c.Tokens);
    }
}

TEST(TCalcExpr, SetsTheEndFlagOnlyPastTheEndMarker) {
    TCalcExpr expr("5");
    EXPECT_EQ(expr.NextToken(), "5");
    EXPECT_EQ(expr.NextToken(), "#");
    EXPECT_FALSE(expr.Eof());
    EXPECT_EQ(expr.NextToken(), "");
    EXPECT_TRUE(expr.Eof());
}

}  // namespace
}  // namespace codedict
