// Registration against the local tax server, refusal of a company registered already,
// registration again of a removed company, removal that keeps the company's data, saving edited
// values and the update from the tax authority.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompanyFlowEnv.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "rtl/IniFile.h"
#include "taxsim/AccountChecks.h"
#include "taxsim/FileProtocol.h"

namespace admincore {
namespace {

using framework::IKjywrInfo;
using testenv::TCompanyFlowEnv;

class CompanyRegisteTest : public ::testing::Test {
protected:
    std::string Text(const std::string& sql) { return F.Env.Text(sql); }
    // Every table that keeps rows per company, other than the company tables.
    std::vector<std::string> CompanyTables() {
        std::vector<std::string> names;
        auto query = F.Env.DB().NewQuery();
        EXPECT_TRUE(query->OpenSQL(
            "SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND m.name NOT IN "
            "('KJYWRXXB', 'KJYWRXXBMFB') AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) c "
            "WHERE c.name = 'KJYWRID' COLLATE NOCASE) ORDER BY m.name"));
        for (; !query->Eof(); query->Next())
            names.push_back(query->GetRecord()->Field(0)->AsString());
        return names;
    }
    // One row of company `id` in `table`: every column that must hold a value gets one.
    void SeedRow(const std::string& table, int32_t id) {
        auto query = F.Env.DB().NewQuery();
        ASSERT_TRUE(query->OpenSQL(
            "SELECT name, \"notnull\", dflt_value, pk FROM pragma_table_info('" + table + "')"));
        std::string columns = "KJYWRID", values = std::to_string(id);
        int32_t n = 0;
        for (; !query->Eof(); query->Next()) {
            auto r = query->GetRecord();
            const std::string name = r->Field(0)->AsString();
            if (rtl::SameText(name, "KJYWRID")) continue;
            if ((r->Field(1)->AsInteger() == 1 && r->Field(2)->IsNull()) ||
                r->Field(3)->AsInteger() > 0) {
                columns += ", \"" + name + "\"";
                values += ", '" + std::to_string(id) + "_" + std::to_string(++n) + "'";
            }
        }
        F.Env.Exec("INSERT INTO \"" + table + "\" (" + columns + ") VALUES (" + values + ")");
    }
    int32_t RowsOf(const std::string& table, int32_t id) {
        return rtl::StrToInt(
            Text("SELECT COUNT(1) FROM \"" + table + "\" WHERE KJYWRID = " + std::to_string(id)));
    }

    TCompanyFlowEnv F;
};

TEST_F(CompanyRegisteTest, RegistersTheCompaniesTheTaxServerKnowsWithIdsFromZero) {
    auto a = F.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << F.Error();
    EXPECT_EQ(a->GetKJYWRID(), 0);
    EXPECT_EQ(a->GetKJYWRBM(), TCompanyFlowEnv::NsrsbhA);
    EXPECT_EQ(a->GetDJXH(), TCompanyFlowEnv::DjxhA);
    EXPECT_EQ(a->GetKJYWRMC(), "甲公司");
    auto b = F.Registe(TCompanyFlowEnv::NsrsbhB);
    ASSERT_TRUE(b) << F.Error();
    EXPECT_EQ(b->GetKJYWRID(), 1);

    // The request asked by taxpayer number; both companies are stored and in the manager's list.
    const auto requests = F.Registry.Requests("J034");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Member("nsrsbh"), TCompanyFlowEnv::NsrsbhA);
    EXPECT_EQ(requests[0].Member("hqkzxx"), "Y");
    auto all = F.Manager().GetAllCompanies();
    ASSERT_EQ(all->GetCount(), 2);
    EXPECT_EQ(all->GetInfo(0).Get(), a.Get());
    EXPECT_EQ(Text("SELECT KJYWRBM || '/' || DJXH || '/' || YXBZ FROM KJYWRXXB WHERE KJYWRID = 1"),
              std::string(TCompanyFlowEnv::NsrsbhB) + "/" + TCompanyFlowEnv::DjxhB + "/1");
    EXPECT_EQ(Text("SELECT COUNT(1) FROM KJYWRXXBMFB"), "2");
    EXPECT_TRUE(F.Env.Logged("新增企业：ID【1】，税号【91310101MA1FL0002Y】，名称【乙公司】"));

    // The shared file names each company's registration number under the client's folder.
    rtl::TIniFile shared(F.Manager().CommonCompanyFile());
    const std::string folderKey = "PelmarPath_GS1";
    EXPECT_FALSE(shared.ReadString("PelmarPath_GS", folderKey, "").empty());
    EXPECT_EQ(shared.ReadString(folderKey, TCompanyFlowEnv::NsrsbhA, "").substr(0, 26),
              std::string("DJXH=") + TCompanyFlowEnv::DjxhA + ";");
    EXPECT_EQ(shared.ReadSection("PelmarPath_GS").size(), 1u);
}

TEST_F(CompanyRegisteTest, RefusesWhatCannotBeRegistered) {
    ASSERT_TRUE(F.Registe(TCompanyFlowEnv::NsrsbhA)) << F.Error();
    struct TCase {
        std::string Nsrsbh;
        uint8_t Kind;
        std::string Error;
        size_t Requests;  // the downloads sent by then
    } cases[] = {
        {TCompanyFlowEnv::NsrsbhA, 0, "纳税人识别号【91310101MA1FL0001X】已存在，请勿重复注册。",
         1},
        // The tax number is compared without regard to case.
        {"91310101ma1fl0001x", 0, "纳税人识别号【91310101ma1fl0001x】已存在，请勿重复注册。", 1},
        {"", 0, "扣缴义务人编码不能为空。", 1},
        {"913100000000000000", 0, "未下载到纳税人识别号【913100000000000000】的企业信息。", 2},
        // A ticket the tax server did not issue.
        {"", 1, taxsim::TCompanyRegistry::TicketRefused, 3},
    };
    for (const auto& c : cases) {
        auto request = F.Request(c.Nsrsbh);
        request->SetRegisteType(c.Kind);
        if (c.Kind == 1) request->SetLoginParam("T-unknown");
        rtl::Ref<IKjywrInfo> company;
        F.Manager().RegisteCompany(request.Get(), nullptr, company);
        EXPECT_FALSE(company) << c.Nsrsbh;
        EXPECT_EQ(F.Error(), c.Error) << c.Nsrsbh;
        EXPECT_EQ(F.Registry.Requests().size(), c.Requests) << c.Nsrsbh;
    }
    EXPECT_EQ(F.Manager().GetAllCompanies()->GetCount(), 1);
    EXPECT_EQ(Text("SELECT COUNT(1) FROM KJYWRXXB"), "1");
}

TEST_F(CompanyRegisteTest, ARemovedCompanyRegisteredAgainKeepsItsIdAndItsRecord) {
    auto a = F.Registe(TCompanyFlowEnv::NsrsbhA);
    auto b = F.Registe(TCompanyFlowEnv::NsrsbhB);
    ASSERT_TRUE(a && b) << F.Error();
    ASSERT_TRUE(F.Manager().UnRegisteCompany(a.Get())) << F.Error();
    EXPECT_FALSE(a->GetYXBZ());
    EXPECT_EQ(F.Manager().GetValidCompanies()->GetCount(), 1);
    EXPECT_EQ(F.Manager().GetAllCompanies()->GetCount(), 2);
    EXPECT_EQ(F.Portal->Deleted, std::vector<std::string>{TCompanyFlowEnv::NsrsbhA});
    EXPECT_EQ(Text("SELECT YXBZ FROM KJYWRXXB WHERE KJYWRID = 0"), "0");
    // Removed already: nothing to remove.
    EXPECT_FALSE(F.Manager().UnRegisteCompany(a.Get()));
    EXPECT_EQ(F.Error(), "无效的扣缴义务人信息。");

    auto again = F.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(again) << F.Error();
    EXPECT_EQ(again.Get(), a.Get());
    EXPECT_EQ(again->GetKJYWRID(), 0);
    EXPECT_TRUE(again->GetYXBZ());
    EXPECT_EQ(F.Manager().GetAllCompanies()->GetCount(), 2);
    EXPECT_EQ(Text("SELECT COUNT(1) FROM KJYWRXXB WHERE KJYWRID = 0 AND YXBZ = 1"), "1");
    EXPECT_TRUE(F.Env.Logged("更新企业：原ID【0】，原税号【91310101MA1FL0001X】"));
}

TEST_F(CompanyRegisteTest, RemovalKeepsTheCompanysDataForARegistrationAgain) {
    auto a = F.Registe(TCompanyFlowEnv::NsrsbhA);
    auto b = F.Registe(TCompanyFlowEnv::NsrsbhB);
    ASSERT_TRUE(a && b) << F.Error();
    // Persons, wage rows, declarations: every table that keeps rows per company.
    const auto tables = CompanyTables();
    ASSERT_GT(tables.size(), 10u);
    for (const auto& table : tables) {
        SeedRow(table, 0);
        SeedRow(table, 1);
    }

    // A store that cannot write the flag: the company stays valid and the store's reason is given.
    F.Env.Exec("CREATE TRIGGER Refuse BEFORE UPDATE ON KJYWRXXBMFB BEGIN SELECT RAISE(ABORT, "
               "'refused'); END");
    EXPECT_FALSE(F.Manager().UnRegisteCompany(a.Get()));
    EXPECT_EQ(F.Error(), "保存扣缴义务人信息失败。");
    EXPECT_TRUE(a->GetYXBZ());
    EXPECT_EQ(Text("SELECT YXBZ FROM KJYWRXXBMFB WHERE KJYWRID = 0"), "1");
    EXPECT_EQ(F.Manager().GetValidCompanies()->GetCount(), 2);
    EXPECT_TRUE(F.Portal->Deleted.empty());
    F.Env.Exec("DROP TRIGGER Refuse");

    ASSERT_TRUE(F.Manager().UnRegisteCompany(a.Get())) << F.Error();
    EXPECT_TRUE(F.Env.Logged("注销企业：ID【0】，税号【91310101MA1FL0001X】"));
    EXPECT_EQ(Text("SELECT COUNT(1) FROM KJYWRXXB WHERE KJYWRID = 0"), "1");
    EXPECT_EQ(Text("SELECT COUNT(1) FROM KJYWRXXBMFB WHERE KJYWRID = 0 AND YXBZ = 0"), "1");
    for (const auto& table : tables) {
        EXPECT_EQ(RowsOf(table, 0), 1) << table;
        EXPECT_EQ(RowsOf(table, 1), 1) << table;
    }

    // Registered again, the company has its record and id back and finds its rows.
    auto again = F.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(again) << F.Error();
    EXPECT_EQ(again.Get(), a.Get());
    EXPECT_EQ(again->GetKJYWRID(), 0);
    EXPECT_EQ(Text("SELECT COUNT(1) FROM KJYWRXXBMFB WHERE KJYWRID = 0 AND YXBZ = 1"), "1");
    for (const auto& table : tables) EXPECT_EQ(RowsOf(table, 0), 1) << table;
}

TEST_F(CompanyRegisteTest, SavingTakesOnlyTheFieldsTheSettingsEdit) {
    auto a = F.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << F.Error();
    EXPECT_EQ(F.Manager().SaveCompany(
                  a.Get(), "KJYWRMC=甲公司新名;\"LXDH=010 6666\";DJXH=999;KJYWRID=7;NOSUCH=1"),
              0)
        << F.Error();
    EXPECT_EQ(a->GetKJYWRMC(), "甲公司新名");
    EXPECT_EQ(a->GetLXDH(), "010 6666");
    EXPECT_EQ(a->GetDJXH(), TCompanyFlowEnv::DjxhA);
    EXPECT_EQ(a->GetKJYWRID(), 0);
    EXPECT_EQ(Text("SELECT KJYWRMC || '/' || DH || '/' || DJXH FROM KJYWRXXB WHERE KJYWRID = 0"),
              std::string("甲公司新名/010 6666/") + TCompanyFlowEnv::DjxhA);

    // A record that is not the manager's is refused.
    auto stranger = framework::GetGlobalVars()->NewKjywrInfo();
    stranger->CopyFrom(a.Get());
    EXPECT_EQ(F.Manager().SaveCompany(stranger.Get(), "KJYWRMC=x"), -1);
    EXPECT_EQ(F.Error(), "无效的扣缴义务人，保存失败。");
}

TEST_F(CompanyRegisteTest, UpdateResultsFollowTheAssessedConfiguration) {
    auto a = F.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << F.Error();
    auto& manager = F.Manager();

    EXPECT_EQ(manager.UpdateCompanyInfo(a.Get(), "", nullptr), 0) << F.Error();
    EXPECT_EQ(F.Hdxx->Downloads, 1);
    // Once a day: the second update saves the company without downloading again.
    EXPECT_EQ(manager.UpdateCompanyInfo(a.Get(), "", nullptr), 0) << F.Error();
    EXPECT_EQ(F.Hdxx->Downloads, 1);
    EXPECT_TRUE(F.Env.Logged("当日已更新过核定信息，本次不再更新。"));

    // A failed download with nothing stored stops (3); with a stored rule set it goes on (-1).
    a->SetGXSJ(0);
    F.Hdxx->Result = -1;
    EXPECT_EQ(manager.UpdateCompanyInfo(a.Get(), "", nullptr), 3);
    EXPECT_EQ(F.Error(), "核定信息下载失败。");
    F.Env.Exec("INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX) VALUES (0, 'sdxxGz', '{}')");
    EXPECT_EQ(manager.UpdateCompanyInfo(a.Get(), "", nullptr), -1);

    // A network company without a registration number cannot be updated; the import names its
    // file.
    a->SetDJXH("");
    EXPECT_EQ(manager.UpdateCompanyInfo(a.Get(), "", nullptr), -1);
    EXPECT_EQ(F.Error(), "更新核定信息失败，企业登记序号为空。");
    F.Hdxx->Result = 0;
    EXPECT_EQ(manager.UpdateCompanyInfo(a.Get(), "MediaFile=/media/hd.dat;", nullptr), 0);
    EXPECT_EQ(F.Hdxx->Imports, std::vector<std::string>{"/media/hd.dat"});

    // Not one of the manager's records.
    auto stranger = framework::GetGlobalVars()->NewKjywrInfo();
    EXPECT_EQ(manager.UpdateCompanyInfo(stranger.Get(), "", nullptr), -1);
    EXPECT_EQ(F.Error(), "指定纳税人信息不存在。");
}

// Picks the company at `Index` of the offered list (none when negative) and counts the offers.
class TPicker : public rtl::TInterfacedObject<IDKDJCompanyPicker> {
public:
    std::string ClassName() const override { return "TPicker"; }
    void Pick(framework::IKjywrInfos* companies, rtl::Ref<IKjywrInfo>& company) override {
        ++Offers;
        Offered = companies->GetCount();
        company = Index >= 0 ? companies->GetInfo(Index) : nullptr;
    }
    int32_t Index = 0;
    int Offers = 0;
    int32_t Offered = 0;
};

TEST_F(CompanyRegisteTest, BranchesOfOneTaxNumberArePickedAndRegisteredOnceEach) {
    constexpr const char* Nsrsbh = "91310101MA1FL0009Z";
    for (const char* djxh : {"10013101000000000091", "10013101000000000092"}) {
        taxsim::TRegisteredCompany branch;
        branch.Nsrsbh = Nsrsbh;
        branch.Djxh = djxh;
        branch.Nsrmc = "分部门单位";
        branch.Fbmsbbabz = "1";
        F.Registry.AddCompany(branch);
    }
    auto& manager = F.Manager();
    EXPECT_FALSE(F.Registe(Nsrsbh));
    EXPECT_EQ(F.Error(), "系统错误，请联系服务提供商。");
    auto picker = rtl::MakeRef<TPicker>();
    manager.SetCompanyPicker(picker);
    picker->Index = -1;
    EXPECT_FALSE(F.Registe(Nsrsbh));
    EXPECT_EQ(F.Error(), "用户取消操作。");
    EXPECT_EQ(picker->Offered, 2);

    picker->Index = 0;
    auto first = F.Registe(Nsrsbh);
    ASSERT_TRUE(first) << F.Error();
    EXPECT_EQ(first->GetDJXH(), "10013101000000000091");
    // The same branch again is refused; the other one is a company of its own.
    EXPECT_FALSE(F.Registe(Nsrsbh));
    EXPECT_EQ(F.Error(), std::string("纳税人识别号【") + Nsrsbh + "】已存在，请勿重复注册。");
    picker->Index = 1;
    auto second = F.Registe(Nsrsbh);
    ASSERT_TRUE(second) << F.Error();
    EXPECT_EQ(second->GetDJXH(), "10013101000000000092");
    EXPECT_EQ(second->GetKJYWRID(), 1);
    EXPECT_EQ(manager.GetValidCompanies()->GetCount(), 2);

    // The desktop edition keeps one record per tax number.
    F.Env.Platform().EditionCode = "M9";
    const int offers = picker->Offers;
    EXPECT_FALSE(F.Registe(Nsrsbh));
    EXPECT_EQ(picker->Offers, offers);
}

TEST_F(CompanyRegisteTest, AHostHandingOverARegisteredCompanyGetsTheStoredOne) {
    auto a = F.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << F.Error();
    F.Registry.AddTicket("T-A", TCompanyFlowEnv::NsrsbhA, "TOKEN-A");
    F.Env.Platform().StartParams = "TICKET=T-A;";
    auto request = F.Manager().NewRegisteInfo();
    request->SetRegisteType(1);
    request->SetLoginParam("T-A");
    rtl::Ref<IKjywrInfo> company;
    F.Manager().RegisteCompany(request.Get(), nullptr, company);
    ASSERT_TRUE(company) << F.Error();
    EXPECT_EQ(company.Get(), a.Get());
    EXPECT_EQ(Text("SELECT COUNT(1) FROM KJYWRXXB"), "1");
}

TEST_F(CompanyRegisteTest, APaperCompanyIsMadeFromTheRequestWhenTheTaxServerIsSilent) {
    F.Manager();
    F.Server.Stop();
    auto request = F.Request("91310101MA1FL0003Q");
    request->SetSBMS(0);
    request->SetKJYWRMC("丙单位");
    rtl::Ref<IKjywrInfo> company;
    F.Manager().RegisteCompany(request.Get(), nullptr, company);
    ASSERT_TRUE(company) << F.Error();
    EXPECT_EQ(company->GetKJYWRMC(), "丙单位");
    EXPECT_EQ(company->GetSWDJZH(), "91310101MA1FL0003Q");
    EXPECT_EQ(company->GetSBMS(), 0);
    EXPECT_EQ(Text("SELECT KJYWRMC FROM KJYWRXXB WHERE KJYWRID = 0"), "丙单位");

    // A network company needs the answer; the clerk learns why none came.
    request->SetKJYWRBM("91310101MA1FL0004R");
    request->SetSBMS(1);
    F.Manager().RegisteCompany(request.Get(), nullptr, company);
    EXPECT_FALSE(company);
    EXPECT_EQ(F.Error(), "网络通信失败：无法连接服务器");
}

// Registered by its declaration password, a company the tax server knows no password of takes
// the one typed as its own: the clerk knows no other, and the first declaration asks for it.
// A company that has one must type it; a password against the rule is set nowhere.
TEST_F(CompanyRegisteTest, TheDeclarationPasswordTypedAtRegistrationBecomesTheCompanysOwn) {
    taxsim::TFileProtocol files{taxsim::TFileProtocolOptions{}};
    taxsim::TAccountChecks checks{F.Json, files, taxsim::TAccountCheckOptions{}};
    checks.Attach(F.Server);
    checks.AddAccount({.Djxh = TCompanyFlowEnv::DjxhA, .Nsrsbh = TCompanyFlowEnv::NsrsbhA});
    checks.AddAccount({.Djxh = TCompanyFlowEnv::DjxhB,
                       .Nsrsbh = TCompanyFlowEnv::NsrsbhB,
                       .Password = "Old#12345"});
    // Holds the digest of the password typed below, to compare with.
    checks.AddAccount({.Djxh = "typed", .Password = "Qa7pass2026"});
    F.SysConfig("IsRegCheckSBMM", "1");
    F.SysConfig("CheckSBMM", "1");
    // The token of the company logged in now stays its own.
    auto ca = framework::GetGlobalVars()->GetCAManager();
    ca->SetToken("TK-current");

    struct TCase {
        std::string Nsrsbh, Password, Error;
        std::vector<std::string> Actions;  // the password requests this registration sent
    } cases[] = {
        {TCompanyFlowEnv::NsrsbhA,
         "short1",
         "密码8-20位，由字母、数字和符号中的至少两种组成。",
         {"J030"}},
        {TCompanyFlowEnv::NsrsbhA, "Qa7pass2026", "", {"J030", "J031", "J118"}},
        // The token A's check got proves nothing of B's password.
        {TCompanyFlowEnv::NsrsbhB, "Wrong#123", "申报密码错误。", {"J030", "J118"}},
        {TCompanyFlowEnv::NsrsbhB, "Old#12345", "", {"J030", "J118"}},
    };
    size_t seen = 0;
    for (const auto& c : cases) {
        auto request = F.Request(c.Nsrsbh);
        request->SetSBMS(1);
        request->SetPassWord(c.Password);
        rtl::Ref<IKjywrInfo> company;
        F.Manager().RegisteCompany(request.Get(), nullptr, company);
        EXPECT_EQ(bool(company), c.Error.empty()) << c.Password;
        if (!c.Error.empty()) EXPECT_EQ(F.Error(), c.Error) << c.Password;
        std::vector<std::string> actions;
        const auto requests = checks.JsonRequests();
        for (size_t i = seen; i < requests.size(); ++i) actions.push_back(requests[i].Action);
        seen = requests.size();
        EXPECT_EQ(actions, c.Actions) << c.Password;
        if (c.Password == "short1")
            EXPECT_TRUE(checks.PasswordDigest(TCompanyFlowEnv::DjxhA).empty());
    }
    EXPECT_EQ(checks.PasswordDigest(TCompanyFlowEnv::DjxhA), checks.PasswordDigest("typed"));
    EXPECT_FALSE(checks.TokenOf(TCompanyFlowEnv::DjxhA).empty());
    EXPECT_FALSE(checks.TokenOf(TCompanyFlowEnv::DjxhB).empty());
    EXPECT_EQ(ca->GetToken(), "TK-current");
    EXPECT_EQ(Text("SELECT COUNT(1) FROM KJYWRXXB"), "2");
}

TEST_F(CompanyRegisteTest, TheSharedFileGivesEachClientFolderAKeyOfItsOwn) {
    // Another client folder listed first by a sibling installation.
    const std::string file = F.Manager().CommonCompanyFile();
    {
        rtl::TIniFile shared(file);
        shared.WriteString("PelmarPath_GS", "PelmarPath_GS1", "/elsewhere/UlvKHD/");
        shared.WriteString("PelmarPath_GS1", "OTHER", "DJXH=1;TIME=2020-01-01 00:00:00");
        shared.UpdateFile();
    }
    ASSERT_TRUE(F.Registe(TCompanyFlowEnv::NsrsbhA)) << F.Error();
    ASSERT_TRUE(F.Registe(TCompanyFlowEnv::NsrsbhB)) << F.Error();
    rtl::TIniFile shared(file);
    EXPECT_EQ(shared.ReadSection("PelmarPath_GS"),
              (std::vector<std::string>{"PelmarPath_GS1", "PelmarPath_GS2"}));
    EXPECT_EQ(shared.ReadSection("PelmarPath_GS2"),
              (std::vector<std::string>{TCompanyFlowEnv::NsrsbhA, TCompanyFlowEnv::NsrsbhB}));
    EXPECT_EQ(shared.ReadString("PelmarPath_GS1", "OTHER", ""), "DJXH=1;TIME=2020-01-01 00:00:00");
}

}  // namespace
}  // namespace admincore
