#include <gtest/gtest.h>

#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_FilingKindCodeDicts.h"
#include "CodeDictTestEnv.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

class FilingKindCodeDictsTest : public ::testing::Test {
protected:
    TCodeDictEnv Env;
};

TEST_F(FilingKindCodeDictsTest, ServiceHandsOutTheListsLoaded) {
    auto service = GetCodeDictService();
    struct Case {
        rtl::Ref<IBaseCodeDict> Dict;
        const char* Name;
        const char* LxID;
        const char* Codes;
    };
    const Case cases[] = {
        {service->GetFQBALXCodeDict(), "分期备案类型", "9008", "1\r\n2\r\n3\r\n"},
        {service->GetGPLXCodeDict(), "股票类型", "9009", "1\r\n2\r\n3\r\n4\r\n5\r\n"},
        {service->GetGQSRCodeDict(), "股权收入类型", "9010", "GPQQ\r\nGPZZQ\r\nXZXGP\r\n"},
        {service->GetYXLZJZECodeDict(), "捐赠方式", "", "0\r\n1\r\n2\r\n"},
        {service->GetJWRYNDSBBBLBCodeDict(), "外籍人员年都申报类型", "9011",
         "A061005016\r\nA061005017\r\n"},
        {service->GetDYBASBLBCodeDict(), "递延纳税申报类型", "9012",
         "DYBA01\r\nDYBA02\r\nDYBA03\r\nDYBA04\r\n"},
        {service->GetDYBASJLBCodeDict(), "递延纳税数据类型", "9013",
         "DYBA0101\r\nDYBA0102\r\nDYBA0103\r\nDYBA0201\r\nDYBA0202\r\nDYBA0203\r\nDYBA0301\r\n"
         "DYBA0401\r\n"},
        {service->GetDYBAJSCGCodeDict(), "递延纳税备案技术成果类型", "9014",
         "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.Dict) << c.Name;
        EXPECT_EQ(c.Dict->GetDictName(), c.Name);
        EXPECT_EQ(c.Dict->GetLxID(), c.LxID) << c.Name;
        EXPECT_EQ(c.Dict->GetCodesText(), c.Codes) << c.Name;
        EXPECT_EQ(c.Dict->GetExtsText(), c.Dict->GetNamesText()) << c.Name;
    }
    EXPECT_EQ(service->GetGPLXCodeDict()->GetCodeByName("美股"), "4");
    EXPECT_EQ(service->GetDYBAJSCGCodeDict()->GetNameByCode("0"), "－请选择－");
}

TEST_F(FilingKindCodeDictsTest, FourthColumns) {
    auto kinds = rtl::MakeRef<TGQSRCodeDict>();
    auto modes = rtl::MakeRef<TYXLZJZECodeDict>();
    // Nothing before loading.
    EXPECT_EQ(kinds->GetIncomeKindCode("XZXGP"), "");
    EXPECT_EQ(modes->LZBLCode_HH(), -1);
    ASSERT_EQ(kinds->UpdateDict(0), 0);
    ASSERT_EQ(modes->UpdateDict(0), 0);

    EXPECT_EQ(kinds->GetIncomeKindCode("XZXGP"), "03");
    EXPECT_EQ(kinds->GetIncomeKindCode("XYZ"), "");
    EXPECT_EQ(kinds->GQSR_GPZZQ(), "GPZZQ");
    EXPECT_EQ(modes->GetDeductRatioByCode("0"), "0.30");
    EXPECT_EQ(modes->LZBLCode_30(), 0);
    EXPECT_EQ(modes->LZBLCode_100(), 1);
    EXPECT_EQ(modes->LZBLCode_HH(), 2);
    // A reload does not append.
    ASSERT_EQ(modes->UpdateDict(0), 0);
    EXPECT_EQ(modes->GetDeductRatioByCode("2"), "0.00");
    EXPECT_EQ(modes->GetCodesText(), "0\r\n1\r\n2\r\n");
}

TEST_F(FilingKindCodeDictsTest, NamedCodesAreSetByLoading) {
    auto annual = rtl::MakeRef<TJWRYNDSBBBLBCodeDict>();
    auto filings = rtl::MakeRef<TDYBASBLBCodeDict>();
    auto data = rtl::MakeRef<TDYBASJLBCodeDict>();
    auto achievements = rtl::MakeRef<TDYBAJSCGCodeDict>();
    EXPECT_EQ(annual->NDSB_NDHSBM(), "");
    EXPECT_EQ(achievements->QTCG(), 0);
    for (IBaseCodeDict* dict : std::initializer_list<IBaseCodeDict*>{
             annual.Get(), filings.Get(), data.Get(), achievements.Get()})
        ASSERT_EQ(dict->UpdateDict(0), 0);

    EXPECT_EQ(annual->NDSB_NDHSBM() + annual->NDSB_NDHSMC(), "A061005016年度申报");
    EXPECT_EQ(annual->NDSB_LZLJQSBM() + annual->NDSB_LZLJQSMC(), "A061005017离职离境清算");
    EXPECT_EQ(filings->BALB_FSSGS() + filings->BALB_NDBGB(), "DYBA01DYBA04");
    EXPECT_EQ(data->FSSGS_XZXGP() + data->SSGS_GPQQ() + data->JSRG_BASE() + data->NDBGB(),
              "DYBA0103DYBA0201DYBA0301DYBA0401");
    EXPECT_EQ(achievements->JSZL(), 1);
    EXPECT_EQ(achievements->QTCG(), 6);
    EXPECT_TRUE(Env.Logged("TDYBACodeDict.DoUpdateDict"));
}

}  // namespace
}  // namespace codedict
