#pragma once

#include <string_view>

#include "rtl/DateTime.h"

// The income months the system works in, as the client offers them to a user.
namespace framework {

// Periods before the first month of the current tax law are never worked in.
inline constexpr const char* FirstSDYF = "201901";

// Whether `sdyf` is an income month a user may choose: "YYYYMM" of a month, not before FirstSDYF
// nor before `firstMonth` (the system's first workable month "YYYYMM", ISysConfig's XTZXKYNY;
// empty: none), and in no year after `today`'s (the month picker offers none).
bool IsWorkableSDYF(std::string_view sdyf, std::string_view firstMonth, rtl::TDateTime today);

}  // namespace framework
