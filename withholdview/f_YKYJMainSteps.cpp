/*
 * Turns fill states and declaration codes into the state numbers that StepLook maps to a style and
 * attention text, keeping nothing between calls.
 */
#include "withholdview/f_YKYJMainSteps.h"

namespace withholdview {

int ScheduleStateOf(const std::vector<std::function<int()>>& fillStates, int* asked) {
    int n = 0;
    for (const auto& state : fillStates) {
        ++n;
        const int s = state();
        // Later lists are not asked once one needs work: 2, 1, 4 gives 3 with `asked` 2, and no
        // lists give 4 with `asked` 0.
        if (s != 2 && s != 4) {
            if (asked) *asked = n;
            return 3;
        }
    }
    if (asked) *asked = n;
    return 4;
}

int DeclareStateOf(int sbfkbz, int sbbz) {
    return sbfkbz == 5 || (sbfkbz == 0 && sbbz == 2) ? 1 : 0;
}

TStepLook StepLook(int step, const TStepStates& states) {
    auto look = [](bool attention, const char* text) {
        return attention ? TStepLook{0, QString::fromUtf8(text)} : TStepLook{1, {}};
    };
    switch (step) {
        case 2: return look(states.CalcState == 1, TextRecalculate);
        case 3: return look(states.ScheduleState == 3, TextScheduleIncomplete);
        case 4: return look(states.DeclareState == 1, TextFetchFeedback);
        default: return {};
    }
}

bool DeclareStepOpen(const std::string& incomeMonth, const QDate& today) {
    // Both texts have six digits, so text order is month order: "202312" < "202401".
    return incomeMonth < today.toString(QStringLiteral("yyyyMM")).toStdString();
}

int StepButtonWidth(int menuWidth, int paddingLeft, int paddingRight, int separatorsWidth) {
    // Integer division drops the remainder: (410 - 5 - 5 - 2) / 4 is 99.
    return (menuWidth - paddingLeft - paddingRight - separatorsWidth) / 4;
}

}  // namespace withholdview
