#include <cstddef>
#include <cstdint>
#include <string_view>

#include "payeecore/core/f_NsrAnswers.h"

// Every reader of the tax authority's answers about persons, on the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace payeecore::answers;
    (void)ReadFeedbackEnvelope(text);
    (void)ReadFeedbackResult(text);
    (void)ReadIdentityResult(text);
    (void)ReadJsonAnswer(text);
    (void)ReadLookupAnswer(text);
    (void)ReadVerifyAnswer(text);
    return 0;
}
