#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A person's text that refuses the characters rtl::IsHiddenControl names (controls,
// bidirectional marks, invisible characters, what GBK cannot write), with the name its message
// gives it: every stored text but the key, the write stamp and the authority's feedback.
struct TPersonText {
    const char* Prop;
    const char* Label;
};
const std::vector<TPersonText>& PersonTexts();
// The refusal of `value` as the person's text `prop` when it holds such a character
// (rtl::HasHiddenControl): "人员[证照号码]含有不能显示的字符。" and which character and why
// (rtl::HiddenCharacterNote); empty when it
// holds none or `prop` is no such text. Every road that writes a person's texts refuses with it.
std::string HiddenControlError(std::string_view prop, std::string_view value);
// The first refusal among several (property, value) pairs, as a download writes them.
std::string HiddenControlError(
    std::initializer_list<std::pair<std::string_view, std::string_view>> texts);

}  // namespace payeecore
