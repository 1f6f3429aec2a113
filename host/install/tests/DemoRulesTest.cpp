// The rule sets of a demo company as the client's own readers take them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "codedict/f_JZDZCodeDict.h"
#include "host/install/demorules/DemoRules.h"

namespace host {
namespace {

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
    EXPECT_EQ(paths, (std::vector<std::string>{"北京市/市辖区/东城区/东华门街道",
                                               "北京市/市辖区/朝阳区/建外街道",
                                               "上海市/市辖区/黄浦区/南京东路街道",
                                               "上海市/市辖区/浦东新区/陆家嘴街道"}));
}

}  // namespace
}  // namespace host
