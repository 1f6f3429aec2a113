#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_CodeDictImpl.h"
#include "codedict/f_CodeDictRegistry.h"
#include "CodeDictTestEnv.h"
#include "rtl/Exceptions.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

// Counts its loads and keeps the last flag, instead of reading rules.
template <class Base>
class TCountingDict : public Base {
public:
    int Loads = 0;
    int32_t LastFlag = -1;

protected:
    int32_t DoUpdateDict(int32_t flag) override {
        ++Loads;
        LastFlag = flag;
        return 0;
    }
};

// Occupations: two builds, dropped by UpdateAllDict. Its own operations are not used here; they
// are written without "override" so that the fake also builds against the bare interface.
template <class Base>
class TZIYEFake : public TCountingDict<Base> {
public:
    std::string GetChildCodesText(std::string_view) { return {}; }
    std::string GetChildNamesText(std::string_view) { return {}; }
    std::string GetChildCodeByName(std::string_view, std::string_view) { return {}; }
    std::string GetChildNameByCode(std::string_view, std::string_view) { return {}; }
    std::string GetSecondCodeByName(std::string_view) { return {}; }
};
class TZIYEFirst : public TZIYEFake<TBaseCodeDict<IZIYECodeDict>> {};
class TZIYEXml : public TZIYEFake<TBaseCodeDict<IZIYECodeDict>> {};
// Education levels: two builds, kept by UpdateAllDict.
class TXELIFirst : public TCountingDict<TBaseCodeDict<IXELICodeDict>> {};
class TXELIXml : public TCountingDict<TBaseCodeDict<IXELICodeDict>> {};
// Refreshed with the flag, with 0, not at all.
class TDJLXDict : public TCountingDict<TBaseCodeDict<IDJLXCodeDict>> {};
class TBanksDict : public TCountingDict<TBaseCodeDictEx<IBanksCodeDict>> {};
class TNSRZTDict : public TCountingDict<TBaseCodeDict<INSRZTCodeDict>> {};

// The implementing object of a dictionary interface.
template <class T, class I>
T* ObjectOf(const rtl::Ref<I>& dict) {
    auto obj = rtl::Query<framework::IBusinessObject>(dict);
    return obj ? dynamic_cast<T*>(obj->GetObject()) : nullptr;
}

// Puts a class in place for the test and gives back what was registered before.
class TClassOverride {
public:
    TClassOverride(TCodeDictKind kind, TCodeDictBuild build, TCodeDictClass cls)
        : FKind(kind), FBuild(build) {
        if (auto* old = FindCodeDictClass(kind, build)) FOld = *old;
        RegisterCodeDictClass(kind, build, std::move(cls));
    }
    ~TClassOverride() {
        if (FOld) {
            RegisterCodeDictClass(FKind, FBuild, *FOld);
        } else {
            UnRegisterCodeDictClass(FKind, FBuild);
        }
    }
    TClassOverride(const TClassOverride&) = delete;
    TClassOverride& operator=(const TClassOverride&) = delete;

private:
    TCodeDictKind FKind;
    TCodeDictBuild FBuild;
    std::optional<TCodeDictClass> FOld;
};

using enum TCodeDictKind;
constexpr auto First = TCodeDictBuild::First;
constexpr auto Xml = TCodeDictBuild::Xml;

class CodeDictServiceTest : public ::testing::Test {
protected:
    CodeDictServiceTest()
        : Service(rtl::MakeRef<TCodeDictService>()),
          Classes{
              {ZIYE, First, MakeCodeDictClass<ZIYE, TZIYEFirst>()},
              {ZIYE, Xml, MakeCodeDictClass<ZIYE, TZIYEXml>()},
              {XELI, First, MakeCodeDictClass<XELI, TXELIFirst>()},
              {XELI, Xml, MakeCodeDictClass<XELI, TXELIXml>()},
              {DJLX, First, MakeCodeDictClass<DJLX, TDJLXDict>()},
              {Banks, First, MakeCodeDictClass<Banks, TBanksDict>()},
              {NSRZT, First, MakeCodeDictClass<NSRZT, TNSRZTDict>()},
          } {}

    void DownloadRuleSets() { Env.AddRuleSet(TCodeDictEnv::Agent, "zyxxGz", "{}"); }

    TCodeDictEnv Env;
    rtl::Ref<TCodeDictService> Service;

private:
    struct TOverrides {
        TOverrides(std::initializer_list<std::tuple<TCodeDictKind, TCodeDictBuild, TCodeDictClass>>
                       entries) {
            for (const auto& [kind, build, cls] : entries) {
                Items.push_back(std::make_unique<TClassOverride>(kind, build, cls));
            }
        }
        std::vector<std::unique_ptr<TClassOverride>> Items;
    } Classes;
};

TEST_F(CodeDictServiceTest, EmptyRuleTableGivesTheXmlBuildLoadedOnce) {
    auto dict = Service->GetZIYECodeDict();
    auto* obj = ObjectOf<TZIYEXml>(dict);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Loads, 1);
    EXPECT_EQ(obj->LastFlag, 0);

    auto again = Service->GetZIYECodeDict();
    EXPECT_EQ(again.Get(), dict.Get());
    EXPECT_EQ(obj->Loads, 1);
}

TEST_F(CodeDictServiceTest, DownloadedRuleSetsGiveTheFirstBuild) {
    DownloadRuleSets();
    EXPECT_TRUE(Service->HasNewConfig());
    EXPECT_NE(ObjectOf<TZIYEFirst>(Service->GetZIYECodeDict()), nullptr);
    EXPECT_NE(ObjectOf<TXELIFirst>(Service->GetXELICodeDict()), nullptr);
}

TEST_F(CodeDictServiceTest, WithoutAnXmlBuildTheFirstBuildServes) {
    TClassOverride noXml(XELI, Xml, {});
    EXPECT_FALSE(Service->HasNewConfig());
    EXPECT_NE(ObjectOf<TXELIFirst>(Service->GetXELICodeDict()), nullptr);
}

TEST_F(CodeDictServiceTest, UpdateAllDictDropsTheRuleDependentBuildsAndReloadsTheOthers) {
    auto ziye = Service->GetZIYECodeDict();
    auto xeli = Service->GetXELICodeDict();
    auto djlx = Service->GetDJLXCodeDict();
    auto banks = Service->GetBanksCodeDict();
    auto nsrzt = Service->GetNSRZTCodeDict();

    DownloadRuleSets();
    ASSERT_EQ(Service->UpdateAllDict(5), 0);

    // Dropped: the next call decides the build again; the caller's object lives on unchanged.
    EXPECT_NE(ObjectOf<TZIYEFirst>(Service->GetZIYECodeDict()), nullptr);
    EXPECT_EQ(ObjectOf<TZIYEXml>(ziye)->Loads, 1);
    EXPECT_EQ(Service->GetXELICodeDict().Get(), xeli.Get());

    // Kept and reloaded, with the flag or with 0 as each dictionary is refreshed: (loads, flag).
    auto state = [](auto* obj) { return std::pair{obj->Loads, obj->LastFlag}; };
    struct Case {
        const char* What;
        std::pair<int, int32_t> Actual;
        std::pair<int, int32_t> Expected;
    };
    const Case cases[] = {
        {"XELI keeps its first build", state(ObjectOf<TXELIXml>(xeli)), {2, 5}},
        {"DJLX", state(ObjectOf<TDJLXDict>(djlx)), {2, 5}},
        {"Banks", state(ObjectOf<TBanksDict>(banks)), {2, 0}},
        {"NSRZT is not refreshed", state(ObjectOf<TNSRZTDict>(nsrzt)), {1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.What;
}

TEST_F(CodeDictServiceTest, RegisteredReloadReplacesUpdateDictAndMayFail) {
    std::vector<int32_t> reloads;
    TClassOverride djlx(DJLX, First,
                        MakeCodeDictClass<DJLX, TDJLXDict>([&](IDJLXCodeDict&, int32_t flag) {
                            reloads.push_back(flag);
                            if (flag == 2) throw std::runtime_error("重新加载失败");
                            return 0;
                        }));
    auto xeli = Service->GetXELICodeDict();
    auto banks = Service->GetBanksCodeDict();
    auto dict = Service->GetDJLXCodeDict();
    EXPECT_EQ(ObjectOf<TDJLXDict>(dict)->Loads, 1);  // the first load is UpdateDict(0)

    EXPECT_EQ(Service->UpdateAllDict(1), 0);
    EXPECT_EQ(Service->UpdateAllDict(2), -1);
    EXPECT_EQ(reloads, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Service->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(Service->GetErrorInfo()->GetErrorMsg(),
              "[TCodeDictService.UpdateAllDict]重新加载失败");
    // Refreshed before the failure, not after it; the dictionaries stay kept.
    EXPECT_EQ(ObjectOf<TXELIXml>(xeli)->Loads, 3);
    EXPECT_EQ(ObjectOf<TBanksDict>(banks)->Loads, 2);
    EXPECT_EQ(Service->GetDJLXCodeDict().Get(), dict.Get());
}

TEST_F(CodeDictServiceTest, DictionaryWithoutAClassIsEmpty) {
    TClassOverride none(NSRZT, First, {});
    EXPECT_FALSE(Service->GetNSRZTCodeDict());
}

TEST_F(CodeDictServiceTest, UnreadableRuleTableChoosesTheXmlBuild) {
    Env.Exec("DROP TABLE PZB_NEW");
    EXPECT_FALSE(Service->HasNewConfig());
    EXPECT_EQ(Service->GetErrorInfo()->GetErrorCode(), 1000002);
    EXPECT_EQ(Service->GetErrorInfo()->GetErrorMsg(), "执行数据库操作失败，请联系服务商。");
    EXPECT_NE(ObjectOf<TZIYEXml>(Service->GetZIYECodeDict()), nullptr);
}

TEST_F(CodeDictServiceTest, AccessorHandsOutTheRegisteredServiceAndItsDictionaries) {
    auto service = GetCodeDictService();
    ASSERT_TRUE(service);
    EXPECT_EQ(GetCodeDictService().Get(), service.Get());
    EXPECT_NE(dynamic_cast<TCodeDictService*>(service->GetObject()), nullptr);

    auto banks = service->GetBanksCodeDict();
    EXPECT_EQ(ObjectOf<TBanksDict>(banks)->Loads, 1);
    EXPECT_EQ(CodeDictSDXM().Get(), service->GetSDXMCodeDict().Get());
    EXPECT_EQ(CodeDictZHCS().Get(), service->GetZHCSCodeDict().Get());
    EXPECT_EQ(CodeDictJSGS().Get(), service->GetJSGSCodeDict().Get());
    EXPECT_EQ(CodeDictTaxDeduct().Get(), service->GetTaxDeductCodeDict().Get());
}

TEST(CodeDictAccessorTest, WithoutAFactoryTheAccessorRaises) {
    try {
        GetCodeDictService();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "创建编码字典访问接口失败！");
    }
}

}  // namespace
}  // namespace codedict
