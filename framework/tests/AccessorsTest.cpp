#include "framework/f_Accessors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/f_DBIntf.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_ServiceFramework.h"
#include "excel/IExcelService.h"
#include "excel/ITextService.h"
#include "rtl/Exceptions.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakeNeighbours.h"
#include "testing/FakeServiceFactory.h"

namespace framework {
namespace {

using testsupport::TDebugLine;

struct IProbeService : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{3E0C1F7A-5B2D-4C8E-9F61-7A2B3C4D5E6F}")
    virtual int Id() = 0;

protected:
    ~IProbeService() = default;
};

// An object that answers only IInterface, for a service held under the wrong GUID.
class TOtherObject : public rtl::TInterfacedObject<rtl::IInterface> {};

class TProbeService : public rtl::TInterfacedObject<IProbeService> {
public:
    TProbeService() : FId(++Created) {}
    int Id() override { return FId; }
    static inline int Created = 0;

private:
    int FId;
};
ULV_SERVICE_CLASS(TProbeService);

// One accessor of each kind over the probe service, written as the accessors of a plug-in are.
rtl::Ref<IProbeService> NamedProbe() {
    return AccessService<IProbeService, TAccessorKind::Named>("创建探针接口失败！");
}
rtl::Ref<IProbeService> PlainProbe() {
    return AccessService<IProbeService, TAccessorKind::Plain>("创建探针接口失败！");
}
rtl::Ref<IProbeService> GuardedProbe() {
    return AccessService<IProbeService, TAccessorKind::Guarded>("创建探针接口失败！", "[Probe]");
}

struct KindCase {
    const char* name;
    std::function<rtl::Ref<IProbeService>()> access;
};
const std::vector<KindCase> Kinds = {
    {"named", NamedProbe}, {"plain", PlainProbe}, {"guarded", GuardedProbe}};

class AccessorTest : public ::testing::Test {
protected:
    void RegisterProbeClass() { RegisterServiceClass(IProbeService::IID, &TProbeService_Class); }

    testsupport::TFakeFactoryScope FScope;
    testsupport::TFakeServiceFactory& FFactory = FScope.Factory();
};

TEST_F(AccessorTest, CreatesRegistersAndCachesTheService) {
    RegisterProbeClass();
    for (const auto& kind : Kinds) {
        FFactory.DropServices();
        int created = TProbeService::Created;
        auto first = kind.access();
        ASSERT_TRUE(first) << kind.name;
        EXPECT_EQ(TProbeService::Created, created + 1) << kind.name;
        // Held by the factory under "Default", whichever kind asked.
        EXPECT_EQ(
            rtl::Query<IProbeService>(FFactory.GetNamedService(IProbeService::IID, "Default")),
            first);

        const int gets = FFactory.GetServiceCalls, creates = FFactory.CreateServiceCalls;
        auto second = kind.access();
        EXPECT_EQ(second, first) << kind.name;
        EXPECT_EQ(FFactory.GetServiceCalls, gets) << kind.name << ": cached, factory not asked";
        EXPECT_EQ(FFactory.CreateServiceCalls, creates) << kind.name;
    }
}

TEST_F(AccessorTest, TakesAServiceThatAnotherLibraryCreatedFirst) {
    auto existing = rtl::MakeRef<TProbeService>();
    for (const auto& kind : Kinds) {
        FFactory.DropServices();
        FFactory.RegisterService(IProbeService::IID, rtl::Query<rtl::IInterface>(existing));
        EXPECT_EQ(kind.access().Get(), existing.Get()) << kind.name;
        EXPECT_EQ(FFactory.CreateServiceCalls, 0) << kind.name;
    }
}

TEST_F(AccessorTest, FactoryClearsTheCacheWhenItDropsItsServices) {
    RegisterProbeClass();
    for (const auto& kind : Kinds) {
        FFactory.DropServices();
        int first = kind.access()->Id();
        FFactory.DropServices();  // the old service is gone now
        EXPECT_NE(kind.access()->Id(), first) << kind.name;
    }
}

TEST_F(AccessorTest, AServiceHeldWithoutTheInterfaceIsReplaced) {
    RegisterProbeClass();
    auto other = rtl::MakeRef<TOtherObject>();
    FFactory.RegisterService(IProbeService::IID, rtl::Query<rtl::IInterface>(other));
    EXPECT_TRUE(PlainProbe());
    EXPECT_EQ(FFactory.CreateServiceCalls, 1);
}

TEST_F(AccessorTest, NamedAndPlainRaiseTheFailureTextGuardedLogsTheTag) {
    for (const auto& kind : Kinds) {
        FFactory.DropServices();
        FScope.Debugger().Clear();
        if (std::string(kind.name) == "guarded") {
            EXPECT_FALSE(kind.access());
            EXPECT_EQ(FScope.Debugger().Texts(TDebugLine::Exception),
                      std::vector<std::string>{"[Probe]创建探针接口失败！"});
        } else {
            try {
                kind.access();
                ADD_FAILURE() << kind.name << " did not raise";
            } catch (const rtl::Exception& e) {
                EXPECT_STREQ(e.what(), "创建探针接口失败！") << kind.name;
            }
        }
    }
}

// A module an installation may lack: the probe is answered empty and its absence said once.
TEST_F(AccessorTest, AnOptionalServiceIsMissedOnceAsATraceLine) {
    auto optional = [] {
        return AccessService<IProbeService, TAccessorKind::Optional>("创建探针接口失败！",
                                                                      "[OptionalProbe]");
    };
    FScope.Debugger().Clear();
    EXPECT_FALSE(optional());
    EXPECT_FALSE(optional());
    EXPECT_EQ(FScope.Debugger().Texts(TDebugLine::Line),
              std::vector<std::string>{"[OptionalProbe]创建探针接口失败！"});
    EXPECT_TRUE(FScope.Debugger().Texts(TDebugLine::Exception).empty());
    EXPECT_TRUE(FScope.Debugger().Texts(TDebugLine::Error).empty());
    RegisterProbeClass();
    EXPECT_TRUE(optional());
}

TEST(AccessorWithoutFactory, NamedAndPlainRaiseGuardedAnswersEmpty) {
    EXPECT_THROW(NamedProbe(), rtl::Exception);
    EXPECT_THROW(PlainProbe(), rtl::Exception);
    EXPECT_FALSE(GuardedProbe());
}

// The accessors of the global services with what they raise or log when nothing provides them.
TEST_F(AccessorTest, GlobalAccessorsFailWithTheirOwnTexts) {
    struct Case {
        const char* name;
        std::function<bool()> access;  // whether a service came back
        const char* failureText;
        const char* logTag;  // empty for the raising kinds
        // Where the guarded kinds log; the outside modules' absence is a trace line.
        TDebugLine::TKind channel = TDebugLine::Exception;
    };
    const Case cases[] = {
        {"GetUIService", [] { return bool(GetUIService()); }, "创建通用界面管理接口失败！", ""},
        {"GetBaseFuncs", [] { return bool(GetBaseFuncs()); }, "创建公共函数集组件接口失败！", ""},
        {"GetExcelService", [] { return bool(GetExcelService()); }, "创建Excel管理组件接口失败！",
         ""},
        {"GetTextService", [] { return bool(GetTextService()); }, "创建文本文件管理组件接口失败！",
         ""},
        {"NsrMonthFollower", [] { return bool(NsrMonthFollower()); }, "创建纳税人管理接口失败！",
         "[TaxNsrManager]"},
        {"YKYJCategoryReset", [] { return bool(YKYJCategoryReset()); },
         "创建所得项目管理接口失败！", "[Ulv_YKYJ_CategoryManager]"},
        {"CategoryManager", [] { return bool(CategoryManager()); },
         "创建填写报表模式管理接口失败！", "[CategoryManager]", TDebugLine::Line},
        {"Ulv_FJM_CategoryManager", [] { return bool(Ulv_FJM_CategoryManager()); },
         "创建填写报表模式管理接口失败！", "[Ulv_FJM_CategoryManager]", TDebugLine::Line},
    };
    for (const auto& c : cases) {
        FScope.Debugger().Clear();
        if (*c.logTag) {
            EXPECT_FALSE(c.access()) << c.name;
            const std::vector<std::string> line{std::string(c.logTag) + c.failureText};
            const auto logged = FScope.Debugger().Texts(c.channel);
            if (c.channel == TDebugLine::Exception) {
                EXPECT_EQ(logged, line) << c.name;
            } else {
                // Said once in the process: an earlier test may have said it already.
                EXPECT_TRUE(logged.empty() || logged == line) << c.name;
                EXPECT_TRUE(FScope.Debugger().Texts(TDebugLine::Exception).empty()) << c.name;
            }
        } else {
            try {
                c.access();
                ADD_FAILURE() << c.name << " did not raise";
            } catch (const rtl::Exception& e) {
                EXPECT_STREQ(e.what(), c.failureText) << c.name;
            }
        }
    }
}

TEST_F(AccessorTest, NeighbourServicesAreCreatedFromTheClassesTheirPluginsRegister) {
    testsupport::RegisterNeighbourFakes();
    auto nsr = NsrMonthFollower();
    ASSERT_TRUE(nsr);
    EXPECT_EQ(nsr->ChangeSDYF("201902"), 0);
    auto category = YKYJCategoryReset();
    ASSERT_TRUE(category);
    EXPECT_EQ(category->ReSet(), 0);

    auto* fakeNsr = testsupport::TFakeTaxNsrManager::From(nsr);
    ASSERT_NE(fakeNsr, nullptr);
    EXPECT_EQ(fakeNsr->Months, std::vector<std::string>{"201902"});
}

TEST(DefaultProgressView, ShowsAndCountsNothing) {
    auto view = ProgressViewOrDefault(nullptr);
    ASSERT_TRUE(view);
    view->Start("导入[%d/%d]", 10, "标题");
    view->SetPosition(5);
    view->StepIt();
    view->BeginSubRange(10, 50);
    view->Show();
    EXPECT_EQ(view->GetMax(), 0);
    EXPECT_EQ(view->GetPosition(), 0);
    EXPECT_EQ(view->GetCaption(), "");
    EXPECT_EQ(view->GetTitle(), "");
    EXPECT_FALSE(view->GetVisible());
    EXPECT_FALSE(view->GetCancelled());

    auto given = rtl::Ref<svclib::IProgressView>(rtl::MakeRef<TDefaultProgressView>());
    EXPECT_EQ(ProgressViewOrDefault(given), given);
}

class DBLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { FreeDBLibrary(); }
    void TearDown() override { FreeDBLibrary(); }
    const std::string FWithExport = buildpaths::BuildPath(ULV_FIXTURE_DB).string();
    const std::string FWithoutExport = buildpaths::BuildPath(ULV_FIXTURE_DB_NOEXPORT).string();
};

TEST_F(DBLibraryTest, MissingFileLoadsNothingAndCreatesNothing) {
    const std::string absent = (std::filesystem::path(FWithExport).parent_path() / "absent.so");
    EXPECT_FALSE(LoadDBLibrary(absent));
    EXPECT_FALSE(CreateDBService(absent));
    EXPECT_EQ(DBLibraryPath(), "");
}

TEST_F(DBLibraryTest, FirstLoadedLibraryServesTheModule) {
    ASSERT_TRUE(LoadDBLibrary(FWithExport));
    EXPECT_TRUE(LoadDBLibrary(FWithoutExport));
    EXPECT_TRUE(LoadDBLibrary("/nowhere/at/all.so"));
    EXPECT_EQ(DBLibraryPath(), FWithExport);
    {
        auto service = CreateDBService(FWithoutExport);
        ASSERT_TRUE(service);
        EXPECT_TRUE(rtl::Query<rtl::IInterface>(service));
    }
    FreeDBLibrary();
    EXPECT_EQ(DBLibraryPath(), "");
}

TEST_F(DBLibraryTest, CreateLoadsOnDemand) {
    auto service = CreateDBService("  " + FWithExport + "  ");
    EXPECT_FALSE(service) << "an untrimmed path is not an existing file";
    service = CreateDBService(FWithExport);
    EXPECT_TRUE(service);
    service = nullptr;  // before the library goes
}

TEST_F(DBLibraryTest, LibraryWithoutTheExportCreatesNothing) {
    EXPECT_TRUE(LoadDBLibrary(FWithoutExport));
    EXPECT_FALSE(CreateDBService(FWithoutExport));
}

}  // namespace
}  // namespace framework
