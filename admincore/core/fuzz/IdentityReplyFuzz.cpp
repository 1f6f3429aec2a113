// libFuzzer target of the identity answers: any text is read or refused, the company list stays
// within its bound and holds no untrimmed entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "admincore/core/f_DKDJIdentityReply.h"
#include "rtl/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reply = admincore::ReadIdentityReply(text);
    if (reply.Companies.size() > admincore::MaxIdentityCompanies) std::abort();
    if (!reply.HasCompanies && !reply.Companies.empty()) std::abort();
    for (const auto& company : reply.Companies)
        if (company != rtl::Trim(company)) std::abort();
    admincore::ReadIdentityErrorCode(text);
    return 0;
}
