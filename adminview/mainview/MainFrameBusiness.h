#pragma once

#include <array>
#include <string>
#include <string_view>

#include "adminview/mainview/MainViewWorld.h"

// The declaration state of the current income month per report kind, and which declarations
// still await the tax authority's feedback.
namespace adminview {

inline constexpr const char* StateNotSent = "未报送";
inline constexpr const char* StateInProcess = "处理中";
inline constexpr const char* StateSent = "已报送";
inline constexpr const char* StateDueSoon = "将逾期";
inline constexpr const char* StateOverdue = "已逾期";
inline constexpr int NoDeadline = -999;

// The kinds in the order the window shows them.
inline constexpr std::array<const char*, 3> DeclareKinds = {
    zedur::KindWithholding, zedur::KindRestrictedShares, zedur::KindSpecificIndustry};

// "YYYYMM" of the month before and after (the text given back when it is no month).
std::string PriorMonth(std::string_view month);
std::string FollowingMonth(std::string_view month);

class TMainFrameBusiness {
public:
    explicit TMainFrameBusiness(IMainViewWorld& world) : FWorld(world) {}

    // The three records of the current income month.
    void LoadDeclareInfos();
    // Empty for a kind without a record and for an unknown kind.
    rtl::Ref<zedur::IDeclareInfo> GetDeclareInfo(std::string_view kind) const;
    // A kind the configuration shows whose record has detail rows.
    bool NeedShowDeclareInfo(std::string_view kind);
    bool IsDeclareInfoVisible(zedur::IDeclareInfo& info);
    std::string GetDeclareStateText(std::string_view kind);
    // Whole days from today to the kind's deadline; NoDeadline without one.
    int GetDeadlineDays(std::string_view kind);
    // 0 none sent, 1 some sent, 2 every shown kind sent or in process, 4 nothing to show.
    int GetTotalDeclareState();
    // Adds the previous month's declarations awaiting feedback and those of the latest earlier
    // month that has any; makes the list when it is empty.
    void AcquirePreUnFeedBackInfos(rtl::Ref<zedur::IDeclareInfos>& list, bool clear);
    int GetFeedbackState(bool withPreviousMonth);
    // SB0603 always; the other kinds when the system configuration shows them.
    bool KindShown(std::string_view kind);
    // Whether this layout's store holds the declarations of `month` ("yyyyMM"): those of 2019 on
    // are the current layout's, and this layout shows no state of its own for them.
    static bool MonthServed(std::string_view month);

private:
    std::string StateTextOf(zedur::IDeclareInfo* info, std::string_view kind);

    IMainViewWorld& FWorld;
    std::array<rtl::Ref<zedur::IDeclareInfo>, 3> FInfos;
};

}  // namespace adminview
