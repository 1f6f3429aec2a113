#include "codedict/f_ValidCodeLists.h"

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

// The rows of the deduction rule set under `parentCode` (the top rows for an empty one), read
// untrimmed; the rows whose flag reads "Y" once upper-cased also go to the valid lists. The ext
// repeats the name, or stays empty without `withExt`. -1 when there is no rule set (logged) or
// no such array.
int32_t LoadDeductRows(std::string_view typeID, std::string_view key, std::string_view parentCode,
                       bool withExt, TCodeTable& table, TCodeList& validCodes,
                       TCodeList& validNames) {
    nlohmann::json rules;
    if (!ReadRuleJson(typeID, rules)) {
        LogNotIssued();
        return -1;
    }
    const auto rows = rules.is_object() ? rules.find(key) : rules.end();
    if (rows == rules.end() || !rows->is_array()) return -1;

    for (const auto& row : *rows) {
        if (JsonText(row, "sjdm") != parentCode) continue;
        std::string code = JsonText(row, "dm");
        std::string name = JsonText(row, "mc");
        if (rtl::UpperCase(JsonText(row, "xybz")) == "Y") {
            validCodes.Add(code);
            validNames.Add(name);
        }
        std::string ext = withExt ? name : std::string();
        table.Add(std::move(code), std::move(name), std::move(ext));
    }
    return 0;
}

}  // namespace

// --- education levels

TXELICodeDict::TXELICodeDict() : TBaseCodeDict("学历", "xlGz", "dm", "mc") {}

int32_t TXELICodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TBaseCodeDictEx.DoUpdateDict",
                                 [&] { return PraseGzxx("gzLb") == -1 ? -1 : 0; });
}

int32_t TXELICodeDict::PraseGzxx(std::string_view key) {
    return framework::RunGuarded(ErrorInfo(), "TBaseCodeDictEx.PraseGzxx", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        const TValidFilter valid{"xybz", "Y"};
        return LoadJsonTable(FLxID, key, Keys(), &valid, FTable);
    });
}

// --- banks and contact kinds

TBanksCodeDict::TBanksCodeDict() : TBaseCodeDictEx("开户银行字典", "khyhGz") {}

TDZTXFSCodeDict::TDZTXFSCodeDict() : TBaseCodeDictEx("电子通讯方式字典", "dztxfsGz") {}

// --- special-deduction items

TTaxDeductCodeDict::TTaxDeductCodeDict() : TBaseCodeDictEx("专项扣除字典", "zxkcdmGz") {}

int32_t TTaxDeductCodeDict::DoUpdateDict(int32_t flag) {
    const int32_t result = TBaseCodeDictEx::DoUpdateDict(flag);
    FZNJYZCMC = GetNameByCode(FZNJYZCDM);
    FDBYLCZMC = GetNameByCode(FDBYLCZDM);
    return result;
}

int32_t TTaxDeductCodeDict::PraseGzxx(std::string_view key) {
    return framework::RunGuarded(ErrorInfo(), "TTaxDeductCodeDict.PraseGzxx", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        return LoadDeductRows(FLxID, key, "", true, FTable, FValidCodes, FValidNames);
    });
}

// --- causes of serious illness

TPathogenyCodeDict::TPathogenyCodeDict()
    : TNoExtCodeDict("病因字典", "zxkcdmGz"), FParentCode(DBYLCZCode) {
    // The parent code is the one the special-deduction dictionary names; should the service be
    // out of reach, that dictionary's fixed code stands in.
    try {
        if (auto deduct = GetCodeDictService()->GetTaxDeductCodeDict()) {
            FParentCode = deduct->GetDBYLCZDM();
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TPathogenyCodeDict.Create]") + e.what());
    }
}

int32_t TPathogenyCodeDict::PraseGzxx(std::string_view key) {
    return framework::RunGuarded(ErrorInfo(), "TPathogenyCodeDict.PraseGzxx", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        return LoadDeductRows(FLxID, key, FParentCode, false, FTable, FValidCodes, FValidNames);
    });
}

namespace {

void ValidCodeListsInit() {
    using enum TCodeDictKind;
    RegisterCodeDictClass<XELI, TXELICodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<Banks, TBanksCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<DZTXFS, TDZTXFSCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TaxDeduct, TTaxDeductCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<Pathogeny, TPathogenyCodeDict>(TCodeDictBuild::First);
}

void ValidCodeListsFinal() {
    using enum TCodeDictKind;
    for (auto kind : {XELI, Banks, DZTXFS, TaxDeduct, Pathogeny}) {
        UnRegisterCodeDictClass(kind, TCodeDictBuild::First);
    }
}

const framework::TUnitRegistration ValidCodeListsRegistration(ValidCodeListsInit,
                                                              ValidCodeListsFinal);

}  // namespace

}  // namespace codedict
