#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "codedict/f_CodeDictImpl.h"
#include "codedict/f_FWZJCodeDict.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "codedict/f_XTCSCodeDict.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "svclib/BaseFuncs.h"
#include "svclib/HttpClient.h"
#include "testing/FakeServiceFactory.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {
namespace {

// The dictionary service with the four dictionaries the accessors hand out made directly.
class TTestCodeDictService : public codedict::TCodeDictService {
public:
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FGJDQ; }
    rtl::Ref<codedict::ISIFUCodeDict> GetSIFUCodeDict() override { return FSIFU; }
    rtl::Ref<codedict::IJMXXYHCodeDict> GetJMXXYHCodeDict() override { return FJMXXYH; }
    rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict() override { return FZFZJDKJE; }

    rtl::Ref<codedict::IGJDQCodeDict> FGJDQ =
        rtl::Query<codedict::IGJDQCodeDict>(rtl::MakeRef<codedict::TGJDQCodeDict>());
    rtl::Ref<codedict::ISIFUCodeDict> FSIFU =
        rtl::Query<codedict::ISIFUCodeDict>(rtl::MakeRef<codedict::TSIFUCodeDict>());
    rtl::Ref<codedict::IJMXXYHCodeDict> FJMXXYH =
        rtl::Query<codedict::IJMXXYHCodeDict>(rtl::MakeRef<codedict::TJMXXYHCodeDict>());
    rtl::Ref<codedict::IZFZJDKJECodeDict> FZFZJDKJE =
        rtl::Query<codedict::IZFZJDKJECodeDict>(rtl::MakeRef<codedict::TZFZJDKJECodeDict>());
};

// A fake factory with the common functions and the framework's classes (the global variables
// among them); no Excel, text or HTTP service is provided unless a test registers one.
class YKYJAccessorsTest : public testing::Test {
protected:
    YKYJAccessorsTest() {
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        framework::ServicesInit("");
    }
    ~YKYJAccessorsTest() override { framework::ServicesFinal(); }

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }

    // The text of the exception `call` raises; empty when it raises none.
    static std::string Raised(const std::function<void()>& call) {
        try {
            call();
        } catch (const rtl::Exception& e) {
            return e.what();
        }
        return "";
    }

    testsupport::TFakeFactoryScope FScope;
};

TEST_F(YKYJAccessorsTest, GlobalVariables) {
    // The network managers make their HTTP clients through the shared one's service.
    auto client = rtl::MakeRef<svclib::THttpClient>();
    Factory().RegisterNamedService(svclib::IHttpClient::IID, framework::DefaultServiceName,
                                   rtl::Query<rtl::IInterface>(client));
    EXPECT_EQ(GlobalVarsHttpClient().Get(), static_cast<svclib::IHttpClient*>(client.Get()));

    auto root = framework::GetGlobalVars();
    EXPECT_EQ(GlobalVarsNetManager().Get(), root->GetNetManagerJson().Get());
    EXPECT_EQ(GlobalVarsSxfwNetManager().Get(), root->GetNetManagerSxfw().Get());
    EXPECT_NE(GlobalVarsNetManager().Get(), GlobalVarsSxfwNetManager().Get());

    // The services of the service library raise their accessors' texts while there are none.
    EXPECT_EQ(Raised([] { GlobalVarsExcelService(); }), "创建Excel管理组件接口失败！");
    EXPECT_EQ(Raised([] { GlobalVarsTextService(); }), "创建文本文件管理组件接口失败！");
}

TEST_F(YKYJAccessorsTest, Dictionaries) {
    auto service = rtl::MakeRef<TTestCodeDictService>();
    Factory().RegisterService(codedict::ICodeDictService::IID,
                              rtl::Query<rtl::IInterface>(service));
    EXPECT_EQ(CodeDictGJDQ(), service->FGJDQ);
    EXPECT_EQ(CodeDictSIFU(), service->FSIFU);
    EXPECT_EQ(CodeDictJMXXYH(), service->FJMXXYH);
    EXPECT_EQ(GetZFZJDKJECodeDict(), service->FZFZJDKJE);
}

// Without a service factory nothing can be had: each accessor raises the text of the service it
// goes through.
TEST(YKYJAccessorsWithoutFactoryTest, Raise) {
    struct Case {
        void (*Call)();
        const char* Text;
    };
    const Case cases[] = {
        {[] { GlobalVarsExcelService(); }, "创建全局访问接口失败！"},
        {[] { GlobalVarsTextService(); }, "创建全局访问接口失败！"},
        {[] { GlobalVarsNetManager(); }, "创建全局访问接口失败！"},
        {[] { GlobalVarsHttpClient(); }, "创建全局访问接口失败！"},
        {[] { GlobalVarsSxfwNetManager(); }, "创建全局访问接口失败！"},
        {[] { CodeDictGJDQ(); }, "创建编码字典访问接口失败！"},
        {[] { CodeDictSIFU(); }, "创建编码字典访问接口失败！"},
        {[] { CodeDictJMXXYH(); }, "创建编码字典访问接口失败！"},
        {[] { GetZFZJDKJECodeDict(); }, "创建编码字典访问接口失败！"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        try {
            cases[i].Call();
            ADD_FAILURE() << "case " << i << " raised nothing";
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.what(), cases[i].Text) << "case " << i;
        }
    }
}

}  // namespace
}  // namespace withholdcore
