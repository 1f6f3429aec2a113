#include "payeecore/core/f_NsrDAO.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "NsrDBTestEnv.h"
#include "framework/config/f_SysConfigIntf.h"
#include "payeecore/core/f_NsrBDImpl.h"
#include "payeecore/core/f_NsrLoader.h"
#include "rtl/DateTime.h"

namespace payeecore {
namespace {

using testenv::FullPerson;
using testenv::NewPerson;
using testenv::TNsrDBEnv;
using testenv::TTestNsrHost;

// Fields the load does not bring back as the record held them: write stamps, working marks and
// the month fields, which come from the change rows only when a month list is built.
const std::set<std::string> NotRoundTripped = {"GXSJ",      "Tag",  "ErrorMsg", "ExcelContent",
                                               "LastError", "SDYF", "BDYF",     "NSRZT",
                                               "SFGY",      "SFGD", "SFCJLSGL"};

class NsrDAOTest : public ::testing::Test {
protected:
    // The stored person of that NSRID, loaded as the manager loads a person it does not hold.
    rtl::Ref<INsrItem> Load(const std::string& nsrid) {
        TTestNsrHost host;
        return TNsrLoader(host).GetNsrItemByNsrid(nsrid);
    }
    std::string Column(const std::string& column, INsrItem& person,
                       const char* table = "NSRJCXXZB") {
        return Env.Text("select " + column + " from " + table + " where NSRID = '" +
                        person.GetNSRID() + "'");
    }
    // Every published field but the ones above reads back as saved.
    void ExpectRoundTrip(INsrItem& saved) {
        auto loaded = Load(saved.GetNSRID());
        ASSERT_TRUE(loaded);
        for (int32_t i = 0; i < saved.PropCount(); ++i) {
            const std::string name = saved.PropName(i);
            if (NotRoundTripped.count(name)) continue;
            EXPECT_EQ(loaded->GetPropTextByName(name), saved.GetPropTextByName(name)) << name;
        }
    }

    TNsrDBEnv Env;
    TNsrDAO& DAO = GetNsrDAO();
};

TEST_F(NsrDAOTest, ADomesticPersonRoundTrips) {
    auto person = FullPerson("201", "11010519491231002X", "张三");
    ASSERT_EQ(DAO.InsertNsr(*person), 0);
    ExpectRoundTrip(*person);
    EXPECT_EQ(Column("count(*)", *person, "NSRJCXXFB"), "0");
    EXPECT_EQ(Column("GXBZ || '|' || XDGJM || '|' || KJYWRID", *person), "1|0|7");

    person->SetXM("张三丰");
    person->SetGRGBZE(rtl::Currency::FromRaw(9999));  // 0.9999 is kept with two decimals
    person->SetGXBZ(0);
    ASSERT_EQ(DAO.UpdateNsr(*person), 0);
    EXPECT_EQ(person->GetTagValue("STATE"), "2");
    EXPECT_EQ(Column("XM || '|' || GRGBZE || '|' || GXBZ", *person), "张三丰|1|1");
}

TEST_F(NsrDAOTest, APersonFromAbroadRoundTripsWithTheAttachedRow) {
    auto person = FullPerson("208", "E12345678", "John Smith");
    person->SetGJ("840");
    person->SetSFJWRY(true);
    person->SetXMZW("约翰");
    person->SetYJLJSJ(rtl::EncodeDate(2020, 12, 31));
    person->SetYJLJDD("北京");
    person->SetJNRZDWMC("境内任职单位");
    person->SetJWZFFMC("境外支付方");
    person->SetCSD("纽约");
    person->SetSCRJSJ(rtl::EncodeDate(2017, 3, 15));
    person->SetWJRLXDZ_XXDZ("外籍详址");
    ASSERT_TRUE(person->IsWJR());
    ASSERT_EQ(DAO.InsertNsr(*person), 0);
    ExpectRoundTrip(*person);

    // An update of a person from abroad whose attached row is missing writes it anew.
    Env.Exec("delete from NSRJCXXFB");
    person->SetXMZW("约翰二");
    ASSERT_EQ(DAO.UpdateNsr(*person), 0);
    EXPECT_EQ(Column("XMZW", *person, "NSRJCXXFB"), "约翰二");
    person->SetCSD("波士顿");
    ASSERT_EQ(DAO.UpdateNsr(*person), 0);
    EXPECT_EQ(Column("count(*) || CSD", *person, "NSRJCXXFB"), "1波士顿");
}

TEST_F(NsrDAOTest, NamesWithQuotesAndPercentSignsAreStoredAsTyped) {
    int32_t n = 0;
    for (const char* name : {"O'Neil", "a''b", "50%折", "x'); DROP TABLE NSRJCXXZB; --"}) {
        auto person = NewPerson("208", "P" + std::to_string(++n), name);
        ASSERT_EQ(DAO.InsertNsr(*person), 0) << name;
        EXPECT_EQ(Column("XM", *person), name);
        person->SetXM(std::string(name) + "'");
        ASSERT_EQ(DAO.UpdateNsr(*person), 0) << name;
        EXPECT_EQ(Column("XM", *person), std::string(name) + "'");
    }
    EXPECT_EQ(Env.Count("select count(*) from NSRJCXXZB"), 4);
}

TEST_F(NsrDAOTest, IdentifiersAndCertificatesAreBoundNotSpliced) {
    auto person = NewPerson("201", "11010519491231002X", "甲");
    person->SetNSRID("x' or '1'='1");
    ASSERT_EQ(DAO.InsertNsr(*person), 0);
    auto other = NewPerson("201", "440301198501011236", "乙");
    ASSERT_EQ(DAO.InsertNsr(*other), 0);

    // Statements keyed by the odd identifier touch only that person.
    ASSERT_TRUE(DAO.DeleteNsrjcxxzb(*person));
    EXPECT_EQ(Env.Count("select count(*) from NSRJCXXZB"), 1);
    EXPECT_FALSE(DAO.checkExistMxData(*person, "2019' or '1'='1"));
    // A certificate type that is not a number is refused rather than written.
    auto bad = NewPerson("201 or 1=1", "1", "丙");
    EXPECT_NE(DAO.InsertNsr(*bad), 0);
    EXPECT_EQ(DAO.GetErrorInfo()->GetErrorCode(), framework::ErrorCodeException);
    EXPECT_TRUE(Env.Logged("[TNsrDAO.InsertNsrjcxxzb]"));
}

TEST_F(NsrDAOTest, HiddenValueMarkersAreNeverStored) {
    struct Case {
        const char* Column;
        void (*Hide)(INsrItem&);
    };
    const Case cases[] = {
        {"LXDH", [](INsrItem& p) { p.SetLXDH("20010010110"); }},
        {"LXDZ", [](INsrItem& p) { p.SetLXDZ("**********"); }},
        {"HJSZD_XXDZ", [](INsrItem& p) { p.SetHJSZD_XXDZ("**********"); }},
        {"NEWLXDZ_XXDZ", [](INsrItem& p) { p.SetNEWLXDZ_XXDZ("**********"); }},
        {"CJZH", [](INsrItem& p) { p.SetCJZH("**********"); }},
        {"LSZH", [](INsrItem& p) { p.SetLSZH("**********"); }},
        {"LXDZ_SHENG", [](INsrItem& p) { p.SetLXDZ_JD("**********"); }},
        {"HJSZD_QX", [](INsrItem& p) { p.SetHJSZD_JD("**********"); }},
        {"NEWLXDZ_SHI", [](INsrItem& p) { p.SetNEWLXDZ_JD("**********"); }},
        {"YHZH", [](INsrItem& p) { p.SetYHZH("100100100210"); }},
        {"KHYH", [](INsrItem& p) { p.SetKHYH("100100100210"); }},
        {"CSNY", [](INsrItem& p) { p.SetCSNY(rtl::EncodeDate(1900, 1, 1)); }},
        {"RZSGRQ", [](INsrItem& p) { p.SetRZSGRQ(rtl::EncodeDate(1900, 1, 1)); }},
        {"LZRQ", [](INsrItem& p) { p.SetLZRQ(rtl::EncodeDate(9999, 12, 31)); }},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        // Insert: the marker becomes an empty text.
        auto fresh = FullPerson("208", "H" + std::to_string(++n), "新");
        c.Hide(*fresh);
        ASSERT_EQ(DAO.InsertNsr(*fresh), 0) << c.Column;
        EXPECT_EQ(Column(c.Column, *fresh), "") << c.Column;

        // Update: the stored value stays.
        auto stored = FullPerson("208", "U" + std::to_string(n), "旧");
        ASSERT_EQ(DAO.InsertNsr(*stored), 0) << c.Column;
        const std::string before = Column(c.Column, *stored);
        ASSERT_NE(before, "") << c.Column;
        c.Hide(*stored);
        stored->SetXM("改");
        ASSERT_EQ(DAO.UpdateNsr(*stored), 0) << c.Column;
        EXPECT_EQ(Column(c.Column, *stored), before) << c.Column;
        EXPECT_EQ(Column("XM", *stored), "改") << c.Column;
    }
}

TEST_F(NsrDAOTest, AResidentNumberIsStoredInUpperCase) {
    auto person = NewPerson("201", "11010519491231002x", "李");
    person->SetNSRSBH("11010519491231002x");
    ASSERT_EQ(DAO.InsertNsr(*person), 0);
    EXPECT_EQ(person->GetZZHM(), "11010519491231002X");
    EXPECT_EQ(Column("ZZHM || '|' || NSRSBH", *person), "11010519491231002X|11010519491231002X");

    // Other certificates keep their letters.
    auto passport = NewPerson("208", "e123x", "Li");
    ASSERT_EQ(DAO.InsertNsr(*passport), 0);
    EXPECT_EQ(Column("ZZHM", *passport), "e123x");
}

TEST_F(NsrDAOTest, APersonFromAbroadGetsAnIdentifierWhenConnectedToRegistration) {
    TTestNsrHost host;
    DAO.SetUniqueIDSource([&] { return host.NewUniqueID(); });
    auto sys = framework::GetGlobalVars()->GetSysConfig();
    for (bool connected : {false, true}) {
        sys->SetConnectedBIMS(connected);
        auto person = NewPerson("208", connected ? "C1" : "C0", "W");
        person->SetNSRSBH("  ");
        ASSERT_EQ(DAO.InsertNsr(*person), 0);
        EXPECT_EQ(rtl::Trim(person->GetNSRSBH()).empty(), !connected);
        EXPECT_EQ(Column("NSRSBH", *person), person->GetNSRSBH());
    }
    EXPECT_EQ(host.LastID, 1);
    DAO.SetUniqueIDSource(nullptr);
}

TEST_F(NsrDAOTest, ChangeRowsAreWrittenPerRowAndReplacedOnUpdate) {
    auto person = NewPerson("201", "11010519491231002X", "甲");
    ASSERT_EQ(DAO.InsertNsr(*person), 0);
    EXPECT_EQ(Column("count(*)", *person, "NSRJCXXBDB"), "0");

    auto rows = person->GetNsrBDItems();
    for (const char* month : {"201901", "201903"}) {
        auto row = rows->NewNsrBDItem();
        row->SetSDYF(month);
        row->SetNSRZT(month[5] == '3' ? 1 : 0);
        rows->AddNsrBDItem(row);
    }
    ASSERT_EQ(DAO.UpdateNsr(*person), 0);
    EXPECT_EQ(
        Column("group_concat(SDYF || ':' || NSRZT || ':' || SFGY, ',')", *person, "NSRJCXXBDB"),
        "201901:0:1,201903:1:1");
    rows->Delete(0);
    ASSERT_EQ(DAO.UpdateNsr(*person), 0);
    EXPECT_EQ(Column("group_concat(SDYF)", *person, "NSRJCXXBDB"), "201903");
}

TEST_F(NsrDAOTest, DeletingLeavesTheAttachedRowOfADomesticPerson) {
    auto domestic = NewPerson("201", "11010519491231002X", "甲");
    auto abroad = NewPerson("208", "E1", "B");
    for (auto& p : {domestic, abroad}) {
        SCOPED_TRACE(p->GetXM());
        p->SaveCurBDInfo();
        ASSERT_EQ(DAO.InsertNsr(*p), 0);
        Env.Exec("INSERT OR IGNORE INTO NSRJCXXFB (KJYWRID, NSRID) VALUES (7, '" + p->GetNSRID() +
                 "')");
        ASSERT_EQ(DAO.DeleteNsr(*p), 0);
        EXPECT_EQ(p->GetTagValue("STATE"), "1");
        EXPECT_EQ(Column("count(*)", *p), "0");
        EXPECT_EQ(Column("count(*)", *p, "NSRJCXXBDB"), "0");
    }
    EXPECT_EQ(Column("count(*)", *domestic, "NSRJCXXFB"), "1");
    EXPECT_EQ(Column("count(*)", *abroad, "NSRJCXXFB"), "0");
}

TEST_F(NsrDAOTest, ProbesFindDetailsOfThePersonAndMonthOnly) {
    auto person = NewPerson("201", "11010519491231002X", "甲");
    const std::string id = person->GetNSRID();
    EXPECT_FALSE(DAO.checkExistMxData(*person, ""));
    EXPECT_FALSE(DAO.checkExistZXKCData(*person, ""));
    Env.Exec("INSERT INTO Ulv_YKYJ_SYYLBXMXB (KJYWRID, NSRID, SDYF) VALUES (7, '" + id +
             "', '201902')");
    Env.Exec("INSERT INTO Ulv_ZXFJKC_SYLRZB (KJYWRID, NSRID, ND, SDYF) VALUES (8, '" + id +
             "', '2019', '201902')");
    EXPECT_TRUE(DAO.checkExistMxData(*person, ""));
    EXPECT_TRUE(DAO.checkExistMxData(*person, "201902"));
    EXPECT_FALSE(DAO.checkExistMxData(*person, "201903"));
    // Another company's rows do not count.
    EXPECT_FALSE(DAO.checkExistZXKCData(*person, ""));

    // A probe that cannot run reports details, so the person is not deleted.
    Env.Exec("DROP TABLE Ulv_ZXFJKC_ZNJYZB");
    EXPECT_TRUE(DAO.checkExistZXKCData(*person, ""));
    EXPECT_EQ(DAO.GetErrorInfo()->GetErrorCode(), ErrorCodeDatabase);
    EXPECT_EQ(DAO.GetErrorInfo()->GetErrorMsg(),
              "查询[Ulv_ZXFJKC_ZNJYZB]是否存在专项扣除信息时失败！");
}

TEST_F(NsrDAOTest, CertificateChangeAndTaxpayerNumberKeepTheRecordsFlag) {
    auto person = NewPerson("208", "E1", "甲");
    ASSERT_EQ(DAO.InsertNsr(*person), 0);
    person->SetZZLX("201");
    person->SetZZHM("11010519491231002X");
    person->SetGXBZ(0);
    ASSERT_TRUE(DAO.UpdateZZLXZZHM(*person));
    EXPECT_EQ(person->GetNSRSBH(), "11010519491231002X");
    EXPECT_EQ(Column("ZZLX || '|' || ZZHM || '|' || NSRSBH || '|' || GXBZ", *person),
              "201|11010519491231002X|11010519491231002X|0");
    ASSERT_EQ(DAO.SaveZZLXZZHMChangeData("208", "E1", "201", "11010519491231002X"), 0);
    EXPECT_EQ(Env.Text("select KJYWRID || OLDZZLX || OLDZZHM || NEWZZLX || NEWZZHM || SDYF "
                       "from ZZHMBHB"),
              "7208E120111010519491231002X201903");

    person->SetNSRSBH("9111");
    person->SetGXBZ(3);
    ASSERT_TRUE(DAO.UpdateNsrsbh(*person));
    EXPECT_EQ(Column("NSRSBH || '|' || GXBZ", *person), "9111|3");
}

TEST_F(NsrDAOTest, UpdateFlagsAreResetForTheCompanyExceptPassports) {
    for (const char* zzlx : {"201", "208", "227"})
        ASSERT_EQ(DAO.InsertNsr(*NewPerson(zzlx, "N", zzlx)), 0);
    Env.SetAgent(8);
    ASSERT_EQ(DAO.InsertNsr(*NewPerson("201", "N", "其他公司")), 0);
    Env.SetAgent(7);
    ASSERT_TRUE(DAO.UpdateNsrGXBZ());
    EXPECT_EQ(Env.Text("select group_concat(KJYWRID || ':' || ZZLX || ':' || GXBZ) from "
                       "(select * from NSRJCXXZB order by KJYWRID, ZZLX)"),
              "7:201:0,7:208:1,7:227:1,8:201:1");
    ASSERT_EQ(Env.Platform().DataChanges.size(), 1u);
    EXPECT_EQ(Env.Platform().DataChanges[0].Table, "NSRJCXXZB");
    EXPECT_EQ(Env.Platform().DataChanges[0].Kind, "FULL");
    EXPECT_EQ(Env.Platform().DataChanges[0].KJYWRID, "7");
}

TEST_F(NsrDAOTest, TheEarliestChangeMonthMovesBackOnly) {
    Env.Exec(
        "INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF) VALUES "
        "(7, 'A', '201903', '999999'), (7, 'B', '201903', '201905'), "
        "(7, 'B', '201906', '999999'), (8, 'C', '201903', '999999')");
    const char* rows =
        "select group_concat(NSRID || SDYF) from (select * from NSRJCXXBDB "
        "order by KJYWRID, NSRID, SDYF)";
    for (const char* month : {"201903", "201904"}) {
        ASSERT_EQ(DAO.UpdateBLSDYF(month), 0) << month;
        EXPECT_EQ(Env.Text(rows), "A201903,B201903,B201906,C201903") << month;
    }
    ASSERT_EQ(DAO.UpdateBLSDYF("201901"), 0);
    EXPECT_EQ(Env.Text(rows), "A201901,B201901,B201906,C201903");
}

TEST_F(NsrDAOTest, LoaderSelectsSplitByCertificateTypeAndSkipGroups) {
    Env.Exec(
        "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, GXBZ, GXSJ) VALUES "
        "(7, 'T10', 10, 1, '2019-01-01'), (7, 'T201', 201, 0, '2019-01-03'), "
        "(7, 'T50', 50, 1, '2019-01-02'), (7, 'T208', 208, 1, '2019-01-02'), "
        "(8, 'O201', 201, 1, '2019-01-04')");
    struct Case {
        int32_t Agent, Kind;
        bool OnlyUpdated;
        const char* Ids;
    };
    const Case cases[] = {
        {7, NsrLoadKind10, false, "T10"},
        {7, NsrLoadKindOther, false, "T201,T208"},
        {7, NsrLoadKindOther, true, "T208"},
        {7, NsrLoadKindAll, false, "T201,T208,T10"},
        {-1, NsrLoadKindAll, false, "O201,T201,T208,T10"},
        {-1, NsrLoadKindAll, true, "O201,T208,T10"},
    };
    for (const Case& c : cases) {
        rtl::Ref<dbgate::IDBQuery> query;
        ASSERT_EQ(DAO.QueryNsrFromDB(query, c.Agent, c.Kind, c.OnlyUpdated), 0);
        std::string ids;
        for (query->First(); !query->Eof(); query->Next())
            ids += (ids.empty() ? "" : ",") + query->GetRecord()->Field(0)->AsString();
        EXPECT_EQ(ids, c.Ids) << c.Agent << " " << c.Kind << " " << c.OnlyUpdated;
        // The attached columns only in the selects with the attached table.
        EXPECT_EQ(bool(query->GetRecord()->FieldByName("XMZW")), c.Kind != NsrLoadKind10);
    }
}

TEST_F(NsrDAOTest, ASelectThatCannotOpenIsReported) {
    Env.Exec("DROP TABLE NSRJCXXBDB");
    rtl::Ref<dbgate::IDBQuery> query;
    EXPECT_EQ(DAO.QueryNsrBDInfo(query, -1), -1);
    EXPECT_EQ(DAO.GetErrorInfo()->GetErrorCode(), ErrorCodeDatabase);
    EXPECT_EQ(DAO.GetErrorInfo()->GetErrorMsg(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(DAO.UpdateBLSDYF("201901"), -1);
    EXPECT_EQ(DAO.GetErrorInfo()->GetErrorMsg(), "更新纳税人补录所得月份出错！");
}

}  // namespace
}  // namespace payeecore
