/*
 * Runs the CA manager against a software USB key: checking, storing and changing the PIN, reading
 * the certificate, encrypting a file, opening engine sessions and the checks behind the entry
 * views. The base fixture builds a temporary installation with a database, registers the services
 * and fills in the current agent. A test then changes one part, such as the key, the companion
 * program, the connection or a setting, and reads the return code, the error text and the last
 * code. A second fixture makes the checked company differ from the current one, so that a test can
 * see the current one put back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbgate/DBService.h"
#include "dbgate/IDBService.h"
#include "framework/ca/f_CompanionExchange.h"
#include "framework/ca/f_SHCAManagerImpl.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstImpl.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "svclib/InstallDir.h"
#include "svclib/ScriptedUIService.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/FixtureInstall.h"
#include "vendors/cryptlib/TestKeys.h"
#include "vendors/cryptlib/VendorCrypto.h"
#include "vendors/usbkey/UsbKeyApi.h"
#include "vendors/usbkey/UsbKeyStore.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
namespace usbkey = vendors::usbkey;

constexpr const char* Pin = "Pin#8361";
// AddUsbKey is not handed this number, yet the tests expect it back from the key it makes, so it
// has to match what that helper uses by default.
constexpr const char* Serial = "5A1B2C3D4E5F6071";
// The user setting "SHCARember7" in the SecurityCheck test ends in this number, so the two have to
// change together.
constexpr int32_t AgentId = 7;

// Reads in binary so that key bytes and sealed data arrive unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PIN dialog of the entry views: answers with the entry the test sets.
class TFakePinViewer : public rtl::TInterfacedObject<ISHCAPasswordViewer> {
public:
    // The incoming PIN is recorded before anything is decided, so a cancelled call also adds to
    // Offered. A result of -1 leaves the caller's PIN as it was; 0 means it was overwritten with
    // Entry.
    int32_t ShowViewer(IKjywrInfo* agent, std::string& pin) override {
        Offered.push_back(pin);
        if (!agent || Cancel) return -1;
        pin = Entry;
        return 0;
    }
    std::string Entry;
    bool Cancel = false;
    std::vector<std::string> Offered;
};

// A connection to a database that another program keeps busy: no transaction can begin; every
// other call goes to the real connection.
class TBusyDB : public rtl::TInterfacedObject<dbgate::IDBMechanism> {
public:
    explicit TBusyDB(rtl::Ref<dbgate::IDBMechanism> db) : FDB(std::move(db)) {}
    std::string GetDBType() override { return FDB->GetDBType(); }
    rtl::Ref<dbgate::IDBConnector> GetDBConnector() override { return FDB->GetDBConnector(); }
    std::string GetConnectionString() override { return FDB->GetConnectionString(); }
    // The real connection has seen no failure, so the refusal made here brings its own text.
    std::string GetLastError() override { return "database is locked"; }
    void SetConnectionString(std::string_view text) override { FDB->SetConnectionString(text); }
    rtl::Ref<dbgate::IDBQuery> NewQuery() override { return FDB->NewQuery(); }
    rtl::Ref<dbgate::IDBCommand> NewCommand() override { return FDB->NewCommand(); }
    bool TableExists(std::string_view table) override { return FDB->TableExists(table); }
    bool FieldExists(std::string_view table, std::string_view field) override {
        return FDB->FieldExists(table, field);
    }
    // Refused without reaching FDB, so the real connection never opens a transaction on behalf of
    // this wrapper.
    bool StartTransaction() override { return false; }
    bool Commit() override { return FDB->Commit(); }
    bool Rollback() override { return FDB->Rollback(); }
    bool InTransaction() override { return FDB->InTransaction(); }

private:
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

// A fixture installation with its database given to the host, the USB-key vendor's part with a
// software key inserted, a fake factory with the real common functions, and a current agent.
class SHCAManagerTest : public ::testing::Test {
protected:
    SHCAManagerTest()
        : FPlatform(rtl::MakeRef<testsupport::TFakePlatformManager>()),
          FUI(rtl::MakeRef<svclib::TScriptedUIService>()) {
        // The environment belongs to the whole process, so the destructor has to unset this
        // variable and the device one; otherwise a later test would be pointed at a folder that is
        // already gone.
        setenv(svclib::InstallDirEnv, FInstall.Root().c_str(), 1);
        FInstall.AddClient();
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        Factory().RegisterNamedService(svclib::IUIService::IID, DefaultServiceName,
                                       rtl::Query<rtl::IInterface>(FUI));
        ServicesInit("");
        FPlatform->InstallRoot = FInstall.Root().string() + "/";
        FPlatform->AddSubApp("57", "代扣代缴管理", FInstall.Root());
        FPlatform->CurrentSubAppCode = "57";
        // The host's connections are kept under a name in this map. The busy-database test
        // replaces this entry to put another connection under the manager.
        FPlatform->Connections[TGlobalVars::MainConnectionName] =
            dbgate::MakeDBService()->OpenSQLite("Host", FInstall.DatabaseFile().string());
        FPlatform->RegisterWith(Factory());
        FParts = FInstall.AddUsbKey({.ClientDir = FInstall.Root(), .Pin = Pin});
        setenv(usbkey::DeviceEnv, FParts.Device.c_str(), 1);
        // This is a handle to the shared current agent, not a copy: what is set here is what later
        // calls of Agent() return.
        auto agent = Agent();
        agent->SetKJYWRID(AgentId);
        agent->SetDJXH("10013101000000000001");
        agent->SetSWDJZH("91310000MA1FL00001");
        agent->SetKJYWRBM("91310000MA1FL00001");
        agent->SetDZBSZH("310100000001");
        // A nonzero value matters to the expiry test, which sets 0 to make the company one that
        // declares without a key.
        agent->SetSBMS(1);
    }
    ~SHCAManagerTest() override {
        // Runs while the members still exist; they are destroyed after this body, in reverse order
        // of declaration, with the folder last.
        ServicesFinal();
        unsetenv(svclib::InstallDirEnv);
        unsetenv(usbkey::DeviceEnv);
    }

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    rtl::Ref<IKjywrInfo> Agent() { return GetGlobalVars()->GetKjywrInfo(); }
    rtl::Ref<dbgate::IDBMechanism> DB() { return GetGlobalVars()->GetMainDB(); }
    // A separate object rather than the accessor's shared one, so a test starts with no PIN held
    // from an earlier one.
    rtl::Ref<TSHCAManager> NewManager() { return rtl::MakeRef<TSHCAManager>(); }
    void SetSysConfig(const char* key, const char* value) {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
        // setting unwritten. The same holds for ReplaceKey and StoreRuleSet.
        ASSERT_TRUE(GetGlobalVars()->GetDUDIAppInfo()->WriteSysConfigDat("SysConfig", key, value));
    }
    // A new key in the same slot: another PIN, certificate number or end of validity.
    void ReplaceKey(std::string_view pin, std::time_t notAfter = 0) {
        // The device variable still names this folder, so a manager that already exists meets the
        // new key without further setup.
        fs::remove_all(FParts.Device);
        // The validity starts ten days back, so an end one day ago still lies after the start and
        // gives an expired certificate rather than an impossible range. A notAfter of 0 stands for
        // one day from now.
        const std::time_t now = std::time(nullptr);
        std::string error;
        ASSERT_TRUE(usbkey::CreateKeyStore(FParts.Device,
                                           {.Pin = std::string(pin),
                                            .SerialHex = Serial,
                                            .NotBefore = now - 10 * 86400,
                                            .NotAfter = notAfter ? notAfter : now + 86400},
                                           error))
            << error;
    }
    // The company's stored row: CAPSD as stored and CAXLH; empty texts without a row.
    std::pair<std::string, std::string> StoredRow() {
        auto query = DB()->NewQuery();
        query->SetSQL("SELECT CAPSD, CAXLH FROM SHCAXXB WHERE KJYWRID=:ID");
        query->SetParam("ID", AgentId);
        EXPECT_TRUE(query->Open()) << query->GetLastError();
        if (query->Eof()) return {};
        // Field numbers follow the order of the SELECT list. The first value is still encrypted,
        // so a test has to pass it through DecryptInstallSecret before comparing it with a PIN.
        return {query->GetRecord()->Field(0)->AsString(), query->GetRecord()->Field(1)->AsString()};
    }
    // Counts the rows of every company, so a row stored under the wrong agent would show up as
    // well.
    int32_t RowCount() {
        auto query = DB()->NewQuery();
        EXPECT_TRUE(query->OpenSQL("SELECT COUNT(*) FROM SHCAXXB"));
        return query->GetRecord()->Field(0)->AsInteger();
    }
    // The tax authority's encryption certificate in the company's rule set: in the new rule
    // table as JSON, or in the old one as XML.
    void StoreRuleSet(bool newRule) {
        std::string key, cert, error;
        // The certificate is made from the server test key because the encryption test opens the
        // sealed file with that same private key.
        ASSERT_TRUE(vendors::ReadKeyFile(vendors::TestKeyFile(vendors::TTestKey::ServerPrivate),
                                         key, error));
        ASSERT_TRUE(usbkey::SelfSignedCertificate(
            key,
            {.Pin = "unused", .SerialHex = "01", .NotBefore = 1577836800, .NotAfter = 1893456000},
            cert, error));
        auto command = DB()->NewCommand();
        // The two tables mark the rule differently: the new one by LXID 'shcaGz', the old one by
        // LxID '1030'. A test that stores only one form shows that the manager can find the
        // certificate there.
        if (newRule) {
            command->SetSQL("INSERT INTO PZB_NEW(KJYWRID, LXID, GZXX) VALUES(:ID, 'shcaGz', :T)");
            command->SetParam("T", RuleText(cert, true));
        } else {
            command->SetSQL(
                "INSERT INTO PZB(LxID, Kjywrid, Xmlwj, Gxsj) "
                "VALUES('1030', :ID, :T, '2024-01-01')");
            command->SetParam("T", RuleText(cert, false));
        }
        // Both statements use the same parameter name for the company, so it is bound once after
        // the branch.
        command->SetParam("ID", AgentId);
        ASSERT_TRUE(command->Execute()) << command->GetLastError();
    }
    // The rule text that carries the certificate.
    static std::string RuleText(const std::string& cert, bool json) {
        std::string escaped;
        // A JSON string may not contain a raw line break, so each one becomes a backslash and an
        // n: the lines AB and CD turn into the six characters AB\nCD. The XML form takes the
        // certificate as it is.
        for (char c : cert) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        if (json) return "{\"content\":\"" + escaped + "\"}";
        return "<root><Record><Item><Certificate>" + cert + "</Certificate></Item></Record></root>";
    }
    bool LogHolds(std::string_view text) {
        // Looks for the text inside single log lines; a text spread over two lines would not be
        // found.
        for (const auto& line : FScope.Debugger().Lines())
            if (line.Text.find(text) != std::string::npos) return true;
        return false;
    }
    std::string ErrorText(TSHCAManager& manager) { return manager.GetErrorInfo()->GetErrorMsg(); }

    // Declared first: the folder goes last, after the factory has dropped what used it.
    testsupport::TFixtureInstall FInstall;
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform;
    rtl::Ref<svclib::TScriptedUIService> FUI;
    testsupport::TUsbKeyParts FParts;
};

TEST_F(SHCAManagerTest, InstallationSecret) {
    // A read makes the key file when there is none and returns the same bytes afterwards. Were the
    // key to change between reads, PINs stored earlier could no longer be decrypted.
    const std::string key = ReadInstallSecret(FInstall.Root());
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(ReadInstallSecret(FInstall.Root()), key);
    const std::string stored = EncryptInstallSecret(Pin);
    std::string plain = "x";
    // Empty stored text counts as success and clears the output; plain starts as "x" to make the
    // clearing visible.
    EXPECT_TRUE(DecryptInstallSecret("", plain));
    EXPECT_EQ(plain, "");
    EXPECT_FALSE(DecryptInstallSecret("not base64!", plain));
    // Well-formed base64, but only three bytes long, so the refusal has to come from the content
    // and not from the decoding.
    EXPECT_FALSE(DecryptInstallSecret("QUJD", plain));
    // Another installation's key reads nothing; a damaged key file is never replaced.
    std::ofstream(InstallSecretFile(FInstall.Root()), std::ios::trunc) << "short";
    // The file now holds 5 bytes instead of 32. That raises an error, whereas text that cannot be
    // decrypted with a proper key only returns false, as after the removal below.
    EXPECT_THROW(DecryptInstallSecret(stored, plain), rtl::EFileError);
    fs::remove(InstallSecretFile(FInstall.Root()));
    EXPECT_FALSE(DecryptInstallSecret(stored, plain));
    EXPECT_NE(ReadInstallSecret(FInstall.Root()), key);
}

TEST_F(SHCAManagerTest, TheAccessorMakesTheOneInstance) {
    auto first = SHCAManager();
    ASSERT_TRUE(first);
    EXPECT_EQ(SHCAManager().Get(), first.Get());
}

TEST_F(SHCAManagerTest, VerifiesThePinWithTheInsertedKey) {
    auto manager = NewManager();
    EXPECT_EQ(manager->VeryPassWord(Pin), 0);
    EXPECT_EQ(manager->GetLastCode(), 0);
    // The return value is -1 whatever went wrong; the reason has to be read from the error text
    // and the last code.
    EXPECT_EQ(manager->VeryPassWord("Pin#0000"), -1);
    EXPECT_EQ(ErrorText(*manager), "PIN码错误。");
    EXPECT_EQ(manager->GetLastCode(), usbkey::StatusWrongPin);
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with these words. The message table test uses the same check.
    EXPECT_EQ(
        TSHCAManager::LastCodeMessage(manager->GetLastCode()).rfind("您输入的CA证书密码不正确", 0),
        0u);
    // No key inserted.
    unsetenv(usbkey::DeviceEnv);
    EXPECT_EQ(manager->VeryPassWord(Pin), -1);
    EXPECT_EQ(manager->GetLastCode(), usbkey::StatusNoDevice);
}

TEST_F(SHCAManagerTest, AMissingCompanionProgramIsNoDriver) {
    // The key itself stays in place, so the result shows that a missing program is reported as a
    // missing driver and not as a missing key.
    fs::remove(FParts.Companion);
    auto manager = NewManager();
    EXPECT_EQ(manager->VeryPassWord(Pin), -1);
    EXPECT_EQ(manager->GetLastCode(), TSHCAManager::NoDriverCode);
    EXPECT_EQ(ErrorText(*manager), TSHCAManager::LastCodeMessage(TSHCAManager::NoDriverCode));
    // The number cannot be read without the program either; the caller gets an empty string and no
    // exception.
    EXPECT_EQ(manager->GetCANumber(), "");
}

TEST_F(SHCAManagerTest, LastCodeMessages) {
    // Several codes share the same opening words, so Begins alone would not tell their messages
    // apart; Holds names a part found anywhere in the text.
    struct TCase {
        int32_t Code;
        const char* Begins;
        const char* Holds;
    };
    const TCase cases[] = {
        {usbkey::StatusNoDevice, "url=CA证书初始化失败，请尝试以下解决方法：\r\n 1、确认CA证书",
         "hplSufix=点击下载="},
        {usbkey::StatusKeyDamaged, "url=CA证书初始化失败", " 4、若以上方法还没有解决您的问题"},
        {usbkey::StatusDeviceError, "url=CA证书初始化失败", "12366。hplSufix="},
        {usbkey::StatusWrongPin, "您输入的CA证书密码不正确，请尝试以下解决方法：\r\n 1、",
         " 3、若以上方法还没有解决您的问题，请拨打个税服务热线：12366。"},
        {usbkey::StatusBadPinForm, "您输入的CA证书密码不正确", "如大小写；"},
        {TSHCAManager::NoDriverCode, "url=当前插入的CA未检测到驱动程序，请先安装CA驱动程序\r\n",
         "hplSufix=上海市数字证书认证中心="},
        {usbkey::StatusPinLocked, "密码输入错误次数超限，当前CA已锁定", "办理解锁业务。"},
        {-1, "url=CA证书初始化失败，请尝试以下解决方法：\r\n 1、请下载安装", " 2、2、若以上方法"},
    };
    for (const auto& c : cases) {
        const std::string text = TSHCAManager::LastCodeMessage(c.Code);
        EXPECT_EQ(text.rfind(c.Begins, 0), 0u) << c.Code << ": " << text;
        EXPECT_NE(text.find(c.Holds), std::string::npos) << c.Code << ": " << text;
    }
}

TEST_F(SHCAManagerTest, SavesThePinEncrypted) {
    auto manager = NewManager();
    ASSERT_EQ(manager->VeryPassWord(Pin), 0);
    ASSERT_EQ(manager->SavePassWord(), 0) << ErrorText(*manager);
    const auto [stored, number] = StoredRow();
    EXPECT_EQ(stored.find(Pin), std::string::npos);
    std::string plain;
    ASSERT_TRUE(DecryptInstallSecret(stored, plain));
    EXPECT_EQ(plain, Pin);
    EXPECT_EQ(number, Serial);
    // A successful save tells the platform once which table has changed.
    ASSERT_EQ(FPlatform->DataChanges.size(), 1u);
    EXPECT_EQ(FPlatform->DataChanges[0].Table, "SHCAXXB");
    EXPECT_FALSE(DB()->InTransaction());

    // The installation's secret key: private, 32 bytes, made once.
    const fs::path key = InstallSecretFile(FInstall.Root());
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions; 0600 lets only the owner read
    // and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    const std::string keyBytes = FileBytes(key);

    // Saved again: the row is replaced; a new manager reads the PIN back.
    ASSERT_EQ(manager->SavePassWord(), 0);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(NewManager()->GetPassWord(), Pin);
    // Saving again must not make a new key, since whatever was encrypted with the old one would
    // become unreadable.
    EXPECT_EQ(FileBytes(key), keyBytes);
}

TEST_F(SHCAManagerTest, SaveWithoutPinChangesNothing) {
    auto manager = NewManager();
    // SavePassWord stores the PIN the manager already holds, so VeryPassWord or SetPassWord has to
    // come first; a new manager holds none.
    EXPECT_EQ(manager->SavePassWord(), -1);
    EXPECT_EQ(ErrorText(*manager), "CA密码为空。");
    EXPECT_EQ(RowCount(), 0);
    EXPECT_FALSE(DB()->InTransaction());
    EXPECT_TRUE(FPlatform->DataChanges.empty());
}

TEST_F(SHCAManagerTest, ResetsThePin) {
    auto manager = NewManager();
    // The old PIN is compared with the stored row, not only with the key. Without a row the change
    // is refused, although the key would accept the old PIN.
    EXPECT_EQ(manager->ResetPassWord(Pin, "New#1111"), -1);
    EXPECT_EQ(ErrorText(*manager), "数据库里当前企业的CA密码不存在。");
    ASSERT_EQ(manager->VeryPassWord(Pin), 0);
    ASSERT_EQ(manager->SavePassWord(), 0);
    const auto before = StoredRow();
    // The key in the slot has to take the new PIN before the reset, because the new PIN is checked
    // against the key before the row may keep it.
    ReplaceKey("New#1111");

    struct TCase {
        const char* Old;
        const char* New;
        const char* Error;
    };
    const TCase refused[] = {
        {"Pin#0000", "New#1111", "旧密码和数据库中的不匹配。"},
        // The key does not take the new PIN: the row is rolled back.
        {Pin, "New#2222", "新密码CA校验不通过。"},
    };
    // Whichever check refuses, the row must stay as it was and no transaction may remain open.
    for (const auto& c : refused) {
        EXPECT_EQ(manager->ResetPassWord(c.Old, c.New), -1) << c.New;
        EXPECT_EQ(ErrorText(*manager), c.Error);
        EXPECT_EQ(StoredRow(), before);
        EXPECT_FALSE(DB()->InTransaction());
    }
    // Succeeds because both conditions now hold: the old PIN matches the row and the new one
    // matches the key.
    EXPECT_EQ(manager->ResetPassWord(Pin, "New#1111"), 0) << ErrorText(*manager);
    std::string plain;
    ASSERT_TRUE(DecryptInstallSecret(StoredRow().first, plain));
    EXPECT_EQ(plain, "New#1111");
    EXPECT_EQ(NewManager()->GetPassWord(), "New#1111");
}

TEST_F(SHCAManagerTest, ABusyDatabaseFailsThePinChangeWithNothingWritten) {
    auto manager = NewManager();
    ASSERT_EQ(manager->VeryPassWord(Pin), 0);
    // Kept before the swap, so that the test can put the real connection back and ask it about its
    // transaction.
    auto real = DB();
    // A reference to the map entry, so assigning to it changes what the host hands out; a copy
    // would change only a local variable.
    auto& connection = FPlatform->Connections[TGlobalVars::MainConnectionName];
    connection = rtl::MakeRef<TBusyDB>(real);
    EXPECT_EQ(manager->SavePassWord(), -1);
    EXPECT_EQ(ErrorText(*manager), "更新上海CA信息表失败。");
    connection = real;
    EXPECT_EQ(RowCount(), 0);

    // Works without another VeryPassWord: the failed save has not made the manager forget the PIN.
    ASSERT_EQ(manager->SavePassWord(), 0);
    const auto before = StoredRow();
    ReplaceKey("New#1111");
    connection = rtl::MakeRef<TBusyDB>(real);
    EXPECT_EQ(manager->ResetPassWord(Pin, "New#1111"), -1);
    EXPECT_EQ(ErrorText(*manager), "更新上海CA信息表失败。");
    connection = real;
    EXPECT_EQ(StoredRow(), before);
    EXPECT_FALSE(real->InTransaction());
    // The one notice belongs to the successful save in the middle; neither of the two failed
    // changes may add one.
    EXPECT_EQ(FPlatform->DataChanges.size(), 1u);
}

TEST_F(SHCAManagerTest, ReadsTheCertificateNumberAndExpiry) {
    auto manager = NewManager();
    manager->SetPassWord(Pin);
    EXPECT_EQ(manager->GetCANumber(), Serial);
    const std::string date = manager->GetOverDate();
    ASSERT_EQ(date.size(), 14u) << date;
    EXPECT_FALSE(manager->IsOverDate());

    // The same manager is kept on purpose: it has to read the expiry from the new key and not
    // repeat the earlier answer.
    ReplaceKey(Pin, std::time(nullptr) - 86400);
    EXPECT_TRUE(manager->IsOverDate());
    // A company declaring without a key: expired, and the program is not asked.
    Agent()->SetSBMS(0);
    fs::remove(FParts.Companion);
    // With no key in use the date is empty, and an empty date counts as expired.
    EXPECT_EQ(manager->GetOverDate(), "");
    EXPECT_TRUE(manager->IsOverDate());
}

TEST_F(SHCAManagerTest, EncryptsAFileForTheTaxAuthority) {
    for (const bool newRule : {true, false}) {
        SCOPED_TRACE(newRule ? "new rule table" : "old rule table");
        // Both tables are emptied and the certificate file is removed on each pass. Otherwise the
        // second pass could find the certificate left by the first and never show that the old
        // table works.
        DB()->NewCommand()->ExecuteSQL("DELETE FROM PZB_NEW; DELETE FROM PZB");
        fs::remove(FInstall.Root() / TSHCAManager::RevenueCertEntry);
        StoreRuleSet(newRule);
        auto manager = NewManager();
        manager->SetPassWord(Pin);
        const fs::path plain = FInstall.Root() / "plain.xml", sealed = FInstall.Root() / "out.dat";
        std::ofstream(plain) << "<sb>申报</sb>";
        ASSERT_TRUE(manager->Encrypt(plain.string(), sealed.string())) << ErrorText(*manager);
        EXPECT_TRUE(fs::exists(FInstall.Root() / TSHCAManager::RevenueCertEntry));
        std::string key, opened, error;
        ASSERT_TRUE(vendors::ReadKeyFile(vendors::TestKeyFile(vendors::TTestKey::ServerPrivate),
                                         key, error));
        // Opening the result with the server's private key proves that the file was sealed for the
        // certificate from the rule set.
        ASSERT_TRUE(vendors::Unseal(FileBytes(sealed), key, opened, error)) << error;
        EXPECT_EQ(opened, "<sb>申报</sb>");

        // A wrong PIN has to stop the encryption without leaving an output file that could be
        // mistaken for a finished one.
        manager->SetPassWord("Pin#0000");
        EXPECT_FALSE(manager->Encrypt(plain.string(), (FInstall.Root() / "no.dat").string()));
        EXPECT_EQ(ErrorText(*manager), "PIN码错误。");
        EXPECT_FALSE(fs::exists(FInstall.Root() / "no.dat"));
    }
}

TEST_F(SHCAManagerTest, WithoutUseCANoKeyIsAskedFor) {
    SetSysConfig("UseCA", "false");
    // Not even the companion program is needed.
    fs::remove(FParts.Companion);
    auto manager = NewManager();
    // With the setting off, whatever PIN is given is accepted, and the last code and error text
    // look like those of a real success.
    EXPECT_EQ(manager->VeryPassWord("any"), 0);
    EXPECT_EQ(manager->GetLastCode(), 0);
    EXPECT_EQ(ErrorText(*manager), "");
    // The registration check rests on it.
    EXPECT_EQ(manager->SecurityCheckWhenRegiste(Agent().Get(), "any", nullptr), 0)
        << ErrorText(*manager);
    // Without a key the PIN is a fixed default until the installation's settings name another. The
    // value written next is picked up by the same manager, so it is looked up on each call here.
    EXPECT_EQ(manager->GetPassWord(), "59061739");
    WriteInstallKey(FInstall.Root(), DefaultCAPinName, "11223344");
    EXPECT_EQ(manager->GetPassWord(), "11223344");
    EXPECT_EQ(manager->GetCANumber(), "999999999");
    // Reports success so that callers can go on, but stores nothing, as the row count shows.
    EXPECT_EQ(manager->SavePassWord(), 0);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_FALSE(manager->IsOverDate());
    EXPECT_TRUE(manager->CheckSession());
}

TEST_F(SHCAManagerTest, EngineSessions) {
    auto manager = NewManager();
    // A session needs the engine library loaded first, so the check fails before Init.
    EXPECT_FALSE(manager->CheckSession());
    EXPECT_EQ(ErrorText(*manager), "未加载。");

    const std::string missing = (FInstall.Root() / "vendors/none.so").string();
    EXPECT_EQ(manager->Init(missing), -1);
    EXPECT_EQ(ErrorText(*manager),
              missing + "文件不存在，请确认该文件是否缺失，或联系软件服务商。");
    // An existing file that is no library, to reach the load failure; the missing file above ends
    // in a different message.
    const std::string notLibrary = FParts.Device.string() + "/cert.pem";
    EXPECT_EQ(manager->Init(notLibrary), -1);
    EXPECT_EQ(ErrorText(*manager),
              "加载" + notLibrary + "失败，请确认该文件是否损坏，或联系软件服务商。");
    EXPECT_FALSE(manager->IsEngineLoaded());

    ASSERT_EQ(manager->Init(FParts.Engine.string()), 0);
    EXPECT_TRUE(manager->IsEngineLoaded());
    // Loading again while the engine is loaded is harmless and returns 0.
    EXPECT_EQ(manager->Init(FParts.Engine.string()), 0);

    // The session takes the stored PIN.
    manager->SetPassWord(Pin);
    ASSERT_EQ(manager->SavePassWord(), 0);
    EXPECT_TRUE(manager->CheckSession()) << ErrorText(*manager);
    EXPECT_FALSE(manager->Certificate().empty());

    ReplaceKey("Other#99");
    // The row still holds the old PIN, which the new key refuses. An earlier success does not
    // count: the key is tried again, and the certificate of the former session is cleared.
    EXPECT_FALSE(manager->CheckSession());
    EXPECT_EQ(ErrorText(*manager), "CA密码不正确。");
    EXPECT_EQ(manager->GetLastCode(), usbkey::StatusWrongPin);
    EXPECT_TRUE(manager->Certificate().empty());
    unsetenv(usbkey::DeviceEnv);
    // With no key inserted the text asks for one; a missing key is told apart from a wrong PIN.
    EXPECT_FALSE(manager->CheckSession());
    EXPECT_EQ(ErrorText(*manager), "系统未检测到CA，请插入CA。");
}

// Adds what the entry checks need: the check switched on, a rule set, a scripted PIN dialog, and
// an agent to check that differs from the current one.
class SHCAManagerCheckTest : public SHCAManagerTest {
protected:
    SHCAManagerCheckTest() : FViewer(rtl::MakeRef<TFakePinViewer>()) {
        SetSysConfig("NeedCheckCA", "1");
        StoreRuleSet(true);
        // The agent the views check; the current one is another company until the check runs.
        FChecked = GetGlobalVars()->NewKjywrInfo();
        // Copied before the current agent gets the number 99. In the other order both would be the
        // same company, and putting the current agent back could not be seen.
        FChecked->CopyFrom(Agent().Get());
        Agent()->SetKJYWRID(99);
    }
    rtl::Ref<TFakePinViewer> FViewer;
    rtl::Ref<IKjywrInfo> FChecked;
};

TEST_F(SHCAManagerCheckTest, SecurityCheck) {
    auto manager = NewManager();
    EXPECT_EQ(manager->SecurityCheck(nullptr, nullptr), -1);
    EXPECT_EQ(ErrorText(*manager), "参数传入异常。");
    EXPECT_EQ(manager->SecurityCheck(FChecked.Get(), nullptr), -1);
    // The dialog is required: without a viewer there is nothing to ask for the PIN, so the check
    // stops with its own message.
    EXPECT_EQ(ErrorText(*manager), "系统错误，CA校验未初始化，请联系服务提供商。");

    manager->SetViewer(FViewer);
    FViewer->Cancel = true;
    EXPECT_EQ(manager->SecurityCheck(FChecked.Get(), nullptr), -1);
    // A cancelled dialog fails the check but leaves the error text empty, because the user chose
    // it and there is nothing to report.
    EXPECT_EQ(ErrorText(*manager), "");

    FViewer->Cancel = false;
    FViewer->Entry = "Pin#0000";
    EXPECT_EQ(manager->SecurityCheck(FChecked.Get(), nullptr), -1);
    // Here a wrong PIN gives the long help text for the last code, whereas VeryPassWord on its own
    // gives a short message.
    EXPECT_EQ(ErrorText(*manager), TSHCAManager::LastCodeMessage(usbkey::StatusWrongPin));

    FViewer->Entry = Pin;
    EXPECT_EQ(manager->SecurityCheck(FChecked.Get(), nullptr), 0) << ErrorText(*manager);
    EXPECT_TRUE(manager->GetIdentityVerified());
    EXPECT_EQ(RowCount(), 1);
    // The row is looked up under the checked company's number, so the PIN was stored for that
    // company and not for the current one.
    EXPECT_EQ(StoredRow().second, Serial);
    // The current agent is back.
    EXPECT_EQ(Agent()->GetKJYWRID(), 99);

    // A remembered PIN is offered to the dialog.
    GetGlobalVars()->GetUserConfig()->WriteValue("SysConfig", "SHCARember7", "1");
    EXPECT_EQ(manager->SecurityCheck(FChecked.Get(), nullptr), 0);
    // Only the last offer matters; the earlier calls of the dialog have added entries of their
    // own.
    EXPECT_EQ(FViewer->Offered.back(), Pin);
    manager->SetViewer(nullptr);
}

TEST_F(SHCAManagerCheckTest, RegistrationCheck) {
    auto manager = NewManager();
    // An empty PIN is refused as a bad parameter, before the correct one is shown to work.
    EXPECT_EQ(manager->SecurityCheckWhenRegiste(FChecked.Get(), "", nullptr), -1);
    EXPECT_EQ(ErrorText(*manager), "参数异常。");
    EXPECT_EQ(manager->SecurityCheckWhenRegiste(FChecked.Get(), Pin, nullptr), 0);
    // Wrong PINs in a row lock the key; the lock is what the user is told.
    for (int i = 0; i < usbkey::MaxPinTries; ++i)
        EXPECT_EQ(manager->SecurityCheckWhenRegiste(FChecked.Get(), "Pin#0000", nullptr), -1);
    // Each try returns the same -1, so the lock is visible only in the last code and the text.
    EXPECT_EQ(manager->GetLastCode(), usbkey::StatusPinLocked);
    EXPECT_EQ(ErrorText(*manager),
              "密码输入错误次数超限，当前CA已锁定，请至上海CA中心办理解锁业务。");
    // The current agent has to come back after failed checks too, not just after a successful one.
    EXPECT_EQ(Agent()->GetKJYWRID(), 99);
}

TEST_F(SHCAManagerCheckTest, ThePinIsNeverLogged) {
    auto manager = NewManager();
    manager->SetViewer(FViewer);
    FViewer->Entry = Pin;
    // The results are ignored on purpose: these calls cover a success, a missing agent, a wrong
    // PIN and a refused change, and only what they log counts.
    manager->SecurityCheck(FChecked.Get(), nullptr);
    manager->SecurityCheckWhenRegiste(nullptr, Pin, nullptr);
    manager->SecurityCheckWhenRegiste(FChecked.Get(), "Pin#0000", nullptr);
    // The stored row belongs to this company. With 99 still current, the reset would end at the
    // missing row and never reach its handling of the two PINs.
    Agent()->SetKJYWRID(AgentId);
    manager->ResetPassWord(Pin, "Pin#0000");
    // Finding this masked line proves that the log is being captured; without it, the two checks
    // for absent PINs would also pass on an empty log.
    EXPECT_TRUE(LogHolds(
        "TSHCAManager.SecurityCheckWhenRegiste AKJYWR为空【True】或APrivateKey【******】"));
    EXPECT_FALSE(LogHolds(Pin));
    EXPECT_FALSE(LogHolds("Pin#0000"));
    manager->SetViewer(nullptr);
}

}  // namespace
}  // namespace framework
