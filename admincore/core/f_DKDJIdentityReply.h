#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The tax authority's answers to the identity requests (J069, J071, J072), read without the
// services so that any outside text can be thrown at it.
namespace admincore {

// Outside answers larger than this are refused unread; a QR code's content is a short link.
inline constexpr size_t MaxIdentityReplyBytes = 256 * 1024;
// The companies one person may act for; more is not a real answer.
inline constexpr size_t MaxIdentityCompanies = 10000;

struct TIdentityReply {
    // The answer is a JSON object with a "data" object.
    bool HasData = false;
    // Texts of "data"; absent members are empty.
    std::string Zrrdah, Xm, Ewm, Wybs, Status;
    // "qylb" of "data" is an array.
    bool HasCompanies = false;
    // Its entries trimmed, in order; empty when an entry is no text.
    std::vector<std::string> Companies;
    // Why the array could not be taken (an entry that is no text, too many entries).
    std::string CompaniesError;
};

TIdentityReply ReadIdentityReply(std::string_view text);

// The "errorCode" of a refused answer as text; empty when the text is no JSON object.
std::string ReadIdentityErrorCode(std::string_view text);

}  // namespace admincore
