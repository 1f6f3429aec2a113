/*
 * Decides which declaration kinds the main view shows, which state text each one has, and the
 * single number that sums them up. LoadDeclareInfos fills a cache with one record per kind for the
 * current month; the questions asked by kind read it, so it must run before them and again after
 * the month changes. The summing and visibility methods log a standard exception and fall back to
 * a plain answer, while the deadline and state-text methods let it through.
 */
#include "adminview/mainview/MainFrameBusiness.h"

#include <exception>

#include "rtl/Exceptions.h"

namespace adminview {

namespace {

std::string ShiftMonth(std::string_view month, int delta) {
    // Counting from the first of the month keeps the day valid in every month, and the year
    // follows: "201901" less one is "201812". Text that is no month comes back unchanged.
    const QDate first = QDate::fromString(QString::fromUtf8(month.data(), month.size()) + "01",
                                          "yyyyMMdd");
    if (!first.isValid()) return std::string(month);
    return first.addMonths(delta).toString("yyyyMM").toStdString();
}

// A declaration still in process counts as sent for the totals.
bool IsSentText(const std::string& text) { return text == StateSent || text == StateInProcess; }

// Traces a business operation by its qualified name.
class TTrace {
public:
    // Enter here and Leave in the destructor stay paired on every return. Methods create the
    // object outside their try block so that the handler can still use it.
    TTrace(IMainViewWorld& world, std::string name) : FWorld(world), FName(std::move(name)) {
        FWorld.Enter(FName);
    }
    ~TTrace() { FWorld.Leave(FName); }
    void Failed(const std::exception& e) { FWorld.Log("[" + FName + "]" + e.what()); }

private:
    IMainViewWorld& FWorld;
    std::string FName;
};

// The all-sent and none-shown bookkeeping over the shown kinds or records.
struct TSentTally {
    bool AllSent = true, NoneShown = true;
    void Add(const std::string& stateText, int& result) {
        NoneShown = false;
        if (IsSentText(stateText))
            result = 1;
        else
            AllSent = false;
    }
    // 4 when nothing was added, 2 when all were sent, otherwise the running result: one sent and
    // one overdue give 1, two overdue give 0.
    int Final(int result) const { return NoneShown ? 4 : AllSent ? 2 : result; }
};

}  // namespace

std::string PriorMonth(std::string_view month) { return ShiftMonth(month, -1); }
std::string FollowingMonth(std::string_view month) { return ShiftMonth(month, 1); }

// The month is read once, so all slots belong to the same one. Slot i holds the record of
// DeclareKinds[i], or nothing.
void TMainFrameBusiness::LoadDeclareInfos() {
    auto info = FWorld.SBInfo();
    const std::string month = info->CurrentSDYF();
    for (size_t i = 0; i < DeclareKinds.size(); ++i)
        FInfos[i] = info->FindDeclare(month, DeclareKinds[i]);
}

// An unknown kind and a kind without a record both give an empty reference.
rtl::Ref<zedur::IDeclareInfo> TMainFrameBusiness::GetDeclareInfo(std::string_view kind) const {
    for (size_t i = 0; i < DeclareKinds.size(); ++i)
        if (kind == DeclareKinds[i]) return FInfos[i];
    return {};
}

// Comparing as text works because "YYYYMM" has a fixed width: "201812" is served, "201901" is not.
bool TMainFrameBusiness::MonthServed(std::string_view month) { return month < "201901"; }

// Only these two kinds depend on the configuration, and each needs exactly "1"; other kinds pass.
bool TMainFrameBusiness::KindShown(std::string_view kind) {
    if (kind == zedur::KindRestrictedShares) return FWorld.SysConfig("ShowXSG") == "1";
    if (kind == zedur::KindSpecificIndustry) return FWorld.SysConfig("ShowTDHY") == "1";
    return true;
}

bool TMainFrameBusiness::NeedShowDeclareInfo(std::string_view kind) {
    TTrace trace(FWorld, "TMainFrameBusiness.NeedShowDeclareInfo");
    try {
        if (!KindShown(kind)) return false;
        auto info = GetDeclareInfo(kind);
        return info && info->DetailCount() > 0;
    } catch (const std::exception& e) {
        trace.Failed(e);
        return false;
    }
}

// The same test for a record at hand, which the cache of the current month need not contain.
bool TMainFrameBusiness::IsDeclareInfoVisible(zedur::IDeclareInfo& info) {
    try {
        return KindShown(info.Kind()) && info.DetailCount() > 0;
    } catch (const std::exception& e) {
        FWorld.Log(std::string("[TMainFrameBusiness.IsDeclareInfoVisible]") + e.what());
        return false;
    }
}

// Signed days from today: 1 for tomorrow, 0 for today, -1 for yesterday. An empty deadline is an
// answer of its own, a malformed one throws.
int TMainFrameBusiness::GetDeadlineDays(std::string_view kind) {
    const std::string deadline = FWorld.CodeDict()->Deadline(kind);
    if (deadline.empty()) return NoDeadline;
    const QDate date = QDate::fromString(QString::fromStdString(deadline), "yyyy-MM-dd");
    if (!date.isValid()) throw rtl::Exception("申报期限不是有效的日期：" + deadline);
    return static_cast<int>(FWorld.Today().daysTo(date));
}

std::string TMainFrameBusiness::StateTextOf(zedur::IDeclareInfo* info, std::string_view kind) {
    if (!info) return StateNotSent;
    // Once the submit mark is 2 the process state decides alone, and the deadline is not looked
    // up.
    if (info->SubmitMark() == 2) {
        const int32_t state = info->ProcessState();
        return state == 0 || state == 1 || state == 5 ? StateInProcess : StateSent;
    }
    const int days = GetDeadlineDays(kind);
    // NoDeadline is tested by name so that it is not taken for a count of days. Three days left is
    // still plain "not sent", two down to zero is due soon, and below zero is overdue.
    if (days == NoDeadline || days > 2) return StateNotSent;
    return days >= 0 ? StateDueSoon : StateOverdue;
}

std::string TMainFrameBusiness::GetDeclareStateText(std::string_view kind) {
    return StateTextOf(GetDeclareInfo(kind).Get(), kind);
}

int TMainFrameBusiness::GetTotalDeclareState() {
    TTrace trace(FWorld, "TMainFrameBusiness.GetTotalDeclareState");
    int result = 0;
    TSentTally tally;
    try {
        for (const char* kind : DeclareKinds)
            if (NeedShowDeclareInfo(kind)) tally.Add(GetDeclareStateText(kind), result);
        return tally.Final(result);
    } catch (const std::exception& e) {
        // The result so far stands: 1 if a sent kind came before the failure, else 0.
        trace.Failed(e);
        return result;
    }
}

// Adds to the caller's list, or makes one if it is empty. After a failure the list keeps what was
// added so far, and may still be empty if the failure came early.
void TMainFrameBusiness::AcquirePreUnFeedBackInfos(rtl::Ref<zedur::IDeclareInfos>& list,
                                                   bool clear) {
    TTrace trace(FWorld, "TMainFrameBusiness.AcquirePreUnFeedBackInfos");
    try {
        auto info = FWorld.SBInfo();
        if (!list) list = info->NewDeclareInfos();
        if (clear) list->Clear();
        std::string month = PriorMonth(info->CurrentSDYF());
        auto all = FWorld.DeclareData()->AllDeclares();
        // The walk relies on later months coming first; in another order the break below would
        // lose records.
        all->Sort("SDYF", true);
        bool earlierTaken = false;
        for (int32_t i = 0; i < all->Count(); ++i) {
            auto record = all->Item(i);
            const std::string sdyf = record->SDYF();
            if (sdyf > month) continue;
            const int32_t state = record->ProcessState(), pay = record->PayState();
            const bool pending = record->SubmitMark() == 2 && (state == 3 || state == 5) &&
                                 (pay == 0 || pay == 3);
            if (sdyf < month) {
                // Only one earlier month is taken; whatever lies before it ends the walk.
                if (earlierTaken) break;
                if (!pending) continue;
                // Lowering the limit lets further records of this month pass as equals. With
                // 201812 current, the pending records of 201811 are taken, then those of 201809 if
                // it is the next month with one, and a record of 201807 ends the walk.
                month = sdyf;
                earlierTaken = true;
            }
            if (pending) list->Add(record);
        }
    } catch (const std::exception& e) {
        trace.Failed(e);
    }
}

// The earlier months matter only while the current month's total is 0; a total of 1, 2 or 4 is
// returned as it is.
int TMainFrameBusiness::GetFeedbackState(bool withPreviousMonth) {
    int result = GetTotalDeclareState();
    if (result != 0 || !withPreviousMonth || FWorld.SysConfig("isNeedPreMonthFeedBack") != "1")
        return result;
    rtl::Ref<zedur::IDeclareInfos> list;
    AcquirePreUnFeedBackInfos(list, true);
    if (!list) return result;
    if (list->Count() > 0) result = 1;
    TSentTally tally;
    for (int32_t i = 0; i < list->Count(); ++i) {
        auto record = list->Item(i);
        // Listed records all carry submit mark 2, so their text comes from the process state: 3
        // reads as sent, 5 as in process.
        if (IsDeclareInfoVisible(*record))
            tally.Add(StateTextOf(record.Get(), record->Kind()), result);
    }
    return tally.Final(result);
}

}  // namespace adminview
