#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ClientFolder.h"
#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "CodeDictTestEnv.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"
#include "buildpaths/BuildPaths.h"

namespace codedict {
namespace {

using testenv::TClientFolder;
using testenv::TCodeDictEnv;

constexpr const char* Countries = R"({"gjhdqxxLb":[
    {"gjdm":"156","gjmc":"中华人民共和国","gjjc":"中国"},
    {"gjdm":"840","gjmc":"美利坚合众国","gjjc":"美国"},
    {"gjdm":"446","gjmc":"中国澳门特别行政区","gjjc":"中国澳门"},
    {"gjdm":"158","gjmc":"台湾","gjjc":"台湾"},
    {"gjdm":"344","gjmc":"中国香港特别行政区","gjjc":"中国香港"},
    {"gjdm":"392","gjmc":"日本国","gjjc":"日本"}]})";

// An XML rule file of `rows` ("Row" elements).
std::string XmlRule(const std::string& rows) {
    return "<?xml version=\"1.0\"?><Root><Record>" + rows + "</Record></Root>";
}

class SimpleCodeDictsTest : public ::testing::Test {
protected:
    TCodeDictEnv Env;
};

// --- the service

TEST_F(SimpleCodeDictsTest, ServiceHandsOutEachDictionaryWithItsNameAndType) {
    // Downloaded rule sets decide for the first builds.
    Env.AddRuleSet(TCodeDictEnv::Agent, "gjhdqGz", Countries);
    auto service = GetCodeDictService();
    struct Case {
        std::function<rtl::Ref<ICodeDict>()> Get;
        const char* Name;
        const char* LxID;
    };
    const Case cases[] = {
        {[&] { return rtl::Query<ICodeDict>(service->GetGJDQCodeDict()); }, "国家或地区",
         "gjhdqGz"},
        {[&] { return rtl::Query<ICodeDict>(service->GetBIZHCodeDict()); }, "币种", "1015"},
        {[&] { return rtl::Query<ICodeDict>(service->GetSYGSCodeDict()); }, "外籍人员适用公式",
         "9001"},
        {[&] { return rtl::Query<ICodeDict>(service->GetZIWUCodeDict()); }, "职务", "9002"},
        {[&] { return rtl::Query<ICodeDict>(service->GetZIYECodeDict()); }, "职业", "zyxxGz"},
        {[&] { return rtl::Query<ICodeDict>(service->GetDJLXCodeDict()); }, "登记注册类型", "1011"},
        {[&] { return rtl::Query<ICodeDict>(service->GetXDSLCodeDict()); }, "协定税率", "ssxdGz"},
        {[&] { return rtl::Query<ICodeDict>(service->GetZFJGCodeDict()); }, "总分机构对照表",
         "1025"},
        {[&] { return rtl::Query<ICodeDict>(service->GetZSPMCodeDict()); }, "征收品目", "1023"},
        {[&] { return rtl::Query<ICodeDict>(service->GetNSRZTCodeDict()); }, "纳税人状态", "9003"},
        {[&] { return rtl::Query<ICodeDict>(service->GetNSRXBCodeDict()); }, "性别", "9004"},
        {[&] { return rtl::Query<ICodeDict>(service->GetZIFDCodeDict()); }, "支付地", "9005"},
        {[&] { return rtl::Query<ICodeDict>(service->GetSIFUCodeDict()); }, "是否", "9006"},
        {[&] { return rtl::Query<ICodeDict>(service->GetXZQHDMCodeDict()); }, "行政区划代码",
         "9007"},
    };
    for (const auto& c : cases) {
        auto dict = c.Get();
        ASSERT_TRUE(dict) << c.Name;
        EXPECT_EQ(dict->GetDictName(), c.Name);
        EXPECT_EQ(dict->GetLxID(), c.LxID);
    }
    // Each answers for its own identity, loaded once by the getter.
    EXPECT_TRUE(rtl::Query<IGJDQCodeDict>(service->GetGJDQCodeDict()));
    EXPECT_TRUE(rtl::Query<ISIFUCodeDict>(service->GetSIFUCodeDict()));
    EXPECT_EQ(service->GetGJDQCodeDict()->GetChinaName(), "中国");
    EXPECT_EQ(service->GetXDSLCodeDict()->IndexOfRate("0707", "7.50", "202401"), 3);
}

TEST_F(SimpleCodeDictsTest, UpdateAllDictRefreshesTheKeptListsOnly) {
    auto service = GetCodeDictService();
    struct Case {
        const char* What;
        std::function<rtl::Ref<IBaseCodeDict>()> Get;
        bool Refreshed;
    };
    const Case cases[] = {
        {"SYGS", [&] { return rtl::Query<IBaseCodeDict>(service->GetSYGSCodeDict()); }, true},
        {"ZIWU", [&] { return rtl::Query<IBaseCodeDict>(service->GetZIWUCodeDict()); }, true},
        {"NSRZT", [&] { return rtl::Query<IBaseCodeDict>(service->GetNSRZTCodeDict()); }, false},
        {"NSRXB", [&] { return rtl::Query<IBaseCodeDict>(service->GetNSRXBCodeDict()); }, false},
        {"ZIFD", [&] { return rtl::Query<IBaseCodeDict>(service->GetZIFDCodeDict()); }, false},
    };
    for (const auto& c : cases) c.Get()->Clear();
    auto rates = service->GetXDSLCodeDict();
    ASSERT_EQ(service->UpdateAllDict(0), 0);
    for (const auto& c : cases) {
        EXPECT_EQ(c.Get()->GetCodesText().empty(), !c.Refreshed) << c.What;
    }
    // The treaty rates are dropped and made again on the next call.
    EXPECT_NE(service->GetXDSLCodeDict().Get(), rates.Get());
}

// --- countries and regions

TEST_F(SimpleCodeDictsTest, CountriesAreasByCertificateKind) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "gjhdqGz", Countries);
    auto dict = rtl::MakeRef<TGJDQCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);

    EXPECT_EQ(dict->GetChinaName(), "中国");
    EXPECT_EQ(dict->GetHongKongName(), "中国香港");
    EXPECT_EQ(dict->GetMacaoName(), "中国澳门");
    EXPECT_EQ(dict->GetTaiwanName(), "中国台湾");  // the rule set's short name is replaced
    EXPECT_EQ(dict->GetExtByCode("158"), "中国台湾");
    EXPECT_EQ(dict->GetNameByCode("158"), "台湾");
    EXPECT_EQ(dict->GetCodeByNameDef("中国台湾"), "158");

    struct Case {
        const char* Zzlx;
        const char* Areas;
    };
    const Case cases[] = {
        {"210", "中国澳门\r\n中国香港\r\n"},
        {"237", "中国澳门\r\n中国香港\r\n"},
        {"208", "美国\r\n日本\r\n"},
        {"233", "美国\r\n日本\r\n"},
        {"201", "中国\r\n美国\r\n中国澳门\r\n中国台湾\r\n中国香港\r\n日本\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(dict->GetAreasByZzlx(c.Zzlx), c.Areas) << c.Zzlx;

    for (const char* code : {"156", "344", "446"}) EXPECT_TRUE(dict->IsSpecialAreaCode(code));
    EXPECT_FALSE(dict->IsSpecialAreaCode("158"));
    EXPECT_TRUE(dict->IsSpecialAreaName("中国香港特别行政区"));
    EXPECT_FALSE(dict->IsSpecialAreaName("台湾"));
}

TEST_F(SimpleCodeDictsTest, CountriesWithoutTaiwanFailToLoad) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "gjhdqGz",
                   R"({"gjhdqxxLb":[{"gjdm":"156","gjmc":"中华人民共和国","gjjc":"中国"}]})");
    auto dict = rtl::MakeRef<TGJDQCodeDict>();
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_TRUE(dict->GetErrorInfo()->GetErrorMsg().starts_with("[TGJDQCodeDict.DoUpdateDict]"));
    EXPECT_EQ(dict->GetNameByCode("156"), "中华人民共和国");
}

// --- rule files of PZB

TEST_F(SimpleCodeDictsTest, RuleFileListsReadTheirOwnColumns) {
    struct Case {
        std::function<rtl::Ref<IBaseCodeDict>()> Make;
        const char* LxID;
        const char* Row;
        const char* Code;
        const char* Name;
    };
    const Case cases[] = {
        {[] { return rtl::Query<IBaseCodeDict>(rtl::MakeRef<TBIZHCodeDict>()); }, "1015",
         R"(<Row Bzdm="156" Bzmc=" 人民币 "/><Row Bzdm="840" Bzmc="美元"/>)", "156", "人民币"},
        {[] { return rtl::Query<IBaseCodeDict>(rtl::MakeRef<TDJLXCodeDict>()); }, "1011",
         R"(<Row Djzclxdm="110" Djzclxmc="国有企业"/>)", "110", "国有企业"},
        {[] { return rtl::Query<IBaseCodeDict>(rtl::MakeRef<TZSPMCodeDict>()); }, "1023",
         R"(<Row Zspmdm="101060100" Zspmmc="工资薪金所得"/>)", "101060100", "工资薪金所得"},
    };
    for (const auto& c : cases) {
        Env.AddXmlRule(TCodeDictEnv::Agent, c.LxID, XmlRule(c.Row));
        auto dict = c.Make();
        ASSERT_EQ(dict->UpdateDict(0), 0) << c.LxID;
        EXPECT_EQ(dict->GetNameByCode(c.Code), c.Name) << c.LxID;
        EXPECT_EQ(dict->GetCodeByName(c.Name), c.Code) << c.LxID;
    }
    auto currencies = rtl::MakeRef<TBIZHCodeDict>();
    ASSERT_EQ(currencies->UpdateDict(0), 0);
    EXPECT_EQ(currencies->GetRMBCode(), "156");
    EXPECT_EQ(currencies->GetRMBName(), "人民币");
}

TEST_F(SimpleCodeDictsTest, BranchOfficesTakeTheValidRows) {
    auto row = [](const char* valid, const char* code, const char* name) {
        return std::string("<Row><YXBZ>") + valid + "</YXBZ><BTFDWBH>" + code +
               "</BTFDWBH><BTFDWMC>" + name + "</BTFDWMC></Row>";
    };
    Env.AddXmlRule(
        TCodeDictEnv::Agent, "1025",
        XmlRule(row("Y", "B01", "一分公司") + row("n", "B02", "二分公司") +
                row("y", " B03 ", "三分公司") + "<Row><YXBZ>Y</YXBZ><BTFDWBH>B04</BTFDWBH></Row>" +
                row("Y", "B05", "五分公司")));
    auto dict = rtl::MakeRef<TZFJGCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    // The row without a name ends the walk; the rows before it stay.
    EXPECT_EQ(dict->GetCodesText(), "B01\r\nB03\r\n");
    EXPECT_TRUE(dict->IsLoaded());
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_TRUE(dict->GetErrorInfo()->GetErrorMsg().starts_with("[TZFJGCodeDict.DoUpdateDict]"));
}

TEST_F(SimpleCodeDictsTest, BranchOfficesWithoutOrWithAnUnreadableRuleFile) {
    auto dict = rtl::MakeRef<TZFJGCodeDict>();
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_FALSE(dict->IsLoaded());
    EXPECT_EQ(dict->GetCodesText(), "");

    Env.AddXmlRule(TCodeDictEnv::Agent, "1025", "<Root><Record/></Root>");
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_FALSE(dict->IsLoaded());
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), ErrorCodeRuleInvalid);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(),
              "编码字典[总分机构对照表]配置文件解析出错，请检查您的配置信息是否正确！");
}

TEST_F(SimpleCodeDictsTest, OfficeCodeOfTheAgentIsNeededOnlyWhenTheTableIsLoaded) {
    Env.AddXmlRule(TCodeDictEnv::Agent, "1025",
                   XmlRule("<Row><YXBZ>Y</YXBZ><BTFDWBH>B01</BTFDWBH><BTFDWMC>一</BTFDWMC></Row>"));
    auto agent = framework::GetGlobalVars()->GetKjywrInfo();
    struct Case {
        bool Load;
        const char* KJYWRBM;
        const char* SWDJZH;
        const char* XSJGDM;
        bool Needed;
    };
    const Case cases[] = {
        {true, "K1", "S1", "", true}, {true, "K1", "S1", "X1", false}, {true, "", "S1", "", false},
        {true, "K1", "", "", false},  {false, "K1", "S1", "", false},  // never loaded
    };
    for (const auto& c : cases) {
        auto dict = rtl::MakeRef<TZFJGCodeDict>();
        if (c.Load) {
            ASSERT_EQ(dict->UpdateDict(0), 0);
        }
        agent->SetKJYWRBM(c.KJYWRBM);
        agent->SetSWDJZH(c.SWDJZH);
        agent->SetXSJGDM(c.XSJGDM);
        EXPECT_EQ(dict->CheckNeedUpdateXSJGDM(), c.Needed)
            << c.Load << c.KJYWRBM << "/" << c.SWDJZH << "/" << c.XSJGDM;
    }
}

// --- built-in lists

TEST_F(SimpleCodeDictsTest, BuiltInLists) {
    struct Case {
        rtl::Ref<IBaseCodeDict> Dict;
        const char* Codes;
        const char* Names;
        const char* Exts;
    };
    const Case cases[] = {
        {rtl::Query<IBaseCodeDict>(rtl::MakeRef<TSYGSCodeDict>()), "0\r\n1\r\n2\r\n3\r\n4\r\n",
         "公式(1) 不超过90天或183天\r\n公式(2) 超过90天或183天但不满1年\r\n"
         "公式(3) 满1年不超过5年(外籍高管满90或183天不超过5年)\r\n公式(4) 居住满5年以上\r\n"
         "公式(5) 外籍高管不超过90天或183天\r\n",
         "公式一\r\n公式二\r\n公式三\r\n公式四\r\n公式五\r\n"},
        {rtl::Query<IBaseCodeDict>(rtl::MakeRef<TZIWUCodeDict>()), "1\r\n3\r\n", "高层\r\n普通\r\n",
         "高层\r\n普通\r\n"},
        {rtl::Query<IBaseCodeDict>(rtl::MakeRef<TNSRZTCodeDict>()), "0\r\n1\r\n",
         "正常\r\n非正常\r\n", "正常\r\n非正常\r\n"},
        {rtl::Query<IBaseCodeDict>(rtl::MakeRef<TNSRXBCodeDict>()), "-1\r\n1\r\n2\r\n",
         "－请选择－\r\n男\r\n女\r\n", "－请选择－\r\n男\r\n女\r\n"},
        {rtl::Query<IBaseCodeDict>(rtl::MakeRef<TZIFDCodeDict>()), "1\r\n2\r\n3\r\n",
         "境内支付\r\n境外支付\r\n境内、外同时支付\r\n", "境内\r\n境外\r\n境内外\r\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.Dict->UpdateDict(0), 0) << c.Dict->GetDictName();
        EXPECT_EQ(c.Dict->GetCodesText(), c.Codes) << c.Dict->GetDictName();
        EXPECT_EQ(c.Dict->GetNamesText(), c.Names) << c.Dict->GetDictName();
        EXPECT_EQ(c.Dict->GetExtsText(), c.Exts) << c.Dict->GetDictName();
    }
    EXPECT_TRUE(Env.Logged("更新编码字典[性别] 类型ID[9004]"));
    EXPECT_TRUE(Env.Logged("TZIWUCodeDict.DoUpdateDict"));
}

TEST_F(SimpleCodeDictsTest, FormulaAliasPositionsAndPlacesOfPayment) {
    auto formulas = rtl::MakeRef<TSYGSCodeDict>();
    ASSERT_EQ(formulas->UpdateDict(0), 0);
    EXPECT_EQ(formulas->GetCodeByName("公式(3) 满1年但不超过5年"), "2");
    EXPECT_EQ(formulas->GetCodeByName("公式(4) 居住满5年以上"), "3");

    auto positions = rtl::MakeRef<TZIWUCodeDict>();
    ASSERT_EQ(positions->UpdateDict(0), 0);
    EXPECT_EQ(positions->GetZCCode(), "2");  // though the list has no "2"
    EXPECT_EQ(positions->GetZCName(), "中层");
    EXPECT_EQ(positions->GetNameByCode("2"), "");
    EXPECT_EQ(positions->GetGCCode(), "1");
    EXPECT_EQ(positions->GetPTName(), "普通");

    auto places = rtl::MakeRef<TZIFDCodeDict>();
    ASSERT_EQ(places->UpdateDict(0), 0);
    EXPECT_EQ(places->GetJNCode(), "1");
    EXPECT_EQ(places->GetJNName(), "境内支付");
    EXPECT_EQ(places->GetJWCode(), "2");
    EXPECT_EQ(places->GetJWName(), "境外支付");
    EXPECT_EQ(places->GetJNWCode(), "3");
    EXPECT_EQ(places->GetJNWName(), "境内、外同时支付");
}

// --- occupations

TEST_F(SimpleCodeDictsTest, OccupationsFormATwoLevelTree) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "zyxxGz", R"({"zyxxLB":[
        {"zy_dm":"2","zymc":"专业技术人员","lbbz":"1","xybz":"Y"},
        {"zy_dm":"1","zymc":" 负责人 ","lbbz":"1","xybz":"Y"},
        {"zy_dm":"3","zymc":"专业技术人员","lbbz":"1"},
        {"zy_dm":"4","zymc":"办事人员","lbbz":"1"},
        {"zy_dm":"0","zymc":"办事人员","lbbz":"1"},
        {"zy_dm":"","zymc":"无代码","lbbz":"1"},
        {"zy_dm":"21","zymc":"工程技术人员","lbbz":"2"},
        {"zy_dm":"22","zymc":"教学人员","lbbz":"2"},
        {"zy_dm":"23","zymc":"教学人员","lbbz":"2"},
        {"zy_dm":"11","zymc":"企业负责人","lbbz":"2"},
        {"zy_dm":"91","zymc":"军人","lbbz":"2"},
        {"zy_dm":"5","zymc":"其他","lbbz":"3"}]})");
    auto dict = rtl::MakeRef<TZIYECodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);

    // A name seen again keeps the smaller code; other levels are dropped.
    EXPECT_EQ(dict->GetCodesText(), "2\r\n1\r\n0\r\n");
    EXPECT_EQ(dict->GetNamesText(), "专业技术人员\r\n负责人\r\n办事人员\r\n");
    EXPECT_EQ(dict->GetChildCodesText("专业技术人员"), "21\r\n22\r\n");
    EXPECT_EQ(dict->GetChildNamesText("专业技术人员"), "工程技术人员\r\n教学人员\r\n");
    EXPECT_EQ(dict->GetChildCodesText("负责人"), "11\r\n");
    EXPECT_EQ(dict->GetChildCodeByName("专业技术人员", "教学人员"), "22");
    EXPECT_EQ(dict->GetChildNameByCode("1", "11"), "企业负责人");
    EXPECT_EQ(dict->GetChildNameByCode("1", "21"), "");
    EXPECT_EQ(dict->GetSecondCodeByName("教学人员"), "22");
    // Its code's first character names no first-level entry: outside the tree.
    EXPECT_EQ(dict->GetSecondCodeByName("军人"), "91");
    for (const char* name : {"专业技术人员", "负责人", "办事人员"}) {
        EXPECT_EQ(dict->GetChildNamesText(name).find("军人"), std::string::npos);
    }
}

TEST_F(SimpleCodeDictsTest, OccupationsWithoutTheirRuleSet) {
    auto dict = rtl::MakeRef<TZIYECodeDict>();
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_TRUE(Env.Logged("字典未下发！"));
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);

    Env.AddRuleSet(TCodeDictEnv::Agent, "zyxxGz", R"({"zyxx":[]})");
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_EQ(dict->GetCodesText(), "");
}

// --- treaty rates

TEST_F(SimpleCodeDictsTest, TreatyRatesByItem) {
    auto dict = rtl::MakeRef<TXDSLCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    struct Case {
        const char* Item;
        const char* Rate;
        int32_t Index;
    };
    const Case cases[] = {
        {"0707", "7.50", 3},  {"0707", "0.00", 0},  {"0600", "7.50", 3}, {"0600", "25.00", 9},
        {"0799", "20.00", 7}, {"0707", "6.00", -1}, {"0101", "5.00", 0},  // no entry: 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dict->IndexOfRate(c.Item, c.Rate, "202401"), c.Index) << c.Item << " " << c.Rate;
    }
    EXPECT_EQ(dict->GetRatesCommaText("0600", ""),
              "5.00,6.00,7.00,7.50,8.00,9.00,10.00,12.50,15.00,25.00");
    EXPECT_EQ(dict->GetRatesText("0701", "201901"),
              "0.00\r\n5.00\r\n7.00\r\n7.50\r\n8.00\r\n10.00\r\n15.00\r\n20.00\r\n");
    EXPECT_EQ(dict->GetRatesText("0101", "201901"), "");
    dict->Clear();
    EXPECT_EQ(dict->GetRatesCommaText("0600", ""), "");
}

// --- administrative divisions

TEST_F(SimpleCodeDictsTest, DivisionsFromTheReportsFolder) {
    TClientFolder client(Env);
    TClientFolder::Write(client.Reports() / TXZQHDMCodeDict::FileName,
                         "\xEF\xBB\xBF"
                         "4400广东省\r\n4403深圳市 \r\n\r\n1100北京市\r\n1101市辖区\r\n");
    auto dict = rtl::MakeRef<TXZQHDMCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "4400\r\n4403\r\n1100\r\n1101\r\n");
    EXPECT_EQ(dict->GetExtByCode("4403"), "深圳市");
    struct Case {
        const char* Code;
        const char* FullName;
    };
    const Case cases[] = {
        {"4403", "广东省  深圳市"}, {"440305", "广东省  深圳市"}, {"4400", "广东省  广东省"},
        {"4499", "广东省"},         {"1101", "北京市  市辖区"},   {"9901", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(dict->GetFullNameByCode(c.Code), c.FullName) << c.Code;
}

TEST_F(SimpleCodeDictsTest, DivisionsWithoutTheirFileAndTheShippedList) {
    TClientFolder client(Env);
    auto dict = rtl::MakeRef<TXZQHDMCodeDict>();
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "");

    // The shipped list: every division belongs to a province of the list, no code twice.
    std::filesystem::copy_file(buildpaths::SourcePath("data/CantonCode4.txt"),
                               client.Reports() / TXZQHDMCodeDict::FileName);
    ASSERT_EQ(dict->UpdateDict(0), 0);
    const auto& codes = rtl::Split(dict->GetCodesText(), "\r\n");
    int32_t count = 0;
    for (const auto& code : codes) {
        if (code.empty()) continue;
        ++count;
        ASSERT_EQ(code.size(), 4u) << code;
        EXPECT_EQ(dict->IndexOfCode(code), count - 1) << code;
        EXPECT_GE(dict->IndexOfCode(code.substr(0, 2) + "00"), 0) << code;
        EXPECT_FALSE(dict->GetNameByCode(code).empty()) << code;
    }
    EXPECT_GT(count, 300);
    EXPECT_EQ(dict->GetFullNameByCode("4403"), "广东省  深圳市");
    EXPECT_EQ(dict->GetFullNameByCode("8100"), "香港特别行政区  香港特别行政区");
}

// --- yes and no

TEST_F(SimpleCodeDictsTest, YesNoWords) {
    auto dict = rtl::MakeRef<TSIFUCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    struct Case {
        const char* Text;
        int Value;
    };
    const Case cases[] = {
        {"Y", 1},    {"是", 1},     {"Yes", 1}, {"e", 1},  // a part of "Yes" counts
        {"确定", 1}, {"No", 0},     {"否", 0},  {"Cancel", 0},
        {"错误", 0}, {"y", -1},  // case counts
        {"", -1},    {"maybe", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dict->GetYesNoValue(c.Text), c.Value) << c.Text;
        EXPECT_EQ(dict->GetYesNoValueInt(c.Text), c.Value) << c.Text;
    }
    EXPECT_EQ(dict->GetTextByValue(1), "是");
    EXPECT_EQ(dict->GetTextByValue(0), "否");
    EXPECT_EQ(dict->GetTextByValue(7), "－请选择－");
    EXPECT_EQ(dict->GetTextByValueText("0"), "否");
    EXPECT_EQ(dict->GetTextByValueText("x"), "－请选择－");
    EXPECT_EQ(dict->GetTextByValueText(""), "");
    EXPECT_EQ(dict->GetValuesText(), "-1\r\n1\r\n0\r\n");
    EXPECT_EQ(dict->GetAllText(), "－请选择－\r\n是\r\n否\r\n");
    EXPECT_EQ(dict->GetNamesText(), "是\r\n否\r\n");
    EXPECT_EQ(dict->GetName(), "是否");

    dict->SetYesText("有");
    dict->SetNoText("无");
    dict->SetSelectText("");
    EXPECT_EQ(dict->GetAllText(), "\r\n有\r\n无\r\n");
}

}  // namespace
}  // namespace codedict
