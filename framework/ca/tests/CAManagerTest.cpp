/*
 * Drives TCAManager against a fixture installation, with the vendor library's files in place and a
 * scripted host, UI and log around it. A typical test sets the certificate type on the fake
 * platform, builds a manager, which binds the library for that type, and then checks three things:
 * the return value, the message handed back and the lines written to the log. Encryption and
 * decryption by certificate type run from the manager through the platform object to the vendor
 * functions. Media and file selection go to the bound library, or to the scripted dialogs when
 * none is bound. The host's type can change while a manager lives, and asking for the type makes
 * the manager bind again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/ca/f_CAManagerImpl.h"
#include "vendors/cryptlib/CryptConfig.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "svclib/InstallDir.h"
#include "svclib/ListService.h"
#include "svclib/ScriptedUIService.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/FixtureInstall.h"
#include "vendors/cryptlib/TestKeys.h"
#include "vendors/cryptlib/UlvCryptApi.h"
#include "vendors/cryptlib/VendorCrypto.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using vendors::TTestKey;
using UI = svclib::TScriptedUIService;

// A file that cannot be opened reads as an empty string, because the stream iterator then starts
// at its end. Comparing with a non-empty text therefore also proves that the file exists.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the whole text is on disk before
// the next call opens the file. Earlier content is replaced, which lets the loops below reuse one
// file name.
void WriteFile(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
// returns a string. A key that cannot be read fails the test but lets it run on.
std::string Pem(TTestKey key) {
    std::string pem, error;
    EXPECT_TRUE(vendors::ReadKeyFile(vendors::TestKeyFile(key), pem, error)) << error;
    return pem;
}

// The host as it encrypts by certificate type: through the vendor library that the
// configuration names. With UseVendor off it answers as the plain stand-in does.
class TVendorPlatform : public testsupport::TFakePlatformManager {
public:
    bool DecryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                const std::string& source, const std::string& target) override {
        // Recorded before the branch, so the list shows calls in both modes. An empty list is how
        // a test proves that the manager never turned to the host.
        Calls.push_back("Decrypt " + std::string(typeCode));
        if (!UseVendor)
            return TFakePlatformManager::DecryptFileByCryptType(configPath, typeCode, source,
                                                                target);
        // The overridden method has no message parameter, so the vendor's reason ends here. The
        // manager can only answer a failed decryption with its own general text, as
        // WrongKeyFailsCleanly expects.
        std::string message;
        return vendors::DecryptFileByVendor(InstallRoot, configPath, typeCode, source, target, message);
    }
    bool EncryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                const std::string& source, const std::string& target,
                                std::string& message) override {
        Calls.push_back("Encrypt " + std::string(typeCode));
        // Stored as a string of its own, because the view need not outlive the call. Only
        // encryption adds to this list.
        ConfigPaths.emplace_back(configPath);
        if (!UseVendor)
            return TFakePlatformManager::EncryptFileByCryptType(configPath, typeCode, source,
                                                                target, message);
        return vendors::EncryptFileByVendor(InstallRoot, configPath, typeCode, source, target, message);
    }

    // On by default, so tests meet the real cipher unless they switch to the base class, whose
    // CryptResult and CryptMessage they can then script.
    bool UseVendor = true;
    std::vector<std::string> Calls;
    std::vector<std::string> ConfigPaths;
};

// A fixture installation whose withholding client ("57") lives in the root, with the vendor
// library, its keys and the shipped configuration; a fake factory with the real common
// functions, a scripted UI service and the host above.
class CAManagerTest : public ::testing::Test {
protected:
    // The environment variable, the common functions and the UI service are in place before
    // ServicesInit runs. The platform is filled in first and registered afterwards. FInstall and
    // FScope are ready by then, since members are built before the constructor's body.
    CAManagerTest() : FPlatform(rtl::MakeRef<TVendorPlatform>()), FUI(rtl::MakeRef<UI>()) {
        setenv(svclib::InstallDirEnv, FInstall.Root().c_str(), 1);
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        Factory().RegisterNamedService(svclib::IUIService::IID, DefaultServiceName,
                                       rtl::Query<rtl::IInterface>(FUI));
        ServicesInit("");
        FPlatform->InstallRoot = FInstall.Root().string() + "/";
        // Client "57" gets the installation root as its folder, the same folder that
        // AddCryptVendor receives below. The code, the current client and the folder have to agree
        // for a manager to find FConfig.
        FPlatform->AddSubApp("57", "代扣代缴管理", FInstall.Root());
        FPlatform->CurrentSubAppCode = "57";
        FPlatform->RegisterWith(Factory());
        FConfig = FInstall.AddCryptVendor({.ClientDir = FInstall.Root()});
    }
    // The services are shut down while the factory, the platform and the folder still exist, since
    // members are destroyed only after this body. The media variable is set by a single test but
    // cleared here, so that an ASSERT leaving that test early cannot pass it on to the next one.
    ~CAManagerTest() override {
        ServicesFinal();
        unsetenv(svclib::InstallDirEnv);
        unsetenv(vendors::MediaFolderEnv);
    }

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    TVendorPlatform& Platform() { return *FPlatform; }
    fs::path Dir() const { return FInstall.Root() / "work"; }
    fs::path VendorLibrary() const { return FInstall.VendorDir() / "libulvcrypt.so"; }

    // The type is set before construction because the constructor already binds the library: tests
    // read LibraryLoaded() straight after this call. The work folder may exist from an earlier
    // call, which create_directories accepts.
    rtl::Ref<TCAManager> NewManager(std::string_view type) {
        Platform().CryptType = type;
        fs::create_directories(Dir());
        return rtl::MakeRef<TCAManager>();
    }
    // Looks for part of a line, whatever its kind. Lines pile up over the whole test, so a loop
    // that checks the same text twice has to clear the log in between.
    bool Logged(std::string_view text) {
        for (const auto& line : FScope.Debugger().Lines()) {
            if (line.Text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The error and exception lines written so far.
    std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (const auto& line : FScope.Debugger().Lines()) {
            if (line.Kind == testsupport::TDebugLine::Error ||
                line.Kind == testsupport::TDebugLine::Exception)
                errors.push_back(line.Text);
        }
        return errors;
    }

    // Declared first: the folder goes last, after the factory has dropped what used it.
    testsupport::TFixtureInstall FInstall;
    testsupport::TFakeFactoryScope FScope;
    // The test keeps its own references to the two registered services, so it can script them and
    // read their records while the manager uses the same objects.
    rtl::Ref<TVendorPlatform> FPlatform;
    rtl::Ref<UI> FUI;
    // Path of the configuration that AddCryptVendor wrote. Tests overwrite or delete this file to
    // provoke binding failures, and do so before they build the manager that should notice.
    fs::path FConfig;
};

TEST_F(CAManagerTest, RootMakesOneManagerOverTheClientsConfiguration) {
    Platform().CryptType = "0011";
    auto root = GetGlobalVars();
    auto first = root->GetCAManager();
    ASSERT_TRUE(first);
    // Equal pointers show that the root hands out one shared manager instead of building one for
    // each call.
    EXPECT_EQ(first.Get(), root->GetCAManager().Get());
    auto* manager = static_cast<TCAManager*>(first.Get());
    EXPECT_EQ(fs::path(manager->ConfigPath()), FConfig);
    EXPECT_TRUE(manager->LibraryLoaded());
    EXPECT_EQ(manager->ClassName(), "TCAManager");
    // Both switches start as true, which is why the later test on kept values sets them to false.
    EXPECT_TRUE(first->GetNeedVerify());
    EXPECT_TRUE(first->GetJsonMode());
    EXPECT_EQ(first->GetCryptType(), "0011");
}

TEST_F(CAManagerTest, RequestAndAnswerRoundTripThroughTheVendorLibrary) {
    auto ca = NewManager("0011");
    ASSERT_TRUE(ca->LibraryLoaded());
    WriteFile(Dir() / "Request.dat", "<SB>申报</SB>");
    // Starts with a stale text to show that a successful call empties the message instead of
    // leaving it alone.
    std::string message = "old text";
    ASSERT_TRUE(ca->Encrypt((Dir() / "Request.dat").string(),
                            (Dir() / "Request_Encrpt.dat").string(), message))
        << message;
    EXPECT_EQ(message, "");
    // One entry means that a single Encrypt reached the host, carrying the path of the client's
    // own configuration.
    EXPECT_EQ(Platform().ConfigPaths, std::vector<std::string>{FConfig.string()});

    // The tax server opens the request with its own key and seals the answer for the client.
    std::string request, answer, error;
    ASSERT_TRUE(vendors::DecryptAtServer(ReadFile(Dir() / "Request_Encrpt.dat"),
                                         Pem(TTestKey::ServerPrivate), request, error))
        << error;
    EXPECT_EQ(request, "<SB>申报</SB>");
    ASSERT_TRUE(
        vendors::EncryptAnswer("<FK>反馈</FK>", Pem(TTestKey::ClientPublic), answer, error));
    WriteFile(Dir() / "Response.dat", answer);
    ASSERT_TRUE(ca->Dncrypt("0011", (Dir() / "Response.dat").string(),
                            (Dir() / "Response_Decrpt.dat").string(), message))
        << message;
    EXPECT_EQ(ReadFile(Dir() / "Response_Decrpt.dat"), "<FK>反馈</FK>");
    EXPECT_TRUE(Errors().empty());
}

// The key pair is broken from either side: first the answer is sealed for a stranger, then the
// answer is right but the installed private key is the stranger's. Both must look the same to the
// caller, with the general message and no output file.
TEST_F(CAManagerTest, WrongKeyFailsCleanly) {
    auto ca = NewManager("0011");
    struct TCase {
        const char* What;
        TTestKey SealedFor;        // whose public key the server used
        fs::path VendorClientKey;  // the private key installed with the vendor library
    } cases[] = {
        {"answer for another client", TTestKey::StrangerPublic, {}},
        {"vendor holds another key", TTestKey::ClientPublic,
         vendors::TestKeyFile(TTestKey::StrangerPrivate)},
    };
    for (const TCase& c : cases) {
        // Installed after the manager was built. The second case can fail to decrypt only if the
        // key now on disk is the one used, because the earlier client key opens answers sealed for
        // ClientPublic, as the round trip shows.
        FInstall.AddCryptVendor({.ClientDir = FInstall.Root(), .ClientKey = c.VendorClientKey});
        std::string sealed, error, message;
        ASSERT_TRUE(vendors::EncryptAnswer("answer", Pem(c.SealedFor), sealed, error));
        WriteFile(Dir() / "Response.dat", sealed);
        EXPECT_FALSE(ca->Dncrypt("0011", (Dir() / "Response.dat").string(),
                                 (Dir() / "Response_Decrpt.dat").string(), message))
            << c.What;
        EXPECT_EQ(message, "系统异常，解密失败！") << c.What;
        // Both cases write to the same target name, so a partial result from either of them would
        // be caught here.
        EXPECT_FALSE(fs::exists(Dir() / "Response_Decrpt.dat")) << c.What;
    }
    EXPECT_TRUE(Logged("系统异常，解密失败！"));
}

// A type that the configuration does not list still gives a usable manager object. The binding
// failure goes to the log with the method's prefix, and a later Encrypt returns the same sentence
// without the prefix and creates no target file.
TEST_F(CAManagerTest, UnknownCertificateTypeLeavesTheLibraryUnbound) {
    auto ca = NewManager("0099");
    EXPECT_FALSE(ca->LibraryLoaded());
    EXPECT_TRUE(Logged("[TCAManager.InitCADLL]设置的证书类型[0099]在证书配置文件中找不到。"));
    WriteFile(Dir() / "Request.dat", "x");
    std::string message;
    EXPECT_FALSE(ca->Encrypt((Dir() / "Request.dat").string(),
                             (Dir() / "Request_Encrpt.dat").string(), message));
    EXPECT_EQ(message, "设置的证书类型[0099]在证书配置文件中找不到。");
    EXPECT_FALSE(fs::exists(Dir() / "Request_Encrpt.dat"));
}

TEST_F(CAManagerTest, LibraryOutsideTheVendorFolderIsRefused) {
    // A library that would load: the real one, reached from outside the vendor folder.
    fs::copy_file(VendorLibrary(), FInstall.Root() / "libulvcrypt.so");
    // Four ways of leaving the plain file name: climbing up, an absolute path, a folder in front
    // of the name, and a bare "..". The absolute path names the very library that would be
    // accepted by its file name, so the form of the entry decides, not the file it leads to.
    for (std::string libPath : {std::string("../libulvcrypt.so"), VendorLibrary().string(),
                                std::string("vendors/libulvcrypt.so"), std::string("..")}) {
        WriteFile(FConfig, "<CRYPTCONFIG><CRYPT><NAME>0011</NAME><LIBPATH>" + libPath +
                               "</LIBPATH></CRYPT></CRYPTCONFIG>");
        // A new manager for each path, built after the configuration was rewritten. The path is
        // part of the expected log line, so a line from an earlier pass cannot satisfy the check.
        auto ca = NewManager("0011");
        EXPECT_FALSE(ca->LibraryLoaded()) << libPath;
        EXPECT_TRUE(Logged("[TCAManager.InitCADLL]证书配置文件中的加密DLL[" + libPath +
                           "]不合法，只能是vendors目录中的文件名。"))
            << libPath;
        WriteFile(Dir() / "Request.dat", "x");
        std::string message;
        EXPECT_FALSE(ca->Encrypt((Dir() / "Request.dat").string(),
                                 (Dir() / "Request_Encrpt.dat").string(), message));
        EXPECT_TRUE(message.find("不合法") != std::string::npos) << message;
    }
}

TEST_F(CAManagerTest, MissingLibraryIsLoggedAndTheDialogsServe) {
    // Removed before the manager is built, because binding happens in its constructor.
    fs::remove(VendorLibrary());
    auto ca = NewManager("0011");
    EXPECT_FALSE(ca->LibraryLoaded());
    EXPECT_TRUE(Logged("[TCAManager.InitCADLL]加密DLL不存在[" + VendorLibrary().string() + "]。"));
    FUI->QueueText("/media/disk/pz.zip");
    std::string path, name, message;
    EXPECT_TRUE(ca->SelectRevenueFile(path, name, message));
    EXPECT_EQ(path, "/media/disk/pz.zip");
    // From the dialog, the name is the full path again. The vendor library gives the bare file
    // name instead, as MediaOperationsGoThroughTheVendorLibrary checks.
    EXPECT_EQ(name, "/media/disk/pz.zip");
}

// Two failures at different stages: XML with unclosed elements is reported by InitCADLL, while an
// absent file is already reported under Create. Neither stops the manager from being built.
TEST_F(CAManagerTest, MalformedOrMissingConfigurationLeavesTheLibraryUnbound) {
    WriteFile(FConfig, "<CRYPTCONFIG><CRYPT><NAME>0011</NAME>");
    auto ca = NewManager("0011");
    EXPECT_FALSE(ca->LibraryLoaded());
    EXPECT_TRUE(
        Logged("[TCAManager.InitCADLL]证书配置文件[" + FConfig.string() + "]不是合法的XML文件。"));

    fs::remove(FConfig);
    ca = NewManager("0012");
    EXPECT_FALSE(ca->LibraryLoaded());
    EXPECT_TRUE(Logged("[TCAManager.Create][" + FConfig.string() + "]文件不存在，请检查。"));
}

// Walks from unbound to bound and back twice. An unknown type and an empty one must both let go of
// the library bound before, not keep it in use for the wrong type.
TEST_F(CAManagerTest, ChangingTheChosenTypeRebindsTheLibrary) {
    auto ca = NewManager("");
    EXPECT_FALSE(ca->LibraryLoaded());
    struct TStep {
        const char* Type;
        bool Loaded;
    } steps[] = {{"0011", true}, {"0099", false}, {"0016", true}, {"", false}};
    for (const TStep& step : steps) {
        Platform().CryptType = step.Type;
        // This call has to come first: asking for the type is what makes the manager notice the
        // host's change and bind again. LibraryLoaded() then reports the result.
        EXPECT_EQ(ca->GetCryptType(), step.Type);
        EXPECT_EQ(ca->LibraryLoaded(), step.Loaded) << step.Type;
    }
}

// Types 0006, 0011, 0012, 0016 and 0017 give "0004". Type 0018 does so only when SFCAYH is "0";
// with "1" or an empty value it stays "0018". The parameter does not touch other types, as "0003"
// with "0" shows, and an empty type gives an empty answer. One manager serves all rows, so the
// value must follow the host's current settings.
TEST_F(CAManagerTest, SJJMFSFollowsTheType) {
    struct TCase {
        const char* Type;
        const char* SFCAYH;
        const char* SJJMFS;
    } cases[] = {
        {"0006", "", "0004"},  {"0011", "", "0004"},  {"0012", "", "0004"},  {"0016", "", "0004"},
        {"0017", "", "0004"},  {"0018", "0", "0004"}, {"0018", "1", "0018"}, {"0018", "", "0018"},
        {"0003", "0", "0003"}, {"0013", "", "0013"},  {"", "", ""},
    };
    auto ca = NewManager("");
    for (const TCase& c : cases) {
        Platform().CryptType = c.Type;
        Platform().StartParamValues["SFCAYH"] = c.SFCAYH;
        EXPECT_EQ(ca->GetSJJMFS(), c.SJJMFS) << c.Type << "/" << c.SFCAYH;
    }
}

TEST_F(CAManagerTest, EncryptReportsTheHostsFailure) {
    // The host's message decides what the caller sees. "NoErrorMsg" is a marker for a silent
    // failure: the caller gets an empty text and nothing is logged. An empty message becomes the
    // general failure text, and any other one, like the expired certificate, passes through
    // unchanged.
    struct TCase {
        const char* Type;
        const char* HostMessage;
        const char* Message;
        bool Logged;
    } cases[] = {
        {"", "", "加密类型没有设置！", true},       {"  ", "", "加密类型没有设置！", true},
        {"0011", "NoErrorMsg", "", false},          {"0011", "", "系统异常，加密失败！", true},
        {"0011", "证书已过期", "证书已过期", true},
    };
    auto ca = NewManager("");
    // With the vendor switched off, the base class returns the scripted result and message, so the
    // paths under /nowhere need not exist.
    Platform().UseVendor = false;
    Platform().CryptResult = false;
    for (const TCase& c : cases) {
        Platform().CryptType = c.Type;
        Platform().CryptMessage = c.HostMessage;
        ca->GetCryptType();  // rebinds the library, which logs on its own
        // Cleared after the rebinding above, so that Errors() counts only what Encrypt itself
        // writes.
        FScope.Debugger().Clear();
        std::string message = "old";
        EXPECT_FALSE(ca->Encrypt("/nowhere/a.dat", "/nowhere/b.dat", message)) << c.Type;
        EXPECT_EQ(message, c.Message) << c.Type;
        EXPECT_EQ(Errors().size(), c.Logged ? 1u : 0u) << c.HostMessage;
    }
    // The type goes to the host as the host gave it.
    EXPECT_EQ(Platform().Calls,
              (std::vector<std::string>{"Encrypt 0011", "Encrypt 0011", "Encrypt 0011"}));
}

TEST_F(CAManagerTest, DncryptChoosesTheCipherByType) {
    auto ca = NewManager("0011");
    // Types up to 4 are the file cipher's with the configuration-file key.
    auto funcs = GetBaseFuncs();
    WriteFile(Dir() / "plain.xml", "<FK/>");
    ASSERT_TRUE(funcs->EncryptFile((Dir() / "plain.xml").string(), (Dir() / "des.dat").string(),
                                   GetGlobalVars()->GetConfigFileKey(), 1));
    std::string message;
    ASSERT_TRUE(
        ca->Dncrypt("0003", (Dir() / "des.dat").string(), (Dir() / "des.xml").string(), message));
    EXPECT_EQ(ReadFile(Dir() / "des.xml"), "<FK/>");
    EXPECT_TRUE(Platform().Calls.empty());
    // A sealed answer given to the file cipher is refused.
    EXPECT_FALSE(
        ca->Dncrypt(" 4 ", (Dir() / "plain.xml").string(), (Dir() / "x.xml").string(), message));
    // " 4 " counts as type 4 in spite of its blanks: the file cipher gets the file and fails on
    // it, and the host is still not called, as the last check of this test confirms.
    EXPECT_EQ(message, "系统异常，解密失败！");

    // A blank type gets a message of its own. "abc" is not a number, so the caller's old text is
    // emptied and the failure appears only in the log, under the method's name.
    struct TCase {
        const char* Type;
        const char* Message;
        const char* Logged;
    } cases[] = {
        {"  ", "局端返回的解密类型没有设置！", "局端返回的解密类型没有设置！"},
        {"", "局端返回的解密类型没有设置！", "局端返回的解密类型没有设置！"},
        {"abc", "", "[TCAManager.Dncrypt]"},
    };
    for (const TCase& c : cases) {
        FScope.Debugger().Clear();
        message = "old";
        EXPECT_FALSE(
            ca->Dncrypt(c.Type, (Dir() / "des.dat").string(), (Dir() / "x.xml").string(), message));
        EXPECT_EQ(message, c.Message) << c.Type;
        EXPECT_TRUE(Logged(c.Logged)) << c.Type;
    }
    EXPECT_TRUE(Platform().Calls.empty());
}

TEST_F(CAManagerTest, MediaOperationsGoThroughTheVendorLibrary) {
    const fs::path medium = FInstall.Root() / "medium";
    fs::create_directories(medium);
    // Points the vendor library at a folder that plays the removable medium. The library runs
    // inside this process, so it sees the variable.
    setenv(vendors::MediaFolderEnv, medium.c_str(), 1);
    auto ca = NewManager("0017");
    WriteFile(Dir() / "SB_1.zip", "1");
    WriteFile(Dir() / "SB_2.xml", "2");
    auto files = rtl::MakeRef<svclib::TStringListIntf>();
    files->Add((Dir() / "SB_1.zip").string());
    files->Add((Dir() / "SB_2.xml").string());
    std::string message;
    ASSERT_EQ(ca->SaveSBFileToMedia(files.Get(), message), 0) << message;
    EXPECT_EQ(ReadFile(medium / "SB_2.xml"), "2");

    std::string path, name;
    ASSERT_TRUE(ca->SelectRevenueFile(path, name, message)) << message;
    EXPECT_EQ(path, (medium / "SB_1.zip").string());
    EXPECT_EQ(name, "SB_1.zip");
    // Emptied so that the next path can only come from the call, not from the selection before it.
    path.clear();
    ASSERT_EQ(ca->GetFKFileFromMedia(path, message), 0) << message;
    EXPECT_EQ(path, (medium / "SB_1.zip").string());
    // No dialog was recorded, so all three operations were served by the library.
    EXPECT_TRUE(FUI->Records().empty());

    // Texts that do not fit the vendor's buffers are refused before the call.
    files->Clear();
    // Each file name has 8 + 20 = 28 characters, so ten of them make 280 even before their folders
    // are counted. The files do not exist, but the length message shows that the size is checked
    // first.
    for (int i = 0; i < 10; ++i) files->Add((Dir() / ("SB_1.zip" + std::string(20, 'x'))).string());
    // The medium is emptied so that the final is_empty check proves that the refused calls copied
    // nothing.
    fs::remove_all(medium);
    fs::create_directories(medium);
    EXPECT_EQ(ca->SaveSBFileToMedia(files.Get(), message), -1);
    EXPECT_EQ(message, "传入的内容超出证书接口的长度限制。");
    // A text of exactly the buffer's size is the shortest that no longer fits, because the
    // terminating zero needs a place too.
    path = std::string(vendors::PathBufferSize, 'p');
    EXPECT_EQ(ca->GetFKFileFromMedia(path, message), -1);
    EXPECT_EQ(message, "传入的内容超出证书接口的长度限制。");
    EXPECT_TRUE(fs::is_empty(medium));
}

TEST_F(CAManagerTest, DialogsServeWithoutALibrary) {
    auto ca = NewManager("");
    WriteFile(Dir() / "a.xml", "A");
    WriteFile(Dir() / "b.xml", "B");
    auto files = rtl::MakeRef<svclib::TStringListIntf>();
    files->Add((Dir() / "a.xml").string());
    files->Add((Dir() / "b.xml").string());
    const fs::path target = FInstall.Root() / "target";
    fs::create_directories(target);

    // One queued text answers one dialog. Once the queue is empty, the next dialog counts as
    // cancelled, which is how the cancelled calls below come about.
    FUI->QueueText(target.string());
    std::string message = "开始";
    ASSERT_EQ(ca->SaveSBFileToMedia(files.Get(), message), 0);
    // The caller's text is kept, and each copied file adds a line break and its target path. The
    // message is thus a running report here, while Encrypt empties it.
    EXPECT_EQ(message,
              "开始\r\n" + (target / "a.xml").string() + "\r\n" + (target / "b.xml").string());
    EXPECT_EQ(ReadFile(target / "b.xml"), "B");
    EXPECT_EQ(ca->SaveSBFileToMedia(files.Get(), message), -1);  // cancelled

    std::string path = "/start.zip", name, text;
    EXPECT_FALSE(ca->SelectRevenueFile(path, name, text));  // cancelled
    // A cancelled selection leaves the caller's path as it was.
    EXPECT_EQ(path, "/start.zip");
    FUI->QueueText("/chosen/fk.zip");
    EXPECT_EQ(ca->GetFKFileFromMedia(path, text), 0);
    EXPECT_EQ(path, "/chosen/fk.zip");
    EXPECT_EQ(ca->GetFKFileFromMedia(path, text), -1);  // cancelled

    // Cancelled dialogs are recorded too: two folder choices, one selection for SelectRevenueFile
    // and two for GetFKFileFromMedia make five. The two selecting methods differ in caption and
    // filter.
    struct TExpected {
        UI::Call What;
        const char* Caption;
        const char* Filter;
    } expected[] = {
        {UI::Call::SelectFolder, "选择目录", ""},
        {UI::Call::SelectFolder, "选择目录", ""},
        {UI::Call::SelectOpenFile, "选择配置表信息导入文件", "ZIP文件|*.zip"},
        {UI::Call::SelectOpenFile, "打开", "压缩文件(*.ZIP)|*.ZIP"},
        {UI::Call::SelectOpenFile, "打开", "压缩文件(*.ZIP)|*.ZIP"},
    };
    // ASSERT, because the loop below indexes the records and must not run past a shorter list.
    ASSERT_EQ(FUI->Records().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(FUI->Records()[i].What, expected[i].What) << i;
        EXPECT_EQ(FUI->Records()[i].Caption, expected[i].Caption) << i;
        EXPECT_EQ(FUI->Records()[i].Filter, expected[i].Filter) << i;
    }
    EXPECT_TRUE(Logged("TCAManager.SaveSBFileToMedia"));
}

TEST_F(CAManagerTest, KeptValuesAndTheTokenStayOutOfTheLog) {
    auto ca = NewManager("");
    ca->SetAuxValue1(7);
    ca->SetAuxValue2(-3);
    ca->SetNeedVerify(false);
    ca->SetJsonMode(false);
    ca->SetToken("tok-秘密-123");
    const char* texts[] = {"一", "二", "三", "四"};
    ca->SetAuxText1(texts[0]);
    ca->SetAuxText2(texts[1]);
    ca->SetAuxText3(texts[2]);
    ca->SetAuxText4(texts[3]);
    int calls = 0;
    // Adds 1 for a null sender and 100 for any other, so a total of 1 proves a single call with
    // the null passed through.
    ca->SetOnBeforeEncrypt([&](rtl::TObject* sender) { calls += sender ? 100 : 1; });
    ca->GetOnBeforeEncrypt()(nullptr);
    EXPECT_EQ(calls, 1);
    // Setting the handler for "before" must leave the one for "after" empty.
    EXPECT_FALSE(ca->GetOnAfterEncrypt());

    EXPECT_EQ(ca->GetAuxValue1(), 7);
    EXPECT_EQ(ca->GetAuxValue2(), -3);
    EXPECT_FALSE(ca->GetNeedVerify());
    EXPECT_FALSE(ca->GetJsonMode());
    EXPECT_EQ(ca->GetToken(), "tok-秘密-123");
    EXPECT_EQ(ca->GetAuxText3(), "三");
    ca->ClearAuxTexts();
    for (const std::string& text :
         {ca->GetAuxText1(), ca->GetAuxText2(), ca->GetAuxText3(), ca->GetAuxText4()})
        EXPECT_EQ(text, "");
    // Checked last, after the token has been both set and read, so a line from either step would
    // be found.
    EXPECT_FALSE(Logged("tok-秘密-123"));
}

}  // namespace
}  // namespace framework
