#include "viewlib/controls/ViewAccessors.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "codedict/tests/CodeDictTestEnv.h"
#include "testing/FakeServiceFactory.h"

namespace viewlib {
namespace {

// Each lookup must hand out the dictionary that the service's own getter for it gives.
TEST(ViewAccessors, EachLookupAnswersItsDictionary) {
    codedict::testenv::TCodeDictEnv env;
    auto service = CodeDictService();
    ASSERT_TRUE(service);
    const int gets = env.Factory().GetServiceCalls;
    EXPECT_EQ(CodeDictService().Get(), service.Get());
    EXPECT_EQ(env.Factory().GetServiceCalls, gets) << "the second call asks the factory again";

    using Pick = std::function<rtl::IInterface*()>;
    struct Case {
        const char* Name;
        Pick Lookup;
        Pick Own;
    };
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
    std::set<rtl::IInterface*> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::IInterface* got = c.Lookup();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got, c.Own());
        EXPECT_TRUE(seen.insert(got).second) << "another lookup gave the same dictionary";
    }
}

TEST(ViewAccessors, CodeDictServiceRaisesWhenItCannotBeHad) {
    testsupport::TFakeFactoryScope scope;
    EXPECT_THROW(
        {
            try {
                GetZZLXCodeDict();
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "创建编码字典访问接口失败！");
                throw;
            }
        },
        std::exception);
}

class TFakeZXFJKCManager : public rtl::TInterfacedObject<IUlv_ZXFJKC_CategoryManager> {
public:
    int32_t GetPersonCheckMode() override { return 2; }
    int32_t GetSubmissionState() override { return 3; }
};

TEST(ViewAccessors, CategoryManagerPresentAndAbsent) {
    {
        testsupport::TFakeFactoryScope scope;
        auto manager = rtl::MakeRef<TFakeZXFJKCManager>();
        scope.Factory().RegisterService(IUlv_ZXFJKC_CategoryManager::IID,
                                        rtl::Query<rtl::IInterface>(manager));
        auto got = Ulv_ZXFJKC_CategoryManager();
        ASSERT_TRUE(got);
        EXPECT_EQ(got.Get(), static_cast<IUlv_ZXFJKC_CategoryManager*>(manager.Get()));
        EXPECT_EQ(got->GetSubmissionState(), 3);
        EXPECT_EQ(InterfaceToPointer(got.Get()), static_cast<void*>(got.Get()));
    }
    // Absent: nothing, and the failure is logged instead of raised.
    testsupport::TFakeFactoryScope scope;
    rtl::Ref<IUlv_ZXFJKC_CategoryManager> got;
    EXPECT_NO_THROW(got = Ulv_ZXFJKC_CategoryManager());
    EXPECT_FALSE(got);
    bool logged = false;
    for (const auto& line : scope.Debugger().Lines()) {
        logged = logged || line.Text.starts_with("[Ulv_ZXFJKC_CategoryManager]创建专项附加扣除");
    }
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace viewlib
