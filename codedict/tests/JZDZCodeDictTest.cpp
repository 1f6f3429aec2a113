#include "codedict/f_JZDZCodeDict.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "CodeDictTestEnv.h"
#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_RuleParsers.h"
#include "rtl/Format.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

// A division row of "jzdzGz" and a street row of "jdxzGz".
nlohmann::json Division(const char* jc, const char* sjdm, const char* dm, const char* mc,
                        const char* xybz = "Y") {
    return {{"jc", jc}, {"sjdm", sjdm}, {"dm", dm}, {"mc", mc}, {"xybz", xybz}};
}
nlohmann::json Street(const char* xzqhszdm, const char* dm, const char* mc) {
    return {{"xzqhszdm", xzqhszdm}, {"dm", dm}, {"mc", mc}, {"xybz", "Y"}};
}
std::string RuleSetOf(const nlohmann::json& rows) { return nlohmann::json{{"gzLb", rows}}.dump(); }

// A municipality whose districts hang on the province, a province with a city with districts
// and one without, the three special provinces (Macao's rows marked invalid) and rows that
// fit nowhere.
const nlohmann::json Divisions = {
    Division("1", "", "110000", "北京市"),
    Division("3", "110000", "110101", "东城区"),
    Division("3", "110000", "110102", "西城区"),
    Division("1", "", "130000", "河北省"),
    Division("2", "130000", "130100", "石家庄市"),
    Division("3", "130100", "130102", "长安区"),
    Division("2", "130000", "130200", "唐山市"),
    Division("1", "", "810000", "香港特别行政区"),
    Division("1", "", "820000", "澳门特别行政区", "N"),
    Division("1", "", "710000", "台湾省"),
    Division("3", "130100", "130104", ""),
    Division("3", "990100", "990101", "无处可去区"),
};
const nlohmann::json Streets = {
    Street("110101", "110101001", "东华门街道"), Street("130200", "130200001", "唐山街道"),
    Street("130102", "130102001", " 建北街道 "), Street("120101", "120101001", "无省街道"),
    Street("130199", "130199001", "无区街道"),   Street("", "130102002", "无代码街道"),
};

class JZDZCodeDictTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test debugger records lines without a lock, and a refresh logs from its own
        // thread; errors are recorded all the same.
        Env.Factory().Debugger().SetEnabled(false);
    }

    void SetRules(const nlohmann::json& divisions, const nlohmann::json& streets) {
        Env.AddRuleSet(TCodeDictEnv::Agent, "jzdzGz", RuleSetOf(divisions));
        Env.AddRuleSet(TCodeDictEnv::Agent, "jdxzGz", RuleSetOf(streets));
    }

    rtl::Ref<TJZDZCodeDict> Loaded() {
        auto dict = rtl::MakeRef<TJZDZCodeDict>();
        EXPECT_EQ(dict->UpdateDict(0), 0);
        dict->WaitForRefresh();
        return dict;
    }

    TCodeDictEnv Env;
};

TEST_F(JZDZCodeDictTest, BuildsTheFourLevels) {
    SetRules(Divisions, Streets);
    auto dict = Loaded();

    struct Case {
        const char* What;
        std::function<std::string(TJZDZCodeDict&)> Run;
        std::string Expected;
    };
    const Case cases[] = {
        {"provinces in load order, rows without name dropped",
         [](auto& d) { return d.GetProvincesCodeList(); },
         "110000\r\n130000\r\n810000\r\n820000\r\n710000\r\n"},
        {"province names", [](auto& d) { return d.GetProvincesNameList(); },
         "北京市\r\n河北省\r\n香港特别行政区\r\n澳门特别行政区\r\n台湾省\r\n"},
        {"without Hong Kong, Macao and Taiwan",
         [](auto& d) { return d.GetProvincesCodeListWithoutGAT(); }, "110000\r\n130000\r\n"},
        {"names without them", [](auto& d) { return d.GetProvincesNameListWithoutGAT(); },
         "北京市\r\n河北省\r\n"},
        {"province by code", [](auto& d) { return d.GetProvinceNameByCode("130000"); }, "河北省"},
        {"province by name", [](auto& d) { return d.GetProvinceCodeByName("河北省"); }, "130000"},
        {"cities of a province", [](auto& d) { return d.GetCitiesCodeList("河北省"); },
         "130100\r\n130200\r\n"},
        {"city by name", [](auto& d) { return d.GetCityCodeByName("河北省", "唐山市"); }, "130200"},
        {"city by code", [](auto& d) { return d.GetCityNameByCode("130000", "130100"); },
         "石家庄市"},
        {"districts of a city",
         [](auto& d) { return d.GetDistrictsNameList("河北省", "石家庄市"); }, "长安区\r\n"},
        {"district by name",
         [](auto& d) { return d.GetDistrictCodeByName("河北省", "石家庄市", "长安区"); }, "130102"},
        {"district by code",
         [](auto& d) { return d.GetDistrictNameByCode("130000", "130100", "130102"); }, "长安区"},
        {"streets trimmed, only those of the district",
         [](auto& d) { return d.GetStreetsNameList("河北省", "石家庄市", "长安区"); },
         "建北街道\r\n"},
        {"street by name",
         [](auto& d) { return d.GetStreetCodeByName("河北省", "石家庄市", "长安区", "建北街道"); },
         "130102001"},
        {"street by code",
         [](auto& d) { return d.GetStreetNameByCode("110000", "110000", "110101", "110101001"); },
         "东华门街道"},
        {"existing province, unknown city",
         [](auto& d) { return d.GetCityCodeByName("河北省", "保定市"); }, ""},
        {"unknown province", [](auto& d) { return d.GetCitiesCodeList("山西省"); }, ""},
        {"a level missing below",
         [](auto& d) { return d.GetStreetsCodeList("河北省", "石家庄市", "桥西区"); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Run(*dict), c.Expected) << c.What;
}

TEST_F(JZDZCodeDictTest, GivesHongKongMacaoAndTaiwanOneCityAndOneDistrictOfTheirOwn) {
    SetRules(Divisions, Streets);
    auto dict = Loaded();
    for (const auto& [code, name] :
         {std::pair{"810000", "香港特别行政区"}, std::pair{"820000", "澳门特别行政区"},
          std::pair{"710000", "台湾省"}}) {
        const std::string line = std::string(code) + "\r\n";
        EXPECT_EQ(dict->GetCitiesCodeList(name), line) << name;
        EXPECT_EQ(dict->GetCitiesNameList(name), std::string(name) + "\r\n") << name;
        EXPECT_EQ(dict->GetDistrictsCodeList(name, name), line) << name;
        EXPECT_EQ(dict->GetDistrictNameByCode(code, code, code), name) << name;
        EXPECT_EQ(dict->GetStreetsCodeList(name, name, name), "") << name;
    }
}

TEST_F(JZDZCodeDictTest, FillsTheLevelsThatTheRulesLeaveOut) {
    SetRules(Divisions, Streets);
    auto dict = Loaded();
    // Districts of a municipality hang on one city with the province's code and name.
    EXPECT_EQ(dict->GetCitiesCodeList("北京市"), "110000\r\n");
    EXPECT_EQ(dict->GetCitiesNameList("北京市"), "北京市\r\n");
    EXPECT_EQ(dict->GetDistrictsCodeList("北京市", "北京市"), "110101\r\n110102\r\n");
    // A city without districts is its own district, and a street of the city's code lies there.
    EXPECT_EQ(dict->GetDistrictsCodeList("河北省", "唐山市"), "130200\r\n");
    EXPECT_EQ(dict->GetDistrictsNameList("河北省", "唐山市"), "唐山市\r\n");
    EXPECT_EQ(dict->GetStreetsNameList("河北省", "唐山市", "唐山市"), "唐山街道\r\n");
    // Streets whose district is not loaded are nowhere.
    EXPECT_EQ(dict->GetStreetsCodeList("河北省", "石家庄市", "长安区"), "130102001\r\n");
    EXPECT_EQ(dict->GetStreetsCodeList("北京市", "北京市", "东城区"), "110101001\r\n");
    EXPECT_EQ(dict->GetStreetsCodeList("北京市", "北京市", "西城区"), "");
}

TEST_F(JZDZCodeDictTest, FindsTheLaterOfTwoEqualNamesIgnoringCase) {
    SetRules({Division("1", "", "110000", "Beijing"), Division("1", "", "120000", "BEIJING"),
              Division("2", "120000", "120100", "Tianjin")},
             nlohmann::json::array());
    auto dict = Loaded();
    EXPECT_EQ(dict->GetProvinceCodeByName("beijing"), "120000");
    EXPECT_EQ(dict->GetCityCodeByName("Beijing", "TIANJIN"), "120100");
    EXPECT_EQ(dict->GetProvincesNameList(), "Beijing\r\nBEIJING\r\n");
}

TEST_F(JZDZCodeDictTest, MissingRulesLeaveTheTreeEmptyOrWithoutStreets) {
    {
        // Nothing issued: the refresh starts all the same; that is no failure (a trace line,
        // which this fixture does not record).
        auto dict = Loaded();
        EXPECT_EQ(dict->GetProvincesCodeList(), "");
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), "");
        EXPECT_FALSE(Env.LoggedError("字典未下发！"));
    }
    Env.AddRuleSet(TCodeDictEnv::Agent, "jzdzGz", RuleSetOf(Divisions));
    {
        auto dict = Loaded();
        EXPECT_EQ(dict->GetDistrictsCodeList("河北省", "石家庄市"), "130102\r\n");
        EXPECT_EQ(dict->GetStreetsCodeList("河北省", "石家庄市", "长安区"), "");
    }
    // A text without the array of rows.
    Env.AddRuleSet(TCodeDictEnv::Agent, "jzdzGz", R"({"rows": []})");
    EXPECT_EQ(Loaded()->GetProvincesCodeList(), "");
}

TEST_F(JZDZCodeDictTest, ClearEmptiesTheTreeAndARefreshFillsItAgain) {
    SetRules(Divisions, Streets);
    auto dict = Loaded();
    dict->Clear();
    EXPECT_EQ(dict->GetProvincesCodeList(), "");
    EXPECT_EQ(dict->GetCitiesCodeList("河北省"), "");
    EXPECT_EQ(dict->UpdateDict(0), 0);
    dict->WaitForRefresh();
    EXPECT_EQ(dict->GetCitiesCodeList("河北省"), "130100\r\n130200\r\n");
}

// Rule sets of `provinces` provinces with five cities of five districts each, named after `tag`,
// with one street per district when `streets` is set.
void MakeTree(const char* tag, int provinces, bool streets, nlohmann::json& divisions,
              nlohmann::json& streetRows) {
    divisions = nlohmann::json::array();
    streetRows = nlohmann::json::array();
    for (int p = 0; p < provinces; ++p) {
        const int province = (11 + p) * 10000;
        divisions.push_back(Division("1", "", std::to_string(province).c_str(),
                                     rtl::Format("%s省%d", {tag, p}).c_str()));
        for (int c = 1; c <= 5; ++c) {
            const int city = province + c * 100;
            divisions.push_back(Division("2", std::to_string(province).c_str(),
                                         std::to_string(city).c_str(),
                                         rtl::Format("%s市%d", {tag, c}).c_str()));
            for (int d = 1; d <= 5; ++d) {
                const int district = city + d;
                divisions.push_back(Division("3", std::to_string(city).c_str(),
                                             std::to_string(district).c_str(),
                                             rtl::Format("%s区%d", {tag, d}).c_str()));
                if (streets) {
                    streetRows.push_back(Street(std::to_string(district).c_str(),
                                                rtl::Format("%d001", {district}).c_str(),
                                                rtl::Format("%s街道", {tag}).c_str()));
                }
            }
        }
    }
}

// The answers of a fixed set of lookups across all levels.
std::vector<std::string> Answers(IJZDZCodeDict& d, const char* tag) {
    const std::string p = rtl::Format("%s省0", {tag});
    const std::string c = rtl::Format("%s市1", {tag});
    const std::string dist = rtl::Format("%s区1", {tag});
    return {d.GetProvincesCodeList(),
            d.GetProvincesNameList(),
            d.GetProvincesNameListWithoutGAT(),
            d.GetCitiesNameList(p),
            d.GetDistrictsNameList(p, c),
            d.GetStreetsCodeList(p, c, dist),
            d.GetDistrictCodeByName(p, c, dist),
            d.GetCityNameByCode("110000", "110100")};
}

TEST_F(JZDZCodeDictTest, AReaderDuringARefreshSeesTheOldTreeOrTheNewOneWhole) {
    nlohmann::json oldDivisions, oldStreets, newDivisions, newStreets;
    MakeTree("旧", 20, false, oldDivisions, oldStreets);
    MakeTree("新", 30, true, newDivisions, newStreets);

    SetRules(newDivisions, newStreets);
    const auto newAnswers = Answers(*Loaded(), "新");
    const auto newAsOld = Answers(*Loaded(), "旧");
    SetRules(oldDivisions, oldStreets);
    auto dict = Loaded();
    const auto oldAnswers = Answers(*dict, "旧");
    const auto oldAsNew = Answers(*dict, "新");
    ASSERT_NE(oldAnswers, newAsOld);

    std::atomic<bool> done{false};
    std::vector<std::string> torn;
    int reads = 0;
    std::thread reader([&] {
        // At least a few rounds, also when the refreshes are over before the reader starts.
        while (!done.load() || reads < 50) {
            const auto asOld = Answers(*dict, "旧");
            const auto asNew = Answers(*dict, "新");
            for (size_t i = 0; i < asOld.size(); ++i) {
                if (asOld[i] != oldAnswers[i] && asOld[i] != newAsOld[i]) torn.push_back(asOld[i]);
                if (asNew[i] != oldAsNew[i] && asNew[i] != newAnswers[i]) torn.push_back(asNew[i]);
            }
            ++reads;
        }
    });
    // Refreshes back and forth; each waits for the one before.
    for (int round = 0; round < 6; ++round) {
        if (round % 2 == 0) {
            SetRules(newDivisions, newStreets);
        } else {
            SetRules(oldDivisions, oldStreets);
        }
        EXPECT_EQ(dict->UpdateDict(0), 0);
    }
    dict->WaitForRefresh();
    done = true;
    reader.join();

    EXPECT_TRUE(torn.empty()) << torn.size()
                              << " answers from a partial tree, first: " << torn.front();
    EXPECT_EQ(Answers(*dict, "旧"), oldAnswers);  // the last round loaded the old rules
}

TEST_F(JZDZCodeDictTest, GoingAwayWaitsForTheRunningRefresh) {
    nlohmann::json divisions, streets;
    MakeTree("新", 30, true, divisions, streets);
    SetRules(divisions, streets);
    for (int i = 0; i < 3; ++i) {
        auto dict = rtl::MakeRef<TJZDZCodeDict>();
        EXPECT_EQ(dict->UpdateDict(0), 0);
    }
    // Reaching here without a sanitizer report is the test: each dictionary joined its worker.
    SUCCEED();
}

TEST_F(JZDZCodeDictTest, TheServiceHandsItOutAndRefreshesItOnUpdateAll) {
    auto dict = GetCodeDictService()->GetJZDZCodeDict();
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->GetDictName(), "居住地址");
    EXPECT_EQ(dict->GetLxID(), "jzdzGz");
    auto* object =
        dynamic_cast<TJZDZCodeDict*>(rtl::Query<framework::IBusinessObject>(dict)->GetObject());
    ASSERT_NE(object, nullptr);
    object->WaitForRefresh();
    EXPECT_EQ(dict->GetProvincesCodeList(), "");

    SetRules(Divisions, Streets);
    EXPECT_EQ(GetCodeDictService()->UpdateAllDict(0), 0);
    object->WaitForRefresh();
    EXPECT_EQ(dict->GetCitiesCodeList("北京市"), "110000\r\n");
    EXPECT_EQ(GetCodeDictService()->GetJZDZCodeDict().Get(), dict.Get());
}

}  // namespace
}  // namespace codedict
