// libFuzzer target of the JSON answers: any text is parsed as the managers parse an answer
// (refused when it nests too deep), and every member the managers read is taken as text.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rtl/JsonDepth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using TJson = nlohmann::ordered_json;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TJson answer = rtl::ParseOutsideJson<TJson>(text);
    if (!answer.is_discarded() && !rtl::JsonNestingWithin(text)) std::abort();
    if (!answer.is_object()) return 0;
    // Copies and dumps walk the whole document: they must stay within the stack.
    const TJson copy = answer;
    std::string dumped = copy.dump(-1, ' ', false, TJson::error_handler_t::replace);
    for (const char* name : {"type", "errorCode", "errorMessage", "reason", "data", "token"}) {
        auto it = answer.find(name);
        if (it == answer.end()) continue;
        dumped = it->is_string() ? it->get<std::string>()
                                 : it->dump(-1, ' ', false, TJson::error_handler_t::replace);
    }
    return 0;
}
