#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "codedict/formula/TaxFormulaCore.h"
#include "buildpaths/BuildPaths.h"

namespace codedict {
namespace {

using rtl::Currency;

std::string ReadDataFile() {
    std::ifstream in(buildpaths::SourcePath("data/JSGSConfig.xml"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every item that does not take the built-in wage table, and the restricted-share item.
const char* const kFormulaItems[] = {
    "0200", "0400", "0401", "0402", "0403", "0499", "0500", "0600", "0701", "0702", "0703",
    "0704", "0705", "0706", "0707", "0799", "0800", "0801", "0899", "0900", "0901", "0902",
    "0903", "0904", "0905", "0999", "1001", "1002", "1003", "1004", "1005", "1006", "1099",
};

class JSGSConfigData : public ::testing::Test {
protected:
    void SetUp() override {
        TFormulaError error = Core.LoadConfig(ReadDataFile());
        ASSERT_EQ(error.Code, 0) << error.Message;
    }

    TSeSlSskcs Calc(const char* item, const char* amount) const {
        return Core.GetSeSlSskcs(item, Currency::Parse(amount), "202401", "1", "",
                                 TItemClass{true, "0903"});
    }

    TTaxFormulaCore Core;
};

TEST_F(JSGSConfigData, HasOneContiguousSetPerFormulaItem) {
    std::map<std::string, int> seen;
    for (const TTaxType& set : Core.FormulaSets()) {
        SCOPED_TRACE(set.sdxm_bm);
        ++seen[set.sdxm_bm];
        EXPECT_FALSE(set.sdxm.empty());
        ASSERT_FALSE(set.formulas.empty());
        // Brackets chain from 0 to "max" without gaps.
        EXPECT_EQ(set.formulas.front().low, "0");
        EXPECT_EQ(set.formulas.back().max, "max");
        for (size_t i = 1; i < set.formulas.size(); ++i)
            EXPECT_EQ(set.formulas[i].low, set.formulas[i - 1].max);
    }
    for (const char* item : kFormulaItems) EXPECT_EQ(seen[item], 1) << item;
    EXPECT_EQ(seen.size(), std::size(kFormulaItems));
}

TEST_F(JSGSConfigData, LabourRemunerationPrepaymentTable) {
    struct Case {
        const char* Amount;
        const char* Rate;
        const char* Quick;
        const char* Tax;
    } cases[] = {
        {"16000", "0.2", "0", "3200"},
        {"20000.00", "0.2", "0", "4000"},
        {"20000.01", "0.3", "2000", "4000.003"},
        {"50000.00", "0.3", "2000", "13000"},
        {"50000.01", "0.4", "7000", "13000.004"},
    };
    for (const char* item : {"0400", "0401", "0402", "0403", "0499"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(item) + " " + c.Amount);
            TSeSlSskcs r = Calc(item, c.Amount);
            EXPECT_EQ(r.Result, 0) << r.Error.Message;
            EXPECT_EQ(r.Sl, Currency::Parse(c.Rate));
            EXPECT_EQ(r.Sskcs, Currency::Parse(c.Quick));
            EXPECT_EQ(r.Se, Currency::Parse(c.Tax));
        }
    }
}

TEST_F(JSGSConfigData, BusinessIncomeAndProportionalRates) {
    EXPECT_EQ(Calc("0200", "30000").Se, Currency::Parse("1500"));
    EXPECT_EQ(Calc("0200", "90000").Se, Currency::Parse("7500"));
    EXPECT_EQ(Calc("0200", "300000").Se, Currency::Parse("49500"));
    EXPECT_EQ(Calc("0200", "500000").Se, Currency::Parse("109500"));
    EXPECT_EQ(Calc("0200", "600000").Se, Currency::Parse("144500"));
    EXPECT_EQ(Calc("0801", "5000").Se, Currency::Parse("500"));
    EXPECT_EQ(Calc("0600", "5000").Se, Currency::Parse("1000"));
    EXPECT_EQ(Core.GetSlList("0200", "202401"), "00\r\n05\r\n10\r\n20\r\n30\r\n35\r\n");
}

TEST_F(JSGSConfigData, EveryFormulaEvaluatesForAnyAmount) {
    for (const char* item : kFormulaItems) {
        for (const char* amount : {"-100", "0", "0.01", "800", "123456.78", "99999999.99"}) {
            SCOPED_TRACE(std::string(item) + " " + amount);
            TSeSlSskcs r = Calc(item, amount);
            EXPECT_EQ(r.Result, 0) << r.Error.Message;
            EXPECT_GE(r.Se, Currency());
        }
    }
}

}  // namespace
}  // namespace codedict
