#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "payeecore/api/f_NsrTextChecks.h"

// Text checks of person fields over fixed character tables. Characters are compared by code
// point, so a character outside the basic plane never matches an entry. A text that is not
// valid UTF-8 has its bad bytes read as U+FFFD, which no table holds.
namespace payeecore {

// The text holds a character a domestic name must not have: a special character, a bracket,
// "_", "-", ".", a quote, a half- or full-width digit or letter, or a Chinese punctuation mark.
bool CheckExistTSZF_JN(std::string_view text);
// 0 for a valid domestic name; -1 with the reason in `message` when it has a blank (also the
// ideographic space), a character CheckExistTSZF_JN refuses, or fewer than two characters.
int32_t CheckChineseXM(std::string_view name, std::string& message);
// The text holds one of < > & " { } [ ] , : / \ (characters that break the documents the
// names travel in).
bool CheckExistZYZF(std::string_view text);
// The text holds a Chinese character (U+4E00 to U+9FA5).
bool CheckExistHZ(std::string_view text);

}  // namespace payeecore
