#pragma once

#include <string>
#include <string_view>
#include <vector>

// Pinyin initials of Chinese texts, for finding persons by typing the initial letters of their
// names ("zs" finds 张三). Characters with several readings have several candidate initials.
namespace pinyin {

// Candidate initials of the GBK character `lead` `trail`: its lower-case letters (one to three),
// or only the first with FirstOnly. A code outside the tables, or a character of them that has no
// reading, gives the character itself as UTF-8.
// Throws rtl::EConvertError when such a code is not a GBK character at all.
std::string GetPYInitial(unsigned char lead, unsigned char trail, bool FirstOnly);

// Candidates of each character of the UTF-8 `text`, in order; every candidate is one code point:
// an initial letter, an ASCII character as it is (case kept), or a character without initials
// itself. Invalid UTF-8 bytes count as U+FFFD.
std::vector<std::u32string> GetPYCandidates(std::string_view text);

// Every variant of the initials of the UTF-8 `text` as delimited text: "cl,zl,cy,zy" for 长乐.
// The variant count is the product of the candidate counts and is not limited; to test typed
// text against a name use MatchPYInitials, which builds no variants.
std::string GetPYInitialsList(std::string_view text);

// True when `typed` occurs in some variant of the initials of `name` (ASCII case ignored). Works
// on the candidates directly: time grows with the lengths of both texts, memory with the name's
// candidates only. Empty `typed` matches every name.
bool MatchPYInitials(std::string_view typed, std::string_view name);
// The same against candidates from GetPYCandidates, for callers that keep them per name.
bool MatchPYInitials(std::string_view typed, const std::vector<std::u32string>& candidates);

}  // namespace pinyin
