// The one-time transfer over a fixture older installation laid in the installation's
// "AppModules/ZEDUR" and the client's database: what it copies and leaves, the runs that copy
// nothing, and the portable device's data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "dbgate/DBService.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "rtl/IniFile.h"
#include "shellview/transfer/f_DataBaseTransfer.h"
#include "shellview/transfer/f_Logger.h"
#include "shellview/transfer/f_ZBWAppsafeExtInterface.h"
#include "svclib/SilentProgressView.h"
#include "buildpaths/BuildPaths.h"
#include "testing/OlderInstall.h"
#include "winapi/TempDir.h"

namespace shellview::transfer {
namespace {

namespace fs = std::filesystem;
using testsupport::TOlderInstall;

// The two codes differ in a single character, so mixing up the companies shows only by comparing
// the whole code. Valid is also the section name under which both UserConfig.ini files keep the
// company's settings.
constexpr const char* Valid = "91110000000000005X";
constexpr const char* Invalid = "91110000000000006X";

// Binary mode keeps the bytes as they are, so comparing two results for a database file is a byte
// comparison. A file that cannot be opened gives an empty text, not an error; a search in a log
// that was never written then simply finds nothing.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Records the captions and the positions the transfer shows.
class TRecordingProgress : public svclib::TSilentProgressView {
public:
    // Records caption, maximum and title joined by bars, as in "正在准备数据迁移，请稍候...|100|进度", while
    // SetCaption records the bare caption. A start can thus be told from a later caption in the
    // same list.
    void Start(std::string_view caption, int32_t max, std::string_view title) override {
        Captions.push_back(std::string(caption) + "|" + std::to_string(max) + "|" +
                           std::string(title));
        // The base class still gets the call, so whatever the silent view keeps about its own
        // state follows what is recorded here.
        TSilentProgressView::Start(caption, max, title);
    }
    // Adds an entry even when the caption repeats, so the list is the order in which the user
    // would have read them: front() is the start, back() the last text shown.
    void SetCaption(std::string_view caption) override {
        Captions.emplace_back(caption);
        TSilentProgressView::SetCaption(caption);
    }
    void Finish() override {
        // Nothing sets this back to false. After several runs in one test it says only that at
        // least one of them finished.
        Finished = true;
        TSilentProgressView::Finish();
    }
    std::vector<std::string> Captions;
    bool Finished = false;
};

// The fixture: an environment whose database is the target, and below its install root an older
// installation as the source. The members are public because the cases of RunsThatCopyNothing
// reach them through a TransferTest&; a derived test class may use protected members only through
// its own type.
class TransferTest : public ::testing::Test {
public:
    TransferTest() {
        // The root comes from the environment's platform, so what the fixture writes lies in the
        // installation that the code under test looks at.
        Root = fs::path(Env.Platform().InstallRoot);
        // A database service of the run: the older connection is loaded into it.
        Service = dbgate::MakeDBService();
        // Registered under the default name, in place of a service an earlier step may have left
        // there. Tests that lay the older installation anew register a new service too, so that no
        // connection to the deleted database is found again.
        Env.Factory().RegisterNamedService(dbgate::IDBService::IID, framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(Service));
        fs::create_directories(Root / "Common");
        // The text is no library, and the runs succeed with it all the same. Taking the file away
        // is what brings "当前运行环境非门户3.1。" in the case "no portal".
        std::ofstream(Root / "Common/libsvclib.so") << "marker";
        // An empty type means a client without the portable device. With "1" the run turns to the
        // device's library for its version and its data folder.
        StaticConfig("");
        // The same folder that Log() reads; with the logger left elsewhere the searches in the log
        // would find nothing.
        ResetTransferLogger(Root / "log");
        // Ties the device interface to this root, where the device test lays its library under
        // "vendors".
        ResetZBWExtInterface(Root);
        Env.UI().SetProgressView(Progress);
        Older = std::make_unique<TOlderInstall>(Root / "AppModules/ZEDUR");
    }

    // Opening the stream cuts the file to nothing first, so a second call replaces the type
    // instead of adding a section. The tests use that to switch between "no device" and "1".
    void StaticConfig(const std::string& device) {
        fs::create_directories(Root / "AppComs/Main");
        std::ofstream(Root / "AppComs/Main/ZrStatic.cfg")
            << "[StaticInfo]\nEXECDEVICETYPE=" << device << "\n";
    }
    // The valid company 5 and the invalid company 6 with their settings, and an operator.
    void Companies(TOlderInstall& o) {
        // Company 5 takes the default of the last argument and counts as valid; the 0 given for
        // company 6 makes it the invalid one, whose rows must not come over.
        o.Company(5, Valid, "有效单位");
        o.Company(6, Invalid, "作废单位", 0);
        o.CompanySettings(5);
        o.CompanySettings(6);
        o.Operator("操作员");
    }
    // Runs one transfer with a fixed answer to the notice and returns its result. The fixture's
    // own connection to the older database is closed first, so the transfer has the file to
    // itself. Older may be null: the case without an older client drops it.
    bool Run(bool answer = true) {
        if (Older) Older->Close();
        TDBTransfer transfer;
        transfer.AskUser = [this, answer] {
            ++Asked;
            return answer;
        };
        // Taking the lower bound each time makes whatever the transfer derives from the random
        // number the same in each run.
        transfer.Random = [](int32_t low, int32_t) { return low; };
        const bool ok = transfer.Run();
        // The transfer object ends with this call, so the count is kept in the fixture for the
        // test to read.
        PagesRead = transfer.PagesRead;
        return ok;
    }
    std::string Log() { return ReadAll(Root / "log" / TLogger::FileName); }
    std::string Text(const std::string& sql) { return Env.Text(sql); }
    int Count(const std::string& sql) { return Env.Count(sql); }
    // The texts of what the user was shown, in order; an empty result means the run stayed silent.
    // Tests with several runs clear the records in between, or the texts of the earlier run would
    // still be there.
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& r : Env.UI().Records()) out.push_back(r.Text);
        return out;
    }

    // Declared first, so it is made before and destroyed after the other members, which hold a
    // service, a view and open files that live in it.
    payeecore::testenv::TNsrDBEnv Env;
    fs::path Root;
    rtl::Ref<dbgate::IDBService> Service;
    rtl::Ref<TRecordingProgress> Progress = rtl::MakeRef<TRecordingProgress>();
    std::unique_ptr<TOlderInstall> Older;
    // Adds up over all runs of a test and is not reset by Run: one question in the first run and
    // none in the second still reads 1.
    int Asked = 0;
    int32_t PagesRead = 0;
};

// One run over data that covers each rule of the copy, then a second run that must do nothing. The
// expected numbers below all follow from the seven persons and the 995 extra rows laid here.
TEST_F(TransferTest, CopiesTheValidCompanyWithItsPersonsAndSettingsOnce) {
    Companies(*Older);
    // One transaction around about a thousand inserts; outside of it SQLite would commit each of
    // them by itself.
    Older->Exec("BEGIN");
    Older->Person(5, "P1", 10, "110105199008080011", "居民");
    // P2 and P4 share the type 227 and differ in the last argument, 1 for a person from abroad.
    // The type alone therefore does not decide: P4 is kept and P2 refused.
    Older->Person(5, "P2", 227, "E11223344", "境外护照", 1);
    Older->Person(5, "P3", 999, "X0001", "其他证件");
    Older->Person(5, "P4", 227, "E55667788", "境内护照");
    // The single and double quotes in the name would break or change a statement that was put
    // together from unescaped text.
    Older->Person(5, "P5", 208, "P99887766", "O'Neil \"Q\"");
    Older->Person(6, "P6", 10, "110105199008080022", "作废单位员工");
    Older->Person(5, "P7", 10, "110105199008080033", "证件类型未填");
    // 995 more change rows of one person: the change table takes two pages.
    for (int i = 1; i <= 995; ++i)
        Older->Exec(
            "INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, NSRZT) VALUES (5, 'P1', 'S" +
            std::to_string(1000 + i) + "', '201801', 0)");
    Older->Exec("COMMIT");
    // P1 has all four address parts and keeps them. P5 lacks the city, so the whole address is to
    // be cleared while the row stays. P2's row must go because its person is refused.
    Older->Exec(
        "INSERT INTO NSRJCXXFB (KJYWRID, NSRID, XMZW, WJRLXDZ_SHENG, WJRLXDZ_SHI, "
        "WJRLXDZ_QX, WJRLXDZ_JD) VALUES (5, 'P1', '居民', '11', '1101', '110105', "
        "'110105001'), (5, 'P2', '境外', '11', '1101', '110105', '110105001'), "
        "(5, 'P5', '奥尼尔', '11', '', '110105', '110105001')");
    // A contact address without its district, a residence without its street, and text bytes
    // holding zero bytes.
    Older->Exec("UPDATE NSRJCXXZB SET LXDZ_QX = '' WHERE NSRID = 'P4'");
    Older->Exec(
        "UPDATE NSRJCXXZB SET HJSZD_SHENG = '31', HJSZD_SHI = '3101', HJSZD_QX = '310101' "
        "WHERE NSRID = 'P5'");
    // Four bytes, 41 00 42 00, stored as text. A copy that went through zero-terminated strings
    // would keep only the first of them.
    Older->Exec("UPDATE NSRJCXXZB SET GZDW = CAST(x'41004200' AS TEXT) WHERE NSRID = 'P1'");
    // Nulls where the person rules would write a value of their own: they stay NULL, and a
    // person without a document type is kept.
    Older->Exec("UPDATE NSRJCXXZB SET ZZLX = NULL WHERE NSRID = 'P7'");
    // P5 thus carries two nulls in columns that the transfer fills for the other persons, which
    // lets the counts below tell "filled" from "left NULL".
    Older->Exec("UPDATE NSRJCXXZB SET RZZT = NULL, ZZRDZDAH = NULL WHERE NSRID = 'P5'");
    // A table with a blob column in both databases goes row by row.
    Older->Exec("ALTER TABLE USERPZB ADD COLUMN FJ BLOB");
    // The value begins with a zero byte, so a length taken from the content as text would be 0.
    Older->Exec("UPDATE USERPZB SET FJ = x'00FF00'");
    Env.Exec("ALTER TABLE USERPZB ADD COLUMN FJ BLOB");
    // The user settings of the older client where its installation keeps them, in its own
    // folder, and the current client's.
    std::ofstream(Older->Folder() / "UserConfig.ini")
        << "[" << Valid << "]\ncryptType=0011\nqzaqyz=1\nPayTaxModel=YHD\n";
    // cryptType stands in both files with different values, 0011 in the older and 0006 in the
    // current one, to show which side wins; LoginWaitSecond stands in the current file only.
    fs::create_directories(Root / "UserData");
    std::ofstream(Root / "UserData/UserConfig.ini")
        << "[" << Valid << "]\ncryptType=0006\n[PassWordWait]\nLoginWaitSecond=30\n";

    // Closed before the bytes are taken, so that nothing the test itself does can change the file
    // between this reading and the comparison at the end.
    Older->Close();
    const std::string before = ReadAll(Older->DatabaseFile());
    // Asserted rather than expected: after a failed run each check below would fail for the same
    // reason.
    ASSERT_TRUE(Run());
    EXPECT_EQ(Asked, 1);

    // Only the valid company stays, in every table.
    EXPECT_EQ(Text("SELECT group_concat(KJYWRBM) FROM KJYWRXXB"), Valid);
    EXPECT_EQ(Text("SELECT group_concat(KJYWRID) FROM KJYWRXXBMFB"), "5");
    for (const char* table :
         {"PZB_NEW", "SHCAXXB", "USERPZB", "NSRJCXXSBB", "NSRJCXXBDB", "NSRJCXXZB", "NSRJCXXFB"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE KJYWRID <> 5"), 0)
            << table;
    // The operator is laid without a company, so it comes over although one of the two companies
    // is left behind.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CZYXXB"), 1);
    // Persons: 10 became 201; 227 from abroad and 999 refused, with their change and
    // supplementary rows; no document type stays none.
    EXPECT_EQ(Text("SELECT group_concat(NSRID || ':' || ifnull(ZZLX, 'NULL'), ' ') FROM (SELECT * "
                   "FROM NSRJCXXZB ORDER BY NSRID)"),
              "P1:201 P4:227 P5:208 P7:NULL");
    EXPECT_EQ(
        Text("SELECT group_concat(DISTINCT NSRID) FROM (SELECT NSRID FROM NSRJCXXBDB ORDER BY "
             "NSRID)"),
        "P1,P4,P5,P7");
    // 995 rows were added for P1, and each kept person brings one row of its own: 995 + 4 for P1,
    // P4, P5 and P7 gives 999. The rows of P2, P3 and P6 are gone.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXBDB"), 999);
    EXPECT_EQ(Text("SELECT group_concat(NSRID) FROM (SELECT NSRID FROM NSRJCXXFB ORDER BY NSRID)"),
              "P1,P5");
    // P1, P4 and P7 make the 3. P5 cannot match, since a comparison with its NULL columns is not
    // true in SQL.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB WHERE NSRSBH = '' AND ZZRDJXH = '' AND "
                    "ZZRDZDAH = '' AND RZZT = 0 AND SBZT = 0"),
              3);
    // In one and the same row the nulls of the source stay, while SBZT and NSRSBH get the values
    // the transfer writes.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB WHERE NSRID = 'P5' AND RZZT IS NULL AND "
                    "ZZRDZDAH IS NULL AND SBZT = 0 AND NSRSBH = ''"),
              1);
    // Addresses with a part missing are cleared whole; the others stay.
    EXPECT_EQ(Text("SELECT LXDZ_SHENG || LXDZ_SHI || LXDZ_QX || LXDZ_JD FROM NSRJCXXZB "
                   "WHERE NSRID = 'P4'"),
              "");
    // Province "11" and district "110105" joined give "11110105"; the complete address of P1 came
    // over unchanged.
    EXPECT_EQ(Text("SELECT LXDZ_SHENG || LXDZ_QX FROM NSRJCXXZB WHERE NSRID = 'P1'"), "11110105");
    EXPECT_EQ(Text("SELECT HJSZD_SHENG || HJSZD_SHI || HJSZD_QX FROM NSRJCXXZB WHERE NSRID = 'P5'"),
              "");
    EXPECT_EQ(Text("SELECT WJRLXDZ_SHENG || WJRLXDZ_QX FROM NSRJCXXFB WHERE NSRID = 'P5'"), "");
    EXPECT_EQ(Text("SELECT WJRLXDZ_JD FROM NSRJCXXFB WHERE NSRID = 'P1'"), "110105001");
    // Values keep their bytes and types.
    EXPECT_EQ(Text("SELECT XM FROM NSRJCXXZB WHERE NSRID = 'P5'"), "O'Neil \"Q\"");
    // Type and bytes are checked together: "text" followed by the four bytes in hex. A changed
    // type or a cut at the zero byte would both show.
    EXPECT_EQ(Text("SELECT typeof(GZDW) || hex(GZDW) FROM NSRJCXXZB WHERE NSRID = 'P1'"),
              "text41004200");
    EXPECT_EQ(Text("SELECT typeof(GRGBZE) || typeof(XB) FROM NSRJCXXZB WHERE NSRID = 'P1'"),
              "realinteger");
    // This table goes through the row-by-row path because of its blob column; its type and its
    // zero bytes must survive there as well.
    EXPECT_EQ(Text("SELECT typeof(FJ) || hex(FJ) FROM USERPZB"), "blob00FF00");

    // What the user sees and the log.
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "迁移成功，本次共迁移1家单位信息，共4位人员，请通过【人员采集信息】"
                              "菜单进行重新报送。"});
    EXPECT_EQ(Progress->Captions.front(), "正在准备数据迁移，请稍候...|100|进度");
    EXPECT_NE(std::find(Progress->Captions.begin(), Progress->Captions.end(),
                        "正在迁移人员相关数据，请稍候..."),
              Progress->Captions.end());
    EXPECT_EQ(Progress->Captions.back(), "正在处理数据，请稍候...");
    EXPECT_TRUE(Progress->Finished);
    EXPECT_NE(Log().find("[Information] 数据库迁移执行成功。\r\n"), std::string::npos);
    // The older client's settings come over, the per-company ones included; what only the
    // current file has stays.
    const rtl::TIniFile settings(Root / "UserData/UserConfig.ini");
    // The older client's value replaced 0006, which stood in the current file before the run.
    EXPECT_EQ(settings.ReadString(Valid, "cryptType", ""), "0011");
    EXPECT_EQ(settings.ReadString(Valid, "qzaqyz", ""), "1");
    EXPECT_EQ(settings.ReadString(Valid, "PayTaxModel", ""), "YHD");
    EXPECT_EQ(settings.ReadString("PassWordWait", "LoginWaitSecond", ""), "30");

    // The older file is as it was; the connection holds no transaction and no attachment.
    EXPECT_EQ(ReadAll(Older->DatabaseFile()), before);
    EXPECT_FALSE(Env.DB().InTransaction());
    // An attachment left behind would keep the older file open, and SQLite refuses to attach a
    // second database under a name already in use.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'ULV_OLDDB'"), 0);

    // A second start offers nothing and copies nothing.
    Env.UI().Clear();
    // The result is true although nothing is copied: rows already in the target mean that there is
    // no work left, not that something went wrong.
    ASSERT_TRUE(Run());
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 4);
}

// Shows when reading a table stops: a page shorter than a thousand rows is the last. 999 rows take
// one page, and with one for each company table that makes 3. 1000 rows fill a page, so a second,
// empty one is read: 2 + 2 = 4. 1001 rows give pages of 1000 and 1, again 4.
TEST_F(TransferTest, PagesOfAThousandRows) {
    // operators → pages read over all tables: the two company tables take one each.
    const std::pair<int, int> cases[] = {{999, 3}, {1000, 4}, {1001, 4}};
    for (const auto& [rows, pages] : cases) {
        SCOPED_TRACE(rows);
        // Rows from the previous pass would make the next run take the target as already filled
        // and copy nothing.
        for (const char* table : {"KJYWRXXB", "KJYWRXXBMFB", "CZYXXB"})
            Env.Exec(std::string("DELETE FROM ") + table);
        // Dropped before its folder is removed, so that the fixture holds no open database in
        // there.
        Older = nullptr;
        fs::remove_all(Root / "AppModules/ZEDUR");
        Service = dbgate::MakeDBService();
        Env.Factory().RegisterNamedService(dbgate::IDBService::IID, framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(Service));
        Older = std::make_unique<TOlderInstall>(Root / "AppModules/ZEDUR");
        Older->Company(5, Valid, "有效单位");
        Older->Exec("BEGIN");
        for (int i = 0; i < rows; ++i) Older->Operator("操作员" + std::to_string(i));
        Older->Exec("COMMIT");
        ASSERT_TRUE(Run());
        EXPECT_EQ(PagesRead, pages);
        // Names are numbered and so distinct. Counting the distinct ones finds both a row lost at
        // the border of two pages and a row copied twice in place of another.
        EXPECT_EQ(Count("SELECT COUNT(DISTINCT XM) FROM CZYXXB"), rows);
    }
}

// Each case puts one obstacle in the way of an otherwise working transfer, then checks that
// target, source and connection are as before. Since the cases share one fixture, the loop
// rebuilds everything that a previous case may have changed.
TEST_F(TransferTest, RunsThatCopyNothing) {
    // Prepare lays the obstacle after the fresh set-up. Result is what Run must return, and Logged
    // a part of the log text; when it is empty the log is not looked at.
    struct Case {
        const char* What;
        std::function<void(TransferTest&)> Prepare;
        bool Answer;
        bool Result;
        int Asked;
        std::string Logged;
    };
    // The count of questions tells how far a run gets: 0 where the obstacle is found before the
    // notice, 1 where it shows only after the user agreed or declined. The first case alone
    // returns true, since a filled target is no failure.
    const Case cases[] = {
        {"the target holds rows",
         [](TransferTest& t) { t.Env.Exec("INSERT INTO CZYXXB (XM) VALUES ('当前操作员')"); }, true,
         true, 0, "[Information] 数据库迁移执行成功。"},
        {"the notice is closed", [](TransferTest&) {}, false, false, 1, ""},
        {"a non-required table missing in the target",
         [](TransferTest& t) { t.Env.Exec("DROP TABLE USERPZB"); }, true, false, 1,
         "DoTotalTransfe-->目标数据库中表【USERPZB】不存在。"},
        {"a non-required target table holding rows",
         [](TransferTest& t) {
             // The row belongs to company 9, which the older installation does not hold: a row of
             // whatever company is enough to stop the copy.
             t.Env.Exec("INSERT INTO NSRJCXXSBB (KJYWRID, YBLSH) VALUES (9, 'YB9')");
         },
         true, false, 1, "DoTotalTransfe-->目标数据库中表【NSRJCXXSBB】已存在数据。"},
        {"a required table missing in the source",
         [](TransferTest& t) { t.Older->Exec("DROP TABLE SHCAXXB"); }, true, false, 1,
         "DoTotalTransfe-->源数据库中表【SHCAXXB】不存在。"},
        {"a commit refused",
         [](TransferTest& t) {
             // A deferred reference that the copied operator leaves dangling fails the commit.
             t.Env.Exec("CREATE TABLE PARENTX (ID INTEGER PRIMARY KEY)");
             // A deferred reference is checked at the commit and not at the insert, so the whole
             // copy goes well and only its last step fails. This rests on foreign keys being
             // enforced on the target connection.
             t.Env.Exec(
                 "CREATE TABLE CHILDX (PID INTEGER REFERENCES PARENTX(ID) DEFERRABLE "
                 "INITIALLY DEFERRED)");
             // PARENTX stays empty, so 42 refers to nothing. The trigger fires for the operator
             // laid by Companies.
             t.Env.Exec(
                 "CREATE TRIGGER DANGLE AFTER INSERT ON CZYXXB BEGIN "
                 "INSERT INTO CHILDX VALUES (42); END");
         },
         true, false, 1, "TDBTransfer.DoTransfer 提交事务失败："},
        {"no older client",
         [](TransferTest& t) {
             // The null also tells the loop to leave out the comparison of the source file, which
             // no longer exists in this case.
             t.Older = nullptr;
             fs::remove_all(t.Root / "AppModules/ZEDUR");
         },
         true, false, 0, "旧版本环境：【"},
        {"no static configuration",
         [](TransferTest& t) { fs::remove(t.Root / "AppComs/Main/ZrStatic.cfg"); }, true, false, 0,
         "AppComs/Main/ZrStatic.cfg】不存在。"},
        {"no portal", [](TransferTest& t) { fs::remove(t.Root / "Common/libsvclib.so"); }, true,
         false, 0, "当前运行环境非门户3.1。"},
        {"a device without its library", [](TransferTest& t) { t.StaticConfig("1"); }, true, false,
         0, "获取Ostrel版本信息失败："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Hands the test over under the type that Prepare takes, the fixture and not the class
        // that TEST_F derives from it.
        TransferTest& t = *this;
        // A fresh target and older installation per case.
        for (const char* table : {"KJYWRXXB", "KJYWRXXBMFB", "PZB_NEW", "NSRJCXXZB", "NSRJCXXFB",
                                  "NSRJCXXBDB", "NSRJCXXSBB", "CZYXXB", "SHCAXXB"})
            Env.Exec(std::string("DELETE FROM ") + table);
        // Left in place, the trigger would add a dangling row for each operator inserted by a
        // later case, such as by one that prepares the target itself.
        Env.Exec("DROP TRIGGER IF EXISTS DANGLE");
        // One of the cases drops this table; without it the following runs would stop at the
        // missing table and not at their own obstacle.
        if (!Env.DB().TableExists("USERPZB"))
            Env.Exec(
                "CREATE TABLE USERPZB (KJYWRID INTEGER NOT NULL, PZMC TEXT NOT NULL, PZMS "
                "TEXT, PZLX TEXT NOT NULL, PZVALUE TEXT, YXBZ INTEGER DEFAULT 1)");
        Older = nullptr;
        fs::remove_all(Root / "AppModules/ZEDUR");
        Service = dbgate::MakeDBService();
        Env.Factory().RegisterNamedService(dbgate::IDBService::IID, framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(Service));
        Older = std::make_unique<TOlderInstall>(Root / "AppModules/ZEDUR");
        Companies(*Older);
        Older->Person(5, "P1", 10, "110105199008080011", "居民");
        std::ofstream(Root / "Common/libsvclib.so") << "marker";
        StaticConfig("");
        // A text found in the log afterwards must come from this case and not from an earlier one.
        fs::remove(Root / "log" / TLogger::FileName);
        Env.UI().Clear();
        Asked = 0;
        // Comes after all resets, which would otherwise undo the obstacle, and before the states
        // to compare with are taken.
        c.Prepare(t);
        if (Older) Older->Close();
        const std::string before = Older ? ReadAll(Older->DatabaseFile()) : "";
        // Counted after Prepare and not assumed to be 0: the first case itself puts one operator
        // into the target, which must still be the only one afterwards.
        const int targetPersons = Count("SELECT COUNT(*) FROM NSRJCXXZB");
        const int targetOperators = Count("SELECT COUNT(*) FROM CZYXXB");

        EXPECT_EQ(Run(c.Answer), c.Result);
        EXPECT_EQ(Asked, c.Asked);
        if (!c.Logged.empty()) EXPECT_NE(Log().find(c.Logged), std::string::npos) << Log();
        // Nothing was copied and nothing is left open; the older file is as it was.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), targetPersons);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM CZYXXB"), targetOperators);
        // No case lays a company in the target, so any row here would be a left-over of a copy.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM KJYWRXXB"), 0);
        EXPECT_TRUE(Messages().empty());
        EXPECT_FALSE(Env.DB().InTransaction());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'ULV_OLDDB'"), 0);
        if (Older) EXPECT_EQ(ReadAll(Older->DatabaseFile()), before);
    }
}

// Goes through the entry function instead of Run, since the tag is looked for there. That no log
// file exists shows that the run was skipped before it wrote a line.
TEST_F(TransferTest, TheTagInTheSharedListSkipsTheRun) {
    Companies(*Older);
    Older->Close();
    framework::GetServiceFactory()->GetParams()->Add(TDBTransfer::Tag, "1");
    DataTransfe();
    EXPECT_FALSE(fs::exists(Root / "log" / TLogger::FileName));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM KJYWRXXB"), 0);
}

// Both places hold the same companies but different persons, D1 on the device and L1 in the
// installation. The persons that arrive therefore tell which database was read.
TEST_F(TransferTest, ThePortableDeviceNamesTheOlderDataFolder) {
    // The device's library answers from the vendor folder; the older database lies in the
    // device's data folder, its connection file in the installation.
    fs::create_directories(Root / "vendors");
    // The built test library is copied under the name by which the device interface looks for it.
    fs::copy_file(buildpaths::BuildPath(ULV_TEST_DEVICE_SO),
                  Root / "vendors" / TZBWExtInterface::LibraryName);
    // Declared before `onDevice`, so the folder is removed only after the database in it has been
    // released.
    winapi::TRemoveGuard device(winapi::NewTempFolder("device"));
    TOlderInstall onDevice(device.Path() / "AppModules/ZEDUR");
    Companies(onDevice);
    onDevice.Person(5, "D1", 10, "110105199008080033", "设备人员");
    onDevice.Close();
    Companies(*Older);
    Older->Person(5, "L1", 10, "110105199008080044", "本机人员");
    StaticConfig("1");
    setenv("ULV_TEST_DEVICE_DATA", device.Path().c_str(), 1);

    struct Case {
        const char* Version;
        bool Result;
        std::string Logged;
    };
    // The order matters: the two refused versions come first, because the accepted one fills the
    // target and a run after it would find nothing to do. The last one also shows that the key may
    // follow other entries and be written in small letters.
    const Case cases[] = {
        {"Version=V6.0.9", false, "Ostrel版本【Version=V6.0.9】非6.1。"},
        {"Build=7", false, "Ostrel版本信息【Build=7】中无关键字【Version=】，无法判断具体版本。"},
        {"Product=Ostrel;version=v6.1.2", true, "数据库迁移执行成功。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version);
        setenv("ULV_TEST_DEVICE_VERSION", c.Version, 1);
        EXPECT_EQ(Run(), c.Result);
        // The log is not cleared between the cases; that works because the three expected texts
        // differ from each other.
        EXPECT_NE(Log().find(c.Logged), std::string::npos) << Log();
    }
    // L1 would appear here if the installation's own database had been read, alone or in addition.
    EXPECT_EQ(Text("SELECT group_concat(NSRID) FROM NSRJCXXZB"), "D1");
    // Environment variables belong to the process; left set they would reach the tests that run
    // after this one.
    unsetenv("ULV_TEST_DEVICE_VERSION");
    unsetenv("ULV_TEST_DEVICE_DATA");
}

// Maps an older document type to the current one: 10 becomes 201, the accepted others stay, and 0
// means "not accepted". 201 itself gives 0, because it is a current code and not an older one, so
// mapping a result a second time would lose it.
TEST(TransferEntryTest, IdentityDocumentCodes) {
    const std::pair<int64_t, int64_t> codes[] = {{10, 201},  {227, 227}, {210, 210}, {237, 237},
                                                 {213, 213}, {238, 238}, {208, 208}, {233, 233},
                                                 {201, 0},   {999, 0},   {0, 0}};
    for (auto [older, current] : codes)
        EXPECT_EQ(TTransferEntryNSRJCXXB::MapZZLX(older), current) << older;
}

}  // namespace
}  // namespace shellview::transfer
