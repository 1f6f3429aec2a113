#include "payeecore/core/f_NsrSaver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NsrDBTestEnv.h"
#include "framework/f_FileText.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"

namespace payeecore {
namespace {

using testenv::NewPerson;
using testenv::TNsrDBEnv;
using testenv::TTestNsrHost;

const std::string Separator(51, '=');

// A person from abroad that passes the field checks.
rtl::Ref<INsrItem> NewAbroad(std::string_view zzhm, std::string_view xm, std::string_view gh = "") {
    auto p = NewPerson("208", zzhm, xm, gh);
    p->SetGJ("840");
    p->SetCSNY(rtl::EncodeDate(1980, 1, 1));
    p->SetXB(1);
    p->SetLXDH("13800138000");
    p->SetRZSGRQ(rtl::EncodeDate(2019, 1, 1));
    p->SetCSD("840");
    p->SetSCRJSJ(rtl::EncodeDate(2018, 1, 1));
    p->SetYJLJSJ(rtl::EncodeDate(2020, 1, 1));
    return p;
}

class NsrSaverTest : public ::testing::Test {
protected:
    rtl::Ref<INsrItems> List(std::vector<rtl::Ref<INsrItem>> persons) {
        auto list = rtl::MakeRef<TNsrItems>();
        for (auto& p : persons) list->AddNsr(p);
        return list;
    }
    int32_t Save(std::vector<rtl::Ref<INsrItem>> persons, const char* type, bool ask = false) {
        return Saver.SaveObjects(List(std::move(persons)).Get(),
                                 std::string("SAVETYPE=") + type + ";", ask, nullptr);
    }
    // Persons saved through the saver, held by the host's lists as after a load.
    std::vector<rtl::Ref<INsrItem>> Stored(const std::vector<const char*>& names) {
        std::vector<rtl::Ref<INsrItem>> persons;
        int32_t n = 0;
        for (const char* name : names) {
            persons.push_back(NewPerson("208", "S" + std::to_string(++n), name));
        }
        EXPECT_EQ(Save(persons, "INSERT"), 0);
        return persons;
    }
    // The report file named by the error info (code 2), in UTF-8.
    std::string Report() {
        EXPECT_EQ(Host.Error->GetErrorCode(), 2);
        return rtl::FromGbk(framework::LoadStringFromFile(Host.Error->GetErrorMsg()));
    }
    int32_t Rows(const char* table) {
        return Env.Count(std::string("select count(*) from ") + table);
    }
    std::string Names() {
        return Env.Text("select group_concat(XM, ',') from (select XM from NSRJCXXZB order by XM)");
    }

    TNsrDBEnv Env;
    TTestNsrHost Host;
    TNsrSaver Saver{Host};
};

TEST_F(NsrSaverTest, AFailingPersonOfABatchLeavesNothingAndTheOthersAreSaved) {
    // The database refuses the main row of one person after its change rows were written.
    Env.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON NSRJCXXZB WHEN NEW.XM = '乙' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto second = NewPerson("201", "440301198501011236", "乙");
    ASSERT_EQ(Save({NewPerson("208", "E1", "甲"), second, NewPerson("208", "E3", "丙")}, "INSERT"),
              0);
    EXPECT_EQ(Names(), "丙,甲");
    EXPECT_EQ(
        Env.Count("select count(*) from NSRJCXXBDB where NSRID = '" + second->GetNSRID() + "'"), 0);
    EXPECT_EQ(Rows("NSRJCXXFB"), 2);
    EXPECT_EQ(Host.All->GetCount(), 2);
    EXPECT_EQ(Host.All->IndexOfNsrID(second->GetNSRID()), -1);
    const std::string report = Report();
    // The separator follows the summary on its line.
    EXPECT_EQ(report.rfind(Separator + "\r\n共[3]个人员，其中[2]个人员新增成功。" + Separator +
                               "\r\n保存人员信息\r\n" + Separator + "\r\n",
                           0),
              0u)
        << report;
    EXPECT_NE(report.find("增加人员[乙]失败！"), std::string::npos);
    EXPECT_NE(report.find("新增人员[甲]成功！"), std::string::npos);
    EXPECT_EQ(Host.TableNotices, 1);
}

TEST_F(NsrSaverTest, AFailingUpdateKeepsThePersonsStoredRows) {
    auto persons = Stored({"甲", "乙", "丙"});
    const std::string id = persons[1]->GetNSRID();
    // The database refuses the second person's change rows after its main row was rewritten
    // and its old rows deleted.
    Env.Exec("CREATE TRIGGER refuse BEFORE INSERT ON NSRJCXXBDB WHEN NEW.NSRID = '" + id +
             "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const std::string rowsOfSecond = "select count(*) from NSRJCXXBDB where NSRID = '" + id + "'";
    ASSERT_EQ(Env.Count(rowsOfSecond), 1);
    for (auto& p : persons) p->SetXM(p->GetXM() + "改");
    ASSERT_EQ(Save(persons, "UPDATE"), 0);
    EXPECT_EQ(Names(), "丙改,乙,甲改");
    EXPECT_EQ(Env.Count(rowsOfSecond), 1);
    const std::string report = Report();
    EXPECT_NE(report.find("更新[乙改]人员基础信息失败！"), std::string::npos);
    EXPECT_NE(report.find("共[3]个人员，其中[2]个人员修改成功。"), std::string::npos);
}

// New persons are written many to a savepoint; a refused one, far into a long save and after a
// stored person's update, still loses only itself, with every row of it, and the others keep
// their order.
TEST_F(NsrSaverTest, ARefusedPersonOfALongSaveLosesOnlyItself) {
    auto stored = Stored({"旧"});
    Env.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON NSRJCXXZB WHEN NEW.XM = '拒' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::vector<rtl::Ref<INsrItem>> persons;
    for (int32_t i = 0; i < 250; ++i) {
        if (i == 120) persons.push_back(NewPerson("208", "S1", "旧改"));
        persons.push_back(NewPerson("208", "N" + std::to_string(i), i == 150 ? "拒" : "新"));
    }
    ASSERT_EQ(Save(persons, "INSERT"), 0);
    const std::string refused = persons[151]->GetNSRID();
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(Rows("NSRJCXXZB"), 250);
    EXPECT_EQ(Rows("NSRJCXXFB"), 250);
    for (const char* table : {"NSRJCXXZB", "NSRJCXXFB", "NSRJCXXBDB"}) {
        EXPECT_EQ(Env.Count(std::string("select count(*) from ") + table + " where NSRID = '" +
                            refused + "'"),
                  0)
            << table;
    }
    EXPECT_EQ(Env.Text("select XM from NSRJCXXZB where NSRID = '" + stored[0]->GetNSRID() + "'"),
              "旧改");
    ASSERT_EQ(Host.All->GetCount(), 250);
    EXPECT_EQ(Host.All->IndexOfNsrID(refused), -1);
    // The new persons in the order they came, after the one stored before.
    EXPECT_EQ(Host.All->GetNsrItem(1)->GetNSRID(), persons[0]->GetNSRID());
    EXPECT_EQ(Host.All->GetNsrItem(150)->GetNSRID(), persons[150]->GetNSRID());
    EXPECT_EQ(Host.All->GetNsrItem(151)->GetNSRID(), persons[152]->GetNSRID());
    const std::string report = Report();
    EXPECT_NE(report.find("增加人员[拒]失败！"), std::string::npos);
    EXPECT_EQ(report.find("失败！"), report.rfind("失败！")) << report;
}

TEST_F(NsrSaverTest, ACallersTransactionIsJoinedNotCommitted) {
    ASSERT_TRUE(Env.DB().StartTransaction());
    ASSERT_EQ(Save({NewPerson("208", "E1", "甲"), NewPerson("208", "E2", "乙")}, "INSERT"), 0);
    EXPECT_TRUE(Env.DB().InTransaction());
    ASSERT_TRUE(Env.DB().Rollback());
    EXPECT_EQ(Rows("NSRJCXXZB"), 0);
    EXPECT_EQ(Rows("NSRJCXXBDB"), 0);
}

TEST_F(NsrSaverTest, ARefusedCommitIsRolledBackAndTheNextBatchIsStored) {
    // A person named "坏" leaves a row whose key the database checks only at COMMIT.
    Env.Exec("CREATE TABLE PARENT (ID INTEGER PRIMARY KEY)");
    Env.Exec(
        "CREATE TABLE CHILD (PARENT_ID INTEGER REFERENCES PARENT (ID) DEFERRABLE INITIALLY "
        "DEFERRED)");
    Env.Exec(
        "CREATE TRIGGER orphan AFTER INSERT ON NSRJCXXZB WHEN NEW.XM = '坏' BEGIN "
        "INSERT INTO CHILD VALUES (99); END");
    EXPECT_EQ(Save({NewPerson("208", "E1", "坏")}, "INSERT"), -1);
    EXPECT_FALSE(Env.DB().InTransaction());
    EXPECT_EQ(Host.All->GetCount(), 0);
    ASSERT_EQ(Save({NewPerson("208", "E2", "好")}, "INSERT"), 0);

    // Counted from a second connection: only what was really committed.
    std::string file = Env.DB().GetConnectionString();
    file = file.substr(file.find("Data Source=") + std::string("Data Source=").size());
    auto other = dbgate::MakeDBService()->OpenSQLite("Other", file);
    ASSERT_TRUE(other);
    auto query = other->NewQuery();
    ASSERT_TRUE(query->OpenSQL("select group_concat(XM) from NSRJCXXZB")) << query->GetLastError();
    EXPECT_EQ(query->GetRecord()->Field(0)->AsString(), "好");
}

TEST_F(NsrSaverTest, SingleSavesReportInAMessage) {
    auto person = NewPerson("208", "E1", "甲");
    ASSERT_EQ(Save({person}, "INSERT"), 0);
    EXPECT_EQ(Host.Error->GetErrorCode(), 1);
    EXPECT_EQ(Host.Error->GetErrorMsg(), "新增人员[甲]成功。");
    EXPECT_EQ(Host.Current->GetCount(), 1);
    // Only the new person is counted, not the whole month again.
    EXPECT_EQ(Host.Recounts, 0);
    EXPECT_EQ(Host.AddedCounts, 1);
    EXPECT_EQ(Host.CurrentCount, 1);
    EXPECT_FALSE(person->GetGXSJ().empty());

    person->SetGZDW("新单位");
    ASSERT_EQ(Save({person}, "UPDATE"), 0);
    EXPECT_EQ(Host.Error->GetErrorMsg(), "修改人员[甲]成功。");
    EXPECT_EQ(Env.Text("select GZDW from NSRJCXXZB"), "新单位");

    // Nothing to save, and no intent.
    EXPECT_EQ(Saver.SaveObjects(List({}).Get(), "SAVETYPE=INSERT;", false, nullptr), 0);
    EXPECT_EQ(Host.Error->GetErrorMsg(), "没有人员记录保存！");
    EXPECT_EQ(Saver.SaveObjects(List({NewPerson("208", "E2", "乙")}).Get(), "", false, nullptr),
              -1);
    EXPECT_EQ(Rows("NSRJCXXZB"), 1);
}

TEST_F(NsrSaverTest, AnExistingPersonIsUpdatedAfterTheQuestion) {
    auto stored = Stored({"甲", "乙", "丙"});
    struct Case {
        const char* What;
        std::vector<int32_t> Answers;  // result, and the check box (1) when >= 10
        int32_t Questions;
        const char* Names;
    };
    const Case cases[] = {
        {"yes to each", {1, 1, 1}, 3, "丙2,乙2,甲2"},
        {"no to the first, yes and the same for the rest", {0, 11}, 2, "丙2,乙2,甲"},
        {"no and the same for the rest", {10}, 1, "丙,乙,甲"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Env.UI().Clear();
        for (int32_t a : c.Answers) Env.UI().QueueCheck(a % 10, a >= 10);
        std::vector<rtl::Ref<INsrItem>> again;
        for (auto& p : stored) {
            // The same certificate with a new name (and a new NSRID that gives way).
            again.push_back(NewPerson("208", p->GetZZHM(), p->GetXM() + "2"));
        }
        ASSERT_EQ(Save(again, "INSERT", true), 0);
        EXPECT_EQ(Env.UI().Records().size(), size_t(c.Questions));
        EXPECT_EQ(Env.UI().Records()[0].Text, "人员[甲2]已经存在，是否更新？");
        EXPECT_EQ(Env.UI().Records()[0].Caption, "后续人员执行相同操作。");
        EXPECT_EQ(Names(), c.Names);
        EXPECT_EQ(Rows("NSRJCXXZB"), 3);
        // Back to the stored names.
        for (size_t i = 0; i < stored.size(); ++i) {
            stored[i]->SetXM(std::vector<const char*>{"甲", "乙", "丙"}[i]);
            stored[i]->SetTagValue("STATE", "");
        }
        ASSERT_EQ(Save(stored, "UPDATE"), 0);
    }
}

TEST_F(NsrSaverTest, APersonWithoutARowOfTheMonthIsTakenOverWithoutAQuestion) {
    auto stored = Stored({"甲", "乙"});
    for (auto& p : stored) p->GetNsrBDItems()->Clear();
    std::vector<rtl::Ref<INsrItem>> again;
    for (auto& p : stored) again.push_back(NewPerson("208", p->GetZZHM(), p->GetXM() + "2"));
    ASSERT_EQ(Save(again, "INSERT", true), 0);
    EXPECT_TRUE(Env.UI().Records().empty());
    EXPECT_EQ(Names(), "乙2,甲2");
    EXPECT_NE(Report().find("共[2]个人员，其中成功新增[0]个人员、成功更新[2]个人员。"),
              std::string::npos);
    // The update took the stored person's identity.
    EXPECT_EQ(again[0]->GetNSRID(), stored[0]->GetNSRID());
}

TEST_F(NsrSaverTest, DeletingKeepsPersonsWithDetailsOrAtTheTaxAuthority) {
    auto persons = Stored({"甲", "乙", "丙"});
    Env.Exec("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF) VALUES (7, '" +
             persons[1]->GetNSRID() + "', '201903')");
    auto list = List(persons);
    ASSERT_EQ(Saver.SaveObjects(list.Get(), "SAVETYPE=DELETE;", false, nullptr), 0);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->IndexOfNsrID(persons[1]->GetNSRID()), -1);
    EXPECT_EQ(Names(), "乙");
    EXPECT_EQ(Host.All->GetCount(), 1);
    EXPECT_EQ(Host.Current->GetCount(), 1);
    const std::string report = Report();
    EXPECT_NE(report.find("人员[乙]不能删除，因为存在收入明细数据。"), std::string::npos);
    EXPECT_NE(report.find("共选择了[3]个人员，其中[2]个人员被删除了。"), std::string::npos);

    struct Case {
        const char* What;
        void (*Prepare)(INsrItem&);
        const char* Message;
    };
    const Case refused[] = {
        {"registered", [](INsrItem& p) { p.SetZZRDZDAH("DA1"); },
         "姓名[乙]证照号码[S2]]信息已报送过局端，不允许删除。若该人员已离退，请修改人员状态。"},
        {"awaiting feedback", [](INsrItem& p) { p.SetSBZT(1); },
         "姓名[乙]证照号码[S2]报送状态为待反馈，不允许删除。"},
    };
    Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB");
    for (const Case& c : refused) {
        auto copy = NewPerson("208", "S2", "乙");
        copy->SetNSRID(persons[1]->GetNSRID());
        c.Prepare(*copy);
        auto one = List({copy});
        ASSERT_EQ(Saver.SaveObjects(one.Get(), "SAVETYPE=DELETE;", false, nullptr), 0) << c.What;
        EXPECT_EQ(Host.Error->GetErrorMsg(), c.Message) << c.What;
        EXPECT_EQ(one->GetCount(), 0) << c.What;
        EXPECT_EQ(Rows("NSRJCXXZB"), 1) << c.What;
    }
}

TEST_F(NsrSaverTest, CertificateChangesAreCheckedInOrder) {
    auto persons = Stored({"甲", "乙"});
    auto unknown = NewPerson("999", "S1", "甲");
    EXPECT_EQ(Saver.VerifyChangeZZLXZZHM(unknown.Get(), "208", "X"), -1);
    EXPECT_EQ(Host.Error->GetErrorMsg(), "人员[原证照类型]不正确！");
    auto& first = *persons[0];
    std::string number30(30, '9'), number31(31, '9');
    struct Case {
        const char* ZZLX;
        std::string ZZHM;
        int32_t Result;
        const char* Message;
    };
    const Case cases[] = {
        {"208", "s1", -1, "人员[新证照号码]不能与[原证照号码]相同。"},
        {"999", "X1", -1, "人员[新证照类型]不正确！"},
        {"208", "", -1, "人员[新证照号码]不能为空。"},
        {"208", number31, -1, "人员[新证照号码]长度不能超过30位。"},
        {"208", number30, 0, ""},
        {"208", "S2", -1, "满足[新证照类型]和[新证照号码]信息的人员已经存在。"},
        {"201", "11010519491231002X", 0, ""},
        {"201", "110105194912310021", 4,
         "您录入的身份证号【110105194912310021】不符合身份证规则，请确认是否继续保存？"},
    };
    Host.Current->AddNsrItems(Host.All.Get());
    for (const Case& c : cases) {
        Host.Error->Clear();
        EXPECT_EQ(Saver.VerifyChangeZZLXZZHM(&first, c.ZZLX, c.ZZHM), c.Result) << c.ZZHM;
        EXPECT_EQ(Host.Error->GetErrorMsg(), c.Message) << c.ZZHM;
    }
}

TEST_F(NsrSaverTest, ACertificateChangeIsStoredWithItsLogRow) {
    auto persons = Stored({"甲"});
    auto record = NewPerson("208", "S1", "甲");
    ASSERT_EQ(Saver.ChangeZZLXZZHM(record.Get(), "201", "11010519491231002X"), 0);
    auto& stored = *persons[0];
    EXPECT_EQ(stored.GetZZLX() + stored.GetZZHM() + stored.GetNSRSBH(),
              "20111010519491231002X11010519491231002X");
    EXPECT_EQ(Env.Text("select ZZLX || ZZHM || NSRSBH from NSRJCXXZB"),
              "20111010519491231002X11010519491231002X");
    EXPECT_EQ(Env.Text("select OLDZZLX || OLDZZHM || '>' || NEWZZLX || NEWZZHM from ZZHMBHB"),
              "208S1>20111010519491231002X");
    // Both lists find the person by its new certificate.
    EXPECT_EQ(Host.All->IndexOfZZLXZZHM("201", "11010519491231002X"), 0);
    EXPECT_EQ(Host.Current->IndexOfZZLXZZHM("208", "S1"), -1);

    // A refused write leaves the old certificate in memory and no log row.
    Env.Exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON NSRJCXXZB BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(Saver.ChangeZZLXZZHM(&stored, "208", "E9"), -1);
    EXPECT_EQ(stored.GetZZLX() + stored.GetZZHM(), "20111010519491231002X");
    EXPECT_EQ(Rows("ZZHMBHB"), 1);
    EXPECT_EQ(Host.Error->GetErrorMsg(),
              "更新人员证照类型、号码失败，更新数据库失败。证照类型[208]，证照号码[E9]");
}

TEST_F(NsrSaverTest, BatchStaffNumbersCountOnAndSkipTakenNumbers) {
    auto others = Stored({"甲", "乙", "丙", "丁"});
    others[0]->SetGH("A010");
    ASSERT_EQ(Save({others[0]}, "UPDATE"), 0);
    std::vector<rtl::Ref<INsrItem>> batch(others.begin() + 1, others.end());
    auto list = List(batch);
    ASSERT_EQ(Saver.PLXGSX(list.Get(), "GH", "A009", nullptr), 0);
    EXPECT_EQ(Env.Text("select group_concat(GH, ',') from (select GH from NSRJCXXZB order by GH)"),
              "A009,A010,A011,A012");
    EXPECT_EQ(batch[1]->GetGH(), "A011");

    // A value without trailing digits changes nobody.
    EXPECT_EQ(Saver.PLXGSX(list.Get(), "GH", "B", nullptr), -1);
    EXPECT_EQ(Host.Error->GetErrorCode(), framework::ErrorCodeException);
    EXPECT_EQ(Host.Error->GetErrorMsg().rfind("[TTaxNsrManager.PLXGSX]", 0), 0u);
    EXPECT_EQ(batch[0]->GetGH(), "A009");
    // An unknown property neither.
    EXPECT_EQ(Saver.PLXGSX(list.Get(), "NOSUCH", "1", nullptr), -1);
    EXPECT_TRUE(Env.Logged("[批量修改传入的属性错误，错误属性为：]NOSUCH"));

    ASSERT_EQ(Saver.PLXGSX(list.Get(), "GZDW", "总部", nullptr), 0);
    EXPECT_EQ(Env.Count("select count(*) from NSRJCXXZB where GZDW = '总部'"), 3);
}

TEST_F(NsrSaverTest, ABatchEditWithARefusedPersonFailsAndReportsIt) {
    auto persons = Stored({"甲", "乙", "丙"});
    Env.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON NSRJCXXZB WHEN NEW.XM = '乙' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto list = List(persons);
    EXPECT_EQ(Saver.PLXGSX(list.Get(), "GZDW", "总部", nullptr), -1);
    EXPECT_EQ(Env.Text("select group_concat(XM, ',') from "
                       "(select XM from NSRJCXXZB where GZDW = '总部' order by XM)"),
              "丙,甲");
    const std::string report = Report();
    EXPECT_NE(report.find("更新[乙]人员基础信息失败！"), std::string::npos);
    EXPECT_NE(report.find("共[3]个人员，其中[2]个人员修改成功。"), std::string::npos);

    // One person alone: the failure text itself.
    EXPECT_EQ(Saver.PLXGSX(List({persons[1]}).Get(), "GZDW", "分部", nullptr), -1);
    EXPECT_EQ(Host.Error->GetErrorCode(), 1);
    EXPECT_EQ(Host.Error->GetErrorMsg(), "更新[乙]人员基础信息失败！");
}

TEST_F(NsrSaverTest, TheCertificateCorrectionStaysInTheCompany) {
    Env.Exec(
        "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, GJ) VALUES "
        "(7, 'A', 208, '344'), (7, 'B', 208, '840'), (8, 'C', 208, '446'), "
        "(7, 'D', 201, '158')");
    ASSERT_EQ(Saver.DealWithErrorData(), 0);
    EXPECT_EQ(Env.Text("select group_concat(NSRID || ZZLX, ',') from "
                       "(select * from NSRJCXXZB order by NSRID)"),
              "A227,B208,C208,D201");
}

TEST_F(NsrSaverTest, TaxpayerNumbersAndUpdateFlags) {
    auto persons = Stored({"甲", "乙"});
    Host.Current->AddNsrItems(Host.All.Get());
    EXPECT_EQ(Saver.UpdateNsrsbh("208", "S9", "X"), -1);
    ASSERT_EQ(Saver.UpdateNsrsbh("208", "S1", "91110000"), 0);
    EXPECT_EQ(persons[0]->GetGXBZ(), 0);
    EXPECT_EQ(Env.Text("select NSRSBH || GXBZ from NSRJCXXZB where ZZHM = 'S1'"), "911100000");

    auto domestic = NewPerson("201", "11010519491231002X", "丙");
    ASSERT_EQ(Save({domestic}, "INSERT"), 0);
    ASSERT_EQ(Saver.UpdateNsrGXBZ(), 0);
    // In memory the persons from abroad keep their flag; in the table the passports do.
    EXPECT_EQ(domestic->GetGXBZ(), 0);
    EXPECT_EQ(persons[1]->GetGXBZ(), 1);
    EXPECT_EQ(Env.Text("select group_concat(GXBZ) from (select GXBZ from NSRJCXXZB order by ZZHM)"),
              "0,0,1");
}

TEST_F(NsrSaverTest, VerifyingFindsStoredCertificatesAndStaffNumbers) {
    auto stored = NewAbroad("S1", "Anna", "G1");
    ASSERT_EQ(Save({stored}, "INSERT"), 0);
    std::string caption;
    struct Case {
        const char* What;
        const char* ZZHM;
        const char* XM;
        const char* GH;
        const char* Params;
        int32_t Result;
        const char* Message;
    };
    const Case cases[] = {
        {"new person", "N1", "Bob", "", "SAVETYPE=INSERT;", 0, ""},
        {"insert over a stored one", "S1", "ANNA", "", "SAVETYPE=INSERT;", 4,
         "人员[姓名: ANNA 证照类型: 外国护照 证照号码: S1]已经存在，是否更新该人员信息？"},
        {"import renaming", "S1", "Bob", "", "SAVETYPE=UPDATE;EDITSTATE=3;", -1,
         "人员[姓名：Anna 证照类型：外国护照 证照号码：S1]姓名已变更。系统不支持批量导入修改姓名，"
         "请单个手工修改。"},
        {"changed certificate", "S1", "Bob", "", "SAVETYPE=UPDATE;COL_USERCHANGE=ZZHM;", -1,
         "人员[姓名：Bob 证照类型：外国护照 证照号码：S1]已经存在。"},
        {"shared staff number", "N1", "Bob", "G1", "SAVETYPE=UPDATE;", 0, ""},
        {"staff number edited", "N1", "Bob", "G1", "SAVETYPE=UPDATE;EDITGH=1;", -1,
         "工号[G1]已经存在。"},
        {"staff number imported", "N1", "Bob", "G1", "SAVETYPE=UPDATE;EDITSTATE=3;", -1,
         "人员[Bob]工号[G1]在系统中已经存在，请检查。"},
        // Full-width letters and digits are the stored ASCII number.
        {"staff number edited in full width", "N1", "Bob", "ｇ１", "SAVETYPE=UPDATE;EDITGH=1;", -1,
         "工号[ｇ１]已经存在。"},
        {"staff number imported in full width", "N1", "Bob", "Ｇ1", "SAVETYPE=UPDATE;EDITSTATE=3;",
         -1, "人员[Bob]工号[Ｇ1]在系统中已经存在，请检查。"},
        {"own staff number", "S1", "Anna", "G1", "SAVETYPE=UPDATE;EDITGH=1;", 0, ""},
        {"own staff number in full width", "S1", "Anna", "Ｇ１", "SAVETYPE=UPDATE;EDITGH=1;", 0,
         ""},
        {"twin from abroad", "N3", "anna", "", "SAVETYPE=INSERT;", 4,
         "系统发现存在相同信息[姓名、国籍(地区)、性别、出生年月]的境外人员，是否继续保存？"},
    };
    for (const Case& c : cases) {
        auto person = NewAbroad(c.ZZHM, c.XM, c.GH);
        // Another birth date: not the twin of the stored person.
        if (std::string(c.What) != "twin from abroad") person->SetCSNY(rtl::EncodeDate(1981, 1, 1));
        EXPECT_EQ(Saver.VerifyObject(person.Get(), caption, c.Params), c.Result) << c.What;
        EXPECT_EQ(Host.Error->GetErrorMsg(), c.Message) << c.What;
    }

    // The stored person itself, imported again: asked about as well.
    auto again = NewAbroad("S1", "Anna");
    again->SetNSRID(stored->GetNSRID());
    EXPECT_EQ(Saver.VerifyObject(again.Get(), caption, "SAVETYPE=UPDATE;EDITSTATE=3;"), 4);
    EXPECT_EQ(Host.Error->GetErrorMsg(),
              "人员[姓名: Anna 证照类型: 外国护照 证照号码: S1]已经存在，是否更新该人员信息？");

    // A verified person keeps name and nationality.
    stored->SetRZZT(2);
    auto renamed = NewAbroad("S1", "Anne");
    renamed->SetNSRID(stored->GetNSRID());
    EXPECT_EQ(Saver.VerifyObject(renamed.Get(), caption, "SAVETYPE=UPDATE;"), -1);
    EXPECT_EQ(Host.Error->GetErrorMsg(),
              "人员[姓名：Anna 证照类型：外国护照 证照号码：S1]身份验证状态为验证通过,"
              "不允许修改姓名、国籍(地区)。");
    // The column of a failing field is named.
    auto nameless = NewAbroad("N2", "");
    EXPECT_EQ(Saver.VerifyObject(nameless.Get(), caption, "SAVETYPE=INSERT;"), -1);
    EXPECT_EQ(caption, "列XM");
}

TEST_F(NsrSaverTest, TheDeclarationCheckNamesUnverifiedPersonsFirst) {
    Env.Exec(R"(INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX) VALUES (7, 'xtcsGz', '{"gzLb": [
        {"dm": "qzsbbs", "mc": "强制报送", "ywlxdm": "01", "nr": "Y"},
        {"dm": "sfrz", "mc": "实名认证", "ywlxdm": "02", "nr": "Y"}]}'))");
    auto persons = Stored({"甲", "乙", "丙"});
    persons[1]->SetRZZT(3);
    persons[2]->SetZZRDJXH("DJ3");
    EXPECT_EQ(Saver.CheckErrorData(), -1);
    std::string report = Report();
    EXPECT_NE(report.find("以下【1】位人员身份状态为“验证不通过”，请及时修正并报送："
                          "姓名：【乙】 证照号码： 【S2】\r\n"),
              std::string::npos);
    EXPECT_EQ(report.find("未完成报送采集"), std::string::npos);

    persons[1]->SetRZZT(2);
    EXPECT_EQ(Saver.CheckErrorData(), -1);
    report = Report();
    EXPECT_NE(report.find("以下【2】位人员未完成报送采集，请及时完成报送并获取反馈："
                          "姓名：【甲】 证照号码： 【S1】\r\n姓名：【乙】 证照号码： 【S2】\r\n"),
              std::string::npos);

    // Persons who are not normal are not asked for.
    for (auto& p : persons) p->SetNSRZT(1);
    EXPECT_EQ(Saver.CheckErrorData(), 0);
}

TEST_F(NsrSaverTest, MovingTheEarliestMonthReloadsTheChangeRows) {
    auto persons = Stored({"甲"});
    ASSERT_EQ(persons[0]->GetNsrBDItems()->GetNsrBDItem(0)->GetSDYF(), TNsrDBEnv::Month);
    ASSERT_EQ(Saver.ChangeBLSDYF("201901"), 0);
    EXPECT_EQ(Env.Text("select group_concat(SDYF) from NSRJCXXBDB"), "201901");
    ASSERT_EQ(persons[0]->GetNsrBDItems()->GetCount(), 1);
    EXPECT_EQ(persons[0]->GetNsrBDItems()->GetNsrBDItem(0)->GetSDYF(), "201901");
    ASSERT_FALSE(Env.Platform().DataChanges.empty());
    EXPECT_EQ(Env.Platform().DataChanges.back().Table, "NSRJCXXBDB");
}

}  // namespace
}  // namespace payeecore
