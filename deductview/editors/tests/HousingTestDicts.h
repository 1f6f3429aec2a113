#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_FWZJCodeDict.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"

// The housing editors' dictionaries: two provinces (and Hong Kong, which the house address never
// offers) with a city, district and street each, and three work cities of the rent standard.
namespace deductview::testenv {

class THousingAddress : public rtl::TInterfacedObject<codedict::IJZDZCodeDict> {
public:
    std::string GetDictName() override { return "居住地址"; }
    std::string GetLxID() override { return "jzdzGz"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FError; }
    int32_t UpdateDict(int32_t) override { return 0; }
    void Clear() override {}

    std::string GetProvincesCodeList() override { return {}; }
    std::string GetProvincesNameList() override { return Names({}, true); }
    std::string GetProvinceNameByCode(std::string_view p) override { return Name({p}); }
    std::string GetProvinceCodeByName(std::string_view p) override { return Code({p}); }
    std::string GetCityCodeByName(std::string_view p, std::string_view c) override {
        return Code({p, c});
    }
    std::string GetCitiesCodeList(std::string_view) override { return {}; }
    std::string GetCityNameByCode(std::string_view p, std::string_view c) override {
        return Name({p, c});
    }
    std::string GetCitiesNameList(std::string_view p) override { return Names({p}, true); }
    std::string GetDistrictCodeByName(std::string_view p, std::string_view c,
                                      std::string_view d) override {
        return Code({p, c, d});
    }
    std::string GetDistrictsCodeList(std::string_view, std::string_view) override { return {}; }
    std::string GetDistrictNameByCode(std::string_view p, std::string_view c,
                                      std::string_view d) override {
        return Name({p, c, d});
    }
    std::string GetDistrictsNameList(std::string_view p, std::string_view c) override {
        return Names({p, c}, true);
    }
    std::string GetStreetCodeByName(std::string_view p, std::string_view c, std::string_view d,
                                    std::string_view s) override {
        return Code({p, c, d, s});
    }
    std::string GetStreetsCodeList(std::string_view, std::string_view, std::string_view) override {
        return {};
    }
    std::string GetStreetNameByCode(std::string_view p, std::string_view c, std::string_view d,
                                    std::string_view s) override {
        return Name({p, c, d, s});
    }
    std::string GetStreetsNameList(std::string_view p, std::string_view c,
                                   std::string_view d) override {
        return Names({p, c, d}, true);
    }
    std::string GetProvincesCodeListWithoutGAT() override { return {}; }
    std::string GetProvincesNameListWithoutGAT() override { return Names({}, false); }

private:
    using TPath = std::vector<std::string>;
    static const std::vector<std::pair<TPath, TPath>>& Divisions() {
        static const std::vector<std::pair<TPath, TPath>> all = {
            {{"11"}, {"北京市"}},
            {{"11", "1101"}, {"北京市", "市辖区"}},
            {{"11", "1101", "110105"}, {"北京市", "市辖区", "朝阳区"}},
            {{"11", "1101", "110105", "110105001"}, {"北京市", "市辖区", "朝阳区", "建外街道"}},
            {{"31"}, {"上海市"}},
            {{"31", "3101"}, {"上海市", "市辖区"}},
            {{"31", "3101", "310101"}, {"上海市", "市辖区", "黄浦区"}},
            {{"31", "3101", "310101", "310101002"}, {"上海市", "市辖区", "黄浦区", "南京东路街道"}},
            {{"81"}, {"香港特别行政区"}},
        };
        return all;
    }
    static std::string Name(std::initializer_list<std::string_view> codes) {
        const TPath path(codes.begin(), codes.end());
        for (const auto& [c, n] : Divisions())
            if (c == path) return n.back();
        return {};
    }
    static std::string Code(std::initializer_list<std::string_view> names) {
        const TPath path(names.begin(), names.end());
        for (const auto& [c, n] : Divisions())
            if (n == path) return c.back();
        return {};
    }
    // The names one level below `parent`, one a line.
    static std::string Names(std::initializer_list<std::string_view> parent, bool withGAT) {
        const TPath path(parent.begin(), parent.end());
        std::string text;
        for (const auto& [c, n] : Divisions()) {
            if (n.size() != path.size() + 1 || !std::equal(path.begin(), path.end(), n.begin()))
                continue;
            if (!withGAT && c.front() == "81") continue;
            text += n.back() + "\r\n";
        }
        return text;
    }
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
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
