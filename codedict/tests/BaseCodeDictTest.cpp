#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "CodeDictTestEnv.h"
#include "codedict/f_RuleParsers.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

// A dictionary over the JSON rule set "gjhdqGz" (array "gzLb"), with an alias and a default code.
class TJsonDict : public TBaseCodeDict<ISYGSCodeDict> {
public:
    TJsonDict() : TBaseCodeDict("国家或地区", "gjhdqGz", "gjdm", "gjmc", "gjjc") {
        FTable.Aliases().AddValues("旧名称", {"02", "01"});
    }

protected:
    int32_t DoUpdateDict(int32_t) override { return PraseGzxx("gzLb"); }
    std::string GetDefaultCode() override { return "99"; }
};

// The base XML loader: occupations of type "1014", ext repeating the name.
class TXmlDict : public TBaseCodeDict<IXELICodeDict> {
public:
    TXmlDict() : TBaseCodeDict("职业", "1014", "Zydm", "Zymc") {}
};

class TExDict : public TBaseCodeDictEx<IBanksCodeDict> {
public:
    TExDict() : TBaseCodeDictEx("开户银行字典", "khyhGz") {}
};

class BaseCodeDictTest : public ::testing::Test {
protected:
    TCodeDictEnv Env;
};

// --- lookups

TEST_F(BaseCodeDictTest, LookupsIgnoreCaseAndFindTheLaterEntry) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "gjhdqGz", TCodeDictEnv::Fixture("lookup_rules.json"));
    auto dict = rtl::MakeRef<TJsonDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);

    struct Case {
        const char* What;
        std::function<std::string(IBaseCodeDict&)> Run;
        std::string Expected;
    };
    const Case cases[] = {
        {"name, other case, twice: later entry", [](auto& d) { return d.GetCodeByName("ALPHA"); },
         "03"},
        {"name", [](auto& d) { return d.GetCodeByName("BETA"); }, "02"},
        {"name absent", [](auto& d) { return d.GetCodeByName("gamma"); }, ""},
        {"name via alias: first value", [](auto& d) { return d.GetCodeByName("旧名称"); }, "02"},
        {"code in other case", [](auto& d) { return d.GetNameByCode("AB"); }, "Delta"},
        {"code absent", [](auto& d) { return d.GetNameByCode("09"); }, ""},
        {"number member as text", [](auto& d) { return d.GetNameByCode("156"); }, " 中国 "},
        {"ext", [](auto& d) { return d.GetExtByCode("02"); }, "BE"},
        {"null ext", [](auto& d) { return d.GetExtByCode("156"); }, ""},
        {"def: name", [](auto& d) { return d.GetCodeByNameDef("delta"); }, "ab"},
        {"def: ext", [](auto& d) { return d.GetCodeByNameDef("be"); }, "02"},
        {"def: alias", [](auto& d) { return d.GetCodeByNameDef("旧名称"); }, "02"},
        {"def: default", [](auto& d) { return d.GetCodeByNameDef("zzz"); }, "99"},
        {"name or ext: name", [](auto& d) { return d.GetCodeByNameOrExt("Delta"); }, "ab"},
        {"name or ext: ext", [](auto& d) { return d.GetCodeByNameOrExt("ga"); }, "03"},
        {"name or ext: code gives name", [](auto& d) { return d.GetCodeByNameOrExt("02"); },
         "beta"},
        {"name or ext: nothing", [](auto& d) { return d.GetCodeByNameOrExt("x"); }, ""},
        {"index of name", [](auto& d) { return std::to_string(d.IndexOfName("ALPHA")); }, "2"},
        {"index of code", [](auto& d) { return std::to_string(d.IndexOfCode("AB")); }, "3"},
        {"index of ext", [](auto& d) { return std::to_string(d.IndexOfExt("ga")); }, "2"},
        {"index absent", [](auto& d) { return std::to_string(d.IndexOfCode("zz")); }, "-1"},
        {"codes text", [](auto& d) { return d.GetCodesText(); }, "01\r\n02\r\n03\r\nab\r\n156\r\n"},
        {"exts text", [](auto& d) { return d.GetExtsText(); }, "AL\r\nBE\r\nGA\r\nDE\r\n\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Run(*dict), c.Expected) << c.What;
}

TEST_F(BaseCodeDictTest, EmptyDictionaryAnswersEmpty) {
    auto dict = rtl::MakeRef<TXmlDict>();
    EXPECT_EQ(dict->GetCodesText(), "");
    EXPECT_EQ(dict->GetCodeByNameDef("x"), "");
    EXPECT_EQ(dict->IndexOfName(""), -1);
    EXPECT_EQ(dict->GetDictName(), "职业");
    EXPECT_EQ(dict->GetLxID(), "1014");
}

TEST(CodeListTest, SingleEntryTextAndReAddedText) {
    TCodeList list;
    list.Add("A");
    EXPECT_EQ(list.Text(), "A\r\n");
    list.Add("b");
    list.Add("a");
    EXPECT_EQ(list.IndexOf("A"), 2);
    EXPECT_EQ(list.Item(5), "");
    list.Clear();
    EXPECT_EQ(list.IndexOf("a"), -1);
}

// --- the JSON rule source and loader

TEST_F(BaseCodeDictTest, JsonRuleSetOfTheAgentOrTheLatestOfAnyAgent) {
    auto rules = [](const char* code) {
        return std::string(R"({"gzLb":[{"gjdm":")") + code + R"(","gjmc":"n"}]})";
    };
    Env.AddRuleSet(TCodeDictEnv::Agent, "gjhdqGz", rules("own"), "2020-01-01 00:00:00");
    Env.AddRuleSet(20, "gjhdqGz", rules("newest"), "2024-05-01 00:00:00");
    Env.AddRuleSet(21, "gjhdqGz", rules("older"), "2023-05-01 00:00:00");
    Env.AddRuleSet(22, "xlGz", rules("other"));

    struct Case {
        int32_t Agent;
        int32_t Result;
        std::string Codes;
    };
    const Case cases[] = {
        {TCodeDictEnv::Agent, 0, "own\r\n"},  // its own row, though older
        {30, 0, "newest\r\n"},                // no row at all: the newest of the type
        {22, -1, ""},                         // rows, but the type was not issued to it
    };
    for (const auto& c : cases) {
        Env.SetAgent(c.Agent);
        auto dict = rtl::MakeRef<TJsonDict>();
        EXPECT_EQ(dict->UpdateDict(0), c.Result) << c.Agent;
        EXPECT_EQ(dict->GetCodesText(), c.Codes) << c.Agent;
    }
    EXPECT_TRUE(Env.Logged("字典未下发！"));
    // A rule set not issued is a normal state, not a failure.
    EXPECT_FALSE(Env.LoggedError("字典未下发！"));
}

TEST_F(BaseCodeDictTest, JsonRuleSetWithoutTheArrayLeavesTheDictionaryEmpty) {
    struct Case {
        const char* Text;
        int32_t Result;
    };
    const Case cases[] = {
        {R"({"gzLb":[]})", 0},
        {R"({"other":[{"gjdm":"1"}]})", -1},
        {R"({"gzLb":{"gjdm":"1"}})", -1},
        {R"([{"gjdm":"1"}])", -1},
        {"not json", -1},
        {"", -1},
    };
    auto dict = rtl::MakeRef<TJsonDict>();
    for (const auto& c : cases) {
        Env.AddRuleSet(TCodeDictEnv::Agent, "gjhdqGz", R"({"gzLb":[{"gjdm":"old"}]})");
        ASSERT_EQ(dict->UpdateDict(0), 0);
        Env.AddRuleSet(TCodeDictEnv::Agent, "gjhdqGz", c.Text);
        EXPECT_EQ(dict->UpdateDict(0), c.Result) << c.Text;
        EXPECT_EQ(dict->GetCodesText(), "") << c.Text;
    }
}

TEST_F(BaseCodeDictTest, ValidityFlagSelectsAndTrimsEntries) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "khyhGz", TCodeDictEnv::Fixture("valid_rules.json"));
    auto dict = rtl::MakeRef<TExDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "1\r\n4\r\n");
    EXPECT_EQ(dict->GetNamesText(), "中国银行\r\n农业银行\r\n");
    EXPECT_EQ(dict->GetExtsText(), "中国银行\r\n农业银行\r\n");
    EXPECT_EQ(dict->GetValidCodesText(), "1\r\n4\r\n");
    EXPECT_EQ(dict->IndexOfValidName("农业银行"), 1);
    EXPECT_EQ(dict->IndexOfValidCode("2"), -1);
    EXPECT_EQ(dict->IndexOfCode("3"), -1);

    dict->Clear();
    EXPECT_EQ(dict->GetValidNamesText(), "");
    EXPECT_EQ(dict->GetCodesText(), "");
}

TEST(JsonTextTest, MembersAsText) {
    const auto row = nlohmann::json::parse(R"({"s":" a ","i":12,"f":1.5,"b":true,"n":null})");
    EXPECT_EQ(JsonText(row, "s"), " a ");
    EXPECT_EQ(JsonText(row, "i"), "12");
    EXPECT_EQ(JsonText(row, "f"), "1.5");
    EXPECT_EQ(JsonText(row, "b"), "true");
    EXPECT_EQ(JsonText(row, "n"), "");
    EXPECT_EQ(JsonText(row, "missing"), "");
    EXPECT_EQ(JsonText(nlohmann::json::array(), "s"), "");
}

// --- the XML rule source and loader

TEST_F(BaseCodeDictTest, XmlRowsUnderRecordWithExtRepeatingTheName) {
    Env.AddXmlRule(TCodeDictEnv::Agent, "1014", TCodeDictEnv::Fixture("occupations.xml"));
    auto dict = rtl::MakeRef<TXmlDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "10000\r\n20000\r\n30000\r\n");
    EXPECT_EQ(dict->GetExtByCode("20000"), "专业技术人员");
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);
}

TEST_F(BaseCodeDictTest, XmlFileOfTheAgentWinsOverNewerFilesOfOthers) {
    auto file = [](const char* code) {
        return std::string(R"(<C><Record><Row Zydm=")") + code + R"(" Zymc="n"/></Record></C>)";
    };
    Env.AddXmlRule(TCodeDictEnv::Agent, "1014", file("own-old"), "2020-01-01 00:00:00");
    Env.AddXmlRule(TCodeDictEnv::Agent, "1014", file("own"), "2021-01-01 00:00:00");
    Env.AddXmlRule(20, "1014", file("newest"), "2024-01-01 00:00:00");
    Env.AddXmlRule(21, "1014", file("older"), "2023-01-01 00:00:00");

    struct Case {
        int32_t Agent;
        std::string Codes;
    };
    for (const Case& c : {Case{TCodeDictEnv::Agent, "own\r\n"}, Case{30, "newest\r\n"}}) {
        Env.SetAgent(c.Agent);
        auto dict = rtl::MakeRef<TXmlDict>();
        EXPECT_EQ(dict->UpdateDict(0), 0);
        EXPECT_EQ(dict->GetCodesText(), c.Codes) << c.Agent;
    }
}

TEST_F(BaseCodeDictTest, XmlFileMissingOrUnreadable) {
    struct Case {
        const char* What;
        const char* Xml;  // nullptr: no file
        int32_t Code;
        std::string Message;
    };
    const std::string missing = "编码字典[职业]配置文件不存在！";
    const std::string invalid = "编码字典[职业]配置文件解析出错，请检查您的配置信息是否正确！";
    const Case cases[] = {
        {"no file", nullptr, 2000005, missing},
        {"blank file", "  \r\n ", 2000005, missing},
        {"not XML", "<C><Record>", 2000006, invalid},
        {"no Record", "<C><Row Zydm='1' Zymc='a'/></C>", 2000006, invalid},
        {"Record below another element", "<C><X><Record><Row Zydm='1' Zymc='a'/></Record></X></C>",
         2000006, invalid},
        {"no Row", "<C><Record><Item Zydm='1' Zymc='a'/></Record></C>", 2000006, invalid},
    };
    for (const auto& c : cases) {
        Env.Exec("DELETE FROM PZB");
        if (c.Xml) Env.AddXmlRule(TCodeDictEnv::Agent, "1014", c.Xml);
        auto dict = rtl::MakeRef<TXmlDict>();
        EXPECT_EQ(dict->UpdateDict(0), -1) << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), c.Code) << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), c.Message) << c.What;
        EXPECT_EQ(dict->GetCodesText(), "") << c.What;
    }
}

TEST_F(BaseCodeDictTest, XmlRowWithoutAnAttributeKeepsTheRowsBeforeIt) {
    Env.AddXmlRule(TCodeDictEnv::Agent, "1014",
                   "<C><Record><Row Zydm='1' Zymc='a'/><Row Zydm='2'/><Row Zydm='3' Zymc='c'/>"
                   "</Record></C>");
    auto dict = rtl::MakeRef<TXmlDict>();
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "1\r\n");
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind("[TBaseCodeDict.DoUpdateDict]", 0), 0u);

    // A reload clears the error with the lists.
    Env.Exec("DELETE FROM PZB");
    Env.AddXmlRule(TCodeDictEnv::Agent, "1014", "<C><Record><Row Zydm='9' Zymc='z'/></Record></C>");
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "9\r\n");
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);
}

TEST_F(BaseCodeDictTest, XmlEntitiesOfADocumentTypeAreNotExpanded) {
    Env.AddXmlRule(TCodeDictEnv::Agent, "1014",
                   "<!DOCTYPE C [<!ENTITY e SYSTEM \"file:///etc/passwd\"><!ENTITY n \"x\">]>"
                   "<C><Record><Row Zydm='1' Zymc='&e;&n;&amp;'/></Record></C>");
    auto dict = rtl::MakeRef<TXmlDict>();
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetNameByCode("1"), "&e;&n;&");
}

TEST_F(BaseCodeDictTest, NoMainConnectionFailsTheLoad) {
    Env.Platform().Connections.clear();
    auto dict = rtl::MakeRef<TXmlDict>();
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_NE(dict->GetErrorInfo()->GetErrorMsg().find("数据库连接不存在！"), std::string::npos);
}

}  // namespace
}  // namespace codedict
