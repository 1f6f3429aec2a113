#include "codedict/formula/FormulaEvaluator.h"

#include <algorithm>
#include <array>
#include <vector>

#include "codedict/formula/CalcExpr.h"
#include "codedict/formula/CalcStack.h"
#include "codedict/formula/FormulaNumber.h"

namespace codedict {

namespace {

// Operator indexes as the precedence table orders them (1-based).
constexpr std::array<std::string_view, 17> kOperators = {
    "+", "-", "*", "/", "(", ")", "#", ">", "<", ">=", "<=", "=", "<>", "&", ":", ",", "max("};

// Rows: operator on top of the stack; columns: incoming operator; both in index order.
// S shift, M match, R reduce.
constexpr std::array<std::string_view, 17> kPrecedence = {
    "RRSSSRRRRRRRRRRRS",  // +
    "RRSSSRRRRRRRRRRRS",  // -
    "RRRRSRRRRRRRRRRRS",  // *
    "RRRRSRRRRRRRRRRRS",  // /
    "SSSSSMRSSSSSSSSSS",  // (
    "RRRRMRRRRRRRRRRRM",  // )
    "SSSSSSSSSSSSSSSSS",  // #
    "SSSSSRRRRRRRRRRRS",  // >
    "SSSSSRRRRRRRRRRRS",  // <
    "SSSSSRRRRRRRRRRRS",  // >=
    "SSSSSRRRRRRRRRRRS",  // <=
    "SSSSSRRRRRRRRRRRS",  // =
    "SSSSSRRRRRRRRRRRS",  // <>
    "SSSSSRRSSSSSSRRRS",  // &
    "SSSSSRRSSSSSSSRRS",  // :
    "SSSSSMRSSSSSSSSSS",  // ,
    "SSSSSMRSSSSSSSSSS",  // max(
};

constexpr int kMaxArguments = 20;

int OperatorIndex(std::string_view token) {
    for (size_t i = 0; i < kOperators.size(); ++i)
        if (kOperators[i] == token) return static_cast<int>(i) + 1;
    return -1;
}

char Action(std::string_view top, std::string_view incoming) {
    int row = OperatorIndex(top);
    int column = OperatorIndex(incoming);
    if (row < 0 || column < 0) return 'R';
    return kPrecedence[row - 1][column - 1];
}

const char* Truth(bool b) { return b ? "1" : "0"; }

// Applies a binary operator; an unknown one (only in malformed texts) repeats `previous`.
std::string Apply(std::string_view op, const std::string& a, const std::string& b,
                  const std::string& previous) {
    if (op == "+") {
        if (!a.empty() && !b.empty()) return ExtendedToText(TextToExtended(a) + TextToExtended(b));
        if (a.empty() && b.empty()) return "0";
        return a + b;  // unary plus keeps the operand's text
    }
    if (op == "-") {
        if (a.empty()) return ExtendedToText(-TextToExtended(b));
        return ExtendedToText(TextToExtended(a) - TextToExtended(b));
    }
    if (op == "*") return ExtendedToText(TextToExtended(a) * TextToExtended(b));
    if (op == "/") {
        long double left = TextToExtended(a);
        long double right = TextToExtended(b);
        if (right == 0) throw EFormulaError("Floating point division by zero");
        return ExtendedToText(left / right);
    }
    if (op == ">") return Truth(TextToExtended(a) > TextToExtended(b));
    if (op == "<") return Truth(TextToExtended(a) < TextToExtended(b));
    if (op == ">=") return Truth(TextToExtended(a) >= TextToExtended(b));
    if (op == "<=") return Truth(TextToExtended(a) <= TextToExtended(b));
    if (op == "=") return Truth(TextToExtended(a) == TextToExtended(b));
    if (op == "<>") return Truth(TextToExtended(a) != TextToExtended(b));
    if (op == "&") {
        if (TextToExtended(a) == 0) return "0";
        return Truth(TextToExtended(b) != 0);
    }
    if (op == ":") return TextToExtended(a) != 0 ? b : std::string("0");
    return previous;
}

// max( compares in double precision, as its arguments are read as doubles.
std::string CallFunction(std::string_view name, const std::vector<std::string>& args) {
    if (name != "max(" || args.empty()) return {};
    double best = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        double v = static_cast<double>(TextToExtended(args[i]));
        best = i == 0 ? v : std::max(best, v);
    }
    return ExtendedToText(best);
}

}  // namespace

std::string EvaluateFormula(std::string_view formula) {
    long double whole = 0;
    if (TryTextToExtended(formula, whole)) return std::string(formula);

    TCalcExpr expr(formula);
    TCalcStack operators;
    TCalcStack values;
    std::string previous;  // result of the last operator applied
    operators.Push("#");
    std::string token = expr.NextToken();
    while (!(token == "#" && operators.Top() == "#") && !expr.Eof()) {
        if (OperatorIndex(token) < 0) {
            values.Push(token);
            token = expr.NextToken();
            continue;
        }
        switch (Action(operators.Top(), token)) {
            case 'S':
                operators.Push(token);
                token = expr.NextToken();
                break;
            case 'M': {
                std::string x = operators.Pop();
                if (x != "(") {
                    int count = 1;
                    while (x == ",") {
                        ++count;
                        x = operators.Pop();
                    }
                    if (x != "max(") count = 0;
                    if (count > kMaxArguments) throw EFormulaError("Too many arguments of max(");
                    std::vector<std::string> args(count);
                    for (int i = count - 1; i >= 0; --i) args[i] = values.Pop();
                    values.Push(CallFunction(x, args));
                }
                token = expr.NextToken();
                break;
            }
            default: {
                // A ")" closing a "," outside max( pops down through the end marker; with no
                // operator left the same token would be compared forever, so stop here.
                if (operators.Empty()) return values.Top();
                std::string op = operators.Pop();
                std::string b = values.Pop();
                std::string a = values.Pop();
                previous = Apply(op, a, b, previous);
                values.Push(previous);
                break;
            }
        }
    }
    return values.Top();
}

}  // namespace codedict
