#include "host/install/demorules/DemoRules.h"

#include <ctime>

namespace host {

namespace {

// The assessed rule sets of the demo region for the income year and the one before: the
// average wage, the housing-fund limit (three times the average wage at 12 %) and the
// reduction items (README lists the values).
nlohmann::json DemoYearRules() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    auto years = [year](const char* key, const char* value) {
        nlohmann::json rows = nlohmann::json::array();
        for (int y : {year - 1, year})
            rows.push_back({{"yxqq", std::to_string(y) + "0101"},
                            {"yxqz", std::to_string(y) + "1231"},
                            {key, value}});
        return rows;
    };
    auto nature = [](const char* code, const char* name) {
        return nlohmann::json{{"jmxzdm", code}, {"jmxzmc", name}, {"yxbz", "Y"}};
    };
    // A list of one: braces around a single value would copy the value, not make a list.
    const nlohmann::json disabled = nlohmann::json::array(
        {nature("0005011501", "残疾、孤老人员和烈属的所得减征个人所得税（个人所得税法第五条）")});
    const nlohmann::json other = nlohmann::json::array({nature("0099019901", "其他减免")});
    const nlohmann::json items = {
        {{"jmsxdm", "01"}, {"jmsxmc", "残疾、孤老人员和烈属的所得"}, {"jmlx", "1"},
         {"sdxmdm", "0101"}, {"jmxzLb", disabled}},
        {{"jmsxdm", "99"}, {"jmsxmc", "其他"}, {"jmlx", "1"}, {"sdxmdm", "0101"},
         {"jmxzLb", other}}};
    return {{"pjgzxxGz",
             {{"ypjgzLb", years("pjgz", DemoAverageWage)},
              {"npjgzLb", years("pjgz", DemoAnnualAverageWage)},
              {"md5", "demo"}}},
            {"gjjxxGz",
             {{"sxjeLb", years("je", DemoHousingFundLimit)},
              {"sxblLb", years("bl", "0.12")},
              {"md5", "demo"}}},
            {"jmxxGz", {{"jmxxLb", items}, {"md5", "demo"}}},
            {"jmxxyhGz", {{"jmxxLb", items}, {"md5", "demo"}}}};
}

}  // namespace

nlohmann::json DemoCompanyRules() {
    nlohmann::json rules = DemoYearRules();
    // The income items assessed to the company: the income-item dictionary loads only for a
    // company that holds this set, and without it no month's report can be filled.
    auto item = [](const char* code, const char* name) {
        return nlohmann::json{{"sdxmdm", code}, {"sdxmmc", name}, {"yxbz", "Y"}};
    };
    rules["sdxxGz"] = {
        {"sdxxLb",
         {item("0101", "正常工资薪金"), item("0103", "全年一次性奖金收入"),
          item("0108", "解除劳动合同一次性补偿金"), item("0400", "劳务报酬所得"),
          item("0500", "稿酬所得"), item("0600", "特许权使用费所得")}},
        {"md5", "demo"}};
    rules["xtcsGz"] = {
        {"gzLb", {{{"dm", "smdlkg"}, {"mc", "扫码登录开关"}, {"ywlxdm", "01"}, {"nr", "N"}}}},
        {"md5", "demo"}};
    // So that a person's nationality can be chosen and a resident's is filled in.
    auto country = [](const char* code, const char* name, const char* brief) {
        return nlohmann::json{{"gjdm", code}, {"gjmc", name}, {"gjjc", brief}};
    };
    rules["gjhdqGz"] = {
        {"gjhdqxxLb",
         {country("156", "中华人民共和国", "中国"), country("158", "台湾", "台湾"),
          country("344", "中国香港", "香港"), country("446", "中国澳门", "澳门"),
          country("392", "日本", "日本"), country("410", "韩国", "韩国"),
          country("826", "英国", "英国"), country("840", "美利坚合众国", "美国")}},
        {"md5", "demo"}};
    // The address tree (divisions and their streets), so that a house's address can be picked:
    // without it a rent or a housing loan can't be recorded.
    auto division = [](const char* level, const char* parent, const char* code, const char* name) {
        return nlohmann::json{{"jc", level}, {"sjdm", parent}, {"dm", code}, {"mc", name},
                              {"xybz", "Y"}};
    };
    auto street = [](const char* district, const char* code, const char* name) {
        return nlohmann::json{{"xzqhszdm", district}, {"dm", code}, {"mc", name}, {"xybz", "Y"}};
    };
    rules["jzdzGz"] = {
        {"gzLb",
         {division("1", "", "110000", "北京市"), division("2", "110000", "110100", "市辖区"),
          division("3", "110100", "110101", "东城区"), division("3", "110100", "110105", "朝阳区"),
          division("1", "", "310000", "上海市"), division("2", "310000", "310100", "市辖区"),
          division("3", "310100", "310101", "黄浦区"),
          division("3", "310100", "310115", "浦东新区")}},
        {"md5", "demo"}};
    rules["jdxzGz"] = {
        {"gzLb",
         {street("110101", "110101001", "东华门街道"), street("110105", "110105001", "建外街道"),
          street("310101", "310101002", "南京东路街道"),
          street("310115", "310115005", "陆家嘴街道")}},
        {"md5", "demo"}};
    return rules;
}

}  // namespace host
