// The rule sets of a demo company as the client's own readers take them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_JZDZCodeDict.h"
#include "codedict/tests/CodeDictTestEnv.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/install/demorules/DemoRules.h"
#include "rtl/Text.h"

namespace host {
namespace {

using codedict::ICodeDictService;
using codedict::testenv::TCodeDictEnv;
using Lines = std::vector<std::string>;

// The address tree, built by the dictionary's own reader: every district of the two
// municipalities has a street, so a house's address can be picked down to the last level.
TEST(DemoRulesTest, AddressTreeReachesAStreetInEveryDistrict) {
    const nlohmann::json rules = DemoCompanyRules();
    codedict::TJZDZTree tree;
    ASSERT_EQ(codedict::BuildJZDZMainTree(rules.at("jzdzGz").dump(), tree), 0);
    ASSERT_EQ(codedict::AddJZDZStreets(rules.at("jdxzGz").dump(), tree), 0);
    std::vector<std::string> paths;
    for (const auto& province : tree.Provinces)
        for (const auto& city : province->Children)
            for (const auto& district : city->Children) {
                EXPECT_FALSE(district->Children.empty()) << district->Mc;
                for (const auto& street : district->Children)
                    paths.push_back(province->Mc + "/" + city->Mc + "/" + district->Mc + "/" +
                                    street->Mc);
            }
    EXPECT_EQ(paths,
              (std::vector<std::string>{
                  "北京市/市辖区/东城区/东华门街道", "北京市/市辖区/朝阳区/建外街道",
                  "上海市/市辖区/黄浦区/南京东路街道", "上海市/市辖区/浦东新区/陆家嘴街道"}));
}

// The lines of a list text, without the empty one after the last line break.
Lines LinesOf(const std::string& text) {
    Lines lines;
    for (std::string& line : rtl::Split(text, "\r\n"))
        if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// A company that downloaded every rule set the demo server issues, read through the code
// dictionaries of the client.
class DemoRulesLoadedTest : public ::testing::Test {
protected:
    DemoRulesLoadedTest() {
        for (const auto& [kind, set] : Rules.items())
            Env.AddRuleSet(TCodeDictEnv::Agent, kind, set.dump());
    }

    static ICodeDictService& Dicts() { return *codedict::GetCodeDictService(); }
    // The address tree, once its refresh (on a thread of its own) has ended.
    static rtl::Ref<codedict::IJZDZCodeDict> Addresses() {
        auto dict = Dicts().GetJZDZCodeDict();
        dynamic_cast<codedict::TJZDZCodeDict&>(*dict).WaitForRefresh();
        return dict;
    }

    // The income items the company declares, by code.
    Lines IncomeItems() const {
        Lines codes;
        for (const auto& item : Rules.at("sdxxGz").at("sdxxLb"))
            codes.push_back(item.at("sdxmdm").get<std::string>());
        return codes;
    }

    static std::string ThisMonth() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char month[8];
        std::snprintf(month, sizeof month, "%04d%02d", local.tm_year + 1900, local.tm_mon + 1);
        return month;
    }

    TCodeDictEnv Env;
    const nlohmann::json Rules = DemoCompanyRules();
};

// Every rule set issued reaches the dictionary of its kind, and each list a clerk picks from
// (education, bank, nationality, address, reduction item) holds choices.
TEST_F(DemoRulesLoadedTest, EveryRuleSetIssuedFillsWhatTheClerkPicksFrom) {
    struct TCase {
        const char* Kind;
        std::function<std::string(ICodeDictService&)> Probe;
        // Listed: the probe's text holds at least one line.
        std::string Expected;
    };
    const std::string listed;
    const std::string month = ThisMonth();
    const TCase cases[] = {
        {"sdxxGz", [](ICodeDictService& s) { return s.GetSDXMCodeDict()->GetNameByCode("0400"); },
         "劳务报酬所得"},
        {"jmxxyhGz",
         [](ICodeDictService& s) { return s.GetJMXXYHCodeDict()->GetJMSXMCList(0, "0101"); },
         listed},
        {"jmxxGz", [](ICodeDictService& s) { return s.GetJMXXCodeDict()->GetValidItemNamesText(); },
         listed},
        {"xlGz", [](ICodeDictService& s) { return s.GetXELICodeDict()->GetNamesText(); }, listed},
        {"khyhGz", [](ICodeDictService& s) { return s.GetBanksCodeDict()->GetNamesText(); },
         listed},
        {"gjhdqGz", [](ICodeDictService& s) { return s.GetGJDQCodeDict()->GetNameByCode("156"); },
         "中华人民共和国"},
        {"jzdzGz", [](ICodeDictService&) { return Addresses()->GetProvincesNameList(); }, listed},
        {"jdxzGz",
         [](ICodeDictService&) {
             return Addresses()->GetStreetsNameList("上海市", "市辖区", "浦东新区");
         },
         "陆家嘴街道\r\n"},
        {"pjgzxxGz",
         [&month](ICodeDictService& s) {
             return s.GetZHCSCodeDict()->GetDDZGPJGZBySDYF(month).ToString(2);
         },
         DemoAverageWage},
        {"gjjxxGz",
         [&month](ICodeDictService& s) {
             return s.GetZHCSCodeDict()->GetZYKCGJJBySDYF(month).ToString(2);
         },
         DemoHousingFundLimit},
        {"xtcsGz", [](ICodeDictService& s) { return s.GetXTCSCodeDict()->GetNRByCode("smdlkg"); },
         "N"},
    };
    std::set<std::string> probed;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        probed.insert(c.Kind);
        const std::string text = c.Probe(Dicts());
        if (c.Expected == listed)
            EXPECT_FALSE(LinesOf(text).empty());
        else
            EXPECT_EQ(text, c.Expected);
    }
    // A rule set issued without a probe here is one nobody checked a clerk can use.
    std::set<std::string> issued;
    for (const auto& [kind, set] : Rules.items()) issued.insert(kind);
    EXPECT_EQ(issued, probed);
}

// The reduction schedule asks by the row's income item and manner (减免税额 0, 免税收入 1): the
// editor lists the items and their natures, the template writes them, the import takes an item
// and a nature by name or by code. Every income item of the company finds them.
TEST_F(DemoRulesLoadedTest, ReductionItemsServeEveryIncomeItemAndManner) {
    auto dict = Dicts().GetJMXXYHCodeDict();
    for (const std::string& sdxm : IncomeItems()) {
        for (int32_t manner : {0, 1}) {
            SCOPED_TRACE(sdxm + " manner " + std::to_string(manner));
            const Lines codes = LinesOf(dict->GetJMSXDMList(manner, sdxm));
            const Lines names = LinesOf(dict->GetJMSXMCList(manner, sdxm));
            ASSERT_FALSE(codes.empty());
            ASSERT_EQ(codes.size(), names.size());
            for (size_t i = 0; i < codes.size(); ++i) {
                EXPECT_EQ(dict->GetJMSXMCByDM(codes[i]), names[i]);
                EXPECT_EQ(dict->GetJMSXDMByMC(names[i]), codes[i]);
                const Lines natures = LinesOf(dict->GetYXJMXZDM(manner, sdxm, codes[i]));
                const Lines natureNames = LinesOf(dict->GetYXJMXZMC(manner, sdxm, codes[i]));
                ASSERT_FALSE(natures.empty()) << codes[i];
                ASSERT_EQ(natures.size(), natureNames.size());
                for (size_t n = 0; n < natures.size(); ++n) {
                    EXPECT_EQ(dict->GetJMXZMCByDM(manner, sdxm, codes[i], natures[n]),
                              natureNames[n]);
                    EXPECT_EQ(dict->GetYXJMXZDMByMC(manner, sdxm, codes[i], natureNames[n]),
                              natures[n]);
                }
            }
        }
    }
    // The codes the README gives for a wage row's reduction.
    EXPECT_EQ(dict->GetJMXZMCByDM(0, "0101", "01", "0005011501"),
              "残疾、孤老人员和烈属的所得减征个人所得税（个人所得税法第五条）");
}

// A demo company's tax office lets its wage rows carry the tax-deferred pension insurance, on
// an installation of the host's default region ("4403"), so the pension schedule it is offered
// can be filled.
TEST_F(DemoRulesLoadedTest, TheDemoTaxOfficeDeductsThePension) {
    Env.Platform().CurrentXZQHDM = "4403";
    framework::GetGlobalVars()->GetKjywrInfo()->SetZGSWJG(DemoTaxOffice);
    EXPECT_TRUE(framework::GlobalVarsSysConfig()->GetCanSyylbxUse());
}

}  // namespace
}  // namespace host
