// The pass-through to the tax server: its pure parts by tables, then whole requests through the
// manager against the local tax server over HTTPS.
#include "svcloader/core/f_OptionWithNoDataBase.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/config/f_InstallSettings.h"
#include "framework/f_ServiceFramework.h"
#include "host/InstallLayout.h"
#include "framework/cipher/f_VornDESCryptFile.h"
#include "svclib/BaseFuncs.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakePlatformManager.h"
#include "testing/FixtureInstall.h"
#include "taxsim/PassThroughEcho.h"
#include "taxsim/TaxServer.h"
#include "winapi/TempDir.h"

namespace svcloader {
namespace {

namespace fs = std::filesystem;

// The fixture writes this key into the installation, and Protect and Unprotect use it by default,
// so both ends agree. A case that needs a mismatch passes another key.
constexpr const char* RequestKeyText = "own-req-key";
// A fixed day given to the pass-through in place of the clock. It makes the name of the zipped
// answer predictable and gives the disk search a text to look for.
constexpr const char* Today = "20261215";
constexpr const char* Path = "/api/send/data";

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller goes on to use it.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the expression from being read as a
    // function declaration. A file that cannot be opened gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

svclib::IBaseFuncs& Funcs() {
    // Detach gives up the reference without releasing it, so the object lives until the process
    // ends and cannot be destroyed at exit before a late user.
    static auto* funcs = rtl::MakeRef<svclib::TBaseFuncs>().Detach();
    return *funcs;
}

// A protected member as the outside program makes it.
std::string Protect(const std::string& plain, const std::string& key = RequestKeyText) {
    return Funcs().Base64Encode(shellview::DESCipherBytes(plain, key, true));
}

// Reverses Protect: Base64 is removed first, then the cipher. The last argument of DESCipherBytes
// chooses the direction, true to encrypt and false to decrypt.
std::string Unprotect(const std::string& text, const std::string& key = RequestKeyText) {
    return shellview::DESCipherBytes(Funcs().Base64Decode(text), key, false);
}

// The single entry of a zip archive held in memory: name and content.
std::pair<std::string, std::string> OnlyEntry(const std::string& archiveBytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The zero tells libzip not to free the buffer. The archive reads straight from archiveBytes,
    // which therefore has to stay alive and unchanged until the archive is discarded.
    zip_source_t* source =
        zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // Opening takes over the source only when it succeeds. After a failure it still belongs to
        // this function, while after a success freeing it here would free it twice.
        if (source) zip_source_free(source);
        return {};
    }
    std::pair<std::string, std::string> entry;
    // An archive with no entry or with several gives the same empty pair as one that cannot be
    // opened, so a comparison with an expected name fails in each of these cases.
    if (zip_get_num_entries(archive, 0) == 1) {
        entry.first = zip_get_name(archive, 0, 0);
        zip_stat_t stat;
        zip_stat_index(archive, 0, 0, &stat);
        entry.second.resize(stat.size);
        zip_file_t* file = zip_fopen_index(archive, 0, 0);
        if (file) {
            zip_fread(file, entry.second.data(), stat.size);
            zip_fclose(file);
        }
    }
    // Closes the archive without writing anything back and releases the source with it. The entry
    // holds its own copies by then.
    zip_discard(archive);
    return entry;
}

// --- pure parts

TEST(PassThroughPartsTest, MembersDecodeOnlyFromBase64OfTheCipherUnderTheKey) {
    struct Case {
        const char* Name;
        std::string Text;
        bool Decodes;
        std::string Plain;
    };
    // The eleven characters of the second case fill one 8-byte cipher block and 3 bytes of the
    // next, so the result must come back without the padding that completed the block.
    const Case cases[] = {
        {"JSON", Protect(R"({"a":"税"})"), true, R"({"a":"税"})"},
        {"a partial last block", Protect("12345678901"), true, "12345678901"},
        {"empty", "", false, ""},
        {"not Base64", "!!not base64!!", false, ""},
        {"Base64 of nothing", "====", false, ""},
    };
    for (const auto& c : cases) {
        // Starts with text in it, so the failing cases also prove that the output is cleared and
        // no earlier plain text survives a refused member.
        std::string plain = "left over";
        EXPECT_EQ(DecodeProtectedMember(c.Text, RequestKeyText, Funcs(), plain), c.Decodes)
            << c.Name;
        EXPECT_EQ(plain, c.Plain) << c.Name;
    }
    // Another key decrypts to something else.
    const std::string whole = R"({"a":1,"b":"two blocks"})";
    std::string plain;
    // The return value is not checked, because decrypting with a wrong key need not be reported as
    // an error; what counts is that the original text does not come out.
    DecodeProtectedMember(Protect(whole), "qmvr7381", Funcs(), plain);
    EXPECT_NE(plain, whole);
    // Too large before anything is decoded.
    const std::string huge(MaxProtectedPlainSize / 3 * 4 + 64, 'A');
    // Base64 spends 4 characters on 3 bytes, so the first part of the length stands for about the
    // permitted size, and the 64 extra characters add 48 bytes, enough to pass the limit whatever
    // the division rounds off.
    EXPECT_FALSE(DecodeProtectedMember(huge, RequestKeyText, Funcs(), plain));
}

TEST(PassThroughPartsTest, TheUrlIsAPathThatKeepsTheServer) {
    // Url is a std::string because one case has a zero byte inside: built with an explicit length
    // of 4, it keeps the byte and what follows, where a C string would end early. The last two
    // cases sit on the length limit: a slash and MaxUrlLength - 1 letters are accepted, one letter
    // more is refused.
    const struct {
        std::string Url;
        bool Path;
    } cases[] = {
        {"/api/send/data", true},
        {"/a?x=1&y=2", true},
        {"", false},
        {"api/send", false},
        {"/../x", false},
        {"/a/../b", false},
        {"//evil.example/x", false},
        {"/a//b", false},
        {"@evil", false},
        {"/x@evil.example", false},
        {"http://evil", false},
        {"/a\\b", false},
        {"/a b", false},
        {"/a\tb", false},
        {"/a\nb", false},
        {std::string("/a\0b", 4), false},
        {"/api/.well-known/x", true},
        {"/a?q=%E4%B8%AD&r=1", true},
        // Escapes and look-alike dots a server may decode or fold into a dot segment.
        {"/api/%2e%2e/%2e%2e/etc/passwd", false},
        {"/api/%2E%2E/x", false},
        {"/api/%2f..%2fx", false},
        {"/api%2fx", false},
        {"/api/%5cx", false},
        {"/api/．．/x", false},
        {"/api/\xef\xbc\x8e/x", false},
        {"/a/./b", false},
        {"/a/.", false},
        {"/a#x", false},
        {"/a\x7f", false},
        {"/a?q=%zz", false},
        {"/a?q=%4", false},
        {"/a?q=..", false},
        {"/" + std::string(MaxUrlLength - 1, 'a'), true},
        {"/" + std::string(MaxUrlLength, 'a'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPassThroughPath(c.Url), c.Path) << c.Url;

    // Checks the join of server and path on its own. Text without a leading slash can still change
    // the server when appended: a colon adds a port, an @ turns the configured host into user
    // information, and a dot lengthens the host name. A base without a host has no origin to keep.
    const struct {
        const char* Base;
        const char* Path;
        bool Keeps;
    } joins[] = {
        {"https://127.0.0.1:8443", "/api/send", true},
        {"https://127.0.0.1", "/api", true},
        {"http://tax.example:80", "/a?b=c", true},
        {"https://127.0.0.1:8443", ":9999/x", false},
        {"https://127.0.0.1:8443", "@evil.example/x", false},
        {"https://127.0.0.1", ".evil.example/x", false},
        {"http://:0", "/x", false},
        {"", "/x", false},
    };
    for (const auto& j : joins) EXPECT_EQ(KeepsOrigin(j.Base, j.Path), j.Keeps) << j.Base << j.Path;
}

TEST(PassThroughPartsTest, PathPartsOfTheRequest) {
    for (const char* code : {"", "44", "44030000"}) EXPECT_TRUE(IsLocationCode(code)) << code;
    // Location codes are digits of no fixed length, and an empty one is accepted. They choose a
    // folder, so separators, dots, blanks and letters are refused.
    for (const char* code : {"44/..", "../x", "44 03", "4403a"}) EXPECT_FALSE(IsLocationCode(code));
    for (const char* month : {"", "202601", "202612"}) EXPECT_TRUE(IsIncomeMonth(month)) << month;
    // The month must be six digits ending in 01 to 12: 202613 and 202600 fail by value, 20261 and
    // 2026011 by length. An empty month is allowed above.
    for (const char* month : {"../../x", "202613", "202600", "20261", "2026011", "2026-1"})
        EXPECT_FALSE(IsIncomeMonth(month)) << month;
    EXPECT_TRUE(IsDigitsOrEmpty("10112345678"));
    EXPECT_FALSE(IsDigitsOrEmpty("../x"));
}

TEST(PassThroughPartsTest, TheServerFilesFollowTheLocationCode) {
    // Removes the temporary folder when the test leaves this scope, also after a failed assertion.
    winapi::TRemoveGuard folder{winapi::NewTempFolder("difference")};
    const fs::path d = folder.Path();
    // Writes the relative path as the content. The lookup is judged by the paths it returns, so
    // what the files hold does not matter here.
    auto lay = [&](const std::string& entry) { Write(d / entry, entry); };
    lay("default/MainCommunication.ncc");
    lay("default/SysConfig.dat");
    lay("4403/ds_differ/MainCommunication.ncc");
    lay("4403/MainCommunication.ncc");
    lay("4403/SysConfig.dat");
    lay("31/MainCommunication.ncc");
    lay("31/ds_differ/SysConfig.dat");
    fs::create_directories(d / "5101");  // a four-digit folder without files
    lay("51/MainCommunication.ncc");

    // The two files are looked up separately. For 44030000 the communication file comes from
    // ds_differ, while SysConfig.dat, absent there, comes from 4403 itself. 31010000 has no folder
    // 3101 and falls back to 31. For 51010000 the folder 5101 exists, though empty, so 51 is
    // passed over and the default is used. A code of one digit goes to the default as well.
    const struct {
        const char* Code;
        const char* Ncc;
        const char* SysConfig;
    } cases[] = {
        {"44030000", "4403/ds_differ/MainCommunication.ncc", "4403/SysConfig.dat"},
        {"31010000", "31/MainCommunication.ncc", "31/ds_differ/SysConfig.dat"},
        {"12000000", "default/MainCommunication.ncc", "default/SysConfig.dat"},
        {"51010000", "default/MainCommunication.ncc", "default/SysConfig.dat"},
        {"4", "default/MainCommunication.ncc", "default/SysConfig.dat"},
    };
    for (const auto& c : cases) {
        const TServerFiles files = GetServerFiles(d, c.Code);
        EXPECT_EQ(files.Ncc, d / c.Ncc) << c.Code;
        EXPECT_EQ(files.SysConfig, d / c.SysConfig) << c.Code;
    }
    // With the default folder gone and no folder for this code, both paths come back empty, which
    // a caller must check before opening them.
    fs::remove_all(d / "default");
    const TServerFiles none = GetServerFiles(d, "12000000");
    EXPECT_TRUE(none.Ncc.empty());
    EXPECT_TRUE(none.SysConfig.empty());
}

TEST(PassThroughPartsTest, TheSSLVersionIsZeroToThreeElseTwo) {
    // Values from 0 to 3 are kept. Numbers outside that range, text that is no number, a missing
    // entry, another section and an empty file all give 2.
    const struct {
        const char* Text;
        int32_t Version;
    } cases[] = {
        {"[SysConfig]\nsSSLVersion=0\n", 0}, {"[SysConfig]\nsSSLVersion=3\n", 3},
        {"[SysConfig]\nsSSLVersion=7\n", 2}, {"[SysConfig]\nsSSLVersion=-1\n", 2},
        {"[SysConfig]\nsSSLVersion=x\n", 2}, {"[SysConfig]\n", 2},
        {"[Other]\nsSSLVersion=1\n", 2},     {"", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(SSLVersionOf(c.Text), c.Version) << c.Text;
}

TEST(PassThroughPartsTest, TheServerIsTheNamedCommunicationsLastValues) {
    auto ncc = [](const std::string& communications) {
        return "<?xml version=\"1.0\"?><ROOT><COMMUNICATIONS>" + communications +
               "</COMMUNICATIONS></ROOT>";
    };
    // The timeout is passed as text, so a case can leave the element empty; the reader then
    // reports 0.
    auto communication = [](const char* name, const std::string& servers, const char* timeOut) {
        return std::string("<COMMUNICATION><NAME>") + name + "</NAME><SERVERS>" + servers +
               "</SERVERS><TIMEOUT>" + timeOut + "</TIMEOUT></COMMUNICATION>";
    };
    const std::string named = TOptionWithNoDataBase::CommunicationName;
    // The second case shows how servers merge: the later address b replaces a, while the empty
    // later port leaves 1 standing. In the case with port 8x the address a is already stored when
    // the number fails, so a stays, the port stays 0 and server b is never read.
    const struct {
        const char* Name;
        std::string Text;
        std::string Address, Action;
        int32_t Port, TimeOut;
    } cases[] = {
        {"one server",
         ncc(communication(named.c_str(),
                           "<SERVER><SERVERIP>https://h</SERVERIP><PORT>443</PORT>"
                           "<SERVERACTION>/s</SERVERACTION></SERVER>",
                           "30")),
         "https://h", "/s", 443, 30},
        {"later servers overwrite, empty values do not",
         ncc(communication(named.c_str(),
                           "<SERVER><SERVERIP>a</SERVERIP><PORT>1</PORT></SERVER>"
                           "<SERVER><SERVERIP>b</SERVERIP><PORT></PORT></SERVER>",
                           "")),
         "b", "", 1, 0},
        {"other names are skipped",
         ncc(communication("OTHER", "<SERVER><SERVERIP>x</SERVERIP></SERVER>", "9") +
             communication(named.c_str(), "<SERVER><SERVERIP>y</SERVERIP></SERVER>", "")),
         "y", "", 0, 0},
        {"a port that is no number ends the reading",
         ncc(communication(named.c_str(),
                           "<SERVER><SERVERIP>a</SERVERIP><PORT>8x</PORT></SERVER>"
                           "<SERVER><SERVERIP>b</SERVERIP></SERVER>",
                           "")),
         "a", "", 0, 0},
        {"not XML", "<ROOT><COMMUNICATIONS>", "", "", 0, 0},
        {"entities of a document type are not expanded",
         "<!DOCTYPE r [<!ENTITY e \"x\">]>" +
             ncc(communication(named.c_str(), "<SERVER><SERVERIP>&e;</SERVERIP></SERVER>", "")),
         "&e;", "", 0, 0},
    };
    for (const auto& c : cases) {
        const TServerInfo info = ReadServerInfo(c.Text);
        EXPECT_EQ(info.Address, c.Address) << c.Name;
        EXPECT_EQ(info.Action, c.Action) << c.Name;
        EXPECT_EQ(info.Port, c.Port) << c.Name;
        EXPECT_EQ(info.TimeOut, c.TimeOut) << c.Name;
    }
}

TEST(PassThroughPartsTest, TheTimeOutIsTheConfiguredOneUpToTwoMinutes) {
    // 120 seconds is both the cap and the replacement for values that set no usable limit: 119 is
    // kept, 121 becomes 120, and so do 0 and -5.
    const std::pair<int32_t, int32_t> cases[] = {
        {20, 20}, {119, 119}, {120, 120}, {121, 120}, {3600, 120}, {0, 120}, {-5, 120}};
    for (const auto& [configured, used] : cases)
        EXPECT_EQ(EffectiveTimeOut(configured), used) << configured;
}

TEST(PassThroughPartsTest, TheZipHoldsTheOneFile) {
    const std::string content = R"({"answer":"税"})";
    EXPECT_EQ(OnlyEntry(ZipInMemory("1_20261215.json", content)),
              std::make_pair(std::string("1_20261215.json"), content));
    // Compares the name alone, because empty content is also what OnlyEntry gives for an
    // unreadable archive. The name shows that the entry is there.
    EXPECT_EQ(OnlyEntry(ZipInMemory("empty.json", "")).first, "empty.json");
}

// --- whole requests

// The process's factory, started once by the light environment from the first fixture's
// service library, with a platform manager that trusts the local tax server's certificate.
class TProcessPlatform : public testsupport::TFakePlatformManager {
public:
    // Throws on demand, from a call made while a request is being prepared, so a test can see how
    // an exception that is no ordinary refusal is answered.
    std::string GetSubAppVersion(std::string_view code) override {
        if (VersionFails) throw std::runtime_error("version unreadable");
        return TFakePlatformManager::GetSubAppVersion(code);
    }
    // The platform object is shared by the whole process, so a test that sets this has to reset
    // it, or later requests fail too.
    bool VersionFails = false;
};

// Built on first use and then kept, since the factory it is registered with also outlives the
// single test. Changes to it, such as another trusted certificate, affect later tests until they
// are undone.
TProcessPlatform& ProcessPlatform() {
    static auto* platform = [] {
        auto made = rtl::MakeRef<TProcessPlatform>();
        made->TrustedCAFile = taxsim::TestCertFile();
        testsupport::TFakeSubApp client;
        client.Code = host::ProductCode;
        // This version is what the server later receives in the shared version parameter, where a
        // test compares it.
        client.Version = "V9.9.001";
        made->SubApps.push_back(client);
        return made.Detach();
    }();
    return *platform;
}

// Gives a test its own installation folder and its own HTTPS server, while the service factory and
// the platform manager are shared by the process. State that must not pass from one test to the
// next therefore belongs in the members here, not in the platform.
class PassThroughTest : public ::testing::Test {
protected:
    // Clears the variable so that it does not outlast the installation whose folder it names.
    void TearDown() override { unsetenv("ULV_USER_DATA_DIR"); }
    void SetUp() override {
        // The service library and the key have to be in the installation before the light
        // environment is started from it further down.
        Install.AddFile(buildpaths::BuildPath(ULV_SVCLIB_SO));
        framework::WriteInstallKey(Install.Root(), framework::ConfigFileKeyName, RequestKeyText);
        // The logs go to the user data's log folder.
        setenv("ULV_USER_DATA_DIR", Install.UserDataDir().c_str(), 1);
        // Runs for the first test alone, because a static local is initialized once per process.
        // The result is kept, so a failed start makes the later tests stop at the assertion as
        // well. The platform is registered after the start, when there is a factory to register it
        // with.
        static const bool started = [this] {
            if (!StartLightEnvironment(Install.Root())) return false;
            ProcessPlatform().RegisterWith(*framework::GetServiceFactory());
            return true;
        }();
        ASSERT_TRUE(started);
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        // Written after the server has started, because its port is not known before.
        WriteServer("https://127.0.0.1", Server.Port());
        WriteSysConfig("[SysConfig]\nsSSLVersion=7\n");
    }

    // The root of the per-region folders. Tests write into "default" or into a region's own folder
    // to decide which server a location code leads to.
    fs::path Difference() const { return Install.ClientDir() / "AppComs" / "Difference"; }

    // Writes the communication file under the name that the pass-through looks for. The folder
    // argument decides which location codes find it: "default" serves codes without a region
    // folder, "4403/ds_differ" those starting with 4403.
    void WriteServer(const std::string& address, int port, const std::string& folder = "default") {
        Write(Difference() / folder / "MainCommunication.ncc",
              "<?xml version=\"1.0\"?><ROOT><COMMUNICATIONS><COMMUNICATION><NAME>" +
                  std::string(TOptionWithNoDataBase::CommunicationName) +
                  "</NAME><SERVERS><SERVER><SERVERIP>" + address + "</SERVERIP><PORT>" +
                  std::to_string(port) +
                  "</PORT><SERVERACTION>/sbzs</SERVERACTION></SERVER></SERVERS><TIMEOUT>20"
                  "</TIMEOUT></COMMUNICATION></COMMUNICATIONS></ROOT>");
    }
    // Encrypted with the installation's key but not Base64-encoded, unlike the members of a
    // request.
    void WriteSysConfig(const std::string& ini) {
        Write(Difference() / "default" / "SysConfig.dat",
              shellview::DESCipherBytes(ini, RequestKeyText, true));
    }

    // A request that is accepted as it stands, so a test can change one member and know what
    // caused the difference. Header, body and token are protected; the others travel in clear. No
    // folder 4403 exists unless a test writes one, so the location code normally leads to the
    // default server.
    TJson Request(const std::string& header = R"({"encryption":false})") const {
        TJson request = {{"khdId", 20},
                         {"url", Path},
                         {"header", Protect(header)},
                         {"body", Protect(Body)},
                         {"token", Protect("token-of-caller")},
                         {"djxh", "10114403000012345"},
                         {"nsrsbh", "91440300MA5XXXXX1"},
                         {"sdyf", "202612"},
                         {"locationCode", "44030000"}};
        return request;
    }

    // One request through a manager whose pass-through lives in the fixture's gateway folder.
    std::unique_ptr<INoDataBaseOptions> NewPassThrough() const {
        TNoDataBaseContext context;
        context.GatewayFolder = Install.ClientDir().string() + "/";
        context.Today = [] { return std::string(Today); };
        return std::make_unique<TOptionWithNoDataBase>(context);
    }

    // Makes a new manager for the request, so what could carry over between two calls lives in the
    // process's factory or on disk, not in the manager.
    TJson Ask(const TJson& request, bool* ok = nullptr) {
        TManagerOptions options = TManagerOptions::Default();
        options.NewNoDataBaseOptions = [this] { return NewPassThrough(); };
        auto manager = rtl::MakeRef<TUlv_KHD_Manager>(options);
        std::string reply;
        // Dumping throws on text that is not UTF-8. The cases with such bytes get through because
        // Protect has already turned them into Base64.
        const bool done = manager->NoDataBase(request.dump(), reply);
        if (ok) *ok = done;
        // Parses without exceptions, so a malformed reply fails the check below with its text
        // shown instead of ending the test by a throw.
        const TJson parsed = TJson::parse(reply, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << reply;
        return parsed;
    }

    testsupport::TFixtureInstall Install;
    // Has to be declared before Echo, whose constructor takes a reference to it; the reverse order
    // of destruction then removes Echo first.
    taxsim::TTaxServer Server;
    taxsim::TPassThroughEcho Echo{Server, Path};
    std::string Body = R"({"sbxx":{"nsrsbh":"91440300MA5XXXXX1","bz":"个税"}})";
};

TEST_F(PassThroughTest, TheBodyAndTheSharedParametersReachTheServerAndTheAnswerComesBack) {
    const std::string answer = R"({"code":"00","msg":"成功","rows":[1,2]})";
    Echo.SetAnswer(answer);
    bool ok = false;
    const TJson reply = Ask(Request(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reply["success"], true);
    // Compared as JSON values, so spacing or escaping may differ from the server's text.
    EXPECT_EQ(reply["data"], TJson::parse(answer));
    EXPECT_FALSE(reply.contains("messageCode"));

    const auto received = Echo.Last();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->Path, Path);
    // The server receives the decrypted body as the very text that was protected, not parsed and
    // written anew, which could reorder its members.
    EXPECT_EQ(received->Body, Body);
    EXPECT_EQ(received->TaxId, "06");
    // Header names know no case: the empty extra "Version" gives way to the shared "VERSION".
    EXPECT_EQ(received->Version, "V9.9.001");
    EXPECT_EQ(received->DJXH, "10114403000012345");
    EXPECT_EQ(received->NSRSBH, "91440300MA5XXXXX1");
    EXPECT_EQ(received->VERSION, "V9.9.001");
    EXPECT_EQ(received->REQSOURCE, "Nolwex.Harvk2");
    EXPECT_EQ(received->Token, "token-of-caller");

    // The client logs in the one log folder, under the income month and the url without its
    // slashes.
    const fs::path logs =
        Install.UserDataDir() / "log" / "NetworkInteraction" / "202612" / "apisenddata";
    EXPECT_TRUE(fs::is_directory(logs));
    // Owner rights and nothing for group or others, because the logs describe traffic with the tax
    // server.
    EXPECT_EQ(fs::status(logs).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(PassThroughTest, TheHeaderChoosesHowTheAnswerTravels) {
    const std::string answer = R"({"code":"00","msg":"成功"})";
    Echo.SetAnswer(answer);
    // The first case asks for zipping without encryption and expects neither: "encoding" takes
    // effect only together with "encryption". The third shows that the text "1" counts as true.
    const struct {
        const char* Name;
        std::string Header;  // protected as it stands
        bool Encrypted, Zipped;
    } cases[] = {
        {"no encryption", R"({"encryption":false,"encoding":true})", false, false},
        {"encrypted", R"({"encryption":true})", true, false},
        {"encrypted as text 1", R"({"encryption":"1"})", true, false},
        {"encrypted and zipped", R"({"encryption":true,"encoding":true})", true, true},
    };
    for (const auto& c : cases) {
        const TJson reply = Ask(Request(c.Header));
        ASSERT_EQ(reply["success"], true) << c.Name << reply.dump();
        if (!c.Encrypted) {
            EXPECT_EQ(reply["data"], TJson::parse(answer)) << c.Name;
            continue;
        }
        // An encrypted answer cannot stand as a JSON object, so it arrives as one Base64 string in
        // the "text" member of data.
        ASSERT_TRUE(reply["data"]["text"].is_string()) << c.Name;
        const std::string plain = Unprotect(reply["data"]["text"]);
        if (!c.Zipped) {
            EXPECT_EQ(plain, answer) << c.Name;
        } else {
            // Removing the cipher leaves the archive, so the answer was zipped first and encrypted
            // afterwards. Its single file is named after the request's djxh and the day:
            // 10114403000012345_20261215.json.
            EXPECT_EQ(OnlyEntry(plain),
                      std::make_pair(std::string("10114403000012345_") + Today + ".json", answer))
                << c.Name;
        }
    }
}

TEST_F(PassThroughTest, RefusedRequestsSendNothing) {
    // Each case changes one member of a request that would otherwise succeed, so the refusal can
    // be traced to that member. Leaving out the token is missing from the list because a request
    // without one is accepted.
    const struct {
        const char* Name;
        const char* Member;
        TJson Value;  // null: the member is removed
        const char* Code;
    } cases[] = {
        {"empty url", "url", "", "10000001"},
        {"no url", "url", nullptr, "10000001"},
        {"no header", "header", nullptr, "10000001"},
        {"body not Base64", "body", "%%%", "10000001"},
        {"no body", "body", nullptr, "10000001"},
        // A member that does not decrypt to text under the installation's key goes nowhere.
        {"body under another key", "body",
         Protect(R"({"sbxx":{"nsrsbh":"91440300MA5XXXXX1","bz":"个税"}})", "another"), "10000001"},
        {"body not JSON", "body", Protect("sbxx=1"), "10000001"},
        {"body not UTF-8", "body", Protect("{\"a\":\"\xff\xfe\"}"), "10000001"},
        {"header does not decrypt", "header", "!not Base64!", "10000001"},
        {"header under another key", "header", Protect(R"({"encryption":false})", "another"),
         "10000001"},
        {"header not UTF-8", "header", Protect("\xc3\x28"), "10000001"},
        {"header empty", "header", "", "10000001"},
        // Options that are no JSON object would send the answer in clear.
        {"header not JSON", "header", Protect("encryption"), "10000001"},
        {"header a JSON array", "header", Protect(R"([{"encryption":true}])"), "10000001"},
        // A protected member given as JSON is malformed, not absent.
        {"header an object", "header", TJson{{"encryption", true}}, "10000001"},
        {"header an array", "header", TJson::array({"x"}), "10000001"},
        {"token an object", "token", TJson{{"token", "t"}}, "10000001"},
        {"token an array", "token", TJson::array(), "10000001"},
        {"body an object", "body", TJson{{"sbxx", TJson::object()}}, "10000001"},
        {"token does not decrypt", "token", "!not Base64!", "10000001"},
        {"token not UTF-8", "token", Protect("\xff"), "10000001"},
        {"url with escaped dots", "url", "/api/%2e%2e/%2e%2e/etc/passwd", "10000001"},
        {"url with full-width dots", "url", "/api/．．/x", "10000001"},
        {"url climbs", "url", "/../x", "10000001"},
        {"url names another host", "url", "//evil.example/x", "10000001"},
        {"url with a user", "url", "@evil", "10000001"},
        {"url with a scheme", "url", "http://evil", "10000001"},
        {"url with a port", "url", ":8/x", "10000001"},
        {"income month climbs", "sdyf", "../../x", "10000001"},
        {"djxh climbs", "djxh", "../x", "10000001"},
        {"location code climbs", "locationCode", "44/../..", "10000001"},
    };
    for (const auto& c : cases) {
        TJson request = Request();
        if (c.Value.is_null())
            request.erase(c.Member);
        else
            request[c.Member] = c.Value;
        // Starts as true, so the check below passes only if the call really reported a failure.
        bool ok = true;
        const TJson reply = Ask(request, &ok);
        EXPECT_FALSE(ok) << c.Name;
        EXPECT_EQ(reply["success"], false) << c.Name;
        EXPECT_EQ(reply["messageCode"], c.Code) << c.Name;
        EXPECT_EQ(reply["message"], SystemParamText) << c.Name;
        EXPECT_EQ(reply["data"], TJson::object()) << c.Name;
        // The program learns what was wrong, not only that it should restart.
        EXPECT_FALSE(reply.value("reason", "").empty()) << c.Name;
    }
    // Two counters, because Echo sees just its own route. The server's total also catches a
    // request that went out to some other path.
    EXPECT_EQ(Echo.Count(), 0);
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(PassThroughTest, FailuresOfTheExchangeHaveTheirCodes) {
    // An answer that is not JSON.
    Echo.SetAnswer("<html>not json</html>");
    // The steps of this test depend on their order: the first two need the running server, the
    // third stops it and the last deletes its configuration, so none of them can be moved ahead of
    // an earlier one.
    TJson reply = Ask(Request());
    EXPECT_EQ(reply["messageCode"], AnswerParseCode);
    EXPECT_EQ(reply["message"], AnswerParseText);
    // One request did arrive, so this failure comes from reading the answer and not from sending.
    EXPECT_EQ(Echo.Count(), 1);

    // A path the server has no route for: the program learns why from the answer.
    TJson elsewhere = Request();
    // Well-formed as a path, so it passes the url check and is really sent. The server's 404 then
    // has to show up in the reason.
    elsewhere["url"] = "/api/no/such/route";
    reply = Ask(elsewhere);
    EXPECT_EQ(reply["messageCode"], SendFailedCode);
    EXPECT_NE(reply.value("reason", "").find("404"), std::string::npos) << reply;

    // The server is down.
    Server.Stop();
    reply = Ask(Request());
    EXPECT_EQ(reply["success"], false);
    EXPECT_EQ(reply["messageCode"], SendFailedCode);
    EXPECT_EQ(reply["message"], SendFailedText);
    EXPECT_FALSE(reply.value("reason", "").empty()) << reply;

    // No server configured at all.
    fs::remove_all(Difference());
    // The code is the same as for a server that is down; the reason tells the two apart.
    reply = Ask(Request());
    EXPECT_EQ(reply["messageCode"], SendFailedCode);
    EXPECT_EQ(reply["reason"], "服务器地址未配置") << reply;
}

TEST_F(PassThroughTest, TheServerIsCheckedAgainstTheTrustedCertificate) {
    // The platform manager trusts another authority: the post fails although the server runs.
    ProcessPlatform().TrustedCAFile = taxsim::StrangerCertFile();
    const TJson reply = Ask(Request());
    // Restored before the checks, so the shared platform is right again for later tests whatever
    // they find.
    ProcessPlatform().TrustedCAFile = taxsim::TestCertFile();
    EXPECT_EQ(reply["messageCode"], SendFailedCode);
    EXPECT_NE(reply.value("reason", "").find("服务器证书不受信任"), std::string::npos) << reply;
    // The certificate is judged before the request is handed over, so the route has seen neither
    // body nor token.
    EXPECT_EQ(Echo.Count(), 0);
}

TEST_F(PassThroughTest, AnUnexpectedFailureAnswersTheComponentCodeAndSendsNothing) {
    // Makes the version lookup throw. The exception must not leave the manager: it becomes a false
    // result with a complete reply.
    ProcessPlatform().VersionFails = true;
    bool ok = true;
    const TJson reply = Ask(Request(), &ok);
    ProcessPlatform().VersionFails = false;
    EXPECT_FALSE(ok);
    EXPECT_EQ(reply["success"], false);
    EXPECT_EQ(reply["messageCode"], ComponentCode);
    EXPECT_EQ(reply["message"], ComponentText);
    EXPECT_EQ(Echo.Count(), 0);
}

TEST_F(PassThroughTest, TheRegionsFolderAndAnHttpAddressAreUsed) {
    // The region's own folder names a plain HTTP server; the default one stays HTTPS.
    taxsim::TServerOptions plain;
    // Without TLS this second server speaks plain HTTP, so the address scheme in the region's file
    // decides how the client connects.
    plain.Tls = false;
    taxsim::TTaxServer http(plain);
    ASSERT_TRUE(http.Start()) << http.LastError();
    taxsim::TPassThroughEcho echo(http, Path);
    // Only the communication file is written for the region. SysConfig.dat still comes from the
    // default folder, since the two are looked up separately.
    WriteServer("http://127.0.0.1", http.Port(), "4403/ds_differ");

    EXPECT_EQ(Ask(Request())["success"], true);
    EXPECT_EQ(echo.Count(), 1);
    EXPECT_EQ(Echo.Count(), 0);

    TJson elsewhere = Request();
    // No folder matches this code, so the request goes to the default HTTPS server and its counter
    // moves from 0 to 1.
    elsewhere["locationCode"] = "12000000";
    EXPECT_EQ(Ask(elsewhere)["success"], true);
    EXPECT_EQ(Echo.Count(), 1);
}

TEST_F(PassThroughTest, AnOldSSLVersionStillTalksTLS) {
    // "SSL 3" in the configuration: the client keeps its floor and the exchange still works.
    WriteSysConfig("[SysConfig]\nsSSLVersion=0\n");
    // The setting 0 is within the accepted range and is not replaced by 2, as the fixture's 7 is.
    // The local server speaks TLS, so a successful answer shows that the connection did too.
    EXPECT_EQ(Ask(Request())["success"], true);
    EXPECT_EQ(Echo.Count(), 1);
}

TEST_F(PassThroughTest, EachRequestSendsOnlyItsOwnToken) {
    Ask(Request());
    // Stops the test here if nothing arrived, because the next line dereferences the result.
    ASSERT_TRUE(Echo.Last());
    EXPECT_EQ(Echo.Last()->Token, "token-of-caller");
    TJson request = Request();
    request.erase("token");
    Ask(request);
    // The request before this one carried a token in the same process, so a shared parameter left
    // behind would show up as a header here.
    EXPECT_FALSE(Echo.Last()->HasToken);
    request["token"] = "";
    Ask(request);
    // An empty token is treated like a missing one: no header is sent, rather than an empty one.
    EXPECT_FALSE(Echo.Last()->HasToken);
    // Nor does it stay among the factory's shared parameters for anyone else.
    auto params = framework::GetServiceFactory()->GetParams();
    Ask(Request());
    EXPECT_EQ(Echo.Last()->Token, "token-of-caller");
    // A negative index means that the name is not in the list, even directly after a request that
    // carried a token.
    EXPECT_LT(params->IndexOf("token"), 0);
}

TEST_F(PassThroughTest, NothingDecryptedIsLeftOnDisk) {
    // Runs the zipped and encrypted way as well as the plain one, so the search below covers the
    // traces of both.
    Ask(Request(R"({"encryption":true,"encoding":true})"));
    Ask(Request());
    ASSERT_EQ(Echo.Count(), 2);
    for (const auto& entry : fs::recursive_directory_iterator(Install.Root())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        // The zipped answer's name contains the fixed day, so a file with the day in its name
        // would be that answer, or its archive, written to disk.
        EXPECT_EQ(name.find(Today), std::string::npos) << entry.path();
        // Settings files directly in the common folder belong to the installation. An .ini file
        // anywhere else would point to a decrypted SysConfig.dat.
        if (entry.path().parent_path() != Install.Root() / host::CommonEntry)
            EXPECT_NE(entry.path().extension(), ".ini") << entry.path();
        const std::string bytes = Read(entry.path());
        EXPECT_EQ(bytes.find("token-of-caller"), std::string::npos) << entry.path();
        // The text searched for spans the end of one body member and the start of the next, so it
        // matches the decrypted body but not a file that merely mentions the tax number.
        EXPECT_EQ(bytes.find("MA5XXXXX1\",\"bz"), std::string::npos) << entry.path();
    }
}

// A full environment that holds a service of its own in the running factory and answers from
// it only while the factory still holds it.
class TFactoryHoldingEnvironment : public IDataBaseOptions {
public:
    // Fails when no factory is running, because there is then nothing to register with. Otherwise
    // it registers its own object under a name, which the query looks up later.
    bool InitDUDIEnvironment(const TJson&, std::string&) override {
        auto factory = framework::GetServiceFactory();
        if (!factory) return false;
        Held = rtl::MakeRef<testsupport::TFakePlatformManager>();
        factory->RegisterNamedService(host::IPlatformManager::IID, "FullEnvironment",
                                      rtl::Query<rtl::IInterface>(Held.Get()));
        // Kept for comparing addresses and never dereferenced. It holds no reference, so it does
        // not keep the factory alive and cannot hide that the factory was replaced.
        Factory = factory.Get();
        return true;
    }
    bool EnterCompany(const TJson&, std::string&) override { return true; }
    bool QueryPersonInfos(const TJson&, std::string& reply) override {
        auto factory = framework::GetServiceFactory();
        // The address alone would not prove much, since a new factory could be placed where the
        // old one was. Finding the named service as well shows that it is still the factory this
        // environment registered with.
        const bool same =
            factory && factory.Get() == Factory &&
            factory->GetNamedService(host::IPlatformManager::IID, "FullEnvironment");
        reply = same ? WriteReplyText(SuccessEnvelope()) : FailureReply(ComponentCode, ComponentText);
        return same;
    }
    // This and the following operations answer false without a reply; the test sends khdId 1 to
    // the database path, which leads to the query.
    bool UpdatePersonInfos(const TJson&, std::string&) override { return false; }
    bool AddPersonInfos(const TJson&, std::string&) override { return false; }
    bool VerifyPersonInfos(const TJson&, std::string&) override { return false; }
    bool AddZXFJKCInfos(const TJson&, std::string&) override { return false; }
    void FinalDUDIEnvironment() override {}

    rtl::Ref<testsupport::TFakePlatformManager> Held;
    svclib::IServiceFactory* Factory = nullptr;
};

TEST_F(PassThroughTest, AFullRequestStillAnswersAfterAPassThrough) {
    // Both environments live in one manager here, unlike in Ask, so the pass-through runs while
    // the full environment is started and holds its service.
    TManagerOptions options;
    options.NewDataBaseOptions = [] { return std::make_unique<TFactoryHoldingEnvironment>(); };
    options.NewNoDataBaseOptions = [this] { return NewPassThrough(); };
    auto manager = rtl::MakeRef<TUlv_KHD_Manager>(options);
    std::string reply;
    EXPECT_TRUE(manager->WithDataBase(R"({"khdId":1,"nsrsbh":"X","sdyf":"202612"})", reply))
        << reply;
    EXPECT_TRUE(manager->NoDataBase(Request().dump(), reply)) << reply;
    // Carries no company, because the environment from the first request is expected to be still
    // in place. The query succeeds only if the pass-through between them left the factory and its
    // named service alone.
    EXPECT_TRUE(manager->WithDataBase(R"({"khdId":1})", reply)) << reply;
    EXPECT_EQ(Echo.Count(), 1);
}

}  // namespace
}  // namespace svcloader
