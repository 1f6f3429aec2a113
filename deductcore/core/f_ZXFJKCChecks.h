#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"

// The field checks of the deduction rows and the record checks of each kind, one table of rules
// each. A rule names the field it judges and answers its failure text, or the empty text when the
// value passes. The texts are listed in the plug-in's README.
namespace deductcore {

enum class TKind : int32_t;

// What a drop-down hands on as a code when nothing was chosen; no field takes it.
inline constexpr const char* ChooseText = "－请选择－";

template <class Intf>
struct TRule {
    const char* Field;
    std::function<std::string(Intf&)> Check;
};

// The rules of a row's fields: the common ones, then those of the row's kind.
const std::vector<TRule<IUlv_ZXFJKC_SBMXB>>& RowRules();

// A record's rules beyond its rows: -1 refusals, then questions (answered 1).
struct TRecordRule {
    const char* Field;
    std::function<std::string(IUlv_ZXFJKC_SBZB&)> Check;
    bool Question = false;
};
const std::vector<TRecordRule>& RecordRules(TKind kind);

// A co-supporter's failure text (name, document kind, number with its check character,
// nationality), empty when the row passes.
std::string CoSupporterError(IUlv_ZXFJKC_GTSYR& row);

// A text field's value as every record takes it: UTF-8 without a character a reader cannot see
// or GBK cannot write (rtl::HasHiddenControl), within the field's length in characters. The
// failure names the field and, for such a character, its place, code and why
// (rtl::HiddenCharacterNote), never echoes the value; empty when it passes. The record and row
// rules run it over every text field.
std::string TextError(std::string_view field, std::string_view text);

// Whether the person's housing-rent and housing-loan validity overlap the record's: the other
// kind's stored record of the year is read. Throws rtl::Exception when the read fails.
bool OverlapsOtherHousing(TKind kind, IUlv_ZXFJKC_SBZB& record);

}  // namespace deductcore
