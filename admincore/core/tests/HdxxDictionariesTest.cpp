/*
 * Sends one simulated tax-server answer with 27 rule sets through TDKDJHdxxDownLoader and then
 * asks the code dictionaries for values out of it. The fixture ties the simulated configuration to
 * the server and gives the downloaded company and the current company the same id, which joins the
 * stored rows to the lookups. The one test depends on its order: a lookup on an empty store, the
 * first download, the probes kind by kind, then a second download that a database trigger stops
 * partway, after which the first answer must still be in force.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "CompanyFlowEnv.h"
#include "admincore/core/f_DKDJDownLoaders.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_JZDZCodeDict.h"
#include "taxsim/AssessedConfig.h"

// After an assessed-configuration download the code dictionaries answer from the rule sets it
// stored: one dictionary per rule kind.
namespace admincore::testenv {
namespace {

using codedict::ICodeDictService;

// A rule set of each kind as the tax authority issues it (members beside "md5").
const char* const Rules[][2] = {
    {"sdxxGz", R"({"sdxxLb":[]})"},
    {"ssxdGz", R"({"xdnrxxLb":[{"xdnrdm":"01","xdnrmc":"股息条款","yxbz":"Y","xybz":"Y"}]})"},
    {"gjhdqGz", R"({"gjhdqxxLb":[{"gjdm":"156","gjmc":"中华人民共和国","gjjc":"中国"},
        {"gjdm":"158","gjmc":"台湾","gjjc":"台湾"},{"gjdm":"840","gjmc":"美利坚合众国","gjjc":"美国"}]})"},
    {"zyxxGz", R"({"zyxxLB":[{"zy_dm":"1","zymc":"负责人","lbbz":"1","xybz":"Y"}]})"},
    {"pjgzxxGz", R"({"ypjgzLb":[{"yxqq":"20180101","yxqz":"99991231","pjgz":"6000"}]})"},
    {"jcfyxxGz", R"({"yycyfyfjjcsLb":[{"yxqq":"20110901","yxqz":"20180930","fykcs":"1300"}]})"},
    {"syjkbxxxGz", R"({"kjsdsbgbLb":[{"yxqq":"20170701","yxqz":"99991231","bqkcje":"200"}]})"},
    {"gjjxxGz", R"({"sxjeLb":[{"yxqq":"20180101","yxqz":"99991231","je":"2800"}]})"},
    {"zzlxGz", R"({"gzLb":[]})"},
    {"jmxxGz", R"({"jmxxLb":[{"jmsxdm":"SXA031900001","jmsxmc":"残疾减征","jmxzLb":[
        {"jmxzdm":"0005011","jmxzmc":"残疾人减征","yxbz":"Y"}]}]})"},
    {"shcaGz", R"({"content":"CERT"})"},
    {"zdgsxxGz", R"({"zdgsxxLb":[{"djxh":"10013100001430001272","zgswjgdm":"13101010000",
        "zgswjgmc":"上海分局"}]})"},
    {"njxxGz", R"({"njsxLb":[{"yxqq":"20180101","yxqz":"99991231","njsx":"900"}]})"},
    {"xlGz", R"({"gzLb":[{"dm":"20","mc":"大学本科","xybz":"Y"}]})"},
    {"jzdzGz", R"({"gzLb":[{"jc":"1","sjdm":"","dm":"130000","mc":"河北省","xybz":"Y"},
        {"jc":"2","sjdm":"130000","dm":"130100","mc":"石家庄市","xybz":"Y"},
        {"jc":"3","sjdm":"130100","dm":"130102","mc":"长安区","xybz":"Y"}]})"},
    {"jdxzGz", R"({"gzLb":[{"xzqhszdm":"130102","dm":"130102001","mc":"建北街道","xybz":"Y"}]})"},
    {"dztxfsGz", R"({"gzLb":[{"dm":"20","mc":"QQ","xybz":"Y"}]})"},
    {"khyhGz", R"({"gzLb":[{"dm":"102","mc":"中国工商银行","xybz":"Y"}]})"},
    {"nsrgxGz", R"({"gzLb":[]})"},
    {"zxkcdmGz", R"({"gzLb":[{"dm":"01","mc":"子女教育","xybz":"Y"}]})"},
    {"xtcsGz", R"({"gzLb":[{"dm":"smdlkg","mc":"扫码登录开关","ywlxdm":"01","nr":"Y"}]})"},
    {"sjyjdGz", R"({"gzLb":[]})"},
    {"jmxxyhGz", R"({"jmxxLb":[{"jmsxdm":"A01","jmsxmc":"残疾减征","jmlx":"1","sdxmdm":"0100",
        "jmxzLb":[{"jmxzdm":"X1","jmxzmc":"性质一","yxbz":"Y"}]}]})"},
    {"fwlxGz", R"({"gzLb":[]})"},
    {"fwzslxGz", R"({"gzLb":[]})"},
    {"dkfsGz", R"({"gzLb":[]})"},
    {"jxjylxGz", R"({"gzLb":[]})"},
};

class HdxxDictionariesTest : public ::testing::Test {
protected:
    // Company is an object of its own, apart from the one GetKjywrInfo returns, so the id 7 has to
    // be set on both: the download gets Company, while the lookups go by the current one. Its
    // NSRSBH and DJXH values are the ones the answer's qyxx section carries later.
    HdxxDictionariesTest() {
        Config.Attach(F.Server);
        F.Manager();
        Company = framework::GetGlobalVars()->NewKjywrInfo();
        Company->SetKJYWRID(7);
        Company->SetKJYWRBM(TCompanyFlowEnv::NsrsbhA);
        Company->SetDJXH(TCompanyFlowEnv::DjxhA);
        // The dictionaries read the rule sets of the current company.
        framework::GetGlobalVars()->GetKjywrInfo()->SetKJYWRID(7);
    }

    TCompanyFlowEnv F;
    // Built from F.Json, so F must stay declared above it: members are initialized in the order of
    // their declaration.
    taxsim::TAssessedConfig Config{F.Json};
    rtl::Ref<framework::IKjywrInfo> Company;
};

TEST_F(HdxxDictionariesTest, EachKindReachesItsDictionary) {
    // Before any download the rule-set dictionaries have nothing issued.
    auto service = codedict::GetCodeDictService();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->GetXTCSCodeDict()->GetNameByCode("smdlkg"), "");

    nlohmann::json rules = nlohmann::json::object();
    for (const auto& [kind, text] : Rules) {
        rules[kind] = nlohmann::json::parse(text);
        // Gives each kind a value of its own, such as md5-khyhGz. The kinds all end in Gz, which
        // the query near the end uses to count the rows written by the first download.
        rules[kind]["md5"] = std::string("md5-") + kind;
    }
    const nlohmann::json qyxx = {
        {"jcxx", {{"nsrsbh", TCompanyFlowEnv::NsrsbhA}, {"djxh", TCompanyFlowEnv::DjxhA}}},
        {"kzxx", nlohmann::json::object()}};
    Config.SetData(TCompanyFlowEnv::DjxhA, nlohmann::json{{"qyxx", qyxx}, {"gzwj", rules}}.dump());
    TDKDJHdxxDownLoader download;
    ASSERT_EQ(download.DoDownLoad(Company.Get(), nullptr), 0)
        << download.GetErrorInfo()->GetErrorMsg();

    using TProbe = std::function<std::string(ICodeDictService&)>;
    // Each probe runs in the loop below, under the trace of its kind. Seven of the 27 kinds have
    // no probe. For sdxxGz the list sent is empty, so the name of 0101 does not come from that
    // list; for zzlxGz, also empty, the probe checks just that UpdateDict(0) returns 0.
    struct TCase {
        const char* Kind;
        TProbe Probe;
        std::string Expected;
    } cases[] = {
        {"sdxxGz", [](ICodeDictService& s) { return s.GetSDXMCodeDict()->GetNameByCode("0101"); },
         "正常工资薪金"},
        {"ssxdGz",
         [](ICodeDictService& s) { return s.GetJMXXCodeDict()->GetTreatyContentNamesText(); },
         "股息条款\r\n"},
        {"gjhdqGz", [](ICodeDictService& s) { return s.GetGJDQCodeDict()->GetNameByCode("840"); },
         "美利坚合众国"},
        {"zyxxGz", [](ICodeDictService& s) { return s.GetZIYECodeDict()->GetCodeByName("负责人"); },
         "1"},
        {"pjgzxxGz",
         [](ICodeDictService& s) {
             // The month picks the row by its validity: 201905 lies between 20180101 and 99991231,
             // so 6000 is taken, and ToString(2) adds the two decimals.
             return s.GetZHCSCodeDict()->GetDDZGPJGZBySDYF("201905").ToString(2);
         },
         "6000.00"},
        {"gjjxxGz",
         [](ICodeDictService& s) {
             return s.GetZHCSCodeDict()->GetZYKCGJJBySDYF("201905").ToString(2);
         },
         "2800.00"},
        {"jcfyxxGz",
         [](ICodeDictService& s) {
             // Asks for 201709, not 201905 as the neighbouring probes do, because this row ends at
             // 20180930; the earlier month lies inside its range and gives 1300.
             return s.GetZHCSCodeDict()->GetYYCYFYFJJCSBySDYF("201709").ToString(2);
         },
         "1300.00"},
        {"syjkbxxxGz",
         [](ICodeDictService& s) {
             return s.GetZHCSCodeDict()->GetSYJKBXSX_KJSDSBGB().ToString(2);
         },
         "200.00"},
        {"njxxGz",
         [](ICodeDictService& s) {
             return s.GetZHCSCodeDict()->GetZYKCNJBySDYF("201905").ToString(2);
         },
         "900.00"},
        {"zzlxGz",
         [](ICodeDictService& s) { return std::to_string(s.GetZZLXCodeDict()->UpdateDict(0)); },
         "0"},
        {"jmxxGz", [](ICodeDictService& s) { return s.GetJMXXCodeDict()->GetItemCodesText(); },
         "SXA031900001\r\n"},
        {"zdgsxxGz",
         [](ICodeDictService& s) { return s.GetZDGXHLFJXXCodeDict()->GetTaxOfficeNamesText(); },
         "上海分局\r\n"},
        {"xlGz", [](ICodeDictService& s) { return s.GetXELICodeDict()->GetNameByCode("20"); },
         "大学本科"},
        {"jzdzGz",
         [](ICodeDictService& s) {
             // The address tree is built by a worker of its own.
             auto dict = s.GetJZDZCodeDict();
             // WaitForRefresh is called on the concrete class, hence the cast, which throws if the
             // service hands out another type. Without the wait the list could be read before the
             // tree is ready. The jdxzGz probe below asks the same dictionary without waiting, so
             // it must stay after this one.
             dynamic_cast<codedict::TJZDZCodeDict&>(*dict).WaitForRefresh();
             return dict->GetProvincesNameList();
         },
         "河北省\r\n"},
        {"jdxzGz",
         [](ICodeDictService& s) {
             // Walks the names down to a code: 河北省 is 130000, 石家庄市 below it is 130100, 长安区 below
             // that is 130102, and the one street whose xzqhszdm is 130102 has the code 130102001.
             return s.GetJZDZCodeDict()->GetStreetsCodeList("河北省", "石家庄市", "长安区");
         },
         "130102001\r\n"},
        {"dztxfsGz", [](ICodeDictService& s) { return s.GetDZTXFSCodeDict()->GetNameByCode("20"); },
         "QQ"},
        {"khyhGz", [](ICodeDictService& s) { return s.GetBanksCodeDict()->GetNameByCode("102"); },
         "中国工商银行"},
        {"zxkcdmGz",
         [](ICodeDictService& s) { return s.GetTaxDeductCodeDict()->GetNameByCode("01"); },
         "子女教育"},
        {"xtcsGz", [](ICodeDictService& s) { return s.GetXTCSCodeDict()->GetNameByCode("smdlkg"); },
         "扫码登录开关"},
        {"jmxxyhGz",
         [](ICodeDictService& s) { return s.GetJMXXYHCodeDict()->GetJMSXDMList(0, "0100"); },
         "A01\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        EXPECT_EQ(c.Probe(*service), c.Expected);
    }

    // A later download that fails on its 20th rule set leaves every rule set of the first one,
    // and the dictionaries keep answering from them.
    auto command = framework::GlobalVarsMainDB()->NewCommand();
    // Fires on UPDATE and not on INSERT, so it catches the rewriting of the row that the first
    // download left. RAISE(ABORT) makes that statement fail, which the download has to report as
    // -1.
    command->SetSQL(
        "CREATE TRIGGER refuse_20th BEFORE UPDATE ON PZB_NEW WHEN NEW.LXID='zxkcdmGz' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_TRUE(command->Execute()) << command->GetLastError();
    // One shared value that differs from each stored one and does not end in Gz, so a row kept
    // from the second download would drop out of the count below.
    for (auto& [kind, rule] : rules.items()) rule["md5"] = "md5-later";
    rules["khyhGz"]["gzLb"][0]["mc"] = "已改名";  // the 18th, saved before the refusal
    Config.SetData(TCompanyFlowEnv::DjxhA, nlohmann::json{{"qyxx", qyxx}, {"gzwj", rules}}.dump());
    EXPECT_EQ(download.DoDownLoad(Company.Get(), nullptr), -1);
    auto query = framework::GlobalVarsMainDB()->NewQuery();
    ASSERT_TRUE(
        query->OpenSQL("SELECT COUNT(*) FROM PZB_NEW WHERE KJYWRID=7 AND MD5BM LIKE 'md5-%Gz'"));
    // 27 is the number of entries in Rules. A row lost or overwritten by the failed download would
    // lower it, and the number must follow when a kind is added to the table.
    EXPECT_EQ(query->GetRecord()->Field(0)->AsString(), "27");
    // Refreshes the dictionaries before the last lookup, so that the old bank name is not merely
    // one still held in memory from the probes.
    EXPECT_EQ(service->UpdateAllDict(0), 0);
    EXPECT_EQ(service->GetBanksCodeDict()->GetNameByCode("102"), "中国工商银行");
}

}  // namespace
}  // namespace admincore::testenv
