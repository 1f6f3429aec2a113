/*
 * Hands out the plug-in's managers, each made on its first request and cached in one set that all
 * category managers share. Getters for classes linked here construct them directly; the reduction,
 * health, pension and insurance-platform getters ask the framework for the class registered under
 * the interface's GUID. The income-month calls pass through the declaration manager, and ReSet
 * fetches its managers through the same getters, so both work on the cached objects that callers
 * were handed. Release empties the set at unload.
 */
#include "withholdcore/shell/f_Ulv_YKYJ_CategoryImpl.h"

#include <exception>
#include <string>

#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"
#include "withholdcore/declare/f_Ulv_YKYJ_QueryImpl.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"

namespace withholdcore {

namespace {

// Hands the cached manager, making it first when there is none. A constructor that raises
// leaves the cache empty, so that the next request tries again.
template <class I, class T>
void Hand(rtl::Ref<I>& cache, rtl::Ref<I>& manager) {
    if (!cache) cache = rtl::Query<I>(rtl::MakeRef<T>());
    manager = cache;
}

// The same for a manager of another library of the plug-in: made from the class that library
// registered under the interface's GUID, so that the declaration side does not link it. Nothing
// while no class is registered.
template <class I>
void HandRegistered(rtl::Ref<I>& cache, rtl::Ref<I>& manager) {
    // The class is looked up only while nothing is cached; a class registered later has no effect
    // on a manager already made, until Release empties the cache.
    if (!cache) {
        std::string reason;
        if (const svclib::ServiceClass* cls =
                framework::GetServiceClass(I::IID.ToString(), reason))
            cache = rtl::Query<I>(cls->Create());
    }
    // With no class registered the cache is still empty here, so the caller's reference is
    // overwritten with nothing rather than left as it was, and the next request looks the class up
    // again.
    manager = cache;
}

// Clears the rows of the item manager that `get` hands out; raises the text when it fails.
template <class I>
void ClearRows(TUlv_YKYJ_CategoryManager& categories,
               void (TUlv_YKYJ_CategoryManager::*get)(rtl::Ref<I>&), const char* failure) {
    rtl::Ref<I> manager;
    (categories.*get)(manager);
    // A missing manager counts as a failure just like a nonzero answer, and is tested first
    // because the call goes through the reference. What the getter itself raises passes through
    // with its own text.
    if (!manager || manager->ClearMemItems() != 0) throw rtl::Exception(failure);
}

}  // namespace

// The struct stays usable afterwards: a getter that finds its field empty makes the manager anew.
// A field added to the struct needs its own line here, placed to keep the reverse of the
// declaration order, or its manager is still held when the services go.
void TYKYJManagers::Release() {
    NJLQ = nullptr;
    QNJ = nullptr;
    Query = nullptr;
    Declare = nullptr;
    ZBXSYYLBX = nullptr;
    ZBXSYJKBX = nullptr;
    ZBXZDDK = nullptr;
    SYYLBX = nullptr;
    SYJKBX = nullptr;
    JMXX = nullptr;
    TXQSYFSD = nullptr;
    GCSD = nullptr;
    LWBC = nullptr;
    GZXJ = nullptr;
}

// The set is built on the first call, not when the library loads, and later calls answer the same
// one.
TYKYJManagers& YKYJManagers() {
    static rtl::TPluginOwned<TYKYJManagers> managers;
    return managers.Get();
}

void TUlv_YKYJ_CategoryManager::GetGZXJManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ>& manager) {
    Hand<IUlv_YKYJ_TaxItemManagerGZXJ, TUlv_YKYJ_TaxItemManagerGZXJ>(YKYJManagers().GZXJ, manager);
}

void TUlv_YKYJ_CategoryManager::GetLWBCManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerLWBC>& manager) {
    Hand<IUlv_YKYJ_TaxItemManagerLWBC, TUlv_YKYJ_TaxItemManagerLWBC>(YKYJManagers().LWBC, manager);
}

void TUlv_YKYJ_CategoryManager::GetGCSDManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerGCSD>& manager) {
    Hand<IUlv_YKYJ_TaxItemManagerGCSD, TUlv_YKYJ_TaxItemManagerGCSD>(YKYJManagers().GCSD, manager);
}

void TUlv_YKYJ_CategoryManager::GetTXQSYFSDManager(
    rtl::Ref<IUlv_YKYJ_TaxItemManagerTXQSYFSD>& manager) {
    Hand<IUlv_YKYJ_TaxItemManagerTXQSYFSD, TUlv_YKYJ_TaxItemManagerTXQSYFSD>(
        YKYJManagers().TXQSYFSD, manager);
}

// Can leave the reference empty, so the caller must test it before use; the same holds for the
// five getters that follow.
void TUlv_YKYJ_CategoryManager::GetJMXXManager(rtl::Ref<IUlv_YKYJ_JMXXManager>& manager) {
    HandRegistered<IUlv_YKYJ_JMXXManager>(YKYJManagers().JMXX, manager);
}

void TUlv_YKYJ_CategoryManager::GetSYJKBXManager(rtl::Ref<IUlv_YKYJ_SYJKBXManager>& manager) {
    HandRegistered<IUlv_YKYJ_SYJKBXManager>(YKYJManagers().SYJKBX, manager);
}

void TUlv_YKYJ_CategoryManager::GetSYYLBXManager(rtl::Ref<IUlv_YKYJ_SYYLBXManager>& manager) {
    HandRegistered<IUlv_YKYJ_SYYLBXManager>(YKYJManagers().SYYLBX, manager);
}

void TUlv_YKYJ_CategoryManager::GetZBXZDDKManager(rtl::Ref<IUlv_YKYJ_ZBXZDDKManager>& manager) {
    HandRegistered<IUlv_YKYJ_ZBXZDDKManager>(YKYJManagers().ZBXZDDK, manager);
}

void TUlv_YKYJ_CategoryManager::GetZBXSYJKBXManager(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager>& manager) {
    HandRegistered<IUlv_YKYJ_ZBXSYJKBXManager>(YKYJManagers().ZBXSYJKBX, manager);
}

void TUlv_YKYJ_CategoryManager::GetZBXSYYLBXManager(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXManager>& manager) {
    HandRegistered<IUlv_YKYJ_ZBXSYYLBXManager>(YKYJManagers().ZBXSYYLBX, manager);
}

void TUlv_YKYJ_CategoryManager::GetDeclareManager(rtl::Ref<IYKYJDeclareManager>& manager) {
    Hand<IYKYJDeclareManager, TYKYJDeclareManager>(YKYJManagers().Declare, manager);
}

void TUlv_YKYJ_CategoryManager::GetQueryManager(rtl::Ref<IUlv_YKYJ_QueryManager>& manager) {
    Hand<IUlv_YKYJ_QueryManager, TUlv_YKYJ_QueryManager>(YKYJManagers().Query, manager);
}

void TUlv_YKYJ_CategoryManager::GetQNJManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerQNJ>& manager) {
    Hand<IUlv_YKYJ_TaxItemManagerQNJ, TUlv_YKYJ_TaxItemManagerQNJ>(YKYJManagers().QNJ, manager);
}

void TUlv_YKYJ_CategoryManager::GetNJLQManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerNJLQ>& manager) {
    Hand<IUlv_YKYJ_TaxItemManagerNJLQ, TUlv_YKYJ_TaxItemManagerNJLQ>(YKYJManagers().NJLQ, manager);
}

namespace {

// Turns an empty reference into an exception, so that the two income-month calls can use the
// result untested. ReSet calls the getter itself, because it accepts having no declaration
// manager.
rtl::Ref<IYKYJDeclareManager> RequiredDeclareManager(TUlv_YKYJ_CategoryManager& categories) {
    rtl::Ref<IYKYJDeclareManager> declare;
    categories.GetDeclareManager(declare);
    if (!declare) throw rtl::Exception("创建申报管理接口失败！");
    return declare;
}

}  // namespace

std::string TUlv_YKYJ_CategoryManager::GetIncomeMonth() {
    return RequiredDeclareManager(*this)->GetSDYF();
}

bool TUlv_YKYJ_CategoryManager::IsIncomeMonthDeclared() {
    return RequiredDeclareManager(*this)->IsDeclared();
}

int32_t TUlv_YKYJ_CategoryManager::ReSet() {
    framework::DebugWriteLog("TUlv_YKYJ_CategoryManager.ReSet Enter");
    // Stays -1 until the last step has run, so an exception on the way answers failure.
    int32_t result = -1;
    try {
        using T = TUlv_YKYJ_CategoryManager;
        // Rows already cleared are not restored. If the labour manager answers 1, for example, the
        // wage and bonus rows are gone, the royalty, franchise and annuity rows stay, the
        // declaration manager is not touched and the result is -1.
        ClearRows(*this, &T::GetGZXJManager, "工资薪金清除失败");
        ClearRows(*this, &T::GetQNJManager, "全年一次性奖金清除失败");
        ClearRows(*this, &T::GetLWBCManager, "劳务报酬清除失败");
        ClearRows(*this, &T::GetGCSDManager, "稿酬所得清除失败");
        ClearRows(*this, &T::GetTXQSYFSDManager, "特许权使用费所得清除失败");
        ClearRows(*this, &T::GetNJLQManager, "年金领取所得清除失败");
        rtl::Ref<IYKYJDeclareManager> declare;
        GetDeclareManager(declare);
        // Runs only after all six item managers have cleared their rows. Having no declaration
        // manager is not a failure here: the result is still 0.
        if (declare) declare->ClearCurDeclareInfo();
        result = 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYJ_CategoryManager.ReSet]") + e.what());
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to log, but must not reach
        // the caller either.
        framework::DebugLogError("[TUlv_YKYJ_CategoryManager.ReSet]");
    }
    framework::DebugWriteLog("TUlv_YKYJ_CategoryManager.ReSet Leave");
    return result;
}

}  // namespace withholdcore
