// libFuzzer target of the import texts: any rule is split within its bounds, and any text taken
// for a row's error or cell list is read or left as it was, never read outside; what the lists
// write reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "payeecore/core/f_NsrImportText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto elements = payeecore::SplitImportRule(input);
    if (elements.size() > payeecore::MaxImportRuleElements) std::abort();
    for (const auto& element : elements) {
        if (element.empty()) std::abort();
        (void)payeecore::RuleCaption(element);
    }
    (void)payeecore::ErrorDetailsText(input);
    (void)payeecore::FirstRowId(input);
    const std::string added = payeecore::AddRowError(input, 4, "错误", "XM");
    if (added != input && payeecore::AddRowError(added, 9, "again", "XM") != added) std::abort();
    (void)payeecore::SetRowIds(input, 3);
    (void)payeecore::AddCellValue(input, 1, 2, input);
    return 0;
}
