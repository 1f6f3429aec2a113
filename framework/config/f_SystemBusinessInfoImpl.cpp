#include "framework/config/f_SystemBusinessInfoImpl.h"

#include "framework/config/f_IncomeMonth.h"

#include <exception>
#include <optional>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_Debug.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace framework {

namespace {

constexpr const char* FirstMonth = FirstSDYF;
constexpr const char* FirstYear = "2019";
constexpr const char* SwitchName = "TSystemBusinessInfo.SwitchSDYF";

// A guarded accessor answers empty when no loaded library offers the service; the switch
// cannot go on without it.
template <class I>
rtl::Ref<I> Required(rtl::Ref<I> service, const char* failureText) {
    if (!service) throw rtl::Exception(failureText);
    return service;
}

}  // namespace

int32_t TSystemBusinessInfo::Init() {
    return RunGuarded(GetErrorInfo().Get(), "TSystemBusinessInfo.Init", [&] {
        const rtl::TDateTime now = FClock();
        SetDQYF(rtl::FormatDateTime("yyyymm", now));

        std::string kjyf = rtl::FormatDateTime("yyyymm", rtl::IncMonth(now, -1));
        if (kjyf < FirstMonth) kjyf = FirstMonth;
        SetKJYF(kjyf);
        // The first income month is stored as it is: nobody can have followed it yet.
        FSDYF = FKJYF;

        // Before July the income year is still the previous one.
        const int year = rtl::YearOf(now);
        std::string sdnf = rtl::IntToStr(rtl::MonthOf(now) <= 6 ? year - 1 : year);
        if (sdnf < FirstYear) sdnf = FirstYear;
        SetSDNF(sdnf);
    });
}

bool TSystemBusinessInfo::SwitchSDYF(std::string_view newSDYF,
                                     rtl::Ref<svclib::IProgressView> progress) {
    TDebugScope scope(SwitchName);
    // Accepted for the callers' sake; the switch shows no progress.
    [[maybe_unused]] const auto view = ProgressViewOrDefault(std::move(progress));
    const std::string oldSDYF = FSDYF;
    const std::string month(newSDYF);

    TFollowers followed;
    bool result = false;
    std::optional<std::string> failure;
    try {
        result = DoSwitch(oldSDYF, month, followed);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = std::string();
    }
    if (!result) FollowOldMonth(oldSDYF, month, followed);
    if (failure) ReportGuardedError(GetErrorInfo().Get(), SwitchName, *failure);
    return result;
}

bool TSystemBusinessInfo::DoSwitch(const std::string& oldSDYF, const std::string& newSDYF,
                                   TFollowers& followed) {
    SetSDYF(newSDYF);

    auto dictionaries = GetCodeDictService();
    followed.Dictionaries = true;
    if (dictionaries->UpdateAllDict(0) != 0) {
        GetErrorInfo()->Assign(dictionaries->GetErrorInfo().Get());
        return false;
    }

    if (oldSDYF != newSDYF) {
        auto persons = Required(NsrMonthFollower(), "创建纳税人管理接口失败！");
        followed.Persons = true;
        if (persons->ChangeSDYF(newSDYF) != 0) {
            GetErrorInfo()->Assign(persons->GetErrorInfo().Get());
            return false;
        }
    }

    // The item managers reload their rows on demand; resetting them is all they need.
    Required(YKYJCategoryReset(), "创建所得项目管理接口失败！")->ReSet();
    // The managers of the other sub-applications are outside modules: a host without them has
    // no rows of theirs to reset, so their absence is logged by the accessors and passed over.
    if (auto other = CategoryManager()) other->ReSet();
    if (auto other = Ulv_FJM_CategoryManager()) other->ReSet();
    return true;
}

void TSystemBusinessInfo::FollowOldMonth(const std::string& oldSDYF, const std::string& newSDYF,
                                         const TFollowers& followed) {
    SetSDYF(oldSDYF);
    // A switch to the month already current left nothing on another month.
    if (oldSDYF == newSDYF) return;
    try {
        if (followed.Persons) {
            auto persons = NsrMonthFollower();
            if (persons && persons->ChangeSDYF(oldSDYF) != 0)
                DebugLogError("[" + std::string(SwitchName) + "]" +
                              persons->GetErrorInfo()->GetErrorMsg());
        }
        if (followed.Dictionaries) {
            auto dictionaries = GetCodeDictService();
            if (dictionaries->UpdateAllDict(0) != 0)
                DebugLogError("[" + std::string(SwitchName) + "]" +
                              dictionaries->GetErrorInfo()->GetErrorMsg());
        }
    } catch (const std::exception& e) {
        DebugLogError("[" + std::string(SwitchName) + "]" + e.what());
    }
}

}  // namespace framework
