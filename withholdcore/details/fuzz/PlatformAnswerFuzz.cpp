// The readers of the insurance platform's answers over any bytes: the credential and the
// policies' member texts.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "withholdcore/details/f_YKYJPlatformCredential.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    std::string text, error;
    withholdcore::details::ParseCredentialAnswer(answer, text, error);
    std::vector<withholdcore::details::TAnswerMembers> policies;
    try {
        withholdcore::details::ReadPolicyAnswer(answer, policies);
    } catch (const std::exception&) {
        // A refused answer: the manager reports it.
    }
    for (const auto& members : policies)
        for (const auto& [key, value] : members) withholdcore::details::PlatformAmount(value);
    return 0;
}
