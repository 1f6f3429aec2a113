#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NsrManagerTestDicts.h"
#include "framework/f_ColumnInfoImpl.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/Exceptions.h"

namespace payeecore {
namespace {

using testenv::NewPerson;

rtl::Ref<framework::IColumnInfo> Column(std::string_view propName, int32_t columnType = 0) {
    auto column = rtl::MakeRef<framework::TColumnInfo>();
    column->SetPropName(propName);
    column->SetCaption(propName);
    column->SetColumnType(columnType);
    return column;
}

class NsrColumnTextTest : public ::testing::Test {
protected:
    std::string Get(INsrItem& person, std::string_view propName, int32_t columnType = 0) {
        return DoGetColumnText(person, *Column(propName, columnType));
    }
    // Sets like the manager's SetColumnText: converted, or else stored as it is.
    void Set(INsrItem& person, std::string_view propName, std::string_view text,
             int32_t columnType = 0) {
        auto column = Column(propName, columnType);
        if (!DoSetColumnText(person, *column, text)) person.SetPropTextByName(propName, text);
    }

    testenv::TColumnTestEnv FEnv;
    rtl::Ref<INsrItem> FHome = NewPerson("201", "110105198501050011", "张三", "A001");
    rtl::Ref<INsrItem> FAbroad = NewPerson("208", "P1234567", "John", "A002");
};

TEST_F(NsrColumnTextTest, StoredValuesShowAsTheirDisplayTexts) {
    struct TCase {
        const char* PropName;
        int32_t ColumnType;
        std::function<void(INsrItem&)> Store;
        const char* Shown;
    };
    const std::vector<TCase> cases = {
        {"ZZLX", 0, [](INsrItem& p) { p.SetZZLX("201"); }, "居民身份证"},
        {"QTZZLX", 0, [](INsrItem& p) { p.SetQTZZLX("227"); }, "中国护照"},
        {"GJ", 0, [](INsrItem& p) { p.SetGJ("156"); }, "中国（156）"},
        {"CSD", 0, [](INsrItem& p) { p.SetCSD("840"); }, "美国（840）"},
        {"SFGD", 0, [](INsrItem& p) { p.SetSFGD(true); }, "是"},
        {"SFCJ", 0, [](INsrItem& p) { p.SetSFCJ(false); }, "否"},
        {"XB", 0, [](INsrItem& p) { p.SetXB(-1); }, ""},
        {"XB", 0, [](INsrItem& p) { p.SetXB(2); }, "女"},
        {"NSRZT", 0, [](INsrItem& p) { p.SetNSRZT(1); }, "非正常"},
        {"NSRBZ", 11, [](INsrItem& p) { p.SetNSRBZ("y"); }, "是"},
        {"NSRBZ", 11, [](INsrItem& p) { p.SetNSRBZ("正确"); }, "是"},
        {"NSRBZ", 11, [](INsrItem& p) { p.SetNSRBZ("yes"); }, "否"},
        {"CSNY", 6, [](INsrItem& p) { p.SetCSNY(rtl::MinDateTime); }, ""},
        {"RZSGRQ", 6, [](INsrItem& p) { p.SetRZSGRQ(rtl::EncodeDate(2019, 1, 5)); }, "2019-01-05"},
        {"XL", 0, [](INsrItem& p) { p.SetXL("20"); }, "大学本科"},
        {"LXDZ_SHENG", 0, [](INsrItem& p) { p.SetLXDZ_SHENG("11"); }, "北京市"},
        {"LXDZ_QX", 0,
         [](INsrItem& p) {
             p.SetLXDZ_SHENG("11");
             p.SetLXDZ_SHI("1101");
             p.SetLXDZ_QX("110105");
         },
         "朝阳区"},
        {"HJSZD_JD", 0,
         [](INsrItem& p) {
             p.SetHJSZD_SHENG("31");
             p.SetHJSZD_SHI("3101");
             p.SetHJSZD_QX("310101");
             p.SetHJSZD_JD("310101002");
         },
         "南京东路街道"},
        {"NEWLXDZ_SHI", 0,
         [](INsrItem& p) {
             p.SetNEWLXDZ_SHENG("31");
             p.SetNEWLXDZ_SHI("3101");
         },
         "市辖区"},
        // A city code under another province has no name.
        {"LXDZ_SHI", 0,
         [](INsrItem& p) {
             p.SetLXDZ_SHENG("11");
             p.SetLXDZ_SHI("3101");
         },
         ""},
        {"DZTXFS", 0, [](INsrItem& p) { p.SetDZTXFS("20"); }, "QQ"},
        {"KHYH", 0, [](INsrItem& p) { p.SetKHYH("105"); }, "中国建设银行"},
        {"RZZT", 0, [](INsrItem& p) { p.SetRZZT(4); }, "暂不验证"},
        {"SBZT", 0, [](INsrItem& p) { p.SetSBZT(2); }, "报送成功"},
        {"GRTZBL", 0, [](INsrItem& p) { p.SetGRTZBL(rtl::Currency::FromRaw(2500)); }, "0.2500"},
        {"gh", 0, [](INsrItem& p) { p.SetGH("B 7"); }, "B7"},
    };
    for (const auto& c : cases) {
        auto person = NewPerson("201", "110105198501050011");
        c.Store(*person);
        EXPECT_EQ(Get(*person, c.PropName, c.ColumnType), c.Shown)
            << c.PropName << " " << c.ColumnType;
    }
}

TEST_F(NsrColumnTextTest, FieldsOfTheAttachedTableShowOnlyForPersonsFromAbroad) {
    for (auto* person : {FHome.Get(), FAbroad.Get()}) {
        person->SetXMZW("约翰");
        person->SetYJLJSJ(rtl::EncodeDate(2020, 3, 1));
    }
    EXPECT_EQ(Get(*FHome, "XMZW"), "");
    EXPECT_EQ(Get(*FHome, "YJLJSJ", 6), "");
    EXPECT_EQ(Get(*FAbroad, "XMZW"), "约翰");
    EXPECT_EQ(Get(*FAbroad, "YJLJSJ", 6), "2020-03-01");
}

TEST_F(NsrColumnTextTest, StateCodesOutsideTheTablesShowEmptyAndAreLogged) {
    FHome->SetSBZT(4);
    EXPECT_EQ(Get(*FHome, "SBZT"), "");
    EXPECT_TRUE(FEnv.LoggedError("[TTaxNsrManager.GetSBZTNameByCode]自然人报送状态：4"));
    FHome->SetRZZT(9);
    EXPECT_EQ(Get(*FHome, "RZZT"), "");
    EXPECT_TRUE(FEnv.LoggedError("[TTaxNsrManager.GetRZZTNameByCode]验证状态：9"));
}

TEST_F(NsrColumnTextTest, DisplayTextsAreStoredAsTheirCodes) {
    struct TCase {
        const char* PropName;
        int32_t ColumnType;
        const char* Text;
        const char* Stored;
    };
    const std::vector<TCase> cases = {
        {"ZZLX", 0, "中国护照", "227"},
        {"QTZZLX", 0, "外国护照", "208"},
        {"QTZZLX", 0, "没有这种证件", ""},
        {"XB", 0, "女", "2"},
        {"GJ", 0, "美国", "840"},
        {"CSD", 0, "中国（156）", "156"},
        {"NSRZT", 0, "在职", "0"},
        {"NSRZT", 0, "在职（正常）", "0"},
        {"NSRZT", 0, "离职(非正常)", "1"},
        {"NSRZT", 0, "非正常", "1"},
        {"SFGD", 0, "是", "1"},
        {"SFGD", 0, "Y", "1"},
        {"SFGD", 0, "OK", "1"},
        {"SFGY", 0, "否", "0"},
        {"SFCJ", 0, "No", "0"},
        {"SFJWRY", 11, "是", "1"},
        {"SFJWRY", 11, "Y", "1"},
        {"SFJWRY", 11, "1", "1"},
        {"SFJWRY", 11, "正确", "1"},
        {"SFJWRY", 11, "y", "0"},
        {"SFJWRY", 11, "yes", "0"},
        {"SFJWRY", 11, "否", "0"},
        {"SFJWRY", 11, "", "0"},
        {"RZSGRQ", 6, "20190105", "2019-01-05"},
        {"XL", 0, "研究生", "40"},
        {"DZTXFS", 0, "电子邮箱", "40"},
        {"KHYH", 0, "中国工商银行", "102"},
        {"GH", 0, "A 01", "A01"},
    };
    for (const auto& c : cases) {
        auto person = NewPerson("201", "110105198501050011");
        Set(*person, c.PropName, c.Text, c.ColumnType);
        EXPECT_EQ(person->GetPropTextByName(c.PropName), c.Stored) << c.PropName << " " << c.Text;
    }
}

TEST_F(NsrColumnTextTest, OnlyTheConvertedFieldsAnswerTrue) {
    EXPECT_TRUE(DoSetColumnText(*FHome, *Column("XB"), "男"));
    EXPECT_FALSE(DoSetColumnText(*FHome, *Column("XM"), "李四"));
    // A date column converts only eight characters; the dashed form goes to the setter.
    EXPECT_FALSE(DoSetColumnText(*FHome, *Column("LZRQ", 6), "2019-01-05"));
    EXPECT_EQ(FHome->GetXM(), "张三");
}

TEST_F(NsrColumnTextTest, AnEightCharacterDateIsRearrangedUnchecked) {
    // The letters reach the setter in the dashed form, which refuses them.
    try {
        Set(*FHome, "LZRQ", "abcdefgh", 6);
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("abcd-ef-gh"), std::string::npos) << e.what();
    }
    EXPECT_EQ(FHome->GetLZRQ(), rtl::MinDateTime);
}

TEST_F(NsrColumnTextTest, CertificateTypesThatCannotBeStoredRaiseAndKeepTheOldType) {
    struct TCase {
        const char* Text;
        const char* Message;
    };
    const std::vector<TCase> cases = {
        {"", "证照类型不能为空。"},
        {"学生证", "证照类型不能为空。"},
        {"外籍人编码", "[外籍人编码]为不支持的证照类型。"},
    };
    for (const auto& c : cases) {
        auto person = NewPerson("208", "P1");
        try {
            Set(*person, "ZZLX", c.Text);
            ADD_FAILURE() << c.Text << ": no exception";
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_EQ(person->GetZZLX(), "208");
    }
}

TEST_F(NsrColumnTextTest, AYesNoWordTheDictionaryDoesNotKnowCannotBeStoredInAFlag) {
    // The dictionary's "-1" reaches the Boolean's setter, which refuses it.
    for (const char* text : {"1", "yes", ""}) {
        auto person = NewPerson("201", "110105198501050011");
        person->SetSFGD(true);
        EXPECT_THROW(Set(*person, "SFGD", text), rtl::Exception) << text;
        EXPECT_TRUE(person->GetSFGD());
    }
}

TEST_F(NsrColumnTextTest, AddressLevelsSetInOrderGiveAConsistentAddress) {
    Set(*FHome, "LXDZ_SHENG", "上海市");
    Set(*FHome, "LXDZ_SHI", "市辖区");
    Set(*FHome, "LXDZ_QX", "黄浦区");
    Set(*FHome, "LXDZ_JD", "南京东路街道");
    EXPECT_EQ(FHome->GetLXDZ_SHENG(), "31");
    EXPECT_EQ(FHome->GetLXDZ_SHI(), "3101");
    EXPECT_EQ(FHome->GetLXDZ_QX(), "310101");
    EXPECT_EQ(FHome->GetLXDZ_JD(), "310101002");
    EXPECT_EQ(Get(*FHome, "LXDZ_JD"), "南京东路街道");
}

TEST_F(NsrColumnTextTest, ACitySetBeforeItsProvinceIsLookedUpUnderThePreviousProvince) {
    FAbroad->SetWJRLXDZ_SHENG("11");
    Set(*FAbroad, "WJRLXDZ_QX", "朝阳区");
    // No city yet: the district is not found.
    EXPECT_EQ(FAbroad->GetWJRLXDZ_QX(), "");
    Set(*FAbroad, "WJRLXDZ_SHI", "市辖区");
    EXPECT_EQ(FAbroad->GetWJRLXDZ_SHI(), "1101");
    Set(*FAbroad, "WJRLXDZ_SHENG", "上海市");
    EXPECT_EQ(FAbroad->GetWJRLXDZ_SHENG(), "31");
    // The city code stays, now under the new province.
    EXPECT_EQ(Get(*FAbroad, "WJRLXDZ_SHI"), "");
}

}  // namespace
}  // namespace payeecore
