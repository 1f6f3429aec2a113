// The category manager: one set of managers for the library, made on first request and dropped
// when the library's final procedures run; ReSet clears the item managers in its fixed order and
// makes the declaration manager read the current income month again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeclareTestEnv.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/shell/f_Ulv_YKYJ_CategoryImpl.h"

namespace withholdcore {
namespace {

using testenv::TDeclareDBEnv;

std::string ClassOf(const rtl::Ref<framework::IBusinessObject>& object) {
    return object ? object->GetObject()->ClassName() : "<none>";
}

// Reaches the class name through IBusinessObject, whatever the manager's interface. The inner call
// picks the plain overload above, which is preferred over the template, so it does not call
// itself.
template <class I>
std::string ClassOf(const rtl::Ref<I>& manager) {
    return ClassOf(rtl::Query<framework::IBusinessObject>(manager));
}

// The class of the manager that a getter of the category manager hands out.
template <class I>
std::string Handed(IUlv_YKYJ_CategoryManager& categories,
                   void (IUlv_YKYJ_CategoryManager::*get)(rtl::Ref<I>&)) {
    rtl::Ref<I> manager;
    (categories.*get)(manager);
    return ClassOf(manager);
}

// What the item managers of a ReSet were asked, and which one fails.
struct TClearLog {
    // Names in the order of the calls; the tests compare the whole sequence, not just its members.
    std::vector<std::string> Cleared;
    std::string Failing;
};

// A real item manager whose row clearing is only recorded.
template <class T>
class TClearProbe : public T {
public:
    // The log is held by reference, so it must outlive every probe made with it.
    TClearProbe(TClearLog& log, std::string name) : FLog(log), FName(std::move(name)) {}
    int32_t ClearMemItems() override {
        // Recorded before the outcome is chosen, so the manager that fails is in the list as well.
        FLog.Cleared.push_back(FName);
        return FName == FLog.Failing ? -1 : 0;
    }

private:
    TClearLog& FLog;
    std::string FName;
};

// A declaration manager that counts how often it is told to forget its month.
class TDeclareProbe : public TYKYJDeclareManager {
public:
    // Leaves out the inherited work: the test is about whether and when ReSet makes the call.
    void ClearCurDeclareInfo() override { ++Clears; }
    int32_t Clears = 0;
};

template <class I, class T>
void Probe(rtl::Ref<I>& slot, TClearLog& log, const char* name) {
    slot = rtl::Query<I>(rtl::MakeRef<TClearProbe<T>>(log, name));
}

class CategoryManagerTest : public ::testing::Test {
protected:
    // The library's managers, each a probe.
    void UseProbes() {
        // The probes go into the library's own set, where ReSet finds them instead of making real
        // managers.
        TYKYJManagers& m = YKYJManagers();
        Probe<IUlv_YKYJ_TaxItemManagerGZXJ, TUlv_YKYJ_TaxItemManagerGZXJ>(m.GZXJ, FLog, "GZXJ");
        Probe<IUlv_YKYJ_TaxItemManagerQNJ, TUlv_YKYJ_TaxItemManagerQNJ>(m.QNJ, FLog, "QNJ");
        Probe<IUlv_YKYJ_TaxItemManagerLWBC, TUlv_YKYJ_TaxItemManagerLWBC>(m.LWBC, FLog, "LWBC");
        Probe<IUlv_YKYJ_TaxItemManagerGCSD, TUlv_YKYJ_TaxItemManagerGCSD>(m.GCSD, FLog, "GCSD");
        Probe<IUlv_YKYJ_TaxItemManagerTXQSYFSD, TUlv_YKYJ_TaxItemManagerTXQSYFSD>(m.TXQSYFSD, FLog,
                                                                                  "TXQSYFSD");
        Probe<IUlv_YKYJ_TaxItemManagerNJLQ, TUlv_YKYJ_TaxItemManagerNJLQ>(m.NJLQ, FLog, "NJLQ");
        m.Declare = rtl::Query<IYKYJDeclareManager>(FDeclare);
    }

    // Declared first: the probes in the library's set use them until the environment ends.
    TClearLog FLog;
    // Kept under its own type so that the tests can read Clears; UseProbes puts the same object
    // into the set under its interface.
    rtl::Ref<TDeclareProbe> FDeclare = rtl::MakeRef<TDeclareProbe>();
    TDeclareDBEnv FEnv;
    // Declared after the environment, so it is requested once that is set up and released before
    // it is taken down.
    rtl::Ref<IUlv_YKYJ_CategoryManager> FCategories = GetYKYJCategoryManager();
};

TEST_F(CategoryManagerTest, EveryCategoryManagerHandsTheSameManagers) {
    ASSERT_TRUE(FCategories);
    EXPECT_EQ(ClassOf(FCategories), "TUlv_YKYJ_CategoryManager");
    // A second category manager made directly, to show that the managers belong to the library and
    // not to the object that hands them out.
    auto other =
        rtl::Ref<IUlv_YKYJ_CategoryManager>(rtl::MakeRef<TUlv_YKYJ_CategoryManager>().Get());
    using C = IUlv_YKYJ_CategoryManager;
    EXPECT_EQ(Handed(*FCategories, &C::GetGZXJManager), "TUlv_YKYJ_TaxItemManagerGZXJ");
    EXPECT_EQ(Handed(*FCategories, &C::GetLWBCManager), "TUlv_YKYJ_TaxItemManagerLWBC");
    EXPECT_EQ(Handed(*FCategories, &C::GetGCSDManager), "TUlv_YKYJ_TaxItemManagerGCSD");
    EXPECT_EQ(Handed(*FCategories, &C::GetTXQSYFSDManager), "TUlv_YKYJ_TaxItemManagerTXQSYFSD");
    EXPECT_EQ(Handed(*FCategories, &C::GetQNJManager), "TUlv_YKYJ_TaxItemManagerQNJ");
    EXPECT_EQ(Handed(*FCategories, &C::GetNJLQManager), "TUlv_YKYJ_TaxItemManagerNJLQ");
    EXPECT_EQ(Handed(*FCategories, &C::GetQueryManager), "TUlv_YKYJ_QueryManager");
    EXPECT_EQ(Handed(*FCategories, &C::GetDeclareManager), "TYKYJDeclareManager");

    // The same instances for another category manager and for a second request.
    rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ> gzxj, gzxj2;
    FCategories->GetGZXJManager(gzxj);
    other->GetGZXJManager(gzxj2);
    EXPECT_EQ(gzxj.Get(), gzxj2.Get());
    // The instance handed out is the one in the library's set, not a copy kept elsewhere.
    EXPECT_EQ(gzxj.Get(), YKYJManagers().GZXJ.Get());
    rtl::Ref<IUlv_YKYJ_TaxItemManagerNJLQ> njlq, njlq2;
    FCategories->GetNJLQManager(njlq);
    other->GetNJLQManager(njlq2);
    EXPECT_EQ(njlq.Get(), njlq2.Get());
    rtl::Ref<IYKYJDeclareManager> declare, declare2;
    FCategories->GetDeclareManager(declare);
    other->GetDeclareManager(declare2);
    EXPECT_EQ(declare.Get(), declare2.Get());
    EXPECT_EQ(declare->GetSDYF(), TDeclareDBEnv::Month);
}

TEST_F(CategoryManagerTest, TheManagersThisClientLacksAreHandedOutEmpty) {
    using C = IUlv_YKYJ_CategoryManager;
    EXPECT_EQ(Handed(*FCategories, &C::GetJMXXManager), "<none>");
    EXPECT_EQ(Handed(*FCategories, &C::GetSYJKBXManager), "<none>");
    EXPECT_EQ(Handed(*FCategories, &C::GetSYYLBXManager), "<none>");
    EXPECT_EQ(Handed(*FCategories, &C::GetZBXZDDKManager), "<none>");
    EXPECT_EQ(Handed(*FCategories, &C::GetZBXSYJKBXManager), "<none>");
    EXPECT_EQ(Handed(*FCategories, &C::GetZBXSYYLBXManager), "<none>");
}

TEST_F(CategoryManagerTest, ReSetOnAFreshLibraryMakesTheManagersAndForgetsTheMonth) {
    // The set is empty until something is requested, so the managers found below were made by
    // ReSet.
    EXPECT_FALSE(YKYJManagers().GZXJ);
    EXPECT_EQ(FCategories->ReSet(), 0);
    const TYKYJManagers& m = YKYJManagers();
    EXPECT_TRUE(m.GZXJ && m.QNJ && m.LWBC && m.GCSD && m.TXQSYFSD && m.NJLQ && m.Declare);
    // A manager this client lacks stays empty even after ReSet.
    EXPECT_FALSE(m.SYYLBX);
    const std::vector<std::string> lines = FEnv.TraceLines();
    // Stops the test here if lines are missing; front and back on an empty list would be
    // undefined.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "TUlv_YKYJ_CategoryManager.ReSet Enter");
    EXPECT_EQ(lines.back(), "TUlv_YKYJ_CategoryManager.ReSet Leave");

    // The declaration manager reads the current income month again after the next ReSet.
    EXPECT_EQ(m.Declare->GetSDYF(), TDeclareDBEnv::Month);
    framework::GetGlobalVars()->GetSystemBusinessInfo()->SetSDYF("201904");
    // The manager still answers with the month it read first, although the system's month is now
    // 201904. Only the ReSet below makes it read again.
    EXPECT_EQ(m.Declare->GetSDYF(), TDeclareDBEnv::Month);
    EXPECT_EQ(FCategories->ReSet(), 0);
    EXPECT_EQ(m.Declare->GetSDYF(), "201904");
}

// One failure: the manager that fails, the text expected in the log, and the managers asked up to
// and including the failing one.
struct TReSetCase {
    const char* Failing;
    const char* Message;
    std::vector<std::string> Cleared;
};

TEST_F(CategoryManagerTest, ReSetClearsInItsOrderAndStopsAtTheFirstFailure) {
    // The full order of ReSet. Each case's list is a leading part of it: when LWBC fails, the list
    // is GZXJ, QNJ, LWBC, and the other three are not asked.
    const std::vector<std::string> all{"GZXJ", "QNJ", "LWBC", "GCSD", "TXQSYFSD", "NJLQ"};
    const TReSetCase cases[] = {
        {"GZXJ", "工资薪金清除失败", {"GZXJ"}},
        {"QNJ", "全年一次性奖金清除失败", {"GZXJ", "QNJ"}},
        {"LWBC", "劳务报酬清除失败", {"GZXJ", "QNJ", "LWBC"}},
        {"GCSD", "稿酬所得清除失败", {"GZXJ", "QNJ", "LWBC", "GCSD"}},
        {"TXQSYFSD", "特许权使用费所得清除失败", {"GZXJ", "QNJ", "LWBC", "GCSD", "TXQSYFSD"}},
        {"NJLQ", "年金领取所得清除失败", all},
    };
    // Installed once for all cases: a failed ReSet leaves the managers in the set, so the same
    // probes serve the next round.
    UseProbes();
    for (const TReSetCase& c : cases) {
        SCOPED_TRACE(c.Failing);
        // Assigns new contents to the same object, so the probes' references stay valid while the
        // earlier round's names are gone.
        FLog = {{}, c.Failing};
        EXPECT_EQ(FCategories->ReSet(), -1);
        EXPECT_EQ(FLog.Cleared, c.Cleared);
        EXPECT_TRUE(FEnv.LoggedError(std::string("[TUlv_YKYJ_CategoryManager.ReSet]") + c.Message));
        // The month is forgotten only after all six managers have been cleared, so the count stays
        // 0 through the failing rounds and is 1 after the good one below.
        EXPECT_EQ(FDeclare->Clears, 0);
    }
    FLog = {};
    EXPECT_EQ(FCategories->ReSet(), 0);
    EXPECT_EQ(FLog.Cleared, all);
    EXPECT_EQ(FDeclare->Clears, 1);
    EXPECT_EQ(FEnv.TraceLines().back(), "TUlv_YKYJ_CategoryManager.ReSet Leave");
}

// Uses no fixture, because the environment has to end inside the test for its effect on the set to
// be seen.
TEST(CategoryManagerLifeTest, TheLibrarysFinalProceduresDropTheManagers) {
    {
        TDeclareDBEnv env;
        // Declared after the environment, so this reference is released before the final
        // procedures run.
        rtl::Ref<IUlv_YKYJ_TaxItemManagerNJLQ> njlq;
        GetYKYJCategoryManager()->GetNJLQManager(njlq);
        EXPECT_TRUE(YKYJManagers().NJLQ);
    }
    // The block's end destroyed the environment, which ran the library's final procedures; the
    // slot filled above must now be empty.
    EXPECT_FALSE(YKYJManagers().NJLQ);
}

}  // namespace
}  // namespace withholdcore
