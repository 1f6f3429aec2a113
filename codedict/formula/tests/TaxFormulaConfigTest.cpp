#include "codedict/formula/TaxFormulaConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codedict {
namespace {

const char* const kTwoSets = R"(<?xml version="1.0" encoding="UTF-8"?>
<anyname>
  <other><sdxm_bm>9999</sdxm_bm></other>
  <individual_income_tax>
    <id>1</id><sdxm>劳务报酬所得</sdxm><sdxm_bm>0400</sdxm_bm><sf_hs>0</sf_hs><qzd>800</qzd>
    <case>jsje-qzd</case>
    <formulas_v2 qsrq="20190101" zzrq="20191231">
      <design_formulas>
        <low>0</low><max>20000</max><jsgs>jsje*0.2</jsgs><jsgs_kce>jsje*0.2</jsgs_kce>
        <jsgs_sl>0.2</jsgs_sl><jsgs_sskcs>0</jsgs_sskcs>
      </design_formulas>
    </formulas_v2>
    <formulas_v2 qsrq="20200101" zzrq="99991231">
      <design_formulas>
        <low>0</low><max>max</max><jsgs>jsje*0.3</jsgs>
        <jsgs_sl>1&gt;0:0.3</jsgs_sl><jsgs_sskcs>qzd*2</jsgs_sskcs>
      </design_formulas>
    </formulas_v2>
    <formulas>
      <design_formulas><low>0</low><max>max</max><jsgs>0</jsgs></design_formulas>
    </formulas>
  </individual_income_tax>
  <individual_income_tax>
    <sdxm_bm>0500</sdxm_bm>
    <formulas>
      <design_formulas><low>0</low><max>1000</max><jsgs>1</jsgs></design_formulas>
      <design_formulas><low>1000</low><max>max</max><jsgs>2</jsgs></design_formulas>
    </formulas>
    <formulas>
      <design_formulas><low>5</low></design_formulas>
    </formulas>
  </individual_income_tax>
</anyname>)";

TEST(ParseJSGSConfig, ReadsSetsAndBracketsInFileOrder) {
    TJSGSConfigRead read = ParseJSGSConfig(kTwoSets);
    ASSERT_EQ(read.Code, 0) << read.Message;
    ASSERT_EQ(read.Sets.size(), 2u);

    const TTaxType& labour = read.Sets[0];
    EXPECT_EQ(labour.id, "1");
    EXPECT_EQ(labour.sdxm, "劳务报酬所得");
    EXPECT_EQ(labour.sdxm_bm, "0400");
    EXPECT_EQ(labour.sf_hs, "0");
    EXPECT_EQ(labour.qzd, "800");
    EXPECT_EQ(labour.case_, "jsje-qzd");
    // "formulas" is read only when there is no "formulas_v2" at all.
    ASSERT_EQ(labour.count, 2);
    ASSERT_EQ(labour.formulas.size(), 2u);
    const TDesignFormula& first = labour.formulas[0];
    EXPECT_EQ(first.qsrq, "20190101");
    EXPECT_EQ(first.zzrq, "20191231");
    EXPECT_EQ(first.low, "0");
    EXPECT_EQ(first.max, "20000");
    EXPECT_EQ(first.jsgs, "jsje*0.2");
    EXPECT_EQ(first.jsgs_kce, "jsje*0.2");
    EXPECT_TRUE(first.KceIsFormula);
    EXPECT_FALSE(first.SlIsFormula);
    EXPECT_FALSE(first.SskcsIsFormula);
    const TDesignFormula& second = labour.formulas[1];
    EXPECT_EQ(second.qsrq, "20200101");
    EXPECT_EQ(second.max, "max");
    EXPECT_EQ(second.jsgs_kce, "");
    EXPECT_FALSE(second.KceIsFormula);  // empty is no formula
    EXPECT_EQ(second.jsgs_sl, "1>0:0.3");
    EXPECT_TRUE(second.SlIsFormula);
    EXPECT_TRUE(second.SskcsIsFormula);

    const TTaxType& royalties = read.Sets[1];
    EXPECT_EQ(royalties.id, "");
    EXPECT_EQ(royalties.case_, "");
    ASSERT_EQ(royalties.formulas.size(), 3u);  // over both "formulas" elements
    for (const TDesignFormula& f : royalties.formulas) {
        EXPECT_EQ(f.qsrq, "00000000");
        EXPECT_EQ(f.zzrq, "99999999");
    }
    EXPECT_EQ(royalties.formulas[1].jsgs, "2");
    EXPECT_EQ(royalties.formulas[2].low, "5");
    EXPECT_EQ(royalties.formulas[2].max, "");
}

TEST(ParseJSGSConfig, CutsTextsToTheirWidths) {
    std::string longName;
    for (int i = 0; i < 120; ++i) longName += "所";
    std::string longCase(60, '1');
    std::string xml = "<r><individual_income_tax><id>12345</id><sdxm>" + longName +
                      "</sdxm><sdxm_bm>0123456789AB</sdxm_bm><sf_hs>01</sf_hs><case>" + longCase +
                      "</case><formulas_v2 qsrq=\"201901011\" zzrq=\"2019\"><design_formulas>"
                      "<low>123456789</low><max>12345678901</max></design_formulas>"
                      "</formulas_v2></individual_income_tax></r>";
    TJSGSConfigRead read = ParseJSGSConfig(xml);
    ASSERT_EQ(read.Code, 0);
    const TTaxType& set = read.Sets.at(0);
    EXPECT_EQ(set.id, "123");
    EXPECT_EQ(set.sdxm, longName.substr(0, 100 * 3));  // characters, not bytes
    EXPECT_EQ(set.sdxm_bm, "0123456789");
    EXPECT_EQ(set.sf_hs, "0");
    EXPECT_EQ(set.case_, longCase.substr(0, 50));
    const TDesignFormula& f = set.formulas.at(0);
    EXPECT_EQ(f.qsrq, "20190101");
    EXPECT_EQ(f.zzrq, "2019");
    EXPECT_EQ(f.low, "12345678");
    EXPECT_EQ(f.max, "1234567890");
}

TEST(ParseJSGSConfig, ReportsMissingAndMalformedDocuments) {
    struct Case {
        const char* Xml;
        int Code;
        size_t Sets;
    } cases[] = {
        {"", 2000005, 0},
        {"<?xml version=\"1.0\"?>", 2000005, 0},
        {"<r><individual_income_tax>", 1000001, 0},
        {"not xml", 2000005, 0},
        {"<r/>", 0, 0},
        {"<r><individual_income_tax/></r>", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        TJSGSConfigRead read = ParseJSGSConfig(c.Xml);
        EXPECT_EQ(read.Code, c.Code) << read.Message;
        EXPECT_EQ(read.Sets.size(), c.Sets);
    }
    EXPECT_EQ(ParseJSGSConfig("").Message, "编码字典[计算公式]配置文件不存在！");
    EXPECT_EQ(ParseJSGSConfig("<r><a></b></r>").Message.rfind("[TJSGSCodeDict.DoUpdateDict]", 0),
              0u);
}

TEST(ParseUserParams, ReadsPairsLongestNameFirst) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* Text;
        Pairs Expected;
    } cases[] = {
        {"a,1/b,2/", {{"a", "1"}, {"b", "2"}}},
        {"a,1/ab,2/", {{"ab", "2"}, {"a", "1"}}},
        {" x , 1.5 / yy,2/zzz,3/", {{"zzz", "3"}, {"yy", "2"}, {"x", "1.5"}}},
        {"a,1/b,2/cc,3/", {{"cc", "3"}, {"b", "2"}, {"a", "1"}}},
        {"a,1,2/", {}},   // value "1,2" is no number
        {"a,1/b,2", {}},  // the last pair lacks its "/"
        {"a,1", {}},
        {"a,x/", {}},
        {",1/", {}},  // empty name
        {"a/", {}},   // no ","
        {"a,/", {}},
        {"", {}},
        {"/", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Pairs got;
        for (const TUserList& p : ParseUserParams(c.Text)) got.emplace_back(p.name, p.value);
        EXPECT_EQ(got, c.Expected);
    }
}

}  // namespace
}  // namespace codedict
