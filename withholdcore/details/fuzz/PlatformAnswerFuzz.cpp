// The readers of the insurance platform's answers over any bytes: the credential and both kinds
// of policies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "withholdcore/details/f_YKYJPlatformCredential.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    std::string text, error;
    withholdcore::details::ParseCredentialAnswer(answer, text, error);
    std::vector<withholdcore::details::TPlatformPolicy> policies;
    using withholdcore::details::TPolicyKind;
    for (TPolicyKind kind : {TPolicyKind::Health, TPolicyKind::Pension})
        withholdcore::details::ParsePolicies(kind, answer, policies, error);
    return 0;
}
