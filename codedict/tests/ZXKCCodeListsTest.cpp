#include "codedict/f_ZXKCCodeLists.h"

#include <gtest/gtest.h>

#include <string>

#include "CodeDictTestEnv.h"
#include "codedict/f_CodeDictAccessors.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

class ZXKCCodeListsTest : public ::testing::Test {
protected:
    // The service creates and loads every dictionary; no rule set is needed.
    TCodeDictEnv Env;
    rtl::Ref<ICodeDictService> Service = GetCodeDictService();
};

TEST_F(ZXKCCodeListsTest, TheServiceLoadsEachListFromItsBuiltInRows) {
    struct Case {
        rtl::Ref<IBaseCodeDict> Dict;
        const char* Name;
        const char* Kind;
        const char* Codes;
        const char* Names;
        const char* Exts;
    };
    const Case cases[] = {
        {Service->GetRelationShipCodeDict(), "与纳税人关系字典", "nsrgxGz",
         "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
         "本人或户主\r\n配偶\r\n子\r\n女\r\n孙子、孙女，或外孙子、外孙女\r\n父母\r\n"
         "祖父母或外祖父母\r\n兄、弟、姐、妹\r\n其他\r\n",
         nullptr},
        {Service->GetEduPhaseCodeDict(), "教育阶段字典", "sjyjdGz", "", "", ""},
        {Service->GetFWLXCodeDict(), "房屋类型", "fwlxGz", "01\r\n02\r\n03\r\n04\r\n",
         "房屋所有权证\r\n不动产权证\r\n房屋买卖合同\r\n房屋预售合同\r\n", nullptr},
        {Service->GetFWZSLXCodeDict(), "房屋证书类型", "fwzslxGz", "01\r\n02\r\n03\r\n04\r\n",
         "房屋所有权证\r\n不动产权证\r\n房屋买卖合同\r\n房屋预售合同\r\n", nullptr},
        {Service->GetDKFSCodeDict(), "贷款方式", "dkfsGz", "1\r\n2\r\n3\r\n",
         "公积金贷款\r\n商业贷款\r\n组合贷款\r\n", nullptr},
        {Service->GetJXJYLXCodeDict(), "继续教育类型", "jxjylxGz", "10\r\n21\r\n22\r\n",
         "学历（学位）继续教育\r\n技能人员职业资格\r\n专业技术人员职业资格\r\n", nullptr},
        {Service->GetCZFLXCodeDict(), "住房租赁出租方类型", "CZFLX", "0\r\n1\r\n",
         "个人\r\n组织\r\n", nullptr},
        {Service->GetSYLXCodeDict(), "赡养类型", "SYLX", "10\r\n20\r\n",
         "独生子女\r\n非独生子女\r\n", nullptr},
        {Service->GetFYLBCodeDict(), "费用类别", "FYLB", "01\r\n02\r\n", "报名费\r\n培训费\r\n",
         nullptr},
        {Service->GetSYLRFTFSCodeDict(), "赡养老人分摊方式", "SYLRFTFS", "1\r\n2\r\n3\r\n",
         "赡养人平均分摊\r\n赡养人约定分摊\r\n被赡养人指定分摊\r\n", ""},
        {Service->GetNSRSFCodeDict(), "纳税人身份", "NSRSF", "10\r\n20\r\n",
         "独生子女\r\n非独生子女\r\n", ""},
        {Service->GetZXFJKCCodeDict(), "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.Dict) << c.Name;
        EXPECT_EQ(c.Dict->GetDictName(), c.Name);
        EXPECT_EQ(c.Dict->GetLxID(), c.Kind) << c.Name;
        EXPECT_EQ(c.Dict->GetCodesText(), c.Codes) << c.Name;
        EXPECT_EQ(c.Dict->GetNamesText(), c.Names) << c.Name;
        // nullptr: the third column repeats the name.
        EXPECT_EQ(c.Dict->GetExtsText(), c.Exts ? c.Exts : c.Names) << c.Name;
        // A reload gives the same rows, not twice.
        if (*c.Name) {
            EXPECT_EQ(c.Dict->UpdateDict(0), 0) << c.Name;
            EXPECT_EQ(c.Dict->GetCodesText(), c.Codes) << c.Name;
        }
    }
}

TEST_F(ZXKCCodeListsTest, RelationshipsNameTheElderlyAndTheChildren) {
    auto dict = Service->GetRelationShipCodeDict();
    EXPECT_EQ(dict->GetSYRGXDMList(), "5\r\n8\r\n");
    EXPECT_EQ(dict->GetSYRGXMCList(), "父母\r\n其他\r\n");
    EXPECT_EQ(dict->GetZNGXDMList(), "2\r\n3\r\n");
    EXPECT_EQ(dict->GetReservedGXDMList(), "");
    EXPECT_EQ(dict->GetValidCodesText(), dict->GetCodesText());
    EXPECT_EQ(dict->GetBRDM() + dict->GetPODM() + dict->GetEZDM() + dict->GetNEDM() +
                  dict->GetZFMDM() + dict->GetFMDM() + dict->GetXDJMDM(),
              "0123657");
}

TEST_F(ZXKCCodeListsTest, EducationKeepsPhasesAndDegreeLevelsApart) {
    auto dict = Service->GetEduPhaseCodeDict();
    EXPECT_EQ(dict->GetJYJDDMList(), "10\r\n20\r\n30\r\n40\r\n");
    EXPECT_EQ(dict->GetXLJDMCList(),
              "大学专科\r\n大学本科\r\n硕士研究生\r\n博士研究生\r\n其他\r\n");
    EXPECT_EQ(dict->GetJYJDMCByDM("30"), "高中阶段教育");
    EXPECT_EQ(dict->GetXLJDMCByDM("30"), "大学专科");
    EXPECT_EQ(dict->GetNameByCode("30"), "");
    EXPECT_EQ(dict->GetXLJDDMByMC("硕士研究生"), "14");
    EXPECT_EQ(dict->GetJYJDDMByMC("高等教育"), "40");
    EXPECT_EQ(dict->GetJYJDDMByMC("大学本科"), "");
    EXPECT_EQ(dict->IndexOfJYJDDM("40"), 3);
    EXPECT_EQ(dict->IndexOfXLJDDM("91"), 4);
    EXPECT_EQ(dict->IndexOfXLJDDM("40"), -1);
    EXPECT_EQ(dict->GetXQJYDM(), "10");
}

TEST_F(ZXKCCodeListsTest, FixedCodesOfTheSmallLists) {
    auto loans = Service->GetDKFSCodeDict();
    loans->SetGJJDKDM("9");
    EXPECT_EQ(loans->GetGJJDKDM() + loans->GetSYDKDM(), "92");
    EXPECT_EQ(loans->GetCodesText(), "1\r\n2\r\n3\r\n");
    EXPECT_EQ(loans->UpdateDict(0), 0);
    EXPECT_EQ(loans->GetGJJDKDM(), "1");

    auto education = Service->GetJXJYLXCodeDict();
    EXPECT_EQ(education->GetXLJXJYDM() + education->GetJNRYZYZGDM() + education->GetZYJSRYZYZGDM(),
              "102122");
    auto landlords = Service->GetCZFLXCodeDict();
    EXPECT_EQ(landlords->GetGRDM() + landlords->GetZZDM(), "01");

    auto split = Service->GetSYLRFTFSCodeDict();
    EXPECT_EQ(split->GetPJFTDM() + split->GetPJFTMC() + split->GetYDFTDM() + split->GetYDFTMC() +
                  split->GetZDFTDM() + split->GetZDFTMC(),
              "1赡养人平均分摊2赡养人约定分摊3被赡养人指定分摊");
    EXPECT_EQ(split->GetExtByCode("1"), "");
    auto status = Service->GetNSRSFCodeDict();
    EXPECT_EQ(
        status->GetDSZNDM() + status->GetDSZNMC() + status->GetFDSZNDM() + status->GetFDSZNMC(),
        "10独生子女20非独生子女");
    EXPECT_EQ(status->GetCodeByNameDef("非独生子女"), "20");
    // No row has an empty ext to be found by.
    EXPECT_EQ(status->GetCodeByNameDef(""), "");

    auto kinds = Service->GetZXFJKCCodeDict();
    EXPECT_EQ(kinds->GetZXFJKC0203() + kinds->GetZXFJKC0204() + kinds->GetZXFJKC0202() +
                  kinds->GetZXFJKC0206() + kinds->GetZXFJKC0205() + kinds->GetZXFJKC0201(),
              "020302040202020602050201");
}

TEST_F(ZXKCCodeListsTest, DomesticResidenceHasTwoFixedTexts) {
    auto dict = Service->GetJNYWZSCodeDict();
    EXPECT_EQ(dict->GetDictName(), "境内有无住所");
    EXPECT_EQ(dict->GetLxID(), "9015");
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetIndexByText("有"), 0);
    EXPECT_EQ(dict->GetIndexByText("无"), 1);
    EXPECT_EQ(dict->GetIndexByText(""), -1);
    EXPECT_EQ(dict->GetTextByIndex(1), "无");
    EXPECT_EQ(dict->GetTextByIndex(2), "");
    EXPECT_EQ(dict->GetTextByIndex(-1), "");
    EXPECT_EQ(dict->GetTexts(), "有\r\n无");
    EXPECT_EQ(dict->GetYouText() + dict->GetWuText(), "有无");
}

}  // namespace
}  // namespace codedict
