#include "framework/f_ServiceFramework.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_Exports.h"
#include "testing/FakeServiceFactory.h"
#include "winapi/Module.h"

// The test program carries the exports like a plug-in, so the bounded copy is tested as built.
ULV_FRAMEWORK_EXPORTS()

namespace framework {
namespace {

const svclib::ServiceClass FirstClass{"TFirst", nullptr};
const svclib::ServiceClass SecondClass{"TSecond", nullptr};
constexpr rtl::Guid ProbeGuid = rtl::Guid::Parse("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}");
constexpr const char* ProbeGuidText = "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}";

class ServiceRegistryTest : public ::testing::Test {
protected:
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<svclib::INamedClassList> FList = FScope.Factory().ClassList();
};

TEST_F(ServiceRegistryTest, RegistersUnderUpperCaseGuidTextAndLastRegistrationWins) {
    RegisterServiceClass(ProbeGuid, &FirstClass);
    ASSERT_EQ(FList->GetCount(), 1);
    EXPECT_EQ(FList->GetName(0), ProbeGuidText);
    EXPECT_EQ(FList->GetClass(0), &FirstClass);

    RegisterServiceClass(ProbeGuid, &SecondClass);
    ASSERT_EQ(FList->GetCount(), 1);
    EXPECT_EQ(FList->GetClass(0), &SecondClass);
}

TEST_F(ServiceRegistryTest, EmptyNameIsIgnored) {
    RegisterServiceClassByName("", &FirstClass);
    EXPECT_EQ(FList->GetCount(), 0);
}

TEST_F(ServiceRegistryTest, UnregisterRemovesOnlyThatNameAndIgnoresAbsentOnes) {
    RegisterServiceClassByName("A", &FirstClass);
    RegisterServiceClass(ProbeGuid, &SecondClass);

    UnRegisterServiceClassByName("absent");
    EXPECT_EQ(FList->GetCount(), 2);

    UnRegisterServiceClass(ProbeGuid);
    ASSERT_EQ(FList->GetCount(), 1);
    EXPECT_EQ(FList->GetName(0), "A");
    UnRegisterServiceClass(ProbeGuid);
    EXPECT_EQ(FList->GetCount(), 1);
}

TEST_F(ServiceRegistryTest, GetServiceClassAnswersTheClassOrTheNotRegisteredText) {
    RegisterServiceClass(ProbeGuid, &FirstClass);
    std::string err = "stale";
    EXPECT_EQ(GetServiceClass(ProbeGuidText, err), &FirstClass);
    EXPECT_EQ(err, "");

    EXPECT_EQ(GetServiceClass("{UNKNOWN}", err), nullptr);
    EXPECT_EQ(err, "{UNKNOWN}服务不存在或尚未注册！");
}

TEST_F(ServiceRegistryTest, ExportCopiesTheMessageBoundedAtACharacterBoundary) {
    struct Case {
        int size;
        std::string expected;
    };
    // "X服务..." : "X" is one byte, each Chinese character three.
    const std::vector<Case> cases = {{0, "untouched"},
                                     {1, ""},
                                     {2, "X"},
                                     {4, "X"},
                                     {5, "X服"},
                                     {8, "X服务"},
                                     {64, "X服务不存在或尚未注册！"}};
    for (const auto& c : cases) {
        char buffer[64] = "untouched";
        EXPECT_EQ(GetServiceClass_50F165E61988("X", buffer, c.size), nullptr);
        EXPECT_EQ(std::string(buffer), c.expected) << "size " << c.size;
    }
}

TEST_F(ServiceRegistryTest, FactoryIsReachableOnlyWhileItIsPublished) {
    EXPECT_TRUE(ServiceFactoryExists());
    EXPECT_EQ(GetServiceFactory().Get(), &FScope.Factory());
    EXPECT_EQ(GetDebugger().Get(), &FScope.Debugger());
    EXPECT_TRUE(GetListService());
}

TEST(ServiceFactoryLookup, NothingIsReachableWithoutAPublishedFactory) {
    EXPECT_FALSE(ServiceFactoryExists());
    EXPECT_FALSE(GetListService());
    EXPECT_FALSE(GetDebugger());
}

// Procedures record their calls here; each test starts from an empty record.
std::vector<std::string> Calls;
void InitA() { Calls.push_back("initA"); }
void InitB() { Calls.push_back("initB"); }
void InitFails() {
    Calls.push_back("initFails");
    throw std::runtime_error("broken unit");
}
void InitThrowsAnything() {
    Calls.push_back("initThrowsAnything");
    throw 42;
}
void FinalA() { Calls.push_back("finalA"); }
void FinalB() { Calls.push_back("finalB"); }
void FinalC() { Calls.push_back("finalC"); }
void FinalFails() {
    Calls.push_back("finalFails");
    throw std::runtime_error("broken unit");
}

// Only the calls of this file's procedures: other units of the program register their own.
std::vector<std::string> OwnCalls(const std::vector<std::string>& of) {
    std::vector<std::string> own;
    for (const auto& c : Calls) {
        for (const auto& o : of) {
            if (c == o) own.push_back(c);
        }
    }
    return own;
}

// The exception lines of the debugger that start with prefix.
std::vector<std::string> LoggedErrors(testsupport::TFakeFactoryScope& scope, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& text : scope.Debugger().Texts(testsupport::TDebugLine::Exception)) {
        if (text.starts_with(prefix)) out.push_back(text);
    }
    return out;
}

TEST(ServiceProcs, InitRunsInOrderOnceEachAndLogsFailingUnits) {
    testsupport::TFakeFactoryScope scope;
    RegisterServiceInitProc(InitA);
    RegisterServiceInitProc(InitFails);
    RegisterServiceInitProc(InitThrowsAnything);
    RegisterServiceInitProc(InitB);
    RegisterServiceInitProc(InitA);  // already listed
    RegisterServiceInitProc(nullptr);
    Calls.clear();
    ServicesInit("");
    EXPECT_EQ(OwnCalls({"initA", "initFails", "initThrowsAnything", "initB"}),
              (std::vector<std::string>{"initA", "initFails", "initThrowsAnything", "initB"}));
    EXPECT_EQ(LoggedErrors(scope, "[ServicesInit]"),
              (std::vector<std::string>{"[ServicesInit]broken unit", "[ServicesInit]"}));
}

TEST(ServiceProcs, FinalRunsLastToFirstAndLogsFailingUnits) {
    testsupport::TFakeFactoryScope scope;
    // More final than init procedures: the two lists are independent.
    RegisterServiceFinalProc(FinalA);
    RegisterServiceFinalProc(FinalB);
    RegisterServiceFinalProc(FinalFails);
    RegisterServiceFinalProc(FinalC);
    RegisterServiceFinalProc(FinalB);  // already listed
    RegisterServiceFinalProc(nullptr);
    Calls.clear();
    ServicesFinal();
    EXPECT_EQ(OwnCalls({"finalA", "finalB", "finalC", "finalFails"}),
              (std::vector<std::string>{"finalC", "finalFails", "finalB", "finalA"}));
    EXPECT_EQ(LoggedErrors(scope, "[ServicesFinal]"),
              std::vector<std::string>{"[ServicesFinal]broken unit"});
}

TEST(ServiceProcs, ServicesInitKeepsTheLibraryPathAndFolder) {
    struct Case {
        const char* params;
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {"SERVICEDLL=/opt/ulv/Common/libglobalsvc.so;", "/opt/ulv/Common/libglobalsvc.so",
         "/opt/ulv/Common/"},
        {"X=1;SERVICEDLL=/lib.so", "/lib.so", "/"},
        {"SERVICEDLL=lib.so;", "lib.so", ""},
        {"OTHER=1;", "", ""},
        {"", "", ""},
    };
    RegisterServiceInitProc(InitA);
    for (const auto& c : cases) {
        Calls.clear();
        ServicesInit(c.params);
        EXPECT_EQ(GetServiceDllPath(), c.path) << c.params;
        EXPECT_EQ(GetServiceDllFolder(), c.folder) << c.params;
        EXPECT_EQ(OwnCalls({"initA"}).size(), 1u) << "init procedures run whatever the params";
    }
}

TEST(ServiceParams, ValueOfTheFirstOccurrenceUpToTheNextSemicolon) {
    struct Case {
        const char* params;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"A=1;B=2;", "B", "2"},
        {"A=1;B=2", "B", "2"},
        {"A=1;A=2;", "A", "1"},
        {"A=x=y;", "A", "x=y"},
        {"A=;B=2;", "A", ""},
        {"a=1;", "A", ""},               // case-sensitive
        {"XA=1;A=2;", "A", "1"},         // plain substring search
        {"A=1&lim%2;", "A", "1&lim%2"},  // no unescaping
        {"A=1;", "", ""},
        {"A=1;", "C", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetServiceParam(c.params, c.name), c.value) << c.params << " / " << c.name;
    }
}

TEST(ServiceModule, ModulePathIsTheProgramWhenLinkedIntoIt) {
    EXPECT_EQ(GetModulePath(), winapi::ProgramPath().string());
}

TEST(ServiceAppHandle, KeepsTheHandleAndUnloadRestoresTheOneKeptByTheLastCall) {
    SetAppHandle(11);
    SetAppHandle(22);
    EXPECT_EQ(GetAppHandle(), 22);
    // The unload step empties this module's state, so it runs in a child process.
    EXPECT_EXIT(
        {
            SetAppHandle(33);  // keeps 22
            FinalizeServiceFramework();
            std::_Exit(GetAppHandle() == 22 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ServiceUnload, RegistryIsReleasedAndNothingIsRegisteredWithoutAFactory) {
    EXPECT_EXIT(
        {
            int failures = 0;
            rtl::Ref<svclib::INamedClassList> list;
            {
                testsupport::TFakeFactoryScope scope;
                list = scope.Factory().ClassList();
                RegisterServiceClass(ProbeGuid, &FirstClass);  // caches the registry
                RegisterServiceInitProc(InitA);
                ServicesInit("SERVICEDLL=/a/b.so;");
            }
            FinalizeServiceFramework();
            if (GetServiceDllPath() != "" || GetServiceDllFolder() != "") ++failures;
            Calls.clear();
            ServicesInit("");
            if (!Calls.empty()) ++failures;  // the procedure lists are empty

            list->Delete(list->IndexOf(ProbeGuidText));
            RegisterServiceClass(ProbeGuid, &FirstClass);
            if (list->IndexOf(ProbeGuidText) >= 0) ++failures;  // no factory, no cached registry
            std::string err;
            if (GetServiceClass(ProbeGuidText, err) != nullptr) ++failures;
            if (err != std::string(ProbeGuidText) + "服务不存在或尚未注册！") ++failures;
            list = nullptr;
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace framework
