#pragma once

#include <string>
#include <string_view>

#include "codedict/f_FWZJCodeDict.h"
#include "payeecore/core/tests/NsrManagerTestDicts.h"

// The housing editors' dictionaries: the two provinces of the persons' tests (and Hong Kong, which
// the house address never offers) with their lists, and three work cities of the rent standard.
namespace deductview::testenv {

class THousingAddress : public payeecore::testenv::TTinyJZDZ {
public:
    std::string GetProvincesNameList() override { return "北京市\r\n上海市\r\n香港特别行政区\r\n"; }
    std::string GetProvincesNameListWithoutGAT() override { return "北京市\r\n上海市\r\n"; }
    std::string GetCitiesNameList(std::string_view p) override {
        return p == "北京市" || p == "上海市" ? "市辖区\r\n" : "";
    }
    std::string GetDistrictsNameList(std::string_view p, std::string_view) override {
        return p == "北京市" ? "朝阳区\r\n" : p == "上海市" ? "黄浦区\r\n" : "";
    }
    std::string GetStreetsNameList(std::string_view p, std::string_view,
                                   std::string_view) override {
        return p == "北京市" ? "建外街道\r\n" : p == "上海市" ? "南京东路街道\r\n" : "";
    }
};

class THousingCities : public codedict::TZFZJDKJECodeDict {
public:
    THousingCities() { DoUpdateDict(0); }

protected:
    // The cities as given; no file is read.
    int32_t DoUpdateDict(int32_t) override {
        Clear();
        FTable.Add("310100", "上海市", "");
        FTable.Add("110100", "北京市", "");
        FTable.Add("440300", "深圳市", "");
        return 0;
    }
};

}  // namespace deductview::testenv
