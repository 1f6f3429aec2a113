#pragma once

#include <string>
#include <string_view>

// How the operator's local password is kept: a salted slow hash, never the password.
//     "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>"
// PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes with a fresh random salt per stored value.
namespace admincore {

// A new stored form of `password`; a new salt every call.
// Throws rtl::Exception when no random bytes are available.
std::string HashCZYPassword(std::string_view password);

// True when `stored` is in the hashed form (whether or not it matches).
bool IsHashedCZYPassword(std::string_view stored);

// True when `stored` is the hashed form of `password`. A malformed stored value, or one whose
// iteration count lies outside the accepted range, never matches.
bool VerifyCZYPassword(std::string_view password, std::string_view stored);

}  // namespace admincore
