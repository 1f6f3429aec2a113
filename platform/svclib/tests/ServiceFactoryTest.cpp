#include "svclib/ServiceFactory.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "rtl/Text.h"
#include "svclib/Debugger.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IUIService.h"
#include "winapi/TempDir.h"

namespace svclib {
namespace {

struct IProbe : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{0B6E1D52-8C1A-4F3E-9B7D-2A4C6E8F1A3B}")
    virtual int32_t Value() = 0;

protected:
    ~IProbe() = default;
};

struct IOther : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{5A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}")

protected:
    ~IOther() = default;
};

// Counts its live instances, so a test sees whether the factory released one.
class TProbe : public rtl::TInterfacedObject<IProbe> {
public:
    TProbe() { ++Live; }
    ~TProbe() override { --Live; }
    int32_t Value() override { return 42; }
    static inline int Live = 0;
};

class TOther : public rtl::TInterfacedObject<IOther> {};

rtl::Ref<rtl::IInterface> AsInterface(rtl::IInterface* obj) {
    return rtl::Ref<rtl::IInterface>(obj);
}

const ServiceClass ProbeClass{"TProbe",
                              [] { return AsInterface(static_cast<IProbe*>(new TProbe)); }};
const ServiceClass OtherClass{"TOther",
                              [] { return AsInterface(static_cast<IOther*>(new TOther)); }};
const ServiceClass ThrowingClass{"TThrowing", []() -> rtl::Ref<rtl::IInterface> {
                                     throw std::runtime_error("constructor failed");
                                 }};

class ServiceFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = rtl::MakeRef<TServiceFactory>(
            rtl::MakeRef<TDebugger>(winapi::NewTempFolder("svclib-log")));
        classes = factory->GetListService()->GetNamedClassList(ServiceClassListId);
    }
    void Enter(const rtl::Guid& iid, const ServiceClass* cls) {
        classes->AddClass(iid.ToString(), cls);
    }

    rtl::Ref<TServiceFactory> factory;
    rtl::Ref<INamedClassList> classes;
};

TEST_F(ServiceFactoryTest, ServicesAreHeldByGuidAndName) {
    auto a = rtl::Query<rtl::IInterface>(rtl::MakeRef<TProbe>());
    auto b = rtl::Query<rtl::IInterface>(rtl::MakeRef<TProbe>());
    EXPECT_FALSE(factory->GetService(IProbe::IID));

    factory->RegisterService(IProbe::IID, a);
    factory->RegisterNamedService(IProbe::IID, "Second", b);
    EXPECT_EQ(factory->GetService(IProbe::IID).Get(), a.Get());
    EXPECT_EQ(factory->GetNamedService(IProbe::IID, "default").Get(), a.Get());
    EXPECT_EQ(factory->GetNamedService(IProbe::IID, "SECOND").Get(), b.Get());
    EXPECT_FALSE(factory->GetService(IOther::IID));

    // A later registration replaces; an empty one removes.
    factory->RegisterService(IProbe::IID, b);
    EXPECT_EQ(factory->GetService(IProbe::IID).Get(), b.Get());
    factory->RegisterService(IProbe::IID, nullptr);
    EXPECT_FALSE(factory->GetService(IProbe::IID));
}

TEST_F(ServiceFactoryTest, DroppingClearsServiceVarsWithoutReleaseAndReleasesServices) {
    {
        auto probe = rtl::MakeRef<TProbe>();
        factory->RegisterService(IProbe::IID, rtl::Query<rtl::IInterface>(probe));
    }
    ASSERT_EQ(TProbe::Live, 1);
    // The accessor's cache: a raw pointer without a reference of its own. Releasing it as
    // well would drive the count below zero and abort.
    IProbe* cache = rtl::Query<IProbe>(factory->GetService(IProbe::IID)).Get();
    void** var = reinterpret_cast<void**>(&cache);
    factory->AddServiceVar(var);
    factory->AddServiceVar(var);
    factory->AddServiceVar(nullptr);
    EXPECT_TRUE(factory->HasServiceVar(var));

    factory->DropServices();
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(TProbe::Live, 0);
    EXPECT_FALSE(factory->HasServiceVar(var));
    EXPECT_FALSE(factory->GetService(IProbe::IID));
}

TEST_F(ServiceFactoryTest, CreateServiceMakesTheRegisteredClass) {
    Enter(IProbe::IID, &ProbeClass);
    for (std::string text : {IProbe::IID.ToString(), rtl::LowerCase(IProbe::IID.ToString())}) {
        rtl::Ref<rtl::IInterface> out;
        ASSERT_TRUE(factory->CreateService(text, IProbe::IID, out)) << factory->GetLastError();
        auto probe = rtl::Query<IProbe>(out);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->Value(), 42);
    }
    EXPECT_EQ(TProbe::Live, 0);

    rtl::Ref<rtl::IInterface> named;
    EXPECT_TRUE(factory->CreateNamedService(IProbe::IID.ToString(), IProbe::IID, named, "Default"));
    EXPECT_TRUE(rtl::Query<IProbe>(named));
    // Creating registers nothing: the accessor does that.
    EXPECT_FALSE(factory->GetService(IProbe::IID));
}

TEST_F(ServiceFactoryTest, CreateServiceFailuresLeaveOutEmptyWithTheReason) {
    const rtl::Guid throwing = rtl::Guid::Parse("{11111111-2222-3333-4444-555555555555}");
    Enter(IOther::IID, &OtherClass);
    Enter(throwing, &ThrowingClass);
    struct Case {
        std::string GuidText;
        rtl::Guid Iid;
        std::string Error;
    };
    const Case cases[] = {
        {"{99999999-9999-9999-9999-999999999999}", IProbe::IID,
         "{99999999-9999-9999-9999-999999999999}服务不存在或尚未注册！"},
        {IOther::IID.ToString(), IProbe::IID,
         "服务" + IOther::IID.ToString() + "不支持接口" + IProbe::IID.ToString()},
        {throwing.ToString(), IProbe::IID,
         "创建服务" + throwing.ToString() + "失败：constructor failed"},
    };
    for (const Case& c : cases) {
        rtl::Ref<rtl::IInterface> out = rtl::Query<rtl::IInterface>(rtl::MakeRef<TOther>());
        EXPECT_FALSE(factory->CreateService(c.GuidText, c.Iid, out)) << c.GuidText;
        EXPECT_FALSE(out);
        EXPECT_EQ(factory->GetLastError(), c.Error);
    }
}

TEST_F(ServiceFactoryTest, BuiltinServicesAreCreatedLikeAnyClass) {
    rtl::Ref<rtl::IInterface> out;
    ASSERT_TRUE(factory->CreateService(IBaseFuncs::IID.ToString(), IBaseFuncs::IID, out));
    EXPECT_EQ(rtl::Query<IBaseFuncs>(out)->GetNextMonth("201912"), "202001");

    ASSERT_TRUE(
        factory->CreateNamedService(IUIService::IID.ToString(), IUIService::IID, out, "Default"));
    EXPECT_EQ(rtl::Query<IUIService>(out)->Confirm("删除？", ""), mrNo);

    // A plug-in's class registered later under the same GUID wins.
    classes->SetClass(classes->IndexOf(IUIService::IID.ToString()), &ProbeClass);
    EXPECT_FALSE(factory->CreateService(IUIService::IID.ToString(), IUIService::IID, out));
}

TEST_F(ServiceFactoryTest, SharedPartsAndDefaults) {
    EXPECT_EQ(factory->GetParams().Get(), factory->GetParams().Get());
    EXPECT_EQ(factory->GetListService().Get(), factory->GetListService().Get());
    EXPECT_TRUE(factory->GetDebugger());
    EXPECT_EQ(factory->GetProfileName(), "Default");
    EXPECT_EQ(factory->GetExportProc("FixtureWhoAmI"), nullptr);
    EXPECT_TRUE(factory->LoadedLibraries().empty());
    EXPECT_TRUE(rtl::Query<IServiceConfig>(factory.Get()));
}

TEST_F(ServiceFactoryTest, LoadConfigFileReportsAMissingFile) {
    auto missing = winapi::PrivateTempDir() / "nowhere" / "ServiceConfig.app";
    EXPECT_FALSE(factory->LoadConfigFile(missing.string(), 0));
    EXPECT_EQ(factory->GetLastError(), "服务配置文件不存在：" + missing.string());
}

}  // namespace
}  // namespace svclib
