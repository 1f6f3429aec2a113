// The copy of the persons of the older client over a fixture older installation made here: a
// plain SQLite file with the person and company tables and its connection file, encrypted with
// the installation's key; and "同步人员" through the person view.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "payeeview/f_FrmNsrMgrView.h"
#include "payeeview/f_IncrementalDataTransfer.h"
#include "payeeview/f_PayeeViewPublic.h"
#include "payeeview/f_frmConfirmIncrementalTrans.h"
#include "payeeview/tests/PayeeViewTestEnv.h"
#include "payeeview/tests/QtTsanSuppression.h"
#include "svclib/BaseFuncs.h"
#include "svclib/SilentProgressView.h"
#include "testing/FontLeakSuppression.h"
#include "testing/OlderInstall.h"
#include "testing/ViewFixture.h"
#include "viewlib/tests/QtTestApp.h"
#include "winapi/TempDir.h"

namespace payeeview {
namespace {

namespace fs = std::filesystem;
using testsupport::TViewFixture;

constexpr const char* Code = TViewFixture::CompanyTaxNumber;
constexpr const char* Today = "2026-12-14";

std::string ResidentId(int seq) {
    const std::string first17 = "110105" + std::string("19900808") +
                                std::string(3 - std::to_string(seq % 1000).size(), '0') +
                                std::to_string(seq % 1000);
    return first17 + testsupport::IdCheckChar(first17);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using testsupport::TOlderInstall;

class TransferTest : public ::testing::Test, protected testing::TPersonViewEnv {
protected:
    TransferTest() {
        // Current units: the company, one of its departments, and another company.
        Env.Exec(std::string("INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, YXBZ, FBMSBSFQY, BMBH) "
                             "VALUES (7, '") + Code + "', 1, 0, ''), (8, '" + Code +
                 "', 1, 1, '001'), (9, '91110000MA01ABCD1X', 1, 0, '')");
    }
    // The older installation registered as sub-application "93", filled by `fill`.
    void MakeOlder(const std::function<void(TOlderInstall&)>& fill) {
        // A fresh database service: one that loaded an earlier older installation would hand
        // out its connection.
        Service = dbgate::MakeDBService();
        Env.Factory().RegisterNamedService(dbgate::IDBService::IID, framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(Service));
        Older = std::make_unique<TOlderInstall>();
        Env.Platform().AddSubApp("93", "原税制", Older->Folder());
        fill(*Older);
        Older->Close();
    }
    // Older units 5 (the company), 6 (its department 001) and four that match nothing: another
    // department number, the department switch on without a number, another code, invalid.
    static void Companies(TOlderInstall& o) {
        const std::string c = Code;
        o.Exec("INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, YXBZ, FBMSBSFQY, BMBH) VALUES "
               "(5, '" + c + "', 1, 0, ''), (6, '" + c + "', 1, 1, '001'), (11, '" + c +
               "', 1, 1, '002'), (13, '" + c + "', 1, 1, ''), (12, '91110000MA01XXXX1X', 1, 0, "
               "''), (14, '" + c + "', 0, 0, '')");
    }
    // A transfer with the clock and the id source of the test.
    std::unique_ptr<TClerkIncrementalTrans> NewTransfer() {
        auto t = std::make_unique<TClerkIncrementalTrans>();
        t->Today = [] { return std::string(Today); };
        t->NewID = [this] { return "FNEW" + std::to_string(++NewIds); };
        return t;
    }
    std::string Text(const std::string& sql) { return Env.Text(sql); }
    int Count(const std::string& sql) { return Env.Count(sql); }

    std::unique_ptr<TOlderInstall> Older;
    rtl::Ref<dbgate::IDBService> Service;
    int NewIds = 0;
};

// Records what the transfer shows.
class TRecordingProgress : public svclib::TSilentProgressView {
public:
    void Start(std::string_view caption, int32_t max, std::string_view title) override {
        Calls.push_back(std::string(caption) + "|" + std::to_string(max) + "|" + std::string(title));
        TSilentProgressView::Start(caption, max, title);
    }
    void BeginSubRange(int32_t from, int32_t to) override {
        Calls.push_back(std::to_string(from) + "-" + std::to_string(to));
    }
    void SetPosition(int32_t pos) override {
        MaxPosition = std::max(MaxPosition, pos);
        MinPosition = std::min(MinPosition, pos);
        TSilentProgressView::SetPosition(pos);
    }
    std::vector<std::string> Calls;
    int32_t MaxPosition = -1, MinPosition = 1000;
};

TEST_F(TransferTest, CopiesTheMissingPersonsOfTheMatchedCompanies) {
    const auto& current = TViewFixture::Persons();
    MakeOlder([&](TOlderInstall& o) {
        Companies(o);
        o.Exec("BEGIN");
        // 250 change rows that the page query reads: 244 kept, six left behind.
        for (int i = 1; i <= 240; ++i)
            o.Person(5, "P" + std::to_string(1000 + i), 10, ResidentId(i), "员工" + std::to_string(i));
        // Kept: a department's person, a Chinese passport at home, a name with an apostrophe,
        // and an NSRID the current database already uses.
        o.Person(6, "D001", 10, ResidentId(300), "部门员工");
        o.Person(5, "H001", 227, "E11223344", "护照境内");
        o.Person(5, "Q001", 208, "P99887766", "O'Neil");
        o.Person(5, current[0].NSRID, 10, ResidentId(301), "同号人员");
        // Left: a person the current database has, another kind, a passport of a person living
        // abroad, and persons of units that match no current unit.
        o.Person(5, "X001", 10, current[1].Id, current[1].Name);
        o.Person(5, "X002", 99, "ZZ0001", "其他证件");
        o.Person(5, "X003", 227, "E55667788", "护照境外", 1);
        o.Person(11, "X004", 10, ResidentId(302), "其他部门");
        o.Person(13, "X005", 10, ResidentId(303), "开关不同");
        o.Person(12, "X006", 10, ResidentId(304), "其他单位");
        // Not read: an abnormal person and a closed change row.
        o.Person(5, "X007", 10, ResidentId(305), "非正常", 0, 1);
        o.Person(5, "X008", 10, ResidentId(306), "已关闭", 0, 0, "201906");
        o.Exec("COMMIT");
        // Addresses: one contact address without its province; the residence incomplete; a
        // supplementary row for the renewed person with an incomplete address of abroad.
        o.Exec("UPDATE NSRJCXXZB SET LXDZ_SHENG = '' WHERE NSRID = 'P1002'");
        o.Exec("UPDATE NSRJCXXZB SET GZDW = x'00FF' WHERE NSRID = 'P1004'");
        o.Exec("UPDATE NSRJCXXZB SET HJSZD_SHENG = '31', HJSZD_SHI = '3101', HJSZD_QX = '', "
               "HJSZD_XXDZ = '南京路2号' WHERE NSRID = 'P1003'");
        o.Exec("INSERT INTO NSRJCXXFB (KJYWRID, NSRID, XMZW, CSD, WJRLXDZ_SHENG, WJRLXDZ_SHI, "
               "WJRLXDZ_QX, WJRLXDZ_XXDZ) VALUES (5, '" + current[0].NSRID +
               "', '同号', '北京', '11', '', '110105', '某街3号'), (5, 'Q001', '奥尼尔', '纽约', "
               "'11', '1101', '110105', '某街4号'), (11, 'X004', '', '', '', '', '', '')");
    });
    const std::string before = ReadAll(Older->Folder() / "Data/Data.db");
    const int currentPersons = Count("SELECT COUNT(*) FROM NSRJCXXZB");
    auto t = NewTransfer();
    auto view = rtl::MakeRef<TRecordingProgress>();
    ASSERT_TRUE(t->Transfer(view.Get())) << t->ResultText;
    // Progress in percent through the six steps.
    EXPECT_EQ(view->Calls, (std::vector<std::string>{"正在同步人员信息，请稍候...|100|进度", "0-16",
                                                     "16-32", "32-48", "48-64", "64-80",
                                                     "80-100"}));
    EXPECT_EQ(view->MaxPosition, 100);
    EXPECT_GE(view->MinPosition, 0);
    // The older connection runs with the client's own SQLite engine.
    EXPECT_EQ(Service->GetConnection("ZEDURMainCon")->GetConnectionString().rfind(
                  "Provider=" + framework::GetGlobalVars()->GetDUDIAppInfo()->GetBaseModulesPath() +
                      "wxsqlite3.dll;",
                  0),
              0u);

    // Units 5 → 7 and 6 → 8.
    EXPECT_EQ(t->CompanyMap, (std::map<int64_t, int64_t>{{5, 7}, {6, 8}}));
    EXPECT_EQ(t->PagesRead, 3);
    EXPECT_EQ(t->Persons.size(), 244u);
    EXPECT_EQ(t->ResultText,
              "本次共同步2家单位的244位人员，请及时完善信息并进行【报送】和【获取反馈】 。");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), currentPersons + 244);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXBDB WHERE SDYF = '201901'"), 244);
    for (const char* left : {"X001", "X002", "X003", "X004", "X005", "X006", "X007", "X008"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM NSRJCXXZB WHERE NSRID = '") + left + "'"),
                  0)
            << left;
    EXPECT_EQ(Text("SELECT KJYWRID FROM NSRJCXXZB WHERE NSRID = 'D001'"), "8");
    EXPECT_EQ(Text("SELECT ZZLX FROM NSRJCXXZB WHERE NSRID = 'P1001'"), "201");
    EXPECT_EQ(Text("SELECT ZZLX FROM NSRJCXXZB WHERE NSRID = 'H001'"), "227");
    EXPECT_EQ(Text("SELECT XM FROM NSRJCXXZB WHERE NSRID = 'Q001'"), "O'Neil");

    // The colliding NSRID is renewed in all three rows; the current person keeps its own.
    EXPECT_EQ(Text("SELECT XM FROM NSRJCXXZB WHERE NSRID = '" + current[0].NSRID + "'"),
              current[0].Name);
    EXPECT_EQ(Text("SELECT XM FROM NSRJCXXZB WHERE NSRID = 'FNEW1'"), "同号人员");
    EXPECT_EQ(Text("SELECT KJYWRID FROM NSRJCXXBDB WHERE NSRID = 'FNEW1'"), "7");
    EXPECT_EQ(Text("SELECT XMZW FROM NSRJCXXFB WHERE NSRID = 'FNEW1'"), "同号");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXFB"), 2);

    // The values the copy sets.
    EXPECT_EQ(Text("SELECT SDYF || '|' || BDYF || '|' || NSRZT || '|' || SFCJLSGL || SFGD || SFGY "
                   "|| '|' || GXSJ FROM NSRJCXXBDB WHERE NSRID = 'P1001'"),
              std::string("201901|999999|0|110|") + Today);
    EXPECT_EQ(Text("SELECT ifnull(NSRSBH, 'null') || '|' || ifnull(ZZRDJXH, 'null') || '|' || "
                   "ifnull(ZZRDZDAH, 'null') || '|' || RZZT || SBZT || '|' || GRGBZE || '|' || "
                   "GXSJ FROM NSRJCXXZB WHERE NSRID = 'P1001'"),
              "|||00|12.5|2018-03-01 08:00:00");
    // Older values keep their types; a binary value becomes an empty text.
    EXPECT_EQ(Text("SELECT typeof(XB) || typeof(GRGBZE) || typeof(GZDW) || GZDW FROM NSRJCXXZB "
                   "WHERE NSRID = 'P1004'"),
              "integerrealtext");
    // Incomplete addresses are cleared whole; complete ones stay.
    EXPECT_EQ(Text("SELECT LXDZ_SHENG || LXDZ_SHI || LXDZ_QX || LXDZ FROM NSRJCXXZB "
                   "WHERE NSRID = 'P1002'"),
              "");
    EXPECT_EQ(Text("SELECT LXDZ FROM NSRJCXXZB WHERE NSRID = 'P1001'"), "朝阳路1号");
    EXPECT_EQ(Text("SELECT HJSZD_SHENG || HJSZD_SHI || HJSZD_XXDZ FROM NSRJCXXZB "
                   "WHERE NSRID = 'P1003'"),
              "");
    EXPECT_EQ(Text("SELECT WJRLXDZ_SHENG || WJRLXDZ_XXDZ FROM NSRJCXXFB WHERE NSRID = 'FNEW1'"),
              "");
    EXPECT_EQ(Text("SELECT WJRLXDZ_SHENG || WJRLXDZ_XXDZ FROM NSRJCXXFB WHERE NSRID = 'Q001'"),
              "11某街4号");

    // The older file is read only; the current connection is itself again.
    EXPECT_EQ(ReadAll(Older->Folder() / "Data/Data.db"), before);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'ULV_OLDDB'"), 0);
    EXPECT_FALSE(Env.DB().InTransaction());

    // A second run finds nothing left to copy.
    auto again = NewTransfer();
    EXPECT_FALSE(again->Transfer(view.Get()));
    EXPECT_EQ(again->ResultText, "当前无人员需要同步。");
}

TEST_F(TransferTest, PagesOfAHundredRowsInKeyOrder) {
    // rows read → pages: a page of exactly 100 rows is followed by one more read.
    const std::pair<int, int> cases[] = {{1, 1}, {99, 1}, {100, 2}, {200, 3}, {250, 3}};
    for (const auto& c : cases) {
        const int rows = c.first, pages = c.second;
        SCOPED_TRACE(rows);
        Env.Exec("DELETE FROM NSRJCXXZB WHERE NSRID LIKE 'P%'");
        Env.Exec("DELETE FROM NSRJCXXBDB WHERE NSRID LIKE 'P%'");
        MakeOlder([&](TOlderInstall& o) {
            Companies(o);
            // Change rows without a key index, inserted out of key order: the pages follow the
            // key, not the file.
            o.Exec("DROP TABLE NSRJCXXBDB");
            o.Exec("CREATE TABLE NSRJCXXBDB (KJYWRID INTEGER, NSRID TEXT, SDYF TEXT, BDYF TEXT, "
                   "SFCJLSGL INTEGER, SFGD INTEGER, SFGY INTEGER, NSRZT INTEGER, GXSJ TEXT)");
            o.Exec("BEGIN");
            for (int i = rows; i >= 1; --i)
                o.Person(i % 2 ? 5 : 6, "P" + std::to_string(1000 + i), 10, ResidentId(i),
                         "员工" + std::to_string(i));
            o.Exec("COMMIT");
        });
        auto t = NewTransfer();
        ASSERT_TRUE(t->Transfer(nullptr)) << t->ResultText;
        EXPECT_EQ(t->PagesRead, pages);
        EXPECT_EQ(int(t->Persons.size()), rows);
        EXPECT_EQ(Count("SELECT COUNT(DISTINCT NSRID) FROM NSRJCXXZB WHERE NSRID LIKE 'P%'"), rows);
    }
}

TEST_F(TransferTest, AFailureLeavesNothingBehind) {
    const auto& current = TViewFixture::Persons();
    MakeOlder([&](TOlderInstall& o) {
        Companies(o);
        o.Person(5, "P1001", 10, ResidentId(1), "张三");
        o.Person(5, current[0].NSRID, 10, ResidentId(2), "李四");
        o.Exec("INSERT INTO NSRJCXXFB (KJYWRID, NSRID, XMZW) VALUES (5, 'P1001', '张三')");
    });
    // The supplementary step is refused by the current database.
    Env.Exec("CREATE TRIGGER RefuseFB BEFORE INSERT ON NSRJCXXFB BEGIN "
             "SELECT RAISE(ABORT, 'refused'); END");
    const int persons = Count("SELECT COUNT(*) FROM NSRJCXXZB");
    const int changes = Count("SELECT COUNT(*) FROM NSRJCXXBDB");
    auto t = NewTransfer();
    EXPECT_FALSE(t->Transfer(nullptr));
    EXPECT_EQ(t->ResultText, "数据库执行失败，请联系服务提供商。");
    EXPECT_TRUE(Env.Logged("TClerkIncrementalTrans.ProcessNSRJCXXFB 执行SQL异常，原因："));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), persons);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXBDB"), changes);
    EXPECT_FALSE(Env.DB().InTransaction());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'ULV_OLDDB'"), 0);
}

TEST_F(TransferTest, RefusalsAndTheirTexts) {
    struct Case {
        const char* What;
        std::function<void(TOlderInstall&)> Fill;
        std::function<void()> Change;
        const char* Message;
    };
    const Case cases[] = {
        {"no current unit", [](TOlderInstall& o) { Companies(o); },
         [this] { Env.Exec("UPDATE KJYWRXXBMFB SET YXBZ = 0"); },
         "同步失败，【新税制】环境中无有效企业，无需同步。"},
        {"no unit matches",
         [](TOlderInstall& o) {
             o.Exec("INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, YXBZ) VALUES (5, 'OTHER', 1)");
             o.Person(5, "P1", 10, ResidentId(1), "张三");
         },
         {}, "同步失败，当前无人员需要同步。"},
        {"no open change row", [](TOlderInstall& o) { Companies(o); }, {},
         "同步失败，当前无人员需要同步。"},
        {"every person known",
         [](TOlderInstall& o) {
             Companies(o);
             const auto& p = TViewFixture::Persons()[2];
             o.Person(5, "P1", 10, p.Id, p.Name);
         },
         {}, "同步失败，当前无人员需要同步。"},
        {"connection file of another key",
         [](TOlderInstall& o) {
             std::ofstream(o.Folder() / "AppComs/DB/GRSDSDB.dbc", std::ios::trunc) << "garbage";
         },
         {}, "同步失败，解析【旧税制】配置文件失败。"},
        {"older file is no database",
         [](TOlderInstall& o) {
             o.Close();
             std::ofstream(o.Folder() / "Data/Data.db", std::ios::trunc) << "no database";
         },
         {}, "同步失败，加载【旧税制】数据库失败。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        MakeOlder(c.Fill);
        if (c.Change) c.Change();
        std::string message;
        EXPECT_FALSE(IncrementalTrans(nullptr, message));
        EXPECT_EQ(message, c.Message);
        EXPECT_FALSE(Env.DB().InTransaction());
        Env.Exec("UPDATE KJYWRXXBMFB SET YXBZ = 1");
    }
}

TEST_F(TransferTest, WithoutAnOlderInstallationNothingIsOpened) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no sub-application 93", [] {}},
        {"no database file",
         [this] {
             MakeOlder([](TOlderInstall&) {});
             fs::remove(Older->Folder() / "Data/Data.db");
         }},
        {"no connection file",
         [this] {
             MakeOlder([](TOlderInstall&) {});
             fs::remove(Older->Folder() / "AppComs/DB/GRSDSDB.dbc");
         }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        make();
        std::string message;
        EXPECT_FALSE(IncrementalTrans(nullptr, message));
        EXPECT_EQ(message, "同步失败，");
    }
}

TEST_F(TransferTest, KeysUrisAndDataSources) {
    EXPECT_EQ(TClerkIncrementalTrans::JoinKey({"A", "1", ""}), "A\x1f" "1\x1f");
    // "A1" + "" and "A" + "1" no longer meet.
    EXPECT_NE(TClerkIncrementalTrans::JoinKey({"A1", ""}), TClerkIncrementalTrans::JoinKey({"A", "1"}));
    EXPECT_EQ(TClerkIncrementalTrans::JoinKey({"A\x1f", "1"}), "");
    EXPECT_EQ(viewlib::TOlderDatabase::ReadOnlyUri("/tmp/a b/数?#%.db"),
              "file:/tmp/a%20b/%E6%95%B0%3F%23%25.db?mode=ro");
    const std::pair<const char*, const char*> sources[] = {
        {"Provider=wxsqlite3.dll;Data Source=/a/b.db", "/a/b.db"},
        {"Provider=x; data source = /a/b.db ;Other=1", "/a/b.db"},
        {"Provider=x;Data Source=\"/a;b\"\"c.db\"", "/a;b\"c.db"},
        {"Provider=x", ""},
    };
    for (auto [text, path] : sources) EXPECT_EQ(viewlib::TOlderDatabase::DataSourceOf(text), path) << text;
}

TEST_F(TransferTest, TheFirstSourceConnectionFoundIsUsed) {
    // With an undecryptable connection file only a connection found before it serves.
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"the host's connection",
         [this](const std::string& path) {
             auto db = dbgate::MakeDBService()->OpenSQLite("old", path);
             ASSERT_TRUE(db);
             db->GetDBConnector()->SetConnected(false);
             Env.Platform().Connections["ZEDURMainCon"] = db;
         }},
        {"the service's connection",
         [this](const std::string& path) {
             auto db = Service->OpenSQLite("ZEDURMainCon", path);
             ASSERT_TRUE(db);
             db->GetDBConnector()->SetConnected(false);
         }},
    };
    for (const auto& [what, offer] : cases) {
        SCOPED_TRACE(what);
        MakeOlder([](TOlderInstall& o) {
            Companies(o);
            o.Person(5, "P1001", 10, ResidentId(1), "欧阳明");
            std::ofstream(o.Folder() / "AppComs/DB/GRSDSDB.dbc", std::ios::trunc) << "garbage";
        });
        offer((Older->Folder() / "Data/Data.db").string());
        Env.Exec("DELETE FROM NSRJCXXZB WHERE NSRID = 'P1001'");
        Env.Exec("DELETE FROM NSRJCXXBDB WHERE NSRID = 'P1001'");
        std::string message;
        EXPECT_TRUE(IncrementalTrans(nullptr, message)) << message;
        EXPECT_EQ(Text("SELECT XM FROM NSRJCXXZB WHERE NSRID = 'P1001'"), "欧阳明");
        Env.Platform().Connections.erase("ZEDURMainCon");
    }
}

class SyncViewTest : public TransferTest {};

TEST_F(SyncViewTest, SyncClerksAsksCopiesAndShowsTheHomeTab) {
    MakeOlder([](TOlderInstall& o) {
        Companies(o);
        o.Person(5, "P1001", 10, ResidentId(1), "欧阳明");
        o.Person(6, "P1002", 208, "E12345678", "O'Brien");
    });
    TfrmNsrMgrView view;
    view.resize(1200, 700);
    view.show();
    view.tmFormInitTimer();
    bool enabledMeanwhile = true;
    // Cancelled: nothing is copied.
    Modal.Answer = [&](QDialog& d) {
        enabledMeanwhile = view.btnClerkSyn->isEnabled();
        return d.objectName() == "frm_ClerkTransConfirm" ? int(QDialog::Rejected) : 0;
    };
    view.btnClerkSyn->click();
    EXPECT_EQ(Modal.Shown.back(), "frm_ClerkTransConfirm");
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB WHERE NSRID = 'P1001'"), 0);
    EXPECT_TRUE(view.btnClerkSyn->isEnabled());

    Modal.Answer = [&](QDialog& d) {
        return d.objectName() == "frm_ClerkTransConfirm" ? int(QDialog::Accepted) : 0;
    };
    auto xmlFiles = [] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(winapi::PrivateTempDir()))
            n += e.path().extension() == ".xml";
        return n;
    };
    const int xmlBefore = xmlFiles();
    QTest::mouseClick(view.btnClerkSyn, Qt::LeftButton);
    // The decrypted connection file is gone once loaded.
    EXPECT_EQ(xmlFiles(), xmlBefore);
    bool shown = false;
    for (const auto& r : Env.UI().Records())
        shown = shown || r.Text == "同步成功，本次共同步2家单位的2位人员，请及时完善信息并进行【报送】和【获取反馈】 。";
    EXPECT_TRUE(shown);
    EXPECT_EQ(Text("SELECT XM FROM NSRJCXXZB WHERE NSRID = 'P1002'"), "O'Brien");
    EXPECT_TRUE(view.btnClerkSyn->isEnabled());
    EXPECT_TRUE(view.isEnabled());
    // The person manager reloaded: the copied person of the current company is in the month.
    EXPECT_GE(payeecore::TaxNsrManager()->GetNsrItems()->IndexOfNsrID("P1001"), 0);
}

}  // namespace
}  // namespace payeeview
