// The platform's health-insurance policies: the download and the report back through the
// client's tax-risk platform manager against the local servers, the listing with the month's
// deduction state and its filters, the captions, the export and the print, the check of each
// policy against its income row and the take-over into the income rows and the health details.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlatformTestEnv.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::TItemMgrEnv;
using testenv::TPlatformEnv;

constexpr const char* Id1 = TPlatformEnv::Id1;
constexpr const char* Id2 = TPlatformEnv::Id2;
constexpr const char* Id3 = TPlatformEnv::Id3;
constexpr const char* Id4 = TPlatformEnv::Id4;
constexpr const char* ExportTemplate = "Misc/Template/中保信商业健康保险导出模板.xls";

// A code of the rule: 18 characters, the year 2018, ending in 1.
std::string Code(int n) {
    const std::string digits = std::to_string(n);
    return "2018" + std::string(13 - digits.size(), '0') + digits + "1";
}

// The platform environment with the health details manager and the manager under test, both
// handed out by the category manager.
class HealthPlatformTest : public ::testing::Test {
protected:
    HealthPlatformTest() {
        P.E.Category->SYJKBX = rtl::Query<IUlv_YKYJ_SYJKBXManager>(Schedule);
        P.E.Category->ZBXSYJKBX = rtl::Query<IUlv_YKYJ_ZBXSYJKBXManager>(Manager);
    }

    // A policy of the person with certificate type 201, premiums 2400.00 a year and 200.00 a
    // month, effective 2019-01-01.
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> Policy(const char* zzhm, const char* lsid,
                                             const std::string& sysbm, const char* bqkcje) {
        auto p = Manager->NewZBXSYJKBXItem();
        p->SetPushtotaxID(lsid);
        p->SetXM("人员");
        p->SetGJ("156");
        p->SetZZLX("201");
        p->SetZZHM(zzhm);
        if (auto person = details::PersonByCertificate("201", zzhm)) {
            p->SetNsrID(person->GetNSRID());
            p->SetXM(person->GetXM());
        }
        p->SetSYSBM(sysbm);
        p->SetNDBF(rtl::Currency::FromInt(2400));
        p->SetYDBF(rtl::Currency::FromInt(200));
        p->SetYDKDKBF(rtl::Currency::Parse(bqkcje));
        p->SetBQKCJE(rtl::Currency::Parse(bqkcje));
        p->SetBDSXRQ("2019-01-01");
        p->SetBDZT("01");
        return p;
    }
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> List(
        const std::vector<rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem>>& policies) {
        auto list = Manager->NewZBXSYJKBXItems();
        for (const auto& p : policies) list->AddZBXSYJKBXItem(p);
        return list;
    }

    // "LSID NSRID GH BQKCJE NDBF DKZT" of each policy of a list.
    static std::vector<std::string> Describe(IUlv_YKYJ_ZBXSYJKBXItems& list) {
        return testenv::PropertyTexts(list,
                                      {"PushtotaxID", "NsrID", "GH", "BQKCJE", "NDBF", "DKZT"});
    }
    std::vector<std::string> Listed(IUlv_YKYJ_ZBXSYJKBXQueryCondition* condition = nullptr) {
        rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> list;
        EXPECT_EQ(Manager->LoadObjects(list, condition, nullptr), 0) << Error();
        return list ? Describe(*list) : std::vector<std::string>();
    }

    // "<the person's SYJKBX in cents> <GXBZ> | <code:BQKCJE in cents:SJLY:LSID>..." of the
    // month, from the table of the item.
    std::string Stored(const char* nsrid, const char* table = "Ulv_YKYJ_GZXJB") {
        auto query = P.E.Env.DB().NewQuery();
        query->SetSQL(std::string("SELECT group_concat(CAST(round(SYJKBX * 100) AS INTEGER) || ' "
                                  "' || GXBZ, ',') FROM ") +
                      table + " WHERE NSRID = ? AND SDYF = '201903'");
        query->SetParam(0, std::string(nsrid));
        EXPECT_TRUE(query->Open()) << query->GetLastError();
        std::string text = query->GetRecord()->Field(0)->AsString() + " |";
        query->SetSQL(
            "SELECT SYSBM || ':' || CAST(round(BQKCJE * 100) AS INTEGER) || ':' || SJLY || ':' || "
            "LSID FROM Ulv_YKYJ_SYJKBXMXB WHERE NSRID = ? AND SDYF = '201903' ORDER BY rowid");
        query->SetParam(0, std::string(nsrid));
        EXPECT_TRUE(query->Open()) << query->GetLastError();
        for (; !query->Eof(); query->Next()) text += " " + query->GetRecord()->Field(0)->AsString();
        return text;
    }

    rtl::Ref<IUlv_YKYJ_TaxItems> Rows(const std::string& sdxm) {
        rtl::Ref<IUlv_YKYJ_TaxItems> rows;
        EXPECT_EQ(Manager->LoadTaxItems(rows, sdxm, nullptr), 0) << Error();
        return rows;
    }
    static std::string RowAmount(IUlv_YKYJ_TaxItems& rows, const char* nsrid) {
        const int32_t index = rows.IndexOfNSRID(nsrid);
        if (index < 0) return "none";
        return details::OtherDeductionsOf(*rows.GetTaxItem(index))->GetSYJKBX().ToString();
    }

    std::string Error() { return Manager->GetLastError()->GetErrorMsg(); }

    TPlatformEnv P;
    rtl::Ref<TUlv_YKYJ_SYJKBXManager> Schedule = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
    rtl::Ref<TUlv_YKYJ_ZBXSYJKBXManager> Manager = rtl::MakeRef<TUlv_YKYJ_ZBXSYJKBXManager>();
};

// Download, take-over and report back, end to end through the client's network managers.
TEST_F(HealthPlatformTest, PoliciesAreDownloadedTakenOverAndReportedBack) {
    P.StartServers();
    const std::string zjlx = details::PlatformZZLX("201");
    const auto policy = [&](const char* id, const char* zzhm, const std::string& code,
                            const char* ndbf, const char* ydkdkbf) {
        return std::string("{\"sxclsjid\":\"") + id + "\",\"xm\":\"人员\",\"gj\":\"156\"," +
               "\"zjlx\":\"" + zjlx + "\",\"zjhm\":\"" + zzhm + "\",\"ssyhm\":\"" + code +
               "\",\"ndbf\":\"" + ndbf + "\",\"ydbf\":\"200\",\"ndkdkbf\":\"2400\"," +
               "\"ydkdkbf\":\"" + ydkdkbf + "\",\"bdsxrq\":\"2019-01-01\"," +
               "\"sjxgsj\":\"2019-01-02 08:00:00\"}";
    };
    // Two policies of P1, one with an annual premium that is no number; one of a person the
    // company does not have.
    P.Platform.SetPolicies("J024", "[" + policy("H1", Id1, Code(1), "2400", "200.5") + "," +
                                       policy("H2", Id1, Code(2), "abc", "100") + "," +
                                       policy("H3", "999", Code(3), "2400", "50") + "]");

    // Without the month's credential nothing is sent and nothing stored.
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> list;
    EXPECT_EQ(Manager->DownLoadSYJKBXXX(list, nullptr), -1);
    EXPECT_EQ(Error(), NoCredentialText);
    EXPECT_TRUE(P.Platform.Reports("J024").empty());
    EXPECT_TRUE(Listed().empty());

    P.FetchCredential(CredentialHealth);
    ASSERT_EQ(Manager->DownLoadSYJKBXXX(list, nullptr), 0) << Error();
    EXPECT_EQ(P.Platform.Reports("J024"),
              std::vector<std::string>{R"({"skssqq":"2019-03-01","skssqz":"2019-03-31"})"});
    const std::string gh = TItemMgrEnv::Person("P1")->GetGH();
    const std::vector<std::string> downloaded{
        "H1 P1 " + gh + " 200.50 2400.00 ", "H2 P1 " + gh + " 100.00 0.00 ", "H3   50.00 2400.00 "};
    EXPECT_EQ(Describe(*list), downloaded);
    auto first = list->GetZBXSYJKBXItem(0);
    EXPECT_EQ(first->GetZZLX(), "201");
    EXPECT_EQ(first->GetBDZT(), "01");
    EXPECT_EQ(first->GetYDKDKBF().ToString(), "200.50");
    EXPECT_EQ(first->GetSJXGSJ(), "2019-01-02 08:00:00");
    // Stored and listed with the month's deduction state: nobody has one yet.
    std::vector<std::string> listed = downloaded;
    for (auto& text : listed) text += "0";
    EXPECT_EQ(Listed(), listed);

    // The take-over: H1 passes, H2 has no annual premium, H3 no person with a wage row.
    P.StoreWageRow("P1", {{"SRE", "10000"}});
    ASSERT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), 0) << Error();
    EXPECT_NE(Error().find("本次需自动扣除3人，其中成功1人，失败2人。"), std::string::npos)
        << Error();
    EXPECT_EQ(Stored("P1"), "20050 1 | " + Code(1) + ":20050:0:H1");
    EXPECT_EQ(Listed()[0], downloaded[0] + "1");

    // An empty answer empties the month's policies.
    P.Platform.SetPolicies("J024", "[]");
    ASSERT_EQ(Manager->DownLoadSYJKBXXX(list, nullptr), 0) << Error();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(Listed().empty());

    // The report back: P2 without an annual premium (no "ndbf"), P3 with a negative monthly
    // premium (left out); then the credential is marked used.
    P.E.Env.Exec(
        "INSERT INTO Ulv_YKYJ_SYJKBXMXB (KJYWRID, SYSBM, SDYF, NSRID, QSRQ, ZZRQ, BZ, NDBF, YDBF, "
        "BQKCJE, BDSXRQ, SJLY, LSID) VALUES (7, 'S2', '201903', 'P2', '2019-03-01', "
        "'2019-03-31', '', 0, 100, 100, '2019-02-01', 0, 'H8'), (7, 'S3', '201903', 'P3', "
        "'2019-03-01', '2019-03-31', '', 1200, -1, 0, '2019-02-01', 0, 'H9')");
    const rtl::TDateTime submitted = rtl::EncodeDateTime(2019, 4, 1, 10, 0, 0, 0);
    ASSERT_EQ(Manager->UpLoadSYJKBXXX(submitted, nullptr), 0) << Error();
    const std::string person = R"("gj":"156","zjlx":")" + zjlx + R"(","zjhm":")";
    EXPECT_EQ(P.Platform.Reports("J025"),
              std::vector<std::string>{
                  R"({"pzzldm":"BDA0610135","skssqq":"2019-03-01","skssqz":"2019-03-31",)"
                  R"("fbscsj":"2019-04-01 10:00:00","mxsjx":[{"xm":"人员P1",)" +
                  person + Id1 + R"(","ssyhm":")" + Code(1) +
                  R"(","bdsxrq":"2019-01-01","ndbf":"2400","ydbf":"200","bqkcje":"200.5"},)"
                  R"({"xm":"人员P2",)" +
                  person + Id2 +
                  R"(","ssyhm":"S2","bdsxrq":"2019-02-01","ydbf":"100","bqkcje":"100"}]})"});
    auto used = P.Credential(CredentialHealth);
    EXPECT_EQ(used->GetSFSC(), 1);
    EXPECT_EQ(used->GetSCSJ().size(), 19u) << used->GetSCSJ();

    // Without the month's credential the report is refused here.
    P.E.Env.Exec("DELETE FROM Ulv_YKYJ_ZBXSFPZXXB");
    EXPECT_EQ(Manager->UpLoadSYJKBXXX(submitted, nullptr), -1);
    EXPECT_EQ(Error(), NoCredentialText);
    EXPECT_EQ(P.Platform.Reports("J025").size(), 1u);
}

// A month without details reports nothing and leaves the credential unused; an answer without
// its policies is refused and keeps the stored ones.
TEST_F(HealthPlatformTest, NothingToReportAndAnswersWithoutPolicies) {
    P.StartServers();
    P.FetchCredential(CredentialHealth);
    ASSERT_EQ(Manager->UpLoadSYJKBXXX(rtl::EncodeDateTime(2019, 4, 1, 0, 0, 0, 0), nullptr), 0)
        << Error();
    EXPECT_TRUE(P.Platform.Reports("J025").empty());
    EXPECT_EQ(P.Credential(CredentialHealth)->GetSFSC(), 0);

    P.Platform.SetPolicies("J024", R"([{"sxclsjid":"H1","ssyhm":"S","bdsxrq":"2019-01-01"}])");
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> list;
    ASSERT_EQ(Manager->DownLoadSYJKBXXX(list, nullptr), 0) << Error();
    for (const char* data : {"{}", "[1]"}) {
        SCOPED_TRACE(data);
        P.Platform.SetPolicies("J024", data);
        EXPECT_EQ(Manager->DownLoadSYJKBXXX(list, nullptr), -1);
        EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), framework::ErrorCodeException);
        EXPECT_EQ(Error().rfind("[TUlv_YKYJ_ZBXSYJKBXManager.DownLoadSYJKBXXX]", 0), 0u) << Error();
        EXPECT_EQ(Listed().size(), 1u);
    }
}

TEST_F(HealthPlatformTest, TheListingShowsTheMonthsPoliciesWithTheirDeductionState) {
    for (const char* id : {"P1", "P2", "P3", "P4"})
        TItemMgrEnv::Person(id)->SetGH(std::string("G") + id);
    // P1 deducted on a wage row, P2 on a labour row; P3's amount is on a royalty row, which does
    // not count; P4 has none.
    P.StoreIncome("Ulv_YKYJ_GZXJB", "P1", "0101", "SYJKBX", "300");
    P.StoreIncome("Ulv_YKYJ_FGZXJB", "P2", "0401", "SYJKBX", "100");
    P.StoreIncome("Ulv_YKYJ_FGZXJB", "P3", "0600", "SYJKBX", "100");
    auto a = Policy(Id1, "A", Code(1), "100");
    a->SetXM("张三");
    a->SetBDSXRQ("2019-03-01");
    // Effective on the second day of the month: not listed for it.
    auto b = Policy(Id1, "B", Code(2), "100");
    b->SetBDSXRQ("2019-03-02");
    auto c = Policy(Id2, "C", "2018_C", "100");
    c->SetXM("李%四");
    c->SetBDZT("02");
    auto d = Policy(Id3, "D", "2018%D", "100");
    d->SetXM("李四");
    auto e = Policy(Id4, "E", Code(5), "100");
    e->SetXM("赵六");
    auto stranger = Policy("999", "F", Code(6), "100");
    stranger->SetXM("外人");
    ASSERT_EQ(Manager->SaveObjects(List({a, b, c, d, e, stranger}).Get(), nullptr), 0) << Error();

    struct Row {
        const char* XM;
        const char* BDZT;
        const char* SYSBM;
        const char* DKZT;
        std::vector<std::string> Listed;  // "LSID:DKZT:GH"
    };
    const Row rows[] = {
        {"", "00", "", "", {"A:1:GP1", "C:1:GP2", "D:0:GP3", "E:0:GP4", "F:0:"}},
        {"", "", "", "", {"A:1:GP1", "C:1:GP2", "D:0:GP3", "E:0:GP4", "F:0:"}},
        {"", "01", "", "", {"A:1:GP1", "D:0:GP3", "E:0:GP4", "F:0:"}},
        {"", "02", "", "", {"C:1:GP2"}},
        {"", "00", "", "1", {"A:1:GP1", "C:1:GP2"}},
        {"", "00", "", "0", {"D:0:GP3", "E:0:GP4", "F:0:"}},
        {"李", "00", "", "", {"C:1:GP2", "D:0:GP3"}},
        // Wildcards are looked for as they are typed.
        {"%", "00", "", "", {"C:1:GP2"}},
        {"_", "00", "", "", {}},
        {"", "00", "_", "", {"C:1:GP2"}},
        {"", "00", "%", "", {"D:0:GP3"}},
        {"", "00", "2018", "0", {"D:0:GP3", "E:0:GP4", "F:0:"}},
        {"'", "00", "'", "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.XM) + "|" + r.BDZT + "|" + r.SYSBM + "|" + r.DKZT);
        auto condition = Manager->NewQueryCondition();
        condition->SetXM(r.XM);
        condition->SetBDZT(r.BDZT);
        condition->SetSYSBM(r.SYSBM);
        condition->SetDKZT(r.DKZT);
        rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> list;
        ASSERT_EQ(Manager->LoadObjects(list, condition.Get(), nullptr), 0) << Error();
        EXPECT_EQ(testenv::PropertyTexts(*list, {"PushtotaxID", "DKZT", "GH"}, ":"), r.Listed);
    }
    // The captions of a listed policy come through the manager.
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> list;
    ASSERT_EQ(Manager->LoadObjects(list, nullptr, nullptr), 0) << Error();
    EXPECT_EQ(list->GetZBXSYJKBXItem(0)->GetPropTextByName("DKZTCaption"), "已抵扣");
    EXPECT_EQ(list->GetZBXSYJKBXItem(1)->GetPropTextByName("BDZTCaption"), "中止");

    // A missing pair list is refused before any statement.
    Manager->SetSdxmTableList(nullptr);
    EXPECT_EQ(Manager->LoadObjects(list, nullptr, nullptr), -1);
    EXPECT_EQ(Error(), "查询数据异常，请联系软件开发商。");
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(HealthPlatformTest, CaptionsAndNewRecords) {
    struct Row {
        const char* Code;
        const char* Caption;
        bool State;  // BDZT, else DKZT
    };
    const Row rows[] = {{"00", "全部", true},   {"01", "有效", true},   {"02", "中止", true},
                        {"03", "终止", true},   {"04", "", true},       {"", "", true},
                        {"0", "未抵扣", false}, {"1", "已抵扣", false}, {"2", "", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Code);
        auto policy = Manager->NewZBXSYJKBXItem();
        if (r.State) {
            EXPECT_EQ(Manager->BDZTCodeToCaption(r.Code), r.Caption);
            policy->SetBDZT(r.Code);
            EXPECT_EQ(policy->GetBDZTCaption(), r.Caption);
            if (*r.Caption) {
                EXPECT_EQ(Manager->BDZTCaptionToCode(r.Caption), r.Code);
            }
        } else {
            EXPECT_EQ(Manager->DKZTCodeToCaption(r.Code), r.Caption);
            policy->SetDKZT(r.Code);
            EXPECT_EQ(policy->GetDKZTCaption(), r.Caption);
            if (*r.Caption) {
                EXPECT_EQ(Manager->DKZTCaptionToCode(r.Caption), r.Code);
            }
        }
    }
    EXPECT_EQ(Manager->DKZTCaptionToCode("已扣"), "");
    EXPECT_EQ(Manager->BDZTCaptionToCode("无效"), "");
    EXPECT_EQ(Manager->GetBDZTCaptions(), "全部\r\n有效\r\n中止\r\n终止");
    EXPECT_EQ(Manager->NewQueryCondition()->GetBDZT(), "01");
    EXPECT_EQ(Manager->NewZBXSYJKBXItems()->GetCount(), 0);
    auto policy = Manager->NewZBXSYJKBXItem();
    EXPECT_EQ(policy->GetBQKCJE(), rtl::Currency());
    // The published properties, in their order.
    std::vector<std::string> names;
    for (int32_t i = 0; i < policy->PropCount(); ++i) names.push_back(policy->PropName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"PushtotaxID", "NsrID", "GJ", "XM", "ZZLX", "ZZHM",
                                               "SYSBM", "NDBF", "NDKDKBF", "YDBF", "YDKDKBF",
                                               "BQKCJE", "SJXGSJ", "BDSXRQ", "BDZT", "BDZTCaption",
                                               "DKZT", "DKZTCaption", "GH"}));
    policy->SetExtra("x");
    EXPECT_EQ(policy->GetExtra(), "x");
}

TEST_F(HealthPlatformTest, PoliciesAreExportedIntoTheShippedTemplateAndPrinted) {
    auto p1 = Policy(Id1, "H1", Code(1), "200.5");
    p1->SetNDKDKBF(rtl::Currency::FromInt(2400));
    p1->SetSJXGSJ("2019-01-02 08:00:00");
    p1->SetDKZT("1");
    p1->SetGH("G1");
    auto list = List({p1, Policy("999", "H9", Code(9), "100")});
    const auto rows =
        P.ExportAndPrint(*Manager, list.Get(), ExportTemplate, "rpt_zbxsyjkbx.xml", 13);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"G1", "人员P1", "中国", "居民身份证", Id1, Code(1),
                                                 "2400.00", "2400.00", "200.00", "200.50",
                                                 "2019-01-01", "已抵扣", "2019-01-02 08:00:00"}));
    EXPECT_EQ(rows[1][5], Code(9));
    EXPECT_EQ(rows[1][11], "");

    const host::TReportData data = Manager->DoCreatePrintDataSet(list.Get());
    std::vector<std::string> names;
    for (const auto& f : data.Fields) names.push_back(f.Name + ":" + std::to_string(f.Size));
    EXPECT_EQ(names,
              (std::vector<std::string>{"GH:80", "XM:100", "GJ:100", "ZZLX:100", "ZZHM:100",
                                        "SYSBM:140", "NDBF:0", "NDKDKBF:0", "YDBF:0", "YDKDKBF:0",
                                        "BDSXRQ:140", "DKZT:140", "SJXGSJ:140"}));
    ASSERT_EQ(data.Records.size(), 2u);
    EXPECT_EQ(data.Records[0][9].Number, 200.5);
    EXPECT_EQ(data.Records[0][3].Text, "居民身份证");
    EXPECT_EQ(data.Records[0][11].Text, "已抵扣");

    // A failing print shows the printer's text.
    P.E.Env.Platform().PrintResult = false;
    P.E.Env.Platform().PrintError = "打印机不可用";
    EXPECT_EQ(Manager->PrintObjects(list.Get()), -1);
    EXPECT_EQ(Error(), "打印机不可用");
    EXPECT_EQ(P.E.Env.UI().Records().back().Text, "打印机不可用");
}

// Each policy checked against the person's wage row: the row first, then the policy's own
// fields, the first failure deciding.
TEST_F(HealthPlatformTest, EachPolicyIsCheckedAgainstItsIncomeRow) {
    P.StoreWageRow("P1", {{"SRE", "10000"}});

    const std::string item = details::ItemNameOf("0101");
    const auto with = [&](const char* zzhm, const std::string& sysbm, const char* ndbf,
                          const char* ydbf, const char* bqkcje, const char* bdsxrq) {
        auto p = Policy(zzhm, "L", sysbm, bqkcje);
        p->SetNDBF(rtl::Currency::Parse(ndbf));
        p->SetYDBF(rtl::Currency::Parse(ydbf));
        p->SetBDSXRQ(bdsxrq);
        return p;
    };
    const std::string rule = "税优识别码不符合规则，请修改。";
    struct Row {
        rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> Policy;
        int32_t Result;
        const char* Field;
        std::string Message;
        const char* Person;
        const char* RowAmount;
    };
    const Row rows[] = {
        {with(Id1, Code(1), "2400", "200", "200", "2019-01-01"), 0, "", "", "P1", "200.00"},
        {with(Id1, "201500000000000001", "2400", "200", "200", "2019-01-01"), 0, "", "", "P1",
         "200.00"},
        // The row carries 150.00 already (set on the loaded row below).
        {with(Id1, Code(3), "2400", "200", "200", "2019-01-01"), -1, "SYJKBX",
         "已在[" + item + "]中税前扣除[商业健康保险]150.00，无需进行商业健康险税优抵扣。", "P1",
         "150.00"},
        {with(Id4, Code(1), "2400", "200", "200", "2019-01-01"), -1, "SYJKBX",
         "未填写[" + item + "]，无需进行商业健康险税优抵扣。", "P4", "none"},
        {with(Id1, "", "2400", "200", "200", "2019-01-01"), -1, "SYSBM", "税优识别码不能为空。",
         "P1", "200.00"},
        {with(Id1, "201400000000000001", "2400", "200", "200", "2019-01-01"), -1, "SYSBM", rule,
         "P1", "200.00"},
        {with(Id1, "20180000000000001", "2400", "200", "200", "2019-01-01"), -1, "SYSBM", rule,
         "P1", "200.00"},
        {with(Id1, "201800000000000002", "2400", "200", "200", "2019-01-01"), -1, "SYSBM", rule,
         "P1", "200.00"},
        {with(Id1, "20A800000000000001", "2400", "200", "200", "2019-01-01"), -1, "SYSBM", rule,
         "P1", "200.00"},
        {with(Id1, "2018'0000000000001", "2400", "200", "200", "2019-01-01"), -1, "SYSBM",
         "税优识别码不能包含特殊字符'（','’','‘','<','>','&','\"','）','；','''等。", "P1",
         "200.00"},
        {with(Id1, Code(1), "2400", "200", "200", ""), -1, "BDSXRQ",
         "保单生效日期不能为空，请补充。", "P1", "200.00"},
        {with(Id1, Code(1), "0", "200", "200", "2019-01-01"), -1, "NDBF",
         "项目[年度保费]不能小于等于0！", "P1", "200.00"},
        {with(Id1, Code(1), "-5", "200", "200", "2019-01-01"), -1, "NDBF",
         "项目[年度保费]不能小于等于0！", "P1", "200.00"},
        {with(Id1, Code(1), "10000000000000", "200", "200", "2019-01-01"), -1, "NDBF",
         "项目[年度保费]数据超过了最大范围，请检查！", "P1", "200.00"},
        {with(Id1, Code(1), "2400", "0", "200", "2019-01-01"), -1, "YDBF",
         "项目[月度保费]不能小于等于0！", "P1", "200.00"},
        {with(Id1, Code(1), "2400", "200", "0", "2019-01-01"), -1, "BQKCJE",
         "项目[本期扣除金额]不能小于等于0！", "P1", "0.00"},
        {with(Id1, Code(1), "1000", "1200", "200", "2019-01-01"), -1, "YDBF",
         "月度保费不能大于年度保费，请修改。", "P1", "200.00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Policy->GetZZHM() + " " + r.Policy->GetSYSBM() + " " + r.Message);
        auto income = Rows("0101");
        if (r.Policy->GetSYSBM() == Code(3))
            details::OtherDeductionsOf(*income->GetTaxItem(income->IndexOfNSRID("P1")))
                ->SetSYJKBX(rtl::Currency::FromInt(150));
        std::string field = "x", message = "x";
        EXPECT_EQ(r.Policy->Verify(income.Get(), field, "SDXM=0101;", message), r.Result);
        EXPECT_EQ(field, r.Result == 0 ? "x" : r.Field);
        EXPECT_EQ(message, r.Result == 0 ? "x" : r.Message);
        EXPECT_EQ(RowAmount(*income, r.Person), r.RowAmount);
    }
}

// The take-over: the checked policies into the income rows and the health details, in one
// transaction, with the report in the last error.
TEST_F(HealthPlatformTest, PoliciesAreTakenOverIntoTheIncomeRowsAndTheDetails) {
    P.StoreWageRow("P1", {{"SRE", "10000"}});
    P.StoreWageRow("P2", {{"SRE", "10000"}});
    // Two policies of P1, summed: the second is not refused because of the first; P4 has no row.
    auto list = List({Policy(Id1, "H1", Code(1), "100"), Policy(Id1, "H2", Code(2), "100.5"),
                      Policy(Id4, "H4", Code(4), "50")});
    ASSERT_EQ(Manager->SaveObjects(list.Get(), nullptr), 0) << Error();
    // A policy stored before its person was known gets the person first.
    P.E.Env.Exec("UPDATE Ulv_YKYJ_SYJKBXMXB_ZBX SET NSRID = '' WHERE LSID = 'H2'");
    list->GetZBXSYJKBXItem(1)->SetNsrID("");

    // An item code that is neither wages nor labour writes nothing.
    EXPECT_EQ(Manager->ImportToDUDI(list.Get(), "0500", nullptr), -1);
    EXPECT_EQ(Stored("P1"), "0 1 |");
    EXPECT_EQ(Manager->ImportToDUDI(nullptr, "0101", nullptr), -1);

    ASSERT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), 0) << Error();
    EXPECT_EQ(Stored("P1"), "20050 1 | " + Code(1) + ":10000:0:H1 " + Code(2) + ":10050:0:H2");
    EXPECT_EQ(Stored("P2"), "0 1 |");
    EXPECT_EQ(Error(), "自动扣除结果信息\r\n" + std::string(51, '=') +
                           "\r\n\r\n姓名[人员P4] 证照类型[居民身份证] 证照号码[" + Id4 +
                           "] 未填写[" + details::ItemNameOf("0101") +
                           "]，无需进行商业健康险税优抵扣。\r\n\r\n"
                           "本次需自动扣除3人，其中成功2人，失败1人。");
    EXPECT_EQ(Listed()[0].back(), '1');

    // Taken over once: a second take-over refuses P1 and changes nothing.
    ASSERT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), 0) << Error();
    EXPECT_NE(Error().find("中税前扣除[商业健康保险]200.50"), std::string::npos) << Error();
    EXPECT_NE(Error().find("本次需自动扣除3人，其中成功0人，失败3人。"), std::string::npos);
    EXPECT_EQ(Stored("P1"), "20050 1 | " + Code(1) + ":10000:0:H1 " + Code(2) + ":10050:0:H2");
    // The same policy written again in the month updates its row.
    list->GetZBXSYJKBXItem(0)->SetBQKCJE(rtl::Currency::FromInt(120));
    ASSERT_EQ(Manager->ImportToSYJKMXB(List({list->GetZBXSYJKBXItem(0)}).Get(), "0101", nullptr), 0)
        << Error();
    EXPECT_EQ(Stored("P1"), "20050 1 | " + Code(1) + ":12000:0:H1 " + Code(2) + ":10050:0:H2");

    // A failing details row leaves the income rows as they were.
    P.E.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYJKBX = 0");
    P.E.Env.Exec("DELETE FROM Ulv_YKYJ_SYJKBXMXB");
    P.E.Env.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Ulv_YKYJ_SYJKBXMXB "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), -1);
    EXPECT_EQ(Error(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 1000002);
    EXPECT_EQ(Stored("P1"), "0 1 |");

    // An income row the item manager could not write (its save reports it and answers 0): no
    // details either, and the report of the save in the last error.
    P.E.Env.Exec("DROP TRIGGER refuse");
    P.E.Env.Exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON Ulv_YKYJ_GZXJB "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), -1);
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 2);
    EXPECT_EQ(Stored("P1"), "0 1 |");
}

// Each policy alone fits its row; the row must also take the sum of the person's accepted
// policies: a policy whose sum it refuses is refused with the row's errors, the others stay.
TEST_F(HealthPlatformTest, APolicyIsRefusedWhenTheRowRefusesTheSum) {
    P.StoreWageRow("P1", {{"SRE", "300"}});
    auto list = List({Policy(Id1, "H1", Code(1), "200"), Policy(Id1, "H2", Code(2), "200"),
                      Policy(Id1, "H3", Code(3), "100")});
    ASSERT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), 0) << Error();
    EXPECT_EQ(Stored("P1"), "30000 1 | " + Code(1) + ":20000:0:H1 " + Code(3) + ":10000:0:H3");
    EXPECT_EQ(Error(), "自动扣除结果信息\r\n" + std::string(51, '=') +
                           "\r\n\r\n姓名[人员P1] 证照类型[居民身份证] 证照号码[" + Id1 +
                           "] \r\n本期专项扣除+本期其他扣除不能大于收入额，请检查。\r\n\r\n"
                           "填写的[商业健康保险费]超过上限[200.00]元，请确认是否已正确填写？"
                           "\r\n\r\n\r\n"
                           "本次需自动扣除3人，其中成功2人，失败1人。");
    // The row in memory ends with the accepted sum and without the refused sum's error.
    P.E.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYJKBX = 0");
    auto rows = Rows("0101");
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> accepted;
    std::string param = "SDXM=0101;";
    ASSERT_EQ(Manager->VerifyObjects(list.Get(), rows.Get(), param, accepted), 0) << Error();
    EXPECT_EQ(accepted->GetCount(), 2);
    EXPECT_EQ(RowAmount(*rows, "P1"), "300.00");
    EXPECT_FALSE(rows->GetTaxItem(0)->HasError()) << rows->GetTaxItem(0)->GetErrorMsg();
}

// The labour item loads the labour manager's rows and takes over into them; the item codes reach
// their managers.
TEST_F(HealthPlatformTest, TheLabourItemTakesOverIntoTheLabourRows) {
    auto labour = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerLWBC>();
    P.E.Category->LWBC = rtl::Query<IUlv_YKYJ_TaxItemManagerLWBC>(labour);
    auto stored = labour->NewTaxItems();
    auto row = TItemMgrEnv::NewRow(*labour, "0401", "P2");
    testenv::Fill(*row, {{"SRE", "5000"}});
    row->Calc("");
    stored->AddTaxItem(row);
    ASSERT_EQ(labour->SaveObjects(stored.Get(), "SAVETYPE=INSERT;", nullptr), 0)
        << labour->GetLastError()->GetErrorMsg();
    P.StoreWageRow("P1", {{"SRE", "10000"}});
    const std::string code = details::LabourItemCode();
    auto rows = Rows(code);
    ASSERT_EQ(rows->GetCount(), 1);
    EXPECT_EQ(rows->GetTaxItem(0)->GetNSRID(), "P2");
    // The codes the report fill view opens the list with: the general labour kind and the wage
    // group reach the same rows as the items' own codes.
    for (const auto& [sdxm, nsrid] : {std::pair{"0401", "P2"}, {"0100", "P1"}, {"0101", "P1"}}) {
        auto found = Rows(sdxm);
        ASSERT_TRUE(found) << sdxm;
        ASSERT_EQ(found->GetCount(), 1) << sdxm;
        EXPECT_EQ(found->GetTaxItem(0)->GetNSRID(), nsrid) << sdxm;
    }

    auto list = List({Policy(Id2, "H2", Code(2), "80"), Policy(Id1, "H1", Code(1), "90")});
    ASSERT_EQ(Manager->ImportToDUDI(list.Get(), code, nullptr), 0) << Error();
    EXPECT_NE(Error().find("本次需自动扣除2人，其中成功1人，失败1人。"), std::string::npos)
        << Error();
    EXPECT_EQ(Stored("P2", "Ulv_YKYJ_FGZXJB"), "8000 1 | " + Code(2) + ":8000:0:H2");
    EXPECT_EQ(Stored("P1"), "0 1 |");
}

}  // namespace
}  // namespace withholdcore
