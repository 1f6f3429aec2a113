// The real chain: the service library loads globalsvc and a fixture plug-in from a fixture
// installation; classes registered by one library are created from another.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/ChainProbe.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_QueryCondition.h"
#include "framework/f_ServiceFramework.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FixtureInstall.h"

namespace framework {
namespace {

using GetServiceClassProc = const svclib::ServiceClass* (*)(const char*, char*, int);

// Loading the libraries is done once for a whole suite, so the state is static and its tests share
// it. Tests here must not stop the service or change the trace.
class ChainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // This program's own framework copy looks before the service library is loaded.
        FFoundBeforeStart = ServiceFactoryExists();

        // The order matters: the installation and its configuration have to exist and the
        // environment has to be set before the library is loaded and started.
        FInstall = std::make_unique<testsupport::TFixtureInstall>();
        FInstall->AddFile(buildpaths::BuildPath(ULV_SVCLIB_SO).string(), "Common");
        FInstall->WriteServiceConfig(
            {FInstall->AddFile(buildpaths::BuildPath(ULV_GLOBALSVC_SO).string(), "Common"),
             FInstall->AddFile(buildpaths::BuildPath(ULV_CHAIN_PLUGIN_SO).string(), "Fixture")});
        setenv("ULV_USER_DATA_DIR", FInstall->UserDataDir().c_str(), 1);
        // Keeps a value inherited from the calling environment from taking part in the run.
        unsetenv("ULV_INSTALL_DIR");

        FService = std::make_unique<testsupport::TServiceLibrary>();
        // A failed ASSERT leaves this function early, with FTrace still null and the service not
        // started.
        ASSERT_TRUE(FService->Load(*FInstall)) << FService->LastError();
        ASSERT_TRUE(FService->Init()) << FService->Reply();
        FTrace = GetListService()->GetValueList(chainfixture::TraceListId);
    }

    static void TearDownTestSuite() {
        // The list belongs to the service library, so this reference must be dropped while the
        // library is still loaded. The installation folder goes last because the libraries were
        // loaded from it.
        FTrace = nullptr;
        if (FService) FService->Final();
        // Releases what this program's framework holds of the service library before it goes.
        FinalizeServiceFramework();
        FService.reset();
        FInstall.reset();
    }

    static std::vector<std::string> TraceTexts() {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < FTrace->GetCount(); ++i) texts.push_back(FTrace->GetValue(i));
        return texts;
    }

    // Finds an exported function by name through the factory. The cast is unchecked, so F must
    // match the real signature. Callers test the result for null.
    template <class F>
    static F Export(const char* name) {
        return reinterpret_cast<F>(GetServiceFactory()->GetExportProc(name));
    }

    // Starts as true, so the check for false passes only if the early lookup really ran and found
    // nothing.
    static inline bool FFoundBeforeStart = true;
    static inline std::unique_ptr<testsupport::TFixtureInstall> FInstall;
    static inline std::unique_ptr<testsupport::TServiceLibrary> FService;
    static inline rtl::Ref<svclib::INamedStringList> FTrace;
};

// A failed lookup may not be remembered as final: the factory appears later, and the same program
// must then find it.
TEST_F(ChainTest, FactoryPublishedAfterAFailedLookupIsFoundByTheNextOne) {
    EXPECT_FALSE(FFoundBeforeStart);
    EXPECT_TRUE(ServiceFactoryExists());
}

TEST_F(ChainTest, InitProceduresRanInOrderDespiteAFailingUnit) {
    // Comparing the whole list also catches a procedure that ran twice or was left out.
    EXPECT_EQ(TraceTexts(), (std::vector<std::string>{"init1", "init2", "init3"}));
}

TEST_F(ChainTest, LaterRegistrationOfAGuidWins) {
    rtl::Ref<rtl::IInterface> obj;
    // The GUID serves twice: its text is the service name and the value itself is the interface
    // asked for.
    auto iid = chainfixture::IChainProbe::IID;
    ASSERT_TRUE(GetServiceFactory()->CreateService(iid.ToString(), iid, obj))
        << GetServiceFactory()->GetLastError();
    EXPECT_EQ(rtl::Query<chainfixture::IChainProbe>(obj)->Name(), "B");
}

TEST_F(ChainTest, ClassRegisteredByGlobalsvcIsCreatedFromThePlugin) {
    auto create = Export<chainfixture::CreateErrorInfoProc>("ChainCreateErrorInfo");
    ASSERT_NE(create, nullptr);
    // Zero-filled, so it can be printed as an empty text if the call writes nothing.
    char text[256] = {};
    ASSERT_TRUE(create(text, sizeof text)) << text;
    EXPECT_STREQ(text, "系统处理失败，请联系服务商。错误代码[1000001]");
}

TEST_F(ChainTest, ValueObjectExportsHandOutCountedObjects) {
    struct Case {
        const char* name;
        rtl::Guid iid;
    };
    const Case cases[] = {
        {"NewErrorInfo", IErrorInfo::IID},
        {"NewQueryCondition", IQueryCondition::IID},
        {"NewPrintInfo", IPrintInfo::IID},
    };
    for (const auto& c : cases) {
        auto proc = Export<void (*)(void**)>(c.name);
        ASSERT_NE(proc, nullptr) << c.name;
        void* out = nullptr;
        proc(&out);
        ASSERT_NE(out, nullptr) << c.name;
        // The export hands out a reference that is already counted. Adopt takes it over without
        // counting again; an ordinary Ref would add one that nobody releases.
        auto obj = rtl::Ref<rtl::IInterface>::Adopt(static_cast<rtl::IInterface*>(out));
        void* again = nullptr;
        EXPECT_EQ(obj->QueryInterface(c.iid, &again), rtl::S_OK) << c.name;
        // A successful QueryInterface counts a reference of its own, and a raw pointer has to give
        // it back by hand.
        if (again) static_cast<rtl::IInterface*>(again)->Release();
    }
}

// The plug-in, not this program, asks for the serial number, so the call has to cross from one
// library into the other.
TEST_F(ChainTest, NamedAccessorInAPluginReachesTheServiceLibrary) {
    auto serial = Export<chainfixture::NewSerialNoProc>("ChainNewSerialNo");
    ASSERT_NE(serial, nullptr);
    char text[256] = {};
    ASSERT_TRUE(serial(text, sizeof text)) << text;
    EXPECT_EQ(std::string(text).size(), 32u);
}

TEST_F(ChainTest, UnknownNameAnswersNotRegistered) {
    const std::string unknown = "{00000000-1111-2222-3333-444444444444}";
    auto getClass = Export<GetServiceClassProc>("GetServiceClass_50F165E61988");
    ASSERT_NE(getClass, nullptr);
    // Filled beforehand to show that a failed lookup replaces the old content of the buffer.
    char text[256] = "stale";
    EXPECT_EQ(getClass(unknown.c_str(), text, sizeof text), nullptr);
    EXPECT_EQ(std::string(text), unknown + "服务不存在或尚未注册！");

    // The same unknown name by way of the factory must give the same message, this time as its
    // last error.
    rtl::Ref<rtl::IInterface> obj;
    EXPECT_FALSE(GetServiceFactory()->CreateService(unknown, rtl::IInterface::IID, obj));
    EXPECT_EQ(GetServiceFactory()->GetLastError(), unknown + "服务不存在或尚未注册！");
}

TEST_F(ChainTest, GlobalsvcWroteTheModuleLoadLine) {
    // All files of the log folder are joined, so the test does not depend on how a log file is
    // named.
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(FInstall->UserDataDir() / "log")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        log += text.str();
    }
    const std::string line =
        "加载模块：" + (FInstall->Root() / "Common" / "libglobalsvc.so").string() + " 基址：";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    // A load is logged as a plain line, not as an error.
    const size_t lineStart = log.rfind('\n', at) + 1;
    // Only the part in front of the message is searched, where the line would carry its level.
    EXPECT_EQ(log.substr(lineStart, at - lineStart).find("ERROR"), std::string::npos)
        << log.substr(lineStart, at - lineStart);
}

// Stops the service library, so in a suite of its own with a start of its own: the cases of one
// suite run in any order.
class ChainEndTest : public ChainTest {};

TEST_F(ChainEndTest, FinalProceduresRunLastToFirstAtUnload) {
    // The trace can still be read after this because the library stays loaded until the suite's
    // teardown. The teardown calls Final once more and ignores the answer.
    ASSERT_TRUE(FService->Final());
    EXPECT_EQ(TraceTexts(),
              (std::vector<std::string>{"init1", "init2", "init3", "final3", "final2", "final1"}));
    EXPECT_FALSE(ServiceFactoryExists());
}

// The dynamic symbols that a library defines, less the linker's own.
std::set<std::string> OwnExports(const std::string& library) {
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    // pclose is the deleter, so the pipe is closed on every way out. If the command cannot be
    // started, the result is an empty set.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return names;
    char line[4096];
    while (fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::string address, kind, name;
        // A symbol line has an address, a kind letter and a name; lines with fewer fields are
        // skipped.
        if (!(fields >> address >> kind >> name)) continue;
        static const std::set<std::string> linker = {"_init", "_fini", "__bss_start", "_edata",
                                                     "_end"};
        if (!linker.count(name)) names.insert(name);
    }
    return names;
}

// The sets must be equal, so a symbol too many fails just as a missing one does. A new export has
// to be added here on purpose.
TEST(GlobalsvcExports, OnlyTheEightExportsAreVisible) {
    const std::set<std::string> expected = {"GetServiceClass_50F165E61988",
                                            "ServicesInit_50F165E61988",
                                            "ServicesFinal_50F165E61988",
                                            "SetAppHandle_50F165E61988",
                                            "SetServiceFactory_50F165E61988",
                                            "NewErrorInfo",
                                            "NewQueryCondition",
                                            "NewPrintInfo"};
    EXPECT_EQ(OwnExports(buildpaths::BuildPath(ULV_GLOBALSVC_SO).string()), expected);
}

// Hidden visibility alone lets the standard library's instantiations through; every plug-in
// built so far keeps its C++ names local.
TEST(PluginExports, NoPluginExportsACppName) {
    // Uses the folder that globalsvc was built into, so a new plug-in built there is covered
    // without being listed.
    const std::filesystem::path folder = buildpaths::BuildPath(ULV_GLOBALSVC_SO).parent_path();
    int libraries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The rendezvous library is linked by every module and hostlib by the host and the view
        // plug-ins; neither is loaded as a plug-in, and hostlib's interface is C++.
        if (entry.path().extension() != ".so" || name == "libwinrendezvous.so" ||
            name == "libulvhostlib.so")
            continue;
        SCOPED_TRACE(name);
        ++libraries;
        std::vector<std::string> cppNames;
        for (const std::string& symbol : OwnExports(entry.path().string())) {
            // Names starting with _Z are mangled C++ names under the Itanium ABI that Linux
            // compilers use.
            if (symbol.rfind("_Z", 0) == 0) cppNames.push_back(symbol);
        }
        // Compared with an empty list and not by count, so a failure prints the names that got
        // out.
        EXPECT_EQ(cppNames, std::vector<std::string>{});
    }
    // Without this, a folder with no plug-ins would pass without checking anything.
    EXPECT_GT(libraries, 0);
}

}  // namespace
}  // namespace framework
