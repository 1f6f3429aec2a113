#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "ClientFolder.h"
#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_YWCSCodeDict.h"
#include "CodeDictTestEnv.h"
#include "buildpaths/BuildPaths.h"

namespace codedict {
namespace {

using testenv::TClientFolder;
using testenv::TCodeDictEnv;

class YWCSCodeDictTest : public ::testing::Test {
protected:
    TCodeDictEnv Env;
};

TEST_F(YWCSCodeDictTest, ServiceHandsOutEachDictionaryWithItsNameAndType) {
    TClientFolder client(Env);
    auto service = GetCodeDictService();
    struct Case {
        std::function<rtl::Ref<ICodeDict>()> Get;
        const char* Name;
        const char* LxID;
    };
    const Case cases[] = {
        {[&] { return rtl::Query<ICodeDict>(service->GetYWCSCodeDict()); }, "业务参数", "1017"},
        {[&] { return rtl::Query<ICodeDict>(service->GetHYCodeDict()); }, "行业", "1012"},
        {[&] { return rtl::Query<ICodeDict>(service->GetFollowHelpCodeDict()); }, "跟随式帮助", ""},
        {[&] { return rtl::Query<ICodeDict>(service->GetFDFSCodeDict()); }, "雇主负担方式", "X001"},
        {[&] { return rtl::Query<ICodeDict>(service->GetJZNSCodeDict()); }, "在华居住年数", "X002"},
    };
    for (const auto& c : cases) {
        auto dict = c.Get();
        ASSERT_TRUE(dict) << c.Name;
        EXPECT_EQ(dict->GetDictName(), c.Name);
        EXPECT_EQ(dict->GetLxID(), c.LxID);
    }
    EXPECT_EQ(service->GetFDFSCodeDict()->GetReportCode("2"), "04");
    // Not refreshed after a download.
    auto burden = service->GetFDFSCodeDict();
    burden->Clear();
    ASSERT_EQ(service->UpdateAllDict(0), 0);
    EXPECT_EQ(service->GetFDFSCodeDict()->GetCodesText(), "");
}

// --- business parameters

TEST_F(YWCSCodeDictTest, BusinessParametersOfTheRuleFile) {
    struct Case {
        const char* Xml;  // nullptr: no rule file
        int32_t Result;
        int32_t ErrorCode;
        const char* XZCFSBJG;
        const char* SFYXLSGZ;
        const char* BDSXSJ;
    };
    const Case cases[] = {
        {"<YWCS><XZCFSBJG>30</XZCFSBJG><SFYXLSGZ>Y</SFYXLSGZ><BDSXSJ>15</BDSXSJ></YWCS>", 0, 1,
         "30", "Y", "15"},
        {"<YWCS><XZCFSBJG>30</XZCFSBJG></YWCS>", 0, 1, "30", "-1", "-1"},
        {"<YWCS><SFYXLSGZ>Y</SFYXLSGZ></YWCS>", -1, ErrorCodeRuleInvalid, "", "", ""},
        {"not xml", -1, ErrorCodeRuleInvalid, "", "", ""},
        {nullptr, -1, ErrorCodeRuleMissing, "", "", ""},
    };
    for (const auto& c : cases) {
        Env.Exec("DELETE FROM PZB");
        if (c.Xml) Env.AddXmlRule(TCodeDictEnv::Agent, "1017", c.Xml);
        auto dict = rtl::MakeRef<TYWCSCodeDict>();
        const std::string what = c.Xml ? c.Xml : "none";
        EXPECT_EQ(dict->UpdateDict(0), c.Result) << what;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), c.ErrorCode) << what;
        EXPECT_EQ(dict->GetXZCFSBJG(), c.XZCFSBJG) << what;
        EXPECT_EQ(dict->GetSFYXLSGZ(), c.SFYXLSGZ) << what;
        EXPECT_EQ(dict->GetBDSXSJ(), c.BDSXSJ) << what;
    }
}

TEST_F(YWCSCodeDictTest, IndustriesReadTheirRuleFile) {
    Env.AddXmlRule(TCodeDictEnv::Agent, "1012",
                   R"(<Root><Record><Row Hydm="0111" Hymc="稻谷种植"/></Record></Root>)");
    auto dict = rtl::MakeRef<THYCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetNameByCode("0111"), "稻谷种植");
}

// --- follow-along help

constexpr const char* HelpFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<FollowHelp>
  <Item Caption="姓名" PropName="XM" Hint="填写证件上的姓名。"/>
  <Item Caption="工资姓名" PropName="GZ_XM" Hint="工资表中的姓名。"/>
  <Item Caption="是否残疾" PropName="SFCJ" Hint="通用提示">
    <Area XZQHDM="44" Hint="省级提示"/>
    <Area XZQHDM="4403" Hint="市级提示"/>
    <Area XZQHDM="3501" Hint="他市提示"/>
  </Item>
  <Item Caption="备注" PropName="BZ" Hint="其他事项。">
    <Area XZQHDM="" Hint="不该采用"/>
  </Item>
  <Item Caption="自定义列1" PropName="ZDYL1" Hint="自定义"/>
</FollowHelp>
)";

class FollowHelpTest : public YWCSCodeDictTest {
protected:
    void SetUp() override {
        Env.Platform().CurrentXZQHDM = "440305000";
        TClientFolder::Write(File, HelpFile);
    }

    TClientFolder Client{Env};
    std::filesystem::path File = Client.Configs() / TFollowHelpCodeDict::FileName;
    rtl::Ref<TFollowHelpCodeDict> Dict = rtl::MakeRef<TFollowHelpCodeDict>();
};

TEST_F(FollowHelpTest, HintsByPropertyWithPrefixAndRegion) {
    EXPECT_EQ(Dict->HintByPropName("XM", ""), "");  // not loaded yet
    ASSERT_EQ(Dict->UpdateDict(0), 0);
    struct Case {
        const char* Prop;
        const char* Prefix;
        const char* Hint;
    };
    const Case cases[] = {
        {"XM", "", "填写证件上的姓名。"},
        {"XM", "GZ", "工资表中的姓名。"},    // the prefixed entry first
        {"XM", "JJ", "填写证件上的姓名。"},  // else the property's own
        {"SFCJ", "", "市级提示"},            // both regional children apply: the later wins
        {"BZ", "", "其他事项。"},            // a child without a region never applies
        {"XX", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dict->HintByPropName(c.Prop, c.Prefix), c.Hint) << c.Prop << "/" << c.Prefix;
    }
    EXPECT_EQ(Dict->GetExtByCode("SFCJ"), "是否残疾");
    EXPECT_EQ(Dict->GetCodeByNameOrExt("备注"), "BZ");
}

TEST_F(FollowHelpTest, RegionWithoutRegionalHints) {
    Env.Platform().CurrentXZQHDM = "110101";
    ASSERT_EQ(Dict->ReLoadDict(File.string()), 0);
    EXPECT_EQ(Dict->HintByPropName("SFCJ", ""), "通用提示");
}

TEST_F(FollowHelpTest, UserColumnsAreRePointedAndSaved) {
    ASSERT_EQ(Dict->UpdateDict(0), 0);
    EXPECT_EQ(Dict->SetPropNameByCaption("自定义列1", "ZDYL_SRE"), 0);
    EXPECT_EQ(Dict->SetPropNameByCaption("姓名", "NAME"), 0);  // not a user column: kept
    EXPECT_EQ(Dict->SetPropNameByCaption("未知", "X"), -1);
    EXPECT_EQ(Dict->GetCodesText(), "XM\r\nGZ_XM\r\nSFCJ\r\nBZ\r\nZDYL_SRE\r\n");

    ASSERT_EQ(Dict->Save(), 0);
    auto reloaded = rtl::MakeRef<TFollowHelpCodeDict>();
    ASSERT_EQ(reloaded->ReLoadDict(File.string()), 0);
    EXPECT_EQ(reloaded->GetCodeByNameOrExt("自定义列1"), "ZDYL_SRE");
    EXPECT_EQ(reloaded->HintByPropName("ZDYL_SRE", ""), "自定义");
    // The regional children stay in the file.
    EXPECT_EQ(reloaded->HintByPropName("SFCJ", ""), "市级提示");
}

TEST_F(FollowHelpTest, MissingFileAndSavingWithoutAFile) {
    std::filesystem::remove(File);
    EXPECT_EQ(Dict->UpdateDict(0), -1);
    EXPECT_TRUE(Env.Logged("[TFollowHelpCodeDict.ReLoadDict]"));
    EXPECT_EQ(Dict->HintByPropName("XM", ""), "");

    auto fresh = rtl::MakeRef<TFollowHelpCodeDict>();
    EXPECT_EQ(fresh->Save(), -1);
}

TEST_F(FollowHelpTest, ShippedHelpFileLoads) {
    std::filesystem::copy_file(buildpaths::SourcePath("data/FollowHelp.xml"), File,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(Dict->UpdateDict(0), 0);
    EXPECT_GT(Dict->IndexOfCode("ZDYL1"), 0);
    EXPECT_EQ(Dict->HintByPropName("SFCJ", "").empty(), false);
    for (const auto& code : rtl::Split(Dict->GetCodesText(), "\r\n")) {
        if (code.empty()) continue;
        EXPECT_FALSE(Dict->GetNameByCode(code).empty()) << code;
        EXPECT_FALSE(Dict->GetExtByCode(code).empty()) << code;
    }
}

// --- who bears the tax, years of residence

TEST_F(YWCSCodeDictTest, BurdenMethodsByIncomeItem) {
    auto dict = rtl::MakeRef<TFDFSCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    struct Case {
        const char* Item;
        const char* Codes;
        const char* Names;
        const char* ShortNames;
    };
    const Case cases[] = {
        {"0101", "0\r\n1\r\n2\r\n3\r\n",
         "自行负担\r\n雇主全额负担\r\n雇主定额负担\r\n雇主比例负担\r\n",
         "自行负担\r\n全额负担\r\n定额负担\r\n比例负担\r\n"},
        {"0401", "0\r\n1\r\n", "自行负担\r\n雇主全额负担\r\n", "自行负担\r\n全额负担\r\n"},
        {"0103", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n",
         "自行负担\r\n雇主全额负担\r\n雇主定额负担\r\n雇主比例负担\r\n雇主负担超原国税额\r\n"
         "实发收入\r\n应纳税额\r\n",
         "自行负担\r\n全额负担\r\n定额负担\r\n比例负担\r\n超原居住国税款\r\n"},
        {"0600", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dict->GetCodesByItem(c.Item), c.Codes) << c.Item;
        EXPECT_EQ(dict->GetNamesByItem(c.Item), c.Names) << c.Item;
        EXPECT_EQ(dict->GetShortNamesByItem(c.Item), c.ShortNames) << c.Item;
    }
    struct Report {
        const char* Code;
        const char* ReportCode;
    };
    const Report reports[] = {{"0", "01"}, {"1", "02"}, {"2", "04"}, {"3", "03"},
                              {"4", "05"}, {"5", "06"}, {"6", "07"}, {"7", ""}};
    for (const auto& r : reports) EXPECT_EQ(dict->GetReportCode(r.Code), r.ReportCode) << r.Code;
    EXPECT_EQ(dict->GetSFSRName(), "实发收入");
    EXPECT_EQ(dict->GetCYGSECode(), "4");
    EXPECT_EQ(dict->GetExtsText(),
              "自行负担\r\n全额负担\r\n定额负担\r\n比例负担\r\n超原居住国税款\r\n");
    dict->Clear();
    EXPECT_EQ(dict->GetReportCode("0"), "");
}

TEST_F(YWCSCodeDictTest, BurdenMethodsByTheIncomeItemsName) {
    // The income items are built in; their dictionary needs its rule set to be issued.
    Env.AddRuleSet(TCodeDictEnv::Agent, "sdxxGz", R"({"sdxxLb":[]})");
    auto items = GetCodeDictService()->GetSDXMCodeDict();
    ASSERT_TRUE(items);
    const std::string labour = items->GetNameByCode("0401");
    const std::string wage = items->GetNameByCode("0101");
    ASSERT_FALSE(labour.empty());
    ASSERT_FALSE(wage.empty());
    auto dict = rtl::MakeRef<TFDFSCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetNamesByItem(labour), "自行负担\r\n雇主全额负担\r\n");
    EXPECT_EQ(dict->GetCodesByItem(wage), "0\r\n1\r\n2\r\n3\r\n");
}

TEST_F(YWCSCodeDictTest, YearsOfResidence) {
    auto dict = rtl::MakeRef<TJZNSCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "0.00\r\n1.00\r\n5.00\r\n6.00\r\n");
    EXPECT_EQ(dict->GetExtsText(), "不满1年\r\n满1年不满5年\r\n满5年不满6年\r\n超过6年\r\n");
    using TGetter = std::string (IJZNSCodeDict::*)();
    const std::pair<TGetter, const char*> cases[] = {
        {&IJZNSCodeDict::GetBNYCode, "0.00"}, {&IJZNSCodeDict::GetBNYName, "不满1年"},
        {&IJZNSCodeDict::GetMYNCode, "1.00"}, {&IJZNSCodeDict::GetMWNName, "满5年不满6年"},
        {&IJZNSCodeDict::GetCLNCode, "6.00"}, {&IJZNSCodeDict::GetCLNName, "超过6年"},
    };
    IJZNSCodeDict& years = *dict;
    for (const auto& [get, expected] : cases) {
        EXPECT_EQ((years.*get)(), expected);
        // Each fixed code and name is also an entry of the list.
        EXPECT_GE(std::max(dict->IndexOfCode(expected), dict->IndexOfName(expected)), 0);
    }
}

}  // namespace
}  // namespace codedict
