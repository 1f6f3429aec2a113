// libFuzzer target of the reader of the tax authority's answer files to a declaration: any text
// is read without reading outside it, and what it gives stays within the limits it checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "withholdcore/declare/f_YKYJDeclareAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace withholdcore;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const TAnswerFile file = ReadAnswerFile(input);
    if (file.Entries.size() > MaxAnswerEntries) std::abort();
    if (file.TooMany && !file.Entries.empty()) std::abort();
    if (file.Kind == TAnswerKind::Illegal && !file.Entries.empty()) std::abort();
    for (const TAnswerEntry& entry : file.Entries) {
        if (entry.Fields.size() > MaxAnswerFields) std::abort();
    }
    const auto [digest, wysbh] = SplitAnswerFileName(input);
    if (digest.size() + wysbh.size() > input.size()) std::abort();
    (void)TranslateAnswerMessage(input, "51");
    (void)TranslateAnswerMessage(input, "3502");
    return 0;
}
