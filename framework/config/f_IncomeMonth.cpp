#include "framework/config/f_IncomeMonth.h"

#include "rtl/Text.h"

namespace framework {

bool IsWorkableSDYF(std::string_view sdyf, std::string_view firstMonth, rtl::TDateTime today) {
    if (sdyf.size() != 6) return false;
    for (char c : sdyf)
        if (c < '0' || c > '9') return false;
    const int month = (sdyf[4] - '0') * 10 + (sdyf[5] - '0');
    if (month < 1 || month > 12 || sdyf < FirstSDYF) return false;
    if (firstMonth.size() == 6 && sdyf < firstMonth) return false;
    return sdyf.substr(0, 4) <= rtl::IntToStr(rtl::YearOf(today));
}

}  // namespace framework
