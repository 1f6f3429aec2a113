/*
 * Checks the free functions through which views reach the dictionaries, the category manager and
 * the download question. Each test puts a fake service factory in place, registers what the case
 * needs, calls the function and then looks at the returned pointer, the recorded dialogs or the
 * logged lines. The ways of failing differ and are pinned here: a missing dictionary service
 * raises, a missing category manager gives a null reference and a log line, and the download
 * question then answers no.
 */
#include "viewlib/controls/ViewAccessors.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "codedict/f_JZDZCodeDict.h"
#include "codedict/tests/CodeDictTestEnv.h"
#include "svclib/ScriptedUIService.h"
#include "testing/FakeServiceFactory.h"

namespace viewlib {
namespace {

// Each lookup must hand out the dictionary that the service's own getter for it gives.
TEST(ViewAccessors, EachLookupAnswersItsDictionary) {
    codedict::testenv::TCodeDictEnv env;
    auto service = CodeDictService();
    ASSERT_TRUE(service);
    // Read after the first lookup, so an unchanged count shows that the second one was served
    // without going back to the factory.
    const int gets = env.Factory().GetServiceCalls;
    EXPECT_EQ(CodeDictService().Get(), service.Get());
    EXPECT_EQ(env.Factory().GetServiceCalls, gets) << "the second call asks the factory again";

    using Pick = std::function<rtl::IInterface*()>;
    // Lookup goes through the free function and Own through the service's getter; both end in the
    // same base pointer type so that addresses can be compared.
    struct Case {
        const char* Name;
        Pick Lookup;
        Pick Own;
    };
// One getter name yields the trace text and both calls, so a row cannot pair two different
// getters. The reference made inside each lambda is gone on return, so the raw pointer holds good
// just as long as the service keeps the dictionary.
#define ULV_CASE(Getter)                                                                        \
    Case {                                                                                      \
        #Getter, [] { return static_cast<rtl::IInterface*>(Getter().Get()); }, [&service] {    \
            return static_cast<rtl::IInterface*>(service->Getter().Get());                       \
        }                                                                                       \
    }
    const Case cases[] = {
        ULV_CASE(GetZZLXCodeDict),         ULV_CASE(GetGJDQCodeDict),
        ULV_CASE(GetJZDZCodeDict),         ULV_CASE(GetEduPhaseCodeDict),
        ULV_CASE(GetRelationShipCodeDict), ULV_CASE(GetFWZSLXCodeDict),
        ULV_CASE(GetDKFSCodeDict),         ULV_CASE(GetJXJYLXCodeDict),
        ULV_CASE(GetCZFLXCodeDict),        ULV_CASE(GetSYLRFTFSCodeDict),
        ULV_CASE(GetNSRSFCodeDict),        ULV_CASE(GetZFZJDKJECodeDict),
        ULV_CASE(GetJNRYZYZGCodeDict),     ULV_CASE(GetZYJSRYZYZGCodeDict),
    };
#undef ULV_CASE
    // Catches two lookups that hand out one object, which comparing each with its own getter would
    // not show if both getters were alike.
    std::set<rtl::IInterface*> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::IInterface* got = c.Lookup();
        ASSERT_NE(got, nullptr);
        // The address tree loads on a worker that logs too; let it finish before going on.
        if (auto* jzdz = dynamic_cast<codedict::TJZDZCodeDict*>(got)) jzdz->WaitForRefresh();
        EXPECT_EQ(got, c.Own());
        EXPECT_TRUE(seen.insert(got).second) << "another lookup gave the same dictionary";
    }
}

TEST(ViewAccessors, CodeDictServiceRaisesWhenItCannotBeHad) {
    // The scope starts without a dictionary service, which is the failure wanted here.
    testsupport::TFakeFactoryScope scope;
    EXPECT_THROW(
        {
            try {
                GetZZLXCodeDict();
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "创建编码字典访问接口失败！");
                // Rethrown so that EXPECT_THROW still sees it; the inner catch is there to check
                // the text.
                throw;
            }
        },
        std::exception);
}

// A manager whose check mode can be set per case. Its submission state stays at 3, which together
// with mode 2 leads to the question being asked.
class TFakeZXFJKCManager : public rtl::TInterfacedObject<IUlv_ZXFJKC_CategoryManager> {
public:
    int32_t GetPersonCheckMode() override { return Mode; }
    int32_t GetSubmissionState() override { return 3; }
    int32_t DownloadUpdates(const std::string&, svclib::IProgressView*) override { return 0; }
    int32_t TakeDeductionList(const std::string&) override { return 0; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return nullptr; }
    int32_t AutoPrefill(framework::IItems*, svclib::IProgressView*) override { return 0; }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return nullptr; }
    int32_t Mode = 2;
};

TEST(ViewAccessors, CategoryManagerPresentAndAbsent) {
    {
        testsupport::TFakeFactoryScope scope;
        auto manager = rtl::MakeRef<TFakeZXFJKCManager>();
        scope.Factory().RegisterService(IUlv_ZXFJKC_CategoryManager::IID,
                                        rtl::Query<rtl::IInterface>(manager));
        auto got = Ulv_ZXFJKC_CategoryManager();
        ASSERT_TRUE(got);
        // Compared as interface pointers, because the object and its interface part need not share
        // an address.
        EXPECT_EQ(got.Get(), static_cast<IUlv_ZXFJKC_CategoryManager*>(manager.Get()));
        EXPECT_EQ(got->GetSubmissionState(), 3);
        EXPECT_EQ(InterfaceToPointer(got.Get()), static_cast<void*>(got.Get()));
    }
    // Absent: nothing, and the failure is logged instead of raised.
    testsupport::TFakeFactoryScope scope;
    // This second scope is made after the block above has ended the first, so the manager
    // registered there is out of reach.
    rtl::Ref<IUlv_ZXFJKC_CategoryManager> got;
    EXPECT_NO_THROW(got = Ulv_ZXFJKC_CategoryManager());
    EXPECT_FALSE(got);
    bool logged = false;
    for (const auto& line : scope.Debugger().Lines()) {
        // Compares the start of the line alone, so the rest of the message may vary.
        logged = logged || line.Text.starts_with("[Ulv_ZXFJKC_CategoryManager]创建专项附加扣除");
    }
    EXPECT_TRUE(logged);
}

// The download question reaches the category manager and the UI service by itself.
TEST(ViewAccessors, DownloadQuestionThroughTheServices) {
    using svclib::TScriptedUIService;
    // Dialogs is the exact sequence expected. A null Logged means that the log is not looked at
    // for that row.
    struct Row {
        const char* Name;
        bool HasManager;
        int32_t Mode;
        int32_t Reply;  // to the question, when one is asked
        bool Answer;
        std::vector<TScriptedUIService::Call> Dialogs;
        const char* Logged;
    };
    using C = TScriptedUIService::Call;
    // Mode 0 answers yes without a dialog. Mode 2 asks, and a yes is followed by a message.
    // Without a manager the queued yes goes unused and the answer is no.
    const Row rows[] = {
        {"no person check", true, 0, svclib::mrNo, true, {}, nullptr},
        {"some not submitted, confirmed", true, 2, svclib::mrYes, true,
         {C::Confirm, C::ShowMessage}, nullptr},
        {"some not submitted, declined", true, 2, svclib::mrNo, false, {C::Confirm}, nullptr},
        {"no manager", false, 2, svclib::mrYes, false, {}, "[ShowXiaZZXFJKCHint]"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        // A new scope per row keeps one row's manager from being found by the row that must have
        // none.
        testsupport::TFakeFactoryScope scope;
        auto ui = rtl::MakeRef<TScriptedUIService>();
        scope.Factory().RegisterNamedService(svclib::IUIService::IID, framework::DefaultServiceName,
                                             rtl::Query<rtl::IInterface>(ui));
        if (r.HasManager) {
            auto manager = rtl::MakeRef<TFakeZXFJKCManager>();
            manager->Mode = r.Mode;
            scope.Factory().RegisterService(IUlv_ZXFJKC_CategoryManager::IID,
                                            rtl::Query<rtl::IInterface>(manager));
        }
        // Queued before the call, since the dialog is answered while ShowXiaZZXFJKCHint is still
        // running.
        ui->QueueResult(r.Reply);
        EXPECT_EQ(ShowXiaZZXFJKCHint(), r.Answer);
        std::vector<C> dialogs;
        for (const auto& rec : ui->Records()) dialogs.push_back(rec.What);
        EXPECT_EQ(dialogs, r.Dialogs);
        if (r.Logged) {
            bool logged = false;
            for (const auto& line : scope.Debugger().Lines()) {
                logged = logged || line.Text.starts_with(r.Logged);
            }
            EXPECT_TRUE(logged);
        }
    }
}

}  // namespace
}  // namespace viewlib
