#include "codedict/f_ZDGXHLFJXXCodeDict.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"

namespace codedict {

namespace {

void ZDGXHLFJXXInit() {
    RegisterCodeDictClass<TCodeDictKind::ZDGXHLFJXX, TZDGXHLFJXXCodeDict>(
        TCodeDictBuild::First,
        [](IZDGXHLFJXXCodeDict& dict, int32_t flag) { return dict.UpdateDict(flag); });
}

void ZDGXHLFJXXFinal() {
    UnRegisterCodeDictClass(TCodeDictKind::ZDGXHLFJXX, TCodeDictBuild::First);
}

const framework::TUnitRegistration ZDGXHLFJXXRegistration(ZDGXHLFJXXInit, ZDGXHLFJXXFinal);

}  // namespace

TZDGXHLFJXXCodeDict::TZDGXHLFJXXCodeDict() : TZDGXHLFJXXCodeDict(TNoLoad{}) { UpdateDict(0); }

TZDGXHLFJXXCodeDict::TZDGXHLFJXXCodeDict(TNoLoad) : FErrorInfo(framework::CreateErrorInfo()) {}

int32_t TZDGXHLFJXXCodeDict::UpdateDict(int32_t) {
    return framework::RunGuarded(FErrorInfo.Get(), "TZDGXHLFJXXCodeDict.UpdateDict", [&] {
        // A load replaces what the one before it left, its failure included.
        FErrorInfo->Clear();
        FDjxhs.Clear();
        FTaxOfficeCodes.Clear();
        FTaxOfficeNames.Clear();
        return LoadRules();
    });
}

int32_t TZDGXHLFJXXCodeDict::LoadRules() {
    LogDictUpdate("中登公司分局信息", "zdgsxxGz");
    nlohmann::json rule;
    if (!ReadRuleJson("zdgsxxGz", rule)) throw rtl::Exception("字典未下发！");
    auto rows = rule.is_object() ? rule.find("zdgsxxLb") : rule.end();
    if (!rule.is_object() || rows == rule.end() || !rows->is_array()) {
        throw rtl::Exception("规则中没有[zdgsxxLb]");
    }
    for (const auto& row : *rows) {
        AddOffice(JsonText(row, "djxh"), JsonText(row, "zgswjgdm"), JsonText(row, "zgswjgmc"));
    }
    FDefaultDjxh = DefaultDjxh;
    return 0;
}

void TZDGXHLFJXXCodeDict::AddOffice(std::string djxh, std::string code, std::string name) {
    FDjxhs.Add(std::move(djxh));
    FTaxOfficeCodes.Add(std::move(code));
    FTaxOfficeNames.Add(std::move(name));
}

std::string TZDGXHLFJXXCodeDict::GetTaxOfficeNameByCode(std::string_view code) {
    return ParallelItem(FTaxOfficeCodes, FTaxOfficeNames, code);
}

std::string TZDGXHLFJXXCodeDict::GetDjxhByTaxOfficeCode(std::string_view code) {
    return ParallelItem(FTaxOfficeCodes, FDjxhs, code);
}

std::string TZDGXHLFJXXCodeDict::GetTaxOfficeCodeByDjxh(std::string_view djxh) {
    return ParallelItem(FDjxhs, FTaxOfficeCodes, djxh);
}

std::string TZDGXHLFJXXCodeDict::GetTaxOfficeNameByDjxh(std::string_view djxh) {
    return ParallelItem(FDjxhs, FTaxOfficeNames, djxh);
}

}  // namespace codedict
