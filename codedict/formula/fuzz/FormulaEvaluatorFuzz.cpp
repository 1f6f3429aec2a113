#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "codedict/formula/FormulaEvaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        codedict::EvaluateFormula(text);
    } catch (const std::exception&) {
        // Refused: a conversion or arithmetic failure is a valid answer.
    }
    return 0;
}
