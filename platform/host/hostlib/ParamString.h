#pragma once

#include <string>
#include <string_view>
#include <vector>

// The parameter strings of the entry plug-ins' exports and frame messages: pairs name "=" value,
// each ended by ";" (the last may lack it), names compared without regard to case, "=" inside a
// value written "&eq%" and ";" written "&lim%".
namespace shellview {

// Every occurrence of `from` replaced by `to`; without `caseSensitive` ASCII case is ignored.
std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to,
                        bool caseSensitive);
std::string EscapeParamValue(std::string_view value);
// Appends the pieces between ";" to `pieces`; empty pieces are skipped.
void SplitParamString(std::string_view text, std::vector<std::string>& pieces);
// Sets `name` to `value` (escaped). A found pair is replaced in place and the whole text rebuilt
// with ";" after every pair; a new pair is appended with no ";" after it.
std::string SetParamValue(std::string_view text, std::string_view name, std::string_view value);
// The text without the first pair named `name`, rebuilt with ";" after every pair; unchanged
// when there is no such pair.
std::string DeleteParamValue(std::string_view text, std::string_view name);
// The unescaped value of the first pair named `name`; empty when absent.
std::string GetParamValue(std::string_view text, std::string_view name);

}  // namespace shellview
