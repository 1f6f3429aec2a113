/*
 * Reaches the month's schedule managers and its declaration record through the category manager,
 * which is fetched anew for each request. Constructing TScheduleManagers fills all three
 * references or throws, so Init uses them without null checks. CarryForwardForCurrentMonth
 * computes the flag that Init takes as `carryForward`.
 */
#include "withholdview/f_YKYJScheduleMgrs.h"

#include "framework/f_Accessors.h"
#include "rtl/Exceptions.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"

namespace withholdview {

using namespace withholdcore;

namespace {
rtl::Ref<IUlv_YKYJ_CategoryManager> Category() {
    rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
    if (!category) throw rtl::Exception("创建所得项目管理接口失败！");
    return category;
}
}  // namespace

TScheduleManagers::TScheduleManagers() {
    auto category = Category();
    category->GetJMXXManager(Reduction);
    category->GetSYJKBXManager(Health);
    category->GetSYYLBXManager(Pension);
    if (!Reduction || !Health || !Pension) throw rtl::Exception("创建附表管理接口失败！");
}

bool TScheduleManagers::Init(const std::string& sdyf, bool carryForward,
                             const std::function<void(const std::string&)>& onFailure,
                             bool stopAtFirst) {
    bool ok = true;
    // Answers whether to go on, not whether the call succeeded: without `stopAtFirst` a failure
    // clears `ok` and the next manager still gets its turn.
    auto step = [&](int32_t result, framework::IErrorInfo* error) {
        if (result == 0) return true;
        ok = false;
        onFailure(error ? error->GetErrorMsg() : std::string());
        return !stopAtFirst;
    };
    if (!step(Reduction->Init(sdyf), Reduction->GetLastError().Get())) return false;
    if (!step(Health->Init(sdyf, 0, carryForward), Health->GetLastError().Get())) return false;
    step(Pension->Init(sdyf, carryForward ? 1 : 0), Pension->GetLastError().Get());
    return ok;
}

bool TScheduleManagers::Init(const std::string& sdyf, bool carryForward, std::string& failure) {
    // `failure` is written only when a step fails; on success it keeps what the caller had in it.
    return Init(sdyf, carryForward, [&](const std::string& text) { failure = text; }, true);
}

rtl::Ref<IUlv_DeclareInfo> CurrentDeclareInfo() {
    rtl::Ref<IYKYJDeclareManager> declare;
    Category()->GetDeclareManager(declare);
    rtl::Ref<IUlv_DeclareInfo> info;
    if (declare) declare->GetCurDeclareInfo(info);
    return info;
}

bool CarryForwardForCurrentMonth() {
    rtl::Ref<IUlv_DeclareInfo> info = CurrentDeclareInfo();
    // No record counts as not declared and gives true.
    return !(info && info->GetSBBZ() == 2);
}

}  // namespace withholdview
