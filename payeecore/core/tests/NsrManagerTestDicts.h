#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "NsrTestEnv.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "codedict/f_ValidCodeLists.h"
#include "codedict/f_ZZLXCodeDict.h"

// Dictionaries with a few known rows for the person column texts, made directly.
namespace payeecore::testenv {

// A dictionary class of the code with rows of our own.
template <class Base>
class TRowsDict : public Base {
public:
    TRowsDict(std::initializer_list<std::tuple<const char*, const char*, const char*>> rows) {
        for (const auto& [code, name, ext] : rows) this->FTable.Add(code, name, ext);
    }
};

// The built-in certificate kinds and the former foreigner code, which is refused.
class TZZLXWithWJRBM : public codedict::TZZLXCodeDict {
public:
    TZZLXWithWJRBM() {
        UpdateDict(0);
        FTable.Add(GetWJRBMCode(), "外籍人编码", "外籍人编码");
    }
};

// Two provinces with one city, district and street each.
class TTinyJZDZ : public rtl::TInterfacedObject<codedict::IJZDZCodeDict> {
public:
    std::string GetDictName() override { return "居住地址"; }
    std::string GetLxID() override { return "jzdzGz"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FError; }
    int32_t UpdateDict(int32_t) override { return 0; }
    void Clear() override {}

    std::string GetProvincesCodeList() override { return {}; }
    std::string GetProvincesNameList() override { return {}; }
    std::string GetProvinceNameByCode(std::string_view p) override { return Name({p}); }
    std::string GetProvinceCodeByName(std::string_view p) override { return Code({p}); }
    std::string GetCityCodeByName(std::string_view p, std::string_view c) override {
        return Code({p, c});
    }
    std::string GetCitiesCodeList(std::string_view) override { return {}; }
    std::string GetCityNameByCode(std::string_view p, std::string_view c) override {
        return Name({p, c});
    }
    std::string GetCitiesNameList(std::string_view) override { return {}; }
    std::string GetDistrictCodeByName(std::string_view p, std::string_view c,
                                      std::string_view d) override {
        return Code({p, c, d});
    }
    std::string GetDistrictsCodeList(std::string_view, std::string_view) override { return {}; }
    std::string GetDistrictNameByCode(std::string_view p, std::string_view c,
                                      std::string_view d) override {
        return Name({p, c, d});
    }
    std::string GetDistrictsNameList(std::string_view, std::string_view) override { return {}; }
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
    std::string GetStreetsNameList(std::string_view, std::string_view, std::string_view) override {
        return {};
    }
    std::string GetProvincesCodeListWithoutGAT() override { return {}; }
    std::string GetProvincesNameListWithoutGAT() override { return {}; }

private:
    using TPath = std::vector<std::string>;
    // The path of codes and the path of names of every division.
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
        };
        return all;
    }
    static std::string Name(std::initializer_list<std::string_view> codes) {
        const TPath path(codes.begin(), codes.end());
        for (const auto& [c, n] : Divisions()) {
            if (c == path) return n.back();
        }
        return {};
    }
    static std::string Code(std::initializer_list<std::string_view> names) {
        const TPath path(names.begin(), names.end());
        for (const auto& [c, n] : Divisions()) {
            if (n == path) return c.back();
        }
        return {};
    }

    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// Every dictionary the column texts read.
class TColumnDictService : public TTestCodeDictService {
public:
    TColumnDictService() {
        FXB->UpdateDict(0);
        FNSRZT->UpdateDict(0);
    }
    rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() override { return FZZLX; }
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FGJDQ; }
    rtl::Ref<codedict::ISIFUCodeDict> GetSIFUCodeDict() override { return FSIFU; }
    rtl::Ref<codedict::INSRXBCodeDict> GetNSRXBCodeDict() override { return FXB; }
    rtl::Ref<codedict::INSRZTCodeDict> GetNSRZTCodeDict() override { return FNSRZT; }
    rtl::Ref<codedict::IXELICodeDict> GetXELICodeDict() override { return FXL; }
    rtl::Ref<codedict::IBanksCodeDict> GetBanksCodeDict() override { return FBanks; }
    rtl::Ref<codedict::IDZTXFSCodeDict> GetDZTXFSCodeDict() override { return FDZTXFS; }
    rtl::Ref<codedict::IJZDZCodeDict> GetJZDZCodeDict() override { return FJZDZ; }

private:
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX = rtl::MakeRef<TZZLXWithWJRBM>();
    rtl::Ref<codedict::IGJDQCodeDict> FGJDQ = rtl::MakeRef<TRowsDict<codedict::TGJDQCodeDict>>(
        std::initializer_list<std::tuple<const char*, const char*, const char*>>{
            {"156", "中国", "中国（156）"}, {"840", "美国", "美国（840）"}});
    rtl::Ref<codedict::ISIFUCodeDict> FSIFU = rtl::MakeRef<codedict::TSIFUCodeDict>();
    rtl::Ref<codedict::INSRXBCodeDict> FXB = rtl::MakeRef<codedict::TNSRXBCodeDict>();
    rtl::Ref<codedict::INSRZTCodeDict> FNSRZT = rtl::MakeRef<codedict::TNSRZTCodeDict>();
    rtl::Ref<codedict::IXELICodeDict> FXL = rtl::MakeRef<TRowsDict<codedict::TXELICodeDict>>(
        std::initializer_list<std::tuple<const char*, const char*, const char*>>{
            {"20", "大学本科", ""}, {"40", "研究生", ""}});
    rtl::Ref<codedict::IBanksCodeDict> FBanks = rtl::MakeRef<TRowsDict<codedict::TBanksCodeDict>>(
        std::initializer_list<std::tuple<const char*, const char*, const char*>>{
            {"102", "中国工商银行", ""}, {"105", "中国建设银行", ""}});
    rtl::Ref<codedict::IDZTXFSCodeDict> FDZTXFS =
        rtl::MakeRef<TRowsDict<codedict::TDZTXFSCodeDict>>(
            std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                {"20", "QQ", ""}, {"40", "电子邮箱", ""}});
    rtl::Ref<codedict::IJZDZCodeDict> FJZDZ = rtl::MakeRef<TTinyJZDZ>();
};

// TNsrTestEnv with the dictionaries above (registered before anything asks for them).
class TColumnTestEnv : public TNsrTestEnv {
public:
    TColumnTestEnv() {
        Factory().RegisterService(codedict::ICodeDictService::IID,
                                  rtl::Query<rtl::IInterface>(rtl::MakeRef<TColumnDictService>()));
    }
};

}  // namespace payeecore::testenv
