#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <string>
#include <vector>

// The rules of the main view's step bar, apart from any window.
namespace withholdview {

// 4: every schedule complete or not needed; 3: some schedule needs work; 0: not computed.
// CalcState 1: persons await (re)calculation. DeclareState 1: the declaration awaits feedback.
struct TStepStates {
    int ScheduleState = 0;
    int CalcState = 0;
    int DeclareState = 0;
};

// The look of a step button: style index and attention text.
struct TStepLook {
    int Style = 1;
    QString TextEx;
};

inline constexpr const char* TextScheduleIncomplete = "(有附表待完善)";
inline constexpr const char* TextRecalculate = "(请重新计税)";
inline constexpr const char* TextFetchFeedback = "(请及时获取反馈)";
inline constexpr const char* TextBeforeDeclarePeriod =
    "今天还未到法定申报期，您无法提交申报表，请于法定申报期内办理申报。";

// The schedule state from the fill states of the lists in the order they are asked: 4 when all
// are 2 or 4; 3 at the first other one. `asked` receives how many lists were asked.
int ScheduleStateOf(const std::vector<std::function<int()>>& fillStates, int* asked = nullptr);
// 1 when the declaration is being processed (SBFKBZ 5) or declared without feedback.
int DeclareStateOf(int sbfkbz, int sbbz);
// Steps 1..4; step 1 never carries attention.
TStepLook StepLook(int step, const TStepStates& states);
// Step 4 is open when the income month lies before today's month (texts "YYYYMM" compared).
bool DeclareStepOpen(const std::string& incomeMonth, const QDate& today);
// The width of each of the four step buttons.
int StepButtonWidth(int menuWidth, int paddingLeft, int paddingRight, int separatorsWidth);

}  // namespace withholdview
