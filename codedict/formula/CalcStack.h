#pragma once

#include <string>
#include <utility>
#include <vector>

namespace codedict {

// A stack of texts for the evaluator. Reading an empty stack gives an empty text instead of
// failing: malformed formulas then end in a conversion failure rather than a crash.
class TCalcStack {
public:
    void Push(std::string text) { FItems.push_back(std::move(text)); }
    // The last pushed text, or an empty text.
    std::string Top() const { return FItems.empty() ? std::string() : FItems.back(); }
    // Top, then removes it.
    std::string Pop() {
        if (FItems.empty()) return {};
        std::string text = std::move(FItems.back());
        FItems.pop_back();
        return text;
    }
    bool Empty() const { return FItems.empty(); }

private:
    std::vector<std::string> FItems;
};

}  // namespace codedict
