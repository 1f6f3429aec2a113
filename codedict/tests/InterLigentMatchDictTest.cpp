#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ClientFolder.h"
#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_InterLigentMatchDict.h"
#include "CodeDictTestEnv.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"

namespace codedict {
namespace {

using testenv::TClientFolder;
using testenv::TCodeDictEnv;

constexpr const char* Section = "WageImport";

constexpr const char* ItemsFile = R"(<?xml version="1.0"?>
<Items>
  <Item FieldName="GH" BaseCaption="EmpNo"><Ex ExCaption="Staff ID"/></Item>
  <Item FieldName="XM" BaseCaption="姓名"><Ex ExCaption="员工姓名"/><Ex ExCaption="名字"/></Item>
  <Item FieldName="SRE" BaseCaption="收入额"><Ex ExCaption="本期收入"/><Ex ExCaption="收入"/></Item>
  <Item FieldName="MSSD" BaseCaption="免税收入"/>
  <Item BaseCaption="无字段"/>
</Items>
)";

class InterLigentMatchDictTest : public ::testing::Test {
protected:
    void SetUp() override { TClientFolder::Write(File, ItemsFile); }

    // A new dictionary over the items file, with the section's user captions applied.
    rtl::Ref<TInterLigentMatchDict> Load() {
        auto dict = rtl::MakeRef<TInterLigentMatchDict>();
        EXPECT_EQ(dict->SetUserSection(Section), 1);
        EXPECT_TRUE(dict->LoadFromFile(File.string()));
        return dict;
    }
    rtl::Ref<framework::IUserConfig> UserConfig() {
        return framework::GetGlobalVars()->GetUserConfig();
    }

    TCodeDictEnv Env;
    TClientFolder Client{Env};
    std::filesystem::path File = Client.Configs() / "WageItems.xml";
};

TEST_F(InterLigentMatchDictTest, ServiceHandsOutAnEmptyDictionary) {
    auto dict = GetCodeDictService()->GetInterLigentMatchDict();
    ASSERT_TRUE(dict);
    EXPECT_TRUE(rtl::Query<IInterLigentMatchDict>(dict));
    EXPECT_EQ(dict->GetCount(), 0);
    EXPECT_EQ(GetCodeDictService()->GetInterLigentMatchDict().Get(), dict.Get());
}

TEST_F(InterLigentMatchDictTest, ItemsOfTheFile) {
    auto dict = Load();
    ASSERT_EQ(dict->GetCount(), 5);
    auto item = dict->GetItem(2);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetFieldName(), "SRE");
    EXPECT_EQ(item->GetBaseCaption(), "收入额");
    EXPECT_EQ(item->GetExCaptionsText(), "本期收入\r\n收入\r\n");
    EXPECT_EQ(item->GetUserCaption(), "");
    EXPECT_EQ(dict->GetItem(4)->GetFieldName(), "");
    EXPECT_FALSE(dict->GetItem(5));
    EXPECT_FALSE(dict->GetItem(-1));
    EXPECT_EQ(dict->GetItemByFieldName("XM").Get(), dict->GetItem(1).Get());
    EXPECT_FALSE(dict->GetItemByFieldName("xm"));  // exact
    EXPECT_EQ(dict->GetAllCaptions(),
              "EmpNo\r\nStaff ID\r\n姓名\r\n员工姓名\r\n名字\r\n收入额\r\n本期收入\r\n收入\r\n"
              "免税收入\r\n无字段\r\n");

    // A missing file changes nothing.
    EXPECT_FALSE(dict->LoadFromFile((Client.Configs() / "none.xml").string()));
    EXPECT_EQ(dict->GetCount(), 5);
    dict->Clear();
    EXPECT_EQ(dict->GetCount(), 0);
}

TEST_F(InterLigentMatchDictTest, FourPassesInOrder) {
    UserConfig()->WriteValue(Section, "MSSD", "Tax free");
    UserConfig()->WriteValue(Section, "GH", "Empty");
    auto dict = Load();
    EXPECT_EQ(dict->GetItemByFieldName("GH")->GetUserCaption(), "");  // "Empty" is none

    struct Case {
        const char* Caption;
        const char* Field;  // nullptr: no match
        int32_t Kind;
    };
    const Case cases[] = {
        {"TAX FREE", "MSSD", 1},  // the user's caption, any case
        {"empno", "GH", 2},       // the standard caption, any case
        {"staff id", "GH", 3},    // an alternative caption, any case
        {"名字", "XM", 3},
        {"免税收入", "MSSD", 2},   // holds "收入" of SRE, but pass 2 finds it first
        {"收入额(元)", "SRE", 4},  // contains the standard caption
        {"Tax free amount", "MSSD", 4},
        {"EMPNO code", nullptr, 0},  // containing is case-sensitive
        {"部门", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        auto item = dict->MatchCaption(c.Caption);
        if (!c.Field) {
            EXPECT_FALSE(item) << c.Caption;
            continue;
        }
        ASSERT_TRUE(item) << c.Caption;
        EXPECT_EQ(item->GetFieldName(), c.Field) << c.Caption;
        EXPECT_EQ(item->GetMatchKind(), c.Kind) << c.Caption;
    }
}

TEST_F(InterLigentMatchDictTest, UserCaptionSurvivesSaveAndReload) {
    auto dict = Load();
    // "本期收入" pointed to SRE; the user ties it to MSSD instead.
    dict->AssignUserCaption("本期收入", "本期收入", "MSSD");
    EXPECT_EQ(dict->GetItemByFieldName("SRE")->GetUserCaption(), "Empty");
    EXPECT_EQ(dict->MatchCaption("本期收入")->GetFieldName(), "MSSD");
    dict->SaveUserCaptions();
    EXPECT_EQ(UserConfig()->ReadValue(Section, "SRE", "?"), "Empty");
    EXPECT_EQ(UserConfig()->ReadValue(Section, "XM", "?"), "?");  // no caption, no key

    auto reloaded = Load();
    EXPECT_EQ(reloaded->GetItemByFieldName("SRE")->GetUserCaption(), "");
    EXPECT_EQ(reloaded->GetItemByFieldName("MSSD")->GetUserCaption(), "本期收入");
    auto item = reloaded->MatchCaption("本期收入");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetFieldName(), "MSSD");
    EXPECT_EQ(item->GetMatchKind(), 1);
    EXPECT_EQ(reloaded->GetAllCaptions().find("本期收入\r\n免税收入\r\n") != std::string::npos,
              true);

    // Saving again replaces the whole section.
    reloaded->GetItemByFieldName("MSSD")->SetUserCaption("");
    reloaded->SaveUserCaptions();
    EXPECT_EQ(UserConfig()->ReadValue(Section, "MSSD", "?"), "?");
    EXPECT_EQ(UserConfig()->ReadValue(Section, "SRE", "?"), "?");
}

TEST_F(InterLigentMatchDictTest, UserSectionOnlyAppliesWhenItExists) {
    UserConfig()->WriteValue("Other", "XM", "Name");
    auto dict = Load();
    dict->GetItemByFieldName("XM")->SetUserCaption("Kept");
    EXPECT_EQ(dict->SetUserSection("Missing"), 1);
    EXPECT_EQ(dict->GetItemByFieldName("XM")->GetUserCaption(), "Kept");
    EXPECT_EQ(dict->SetUserSection("Other"), 1);
    EXPECT_EQ(dict->GetItemByFieldName("XM")->GetUserCaption(), "Name");
    EXPECT_EQ(dict->GetItemByFieldName("GH")->GetUserCaption(), "");
}

TEST_F(InterLigentMatchDictTest, UpdateDictWritesFieldsBackWhileTheFileMatches) {
    auto dict = Load();
    dict->GetItem(0)->SetFieldName("GH2");
    dict->GetItem(4)->SetBaseCaption("备用");
    dict->UpdateDict();
    auto reloaded = Load();
    EXPECT_EQ(reloaded->GetItem(0)->GetFieldName(), "GH2");
    EXPECT_EQ(reloaded->GetItem(4)->GetBaseCaption(), "备用");
    EXPECT_EQ(reloaded->GetItem(1)->GetExCaptionsText(), "员工姓名\r\n名字\r\n");

    // The file has lost an item since: it is left alone.
    TClientFolder::Write(File, R"(<Items><Item FieldName="A" BaseCaption="a"/></Items>)");
    dict->UpdateDict();
    EXPECT_EQ(TClientFolder::Read(File), R"(<Items><Item FieldName="A" BaseCaption="a"/></Items>)");
    EXPECT_TRUE(Env.Logged("[TInterLigentMatchDict.UpdateDict;] 异常"));
}

}  // namespace
}  // namespace codedict
