// The platform's pension policies: the download and the report back through the client's
// tax-risk platform manager against the local servers, the listing with the month's deduction
// state, the captions, the export and the print, the check of each policy against its income
// row and the take-over into the wage rows and the pension details.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlatformTestEnv.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.h"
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
constexpr const char* Id5 = "110101198501010015";
constexpr const char* Id6 = "110101198501010016";
constexpr const char* ExportTemplate = "Misc/Template/中保信税延养老保险导出模板.xls";

TEST(PensionPlatformRecordsTest, PublishedPropertiesInTheirOrderAndTheList) {
    const auto names = [](auto& record) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < record.PropCount(); ++i) out.push_back(record.PropName(i));
        return out;
    };
    auto policy = rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXItem>();
    EXPECT_EQ(names(*policy),
              (std::vector<std::string>{
                  "PushtotaxID", "NsrID", "XM",   "GJ",          "ZZLX",   "ZZHM",   "SYYLZHBH",
                  "BSJYM",       "NDBF",  "YDBF", "JFQQ",        "JFQZ",   "SBKCYF", "BQKCJE",
                  "SJXGSJ",      "BDZT",  "DKZT", "DKZTCaption", "YDPJBF", "GH"}));
    EXPECT_EQ(policy->GetBQKCJE(), rtl::Currency());
    EXPECT_EQ(policy->GetXM(), "");
    auto condition = rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXQueryCondition>();
    EXPECT_EQ(names(*condition), (std::vector<std::string>{"XM", "SYYLZHBH", "BSJYM", "DKZT"}));

    auto list = rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXItems>();
    EXPECT_EQ(list->Add(rtl::Query<IUlv_YKYJ_ZBXSYYLBXItem>(policy)), 0);
    EXPECT_EQ(list->Add(rtl::Query<rtl::IInterface>(policy)), 1);
    EXPECT_EQ(list->GetZBXSYYLBXItem(1)->GetObject(), policy->GetObject());
    EXPECT_FALSE(list->GetZBXSYYLBXItem(2));
    EXPECT_FALSE(list->GetZBXSYYLBXItem(-1));
}

// The wage manager, counting the rows each save hands it.
class TCountingWageManager : public TUlv_YKYJ_TaxItemManagerGZXJ {
public:
    int32_t SaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                        svclib::IProgressView* progress) override {
        Saved.push_back(items ? items->GetCount() : 0);
        return TUlv_YKYJ_TaxItemManagerGZXJ::SaveObjects(items, params, progress);
    }
    std::vector<int32_t> Saved;
};

// The platform environment with two more employees of the month, P5 and P6, staff numbers "G" +
// id for everyone, the pension details manager and the manager under test.
class PensionPlatformTest : public ::testing::Test {
protected:
    PensionPlatformTest() {
        E.StorePersons({TItemMgrEnv::Normal("P5", Id5), TItemMgrEnv::Normal("P6", Id6)});
        E.Env.Exec("UPDATE NSRJCXXZB SET GH = 'G' || NSRID");
        payeecore::TaxNsrManager()->UnInit();
        E.InitPersons();
        E.Category->SYYLBX = rtl::Query<IUlv_YKYJ_SYYLBXManager>(Schedule);
        E.Category->ZBXSYYLBX = rtl::Query<IUlv_YKYJ_ZBXSYYLBXManager>(Manager);
    }

    // A policy of the person with certificate type 201.
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> Policy(const char* zzhm, const char* account,
                                             const char* bqkcje, const char* bsjym = "AB12",
                                             const char* sbkcyf = "201903") {
        auto p = Manager->NewZBXSYYLBXItem();
        p->SetPushtotaxID(std::string("L-") + account);
        p->SetXM("人员");
        p->SetGJ("156");
        p->SetZZLX("201");
        p->SetZZHM(zzhm);
        if (auto person = details::PersonByCertificate("201", zzhm)) {
            p->SetNsrID(person->GetNSRID());
            p->SetXM(person->GetXM());
        }
        p->SetSYYLZHBH(account);
        p->SetBSJYM(bsjym);
        p->SetSBKCYF(sbkcyf);
        p->SetNDBF(rtl::Currency::FromInt(12000));
        p->SetYDBF(rtl::Currency::Parse(bqkcje));
        p->SetBQKCJE(rtl::Currency::Parse(bqkcje));
        p->SetBDZT("01");
        return p;
    }
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> List(
        const std::vector<rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem>>& policies) {
        auto list = Manager->NewZBXSYYLBXItems();
        for (const auto& p : policies) list->Add(p);
        return list;
    }

    // "LSID NSRID GH SBKCYF BQKCJE DKZT" of each policy of a list.
    static std::vector<std::string> Describe(IUlv_YKYJ_ZBXSYYLBXItems& list) {
        return testenv::PropertyTexts(list,
                                      {"PushtotaxID", "NsrID", "GH", "SBKCYF", "BQKCJE", "DKZT"});
    }
    // The stored policies of the month, listed without a condition.
    std::vector<std::string> Listed(IUlv_YKYJ_ZBXSYYLBXQueryCondition* condition = nullptr) {
        rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> list;
        EXPECT_EQ(Manager->LoadObjects(list, condition, nullptr), 0) << Error();
        return list ? Describe(*list) : std::vector<std::string>();
    }

    // "<P1's wage SYYLBX in cents> | <account:BQKCJE in cents>..." of the month.
    std::string Stored(const char* nsrid = "P1") {
        auto query = E.Env.DB().NewQuery();
        query->SetSQL(
            "SELECT group_concat(CAST(round(SYYLBX * 100) AS INTEGER), ',') FROM Ulv_YKYJ_GZXJB "
            "WHERE NSRID = ? AND SDYF = '201903'");
        query->SetParam(0, std::string(nsrid));
        EXPECT_TRUE(query->Open()) << query->GetLastError();
        std::string text = query->GetRecord()->Field(0)->AsString() + " |";
        query->SetSQL(
            "SELECT SYYLZHBH || ':' || CAST(round(BQKCJE * 100) AS INTEGER) || ':' || SBKCYF_Q || "
            "':' || CAST(round(YDBF * 100) AS INTEGER) || ':' || SJLY || ':' || LSID FROM "
            "Ulv_YKYJ_SYYLBXMXB WHERE NSRID = ? AND SDYF = '201903' ORDER BY rowid");
        query->SetParam(0, std::string(nsrid));
        EXPECT_TRUE(query->Open()) << query->GetLastError();
        for (; !query->Eof(); query->Next()) text += " " + query->GetRecord()->Field(0)->AsString();
        return text;
    }

    // The month's wage rows as the take-over loads them.
    rtl::Ref<IUlv_YKYJ_TaxItems> WageRows() {
        rtl::Ref<IUlv_YKYJ_TaxItems> rows;
        EXPECT_EQ(Manager->LoadTaxItems(rows, "0101"), 0) << Error();
        return rows;
    }
    // The person's first row's pension deduction.
    static rtl::Currency RowAmount(IUlv_YKYJ_TaxItems& rows, const char* nsrid) {
        const int32_t index = rows.IndexOfNSRID(nsrid);
        if (index < 0) return rtl::Currency::FromInt(-1);
        return details::OtherDeductionsOf(*rows.GetTaxItem(index))->GetSYYLBX();
    }

    std::string Error() { return Manager->GetLastError()->GetErrorMsg(); }

    TPlatformEnv P;
    TItemMgrEnv& E = P.E;
    rtl::Ref<TUlv_YKYJ_SYYLBXManager> Schedule = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
    rtl::Ref<TUlv_YKYJ_ZBXSYYLBXManager> Manager = rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXManager>();
};

// The download and the report back, end to end through the client's network managers.
TEST_F(PensionPlatformTest, PoliciesAreDownloadedAndTheDeductionsReportedBack) {
    P.StartServers();
    const std::string zjlx = details::PlatformZZLX("201");
    const auto policy = [&](const char* id, const char* zzhm, const char* ydbf, const char* ydpjbf,
                            const char* sbkcyf) {
        return std::string("{\"sxclsjid\":\"") + id +
               "\",\"xm\":\"人员\",\"gj\":\"156\",\"zjlx\":\"" + zjlx + "\",\"zjhm\":\"" + zzhm +
               "\",\"syylzhbh\":\"ZH-" + id +
               "\",\"bsjym\":\"AB12\",\"ndbf\":\"12000\",\"ydbf\":\"" + ydbf + "\",\"ydpjbf\":\"" +
               ydpjbf + "\",\"jfqq\":\"2019-01-01\",\"jfzq\":\"2019-12-31\"" +
               (sbkcyf ? std::string(",\"sbkcyf\":\"") + sbkcyf + "\"" : std::string()) + "}";
    };
    P.Platform.SetPolicies("J060", "[" + policy("Y1", Id1, "800", "300", "") + "," +
                                       policy("Y2", Id2, "500", "0", "2019-02") + "," +
                                       policy("Y3", "999", "200", "abc", nullptr) + "]");

    // Without the month's credential nothing is sent, stored or reported.
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> list;
    EXPECT_EQ(Manager->DownLoadSYYLBXXX(list, nullptr), -1);
    EXPECT_EQ(Error(), NoCredentialText);
    EXPECT_TRUE(Listed().empty());
    const rtl::TDateTime submitted = rtl::EncodeDateTime(2019, 4, 1, 10, 0, 0, 0);
    EXPECT_EQ(Manager->UpLoadSYYLBXXX(submitted, nullptr), -1);
    EXPECT_EQ(Error(), NoCredentialText);
    EXPECT_TRUE(P.Platform.Reports("J061").empty());

    P.FetchCredential(CredentialPension);
    ASSERT_EQ(Manager->DownLoadSYYLBXXX(list, nullptr), 0) << Error();
    // 800 + 300 capped at 1000; 500 + 0; an empty or missing month is the current one; a
    // certificate the company does not have keeps no person.
    const std::vector<std::string> stored{
        "Y1 P1 " + TItemMgrEnv::Person("P1")->GetGH() + " 201903 1000.00 ",
        "Y2 P2 " + TItemMgrEnv::Person("P2")->GetGH() + " 201902 500.00 ", "Y3   201903 200.00 "};
    EXPECT_EQ(Describe(*list), stored);
    // Listed with the month's deduction state: nobody has one yet.
    std::vector<std::string> listed = stored;
    for (auto& text : listed) text += "0";
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(list->GetZBXSYYLBXItem(0)->GetZZLX(), "201");
    EXPECT_EQ(list->GetZBXSYYLBXItem(0)->GetBDZT(), "01");
    EXPECT_EQ(list->GetZBXSYYLBXItem(0)->GetYDPJBF(), rtl::Currency::FromInt(300));

    // An answer without a policy array fails and keeps the stored policies.
    P.Platform.SetPolicies("J060", "{}");
    EXPECT_EQ(Manager->DownLoadSYYLBXXX(list, nullptr), -1);
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 1000001);
    EXPECT_EQ(Listed(), listed);

    // An empty answer empties the month.
    P.Platform.SetPolicies("J060", "[]");
    ASSERT_EQ(Manager->DownLoadSYYLBXXX(list, nullptr), 0) << Error();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(Listed().empty());

    // No details of the month: nothing to report, the credential stays unused.
    ASSERT_EQ(Manager->UpLoadSYYLBXXX(submitted, nullptr), 0) << Error();
    EXPECT_TRUE(P.Platform.Reports("J061").empty());
    EXPECT_EQ(P.Credential(CredentialPension)->GetSFSC(), 0);

    // P1 without an annual premium (no "ndbf"), P2 with a negative monthly premium (left out).
    E.Env.Exec(
        "INSERT INTO Ulv_YKYJ_SYYLBXMXB (KJYWRID, NSRID, SDYF, SYYLZHBH, SBKCYF_Q, SBKCYF_Z, "
        "BSJYM, NDBF, YDBF, BQKCJE, SJLY, LSID) VALUES (7, 'P1', '201903', 'ZH1', '201901', "
        "'201902', 'AB12', 0, 1000, 600, 0, 'Y1'), (7, 'P2', '201903', 'ZH2', '201903', "
        "'201903', 'CD34', 12000, -1, 0, 0, 'Y2')");
    ASSERT_EQ(Manager->UpLoadSYYLBXXX(submitted, nullptr), 0) << Error();
    const auto reports = P.Platform.Reports("J061");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              R"({"pzzldm":"BDA0610135","tbrsf":"扣缴义务人","skssqq":"2019-03-01",)"
              R"("skssqz":"2019-03-31","fbscsj":"2019-04-01 10:00:00","mxsjx":[{"xm":"人员P1",)"
              R"("gj":"156","zjlx":")" +
                  zjlx + R"(","zjhm":")" + Id1 +
                  R"(","syylzhbh":"ZH1","bsjym":"AB12","sbkcyfq":"2019-01-01",)"
                  R"("sbkcyfz":"2019-02-28","ydbf":"1000","bqkcje":"600"}]})");
    auto used = P.Credential(CredentialPension);
    EXPECT_EQ(used->GetSFSC(), 1);
    EXPECT_FALSE(used->GetSCSJ().empty());
}

TEST_F(PensionPlatformTest, TheListingShowsTheMonthsDeductionStateAndFiltersSafely) {
    // P1 deducted on a wage row, P2 on a labour row; P3's deduction is on a royalty row, which
    // does not count; P4 has none.
    P.StoreIncome("Ulv_YKYJ_GZXJB", "P1", "0101", "SYYLBX", "300");
    P.StoreIncome("Ulv_YKYJ_FGZXJB", "P2", "0401", "SYYLBX", "100");
    P.StoreIncome("Ulv_YKYJ_FGZXJB", "P3", "0500", "SYYLBX", "100");
    auto p1 = Policy(Id1, "ZH%1", "500");
    p1->SetXM("张三");
    auto p2 = Policy(Id2, "ZH_2", "500", "0012");
    p2->SetXM("李四");
    auto p3 = Policy(Id3, "ZH3", "500");
    p3->SetXM("王张");
    auto p4 = Policy(Id4, "ZHX2", "500");
    p4->SetXM("赵六");
    auto stranger = Policy("999", "ZH9", "500");
    ASSERT_EQ(Manager->SaveObjects(List({p1, p2, p3, p4, stranger}).Get()), 0) << Error();

    struct Row {
        const char* XM;
        const char* SYYLZHBH;
        const char* BSJYM;
        const char* DKZT;
        std::vector<std::string> Accounts;  // "account:DKZT:GH"
    };
    const Row rows[] = {
        {"", "", "", "", {"ZH%1:1:GP1", "ZH_2:1:GP2", "ZH3:0:GP3", "ZHX2:0:GP4", "ZH9:0:"}},
        {"", "", "", "0", {"ZH3:0:GP3", "ZHX2:0:GP4", "ZH9:0:"}},
        {"", "", "", "1", {"ZH%1:1:GP1", "ZH_2:1:GP2"}},
        {"张", "", "", "", {"ZH%1:1:GP1", "ZH3:0:GP3"}},
        // Wildcards are looked for as they are typed.
        {"", "%", "", "", {"ZH%1:1:GP1"}},
        {"", "_", "", "", {"ZH_2:1:GP2"}},
        {"", "", "12", "0", {"ZH3:0:GP3", "ZHX2:0:GP4", "ZH9:0:"}},
        {"", "", "'", "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.XM) + "|" + r.SYYLZHBH + "|" + r.BSJYM + "|" + r.DKZT);
        auto condition = Manager->NewQueryCondition();
        condition->SetXM(r.XM);
        condition->SetSYYLZHBH(r.SYYLZHBH);
        condition->SetBSJYM(r.BSJYM);
        condition->SetDKZT(r.DKZT);
        rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> list;
        ASSERT_EQ(Manager->LoadObjects(list, condition.Get(), nullptr), 0) << Error();
        EXPECT_EQ(testenv::PropertyTexts(*list, {"SYYLZHBH", "DKZT", "GH"}, ":"), r.Accounts);
    }

    // A missing pair list is refused before any statement.
    Manager->SetSdxmTableList(nullptr);
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> list;
    EXPECT_EQ(Manager->LoadObjects(list, nullptr, nullptr), -1);
    EXPECT_EQ(Error(), "查询数据异常，请联系软件开发商。");
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 1);
}

TEST_F(PensionPlatformTest, CaptionsOfTheDeductionState) {
    struct Row {
        const char* Code;
        const char* Caption;
    };
    for (const Row r : {Row{"0", "未抵扣"}, Row{"1", "已抵扣"}, Row{"2", ""}, Row{"", ""}}) {
        SCOPED_TRACE(r.Code);
        EXPECT_EQ(Manager->DKZTCodeToCaption(r.Code), r.Caption);
        auto policy = Manager->NewZBXSYYLBXItem();
        policy->SetDKZT(r.Code);
        EXPECT_EQ(policy->GetDKZTCaption(), r.Caption);
        EXPECT_EQ(policy->GetPropTextByName("DKZTCaption"), r.Caption);
        if (*r.Caption) {
            EXPECT_EQ(Manager->DKZTCaptionToCode(r.Caption), r.Code);
        }
    }
    EXPECT_EQ(Manager->DKZTCaptionToCode("已扣"), "");
    EXPECT_EQ(Manager->DKZTCaptionToCode(""), "");
}

TEST_F(PensionPlatformTest, PoliciesAreExportedIntoTheShippedTemplateAndPrinted) {
    auto p1 = Policy(Id1, "ZH1", "800");
    p1->SetYDPJBF(rtl::Currency::Parse("200.5"));
    p1->SetJFQQ("2019-01-01");
    p1->SetDKZT("1");
    p1->SetGH("G1");
    auto list = List({p1, Policy("999", "ZH9", "100")});
    const auto rows =
        P.ExportAndPrint(*Manager, list.Get(), ExportTemplate, "rpt_zbxsyylbx.xml", 15);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"G1", "人员P1", "中国", "居民身份证", Id1, "ZH1",
                                                 "AB12", "800.00", "12000.00", "200.50",
                                                 "2019-01-01", "", "201903", "已抵扣", ""}));
    EXPECT_EQ(rows[1][5], "ZH9");
    EXPECT_EQ(rows[1][13], "");

    const host::TReportData data = Manager->DoCreatePrintDataSet(list.Get());
    std::vector<std::string> names;
    for (const auto& f : data.Fields) names.push_back(f.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"GH", "XM", "GJ", "ZZLX", "ZZHM", "SYYLZHBH",
                                               "BSJYM", "YDBF", "NDBF", "YDPJBF", "JFQQ", "JFQZ",
                                               "SBKCYF", "DKZT", "SJXGSJ"}));
    ASSERT_EQ(data.Records.size(), 2u);
    EXPECT_EQ(data.Records[0][9].Number, 200.5);
    EXPECT_EQ(data.Records[0][13].Text, "已抵扣");
}

// Each policy checked against the person's wage row: the limit min(6 % of income, 1000, the
// policy's deduction), the warning over it, the refusals.
TEST_F(PensionPlatformTest, EachPolicyIsCheckedAgainstItsIncomeRow) {
    P.StoreWageRow("P1", {{"SRE", "10000"}});
    P.StoreWageRow("P5", {{"SRE", "20000"}});
    P.StoreWageRow("P6", {{"SRE", "10000"}, {"BQQTKC.SYYLBX", "300"}});
    const std::string item = details::ItemNameOf("0101");
    struct Row {
        rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> Policy;
        int32_t Result;
        const char* Field;
        std::string Message;
        const char* Person;
        const char* RowAmount;
    };
    const std::string longAccount(51, 'A');
    const Row rows[] = {
        {Policy(Id1, "ZH1", "1000"), 0, "YDBF",
         "【月度保费】或【月度平均保费】超过税延养老保险费的扣除上限【600.000000】，系统已为您按照"
         "允许扣除的上限扣除，请注意。",
         "P1", "600.00"},
        {Policy(Id5, "ZH2", "800"), 0, "", "", "P5", "800.00"},
        {Policy(Id6, "ZH3", "500"), -1, "SYYLBX",
         "已在[" + item + "]项目中税前扣除[税延养老保险]300.00，无需进行税延养老险税优抵扣。", "P6",
         "300.00"},
        {Policy(Id4, "ZH4", "500"), -1, "SYYLBX",
         "未填写[" + item + "]，无需进行税延养老险税优抵扣。", "P4", "-1.00"},
        {Policy(Id5, "ZH2", "100", "12a4"), 0, "", "", "P5", "100.00"},
        {Policy(Id5, "ZH2", "100", "123"), -1, "BSJYM", "【报税校验码】必须为四位数字。", "P5",
         "100.00"},
        {Policy(Id5, "ZH2", "100", ""), -1, "BSJYM", "【报税校验码】不能为空。", "P5", "100.00"},
        {Policy(Id5, longAccount.c_str(), "100"), -1, "SYYLZHBH",
         "【税延养老账户编码】长度不能超过50。", "P5", "100.00"},
        {Policy(Id5, std::string(50, 'A').c_str(), "100"), 0, "", "", "P5", "100.00"},
        {Policy(Id5, "", "100"), -1, "SYYLZHBH", "【税延养老账户编码】不能为空。", "P5", "100.00"},
        {Policy(Id5, "ZH2", "100", "AB12", ""), -1, "SBKCYF", "【申报扣除月份】不能为空。", "P5",
         "100.00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Policy->GetZZHM() + " " + r.Policy->GetSYYLZHBH() + " " + r.Message);
        auto income = WageRows();
        std::string field = "x", message = "x";
        EXPECT_EQ(r.Policy->Verify(income.Get(), field, "SDXM=0101;", message), r.Result);
        EXPECT_EQ(field, r.Field);
        EXPECT_EQ(message, r.Message);
        EXPECT_EQ(RowAmount(*income, r.Person).ToString(), r.RowAmount);
    }
}

// The take-over: the checked policies into the wage rows and the pension details, in one
// transaction, with the report in the last error.
TEST_F(PensionPlatformTest, PoliciesAreTakenOverIntoTheWageRowsAndTheDetails) {
    P.StoreWageRow("P1", {{"SRE", "10000"}});
    P.StoreWageRow("P5", {{"SRE", "20000"}});
    // Two policies of P1: 500 + 300 asked, capped at 6 % of 10000 = 600 and shared in order;
    // P5's one policy gets its 800; P4 has no row.
    auto list = List({Policy(Id1, "Z1", "500"), Policy(Id1, "Z2", "300"), Policy(Id5, "Z3", "800"),
                      Policy(Id4, "Z4", "100")});
    ASSERT_EQ(Manager->SaveObjects(list.Get()), 0) << Error();
    auto wage = rtl::MakeRef<TCountingWageManager>();
    E.Category->GZXJ = rtl::Query<IUlv_YKYJ_TaxItemManagerGZXJ>(wage);
    // A stored policy without its person gets it back first.
    E.Env.Exec("UPDATE Ulv_YKYJ_SYYLBXMXB_ZBX SET NSRID = '' WHERE LSID = 'L-Z3'");

    // An item code that is neither wages nor labour writes nothing.
    EXPECT_EQ(Manager->ImportToDUDI(list.Get(), "0500", nullptr), -1);
    EXPECT_EQ(Stored("P1"), "0 |");

    ASSERT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), 0) << Error();
    EXPECT_EQ(Stored("P1"), "60000 | Z1:50000:201903:50000:0:L-Z1 Z2:10000:201903:30000:0:L-Z2");
    EXPECT_EQ(Stored("P5"), "80000 | Z3:80000:201903:80000:0:L-Z3");
    // P1's row is saved once for both policies, with P5's.
    EXPECT_EQ(wage->Saved, std::vector<int32_t>{2});
    EXPECT_NE(Error().find("本次需自动扣除4人，其中成功3人，失败1人。"), std::string::npos)
        << Error();
    EXPECT_NE(Error().find("证照号码[" + std::string(Id4) + "] 未填写["), std::string::npos)
        << Error();
    // P1 and P5 are listed as deducted now.
    std::vector<std::string> states;
    for (const std::string& text : Listed()) states.push_back(text.substr(0, 4) + text.back());
    EXPECT_EQ(states, (std::vector<std::string>{"L-Z11", "L-Z21", "L-Z31", "L-Z40"}));

    // Taken over once: a second take-over refuses P1 and P5 and changes nothing.
    ASSERT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), 0) << Error();
    EXPECT_NE(Error().find("本次需自动扣除4人，其中成功0人，失败4人。"), std::string::npos)
        << Error();
    EXPECT_EQ(wage->Saved, std::vector<int32_t>{2});
    EXPECT_EQ(Stored("P1"), "60000 | Z1:50000:201903:50000:0:L-Z1 Z2:10000:201903:30000:0:L-Z2");

    // A failing details row leaves the wage rows as they were.
    E.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYYLBX = 0");
    E.Env.Exec("DELETE FROM Ulv_YKYJ_SYYLBXMXB");
    E.Env.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Ulv_YKYJ_SYYLBXMXB "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), -1);
    EXPECT_EQ(Error(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 1000002);
    EXPECT_EQ(Stored("P1"), "0 |");
}

// A person with wage rows of two periods in the month: the person's deduction (at most 1000.00)
// is shared among the rows in their order, each up to 6 % of its own income, so the rows add up
// to it and to the person's details.
TEST_F(PensionPlatformTest, RowsOfTwoPeriodsShareThePersonsDeduction) {
    // The second period's rows straight into the table: the wage manager's save makes a second
    // row of a person's month an update of the first.
    P.StoreWageRow("P1", {{"SRE", "5000"}, {"QSRQ", "2019-03-01"}, {"ZZRQ", "2019-03-15"}});
    P.StoreWageRow("P5", {{"SRE", "20000"}, {"QSRQ", "2019-03-01"}, {"ZZRQ", "2019-03-15"}});
    E.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) VALUES "
        "(7, 'P1', '201903', '0101', '2019-03-16', '2019-03-31', 10000), "
        "(7, 'P5', '201903', '0101', '2019-03-16', '2019-03-31', 20000)");
    ASSERT_EQ(WageRows()->GetCount(), 4);
    // P1: 500 + 300 asked; the rows take 300 (6 % of 5000) and 500. P5: 1200 asked, capped at
    // 1000 for the month, all on the first row.
    auto list =
        List({Policy(Id1, "Z1", "500"), Policy(Id1, "Z2", "300"), Policy(Id5, "Z3", "1200")});
    ASSERT_EQ(Manager->ImportToDUDI(list.Get(), "0101", nullptr), 0) << Error();
    EXPECT_NE(Error().find("本次需自动扣除3人，其中成功3人，失败0人。"), std::string::npos)
        << Error();
    EXPECT_EQ(Stored("P1"),
              "30000,50000 | Z1:50000:201903:50000:0:L-Z1 Z2:30000:201903:30000:0:L-Z2");
    EXPECT_EQ(Stored("P5"), "100000,0 | Z3:100000:201903:120000:0:L-Z3");
}

}  // namespace
}  // namespace withholdcore
