#include "host/install/demorules/DemoRules.h"

#include <ctime>
#include <set>
#include <string>

namespace host {

namespace {

// The income items assessed to a demo company.
struct TIncomeItem {
    const char* Code;
    const char* Name;
};
constexpr TIncomeItem IncomeItems[] = {
    {"0101", "正常工资薪金"}, {"0103", "全年一次性奖金收入"}, {"0108", "解除劳动合同一次性补偿金"},
    {"0400", "劳务报酬所得"}, {"0500", "稿酬所得"},           {"0600", "特许权使用费所得"}};

// The reduction items: "jmlx" 1 reduces the tax (减免税额), 2 exempts income (免税收入).
nlohmann::json ReductionItems() {
    auto nature = [](const char* code, const char* name) {
        return nlohmann::json{{"jmxzdm", code}, {"jmxzmc", name}, {"yxbz", "Y"}};
    };
    auto item = [](const char* code, const char* name, const char* kind, nlohmann::json nature) {
        // A list of one: braces around a single value would copy the value, not make a list.
        return nlohmann::json{{"jmsxdm", code},
                              {"jmsxmc", name},
                              {"jmlx", kind},
                              {"jmxzLb", nlohmann::json::array({std::move(nature)})}};
    };
    return nlohmann::json::array(
        {item("01", "残疾、孤老人员和烈属的所得", "1",
              nature("0005011501",
                     "残疾、孤老人员和烈属的所得减征个人所得税（个人所得税法第五条）")),
         item("99", "其他", "1", nature("0099019901", "其他减免")),
         item("04", "福利费、抚恤金、救济金", "2",
              nature("0001044601", "福利费、抚恤金、救济金免征个人所得税（个人所得税法第四条）")),
         item("05", "保险赔款", "2",
              nature("0001044701", "保险赔款免征个人所得税（个人所得税法第四条）"))});
}

// The reduction items under each income item of the company. The client looks them up by the
// income item's first two characters and "00" ("0101" finds those of "0100"), so that is the
// code they are issued under.
nlohmann::json ReductionItemsByIncomeItem() {
    std::set<std::string> keys;
    for (const auto& income : IncomeItems) keys.insert(std::string(income.Code, 2) + "00");
    nlohmann::json rows = nlohmann::json::array();
    for (const std::string& key : keys) {
        for (nlohmann::json row : ReductionItems()) {
            row["sdxmdm"] = key;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// The assessed rule sets of the demo region for the income year and the one before: the
// average wage and the housing-fund limit (three times the average wage at 12 %), with the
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
    return {{"pjgzxxGz",
             {{"ypjgzLb", years("pjgz", DemoAverageWage)},
              {"npjgzLb", years("pjgz", DemoAnnualAverageWage)},
              {"md5", "demo"}}},
            {"gjjxxGz",
             {{"sxjeLb", years("je", DemoHousingFundLimit)},
              {"sxblLb", years("bl", "0.12")},
              {"md5", "demo"}}},
            // The reduction information lists each item once, the reduction lookups by income item.
            {"jmxxGz", {{"jmxxLb", ReductionItems()}, {"md5", "demo"}}},
            {"jmxxyhGz", {{"jmxxLb", ReductionItemsByIncomeItem()}, {"md5", "demo"}}}};
}

}  // namespace

nlohmann::json DemoCompanyRules() {
    nlohmann::json rules = DemoYearRules();
    // The income items assessed to the company: the income-item dictionary loads only for a
    // company that holds this set, and without it no month's report can be filled.
    nlohmann::json incomeItems = nlohmann::json::array();
    for (const auto& [code, name] : IncomeItems)
        incomeItems.push_back({{"sdxmdm", code}, {"sdxmmc", name}, {"yxbz", "Y"}});
    rules["sdxxGz"] = {{"sdxxLb", std::move(incomeItems)}, {"md5", "demo"}};
    rules["xtcsGz"] = {
        {"gzLb", {{{"dm", "smdlkg"}, {"mc", "扫码登录开关"}, {"ywlxdm", "01"}, {"nr", "N"}}}},
        {"md5", "demo"}};
    // The lists a person's education and bank are picked from.
    auto entry = [](const char* code, const char* name) {
        return nlohmann::json{{"dm", code}, {"mc", name}, {"xybz", "Y"}};
    };
    rules["xlGz"] = {
        {"gzLb",
         {entry("11", "博士研究生"), entry("14", "硕士研究生"), entry("20", "大学本科"),
          entry("30", "大学专科"), entry("40", "中等专科"), entry("60", "普通高中"),
          entry("70", "初中"), entry("80", "小学"), entry("90", "其他")}},
        {"md5", "demo"}};
    rules["khyhGz"] = {{"gzLb",
                        {entry("102", "中国工商银行"), entry("103", "中国农业银行"),
                         entry("104", "中国银行"), entry("105", "中国建设银行"),
                         entry("301", "交通银行"), entry("403", "中国邮政储蓄银行")}},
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
