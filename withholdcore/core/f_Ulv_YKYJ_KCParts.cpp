/*
 * Adds up each deduction part's stored amounts on demand and zeroes them for a row's reset.
 */
#include "withholdcore/core/f_Ulv_YKYJ_KCParts.h"

namespace withholdcore {

// --- TUlv_YKYJ_BQZXKC

rtl::Currency TUlv_YKYJ_BQZXKC::GetBQZXKCHJ() { return FJBYLAOBXF + FJBYLBXF + FSYBXF + FZFGJJ; }

void TUlv_YKYJ_BQZXKC::ClearAmounts() { FJBYLAOBXF = FJBYLBXF = FSYBXF = FZFGJJ = {}; }

// --- TUlv_YKYJ_BQZXFJKC

rtl::Currency TUlv_YKYJ_BQZXFJKC::GetBQZXFJKCHJ() {
    return FZNJYZC + FDBYLZC + FJXJYZC + FSYLRZC + FZFDKLXZC + FZFZJZC;
}

void TUlv_YKYJ_BQZXFJKC::ClearAmounts() {
    FZNJYZC = FDBYLZC = FJXJYZC = FSYLRZC = FZFDKLXZC = FZFZJZC = {};
}

// --- TUlv_YKYJ_BQQTKC

rtl::Currency TUlv_YKYJ_BQQTKC::GetBQQTKCHJ() {
    rtl::Currency sum = FNJ + FQT + FSYJKBX + FSYYLBX;
    // With NJ 100, JCFY 5000 and the rest 0, the sum is 5100 while the flag is set and 100
    // otherwise.
    if (FTJJCFY) sum += FJCFY;
    return sum;
}

void TUlv_YKYJ_BQQTKC::ClearAmounts() { FNJ = FSYJKBX = FSYYLBX = FQT = {}; }

}  // namespace withholdcore
