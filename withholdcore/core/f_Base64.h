#pragma once

#include <string>
#include <string_view>

namespace withholdcore {

// Decodes Base64 of the standard alphabet with "=" padding into bytes: three bytes for every four
// characters, less one for each padding character. Strict: a length that is not a multiple of
// four, a character outside the alphabet (line breaks and blanks included) or "=" anywhere but in
// the last two places gives the empty text. Never throws.
std::string Base64DecodeStr(std::string_view text);

}  // namespace withholdcore
