/*
 * Turns tax formula requests into calls on a formula core and converts the results into output
 * parameters, return codes and the dictionary's error info. DoUpdateDict supplies FCore with its
 * formula sets from the decrypted configuration, so it has to run before results that depend on
 * them are asked for. The Se, Sl and Sskcs getters share Compute, which settles the month and the
 * item's class and turns exceptions into a failed result. The rate table lookups are static calls
 * that use no loaded set. GetJCFY draws on another dictionary and remembers its last success.
 */
#include "codedict/f_JSGSCodeDict.h"

#include <exception>
#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_CodeDictRegistry.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace codedict {

namespace {

constexpr const char* FormulaDictName = "计算公式";
constexpr const char* FormulaTypeID = "1002";
constexpr const char* DecryptFailedText = "系统异常，解密[JSGSConfig.dat]失败。";

// The encrypted configuration file decrypted in memory; false when it cannot be read or
// decrypted. The plain text is never written to disk.
bool ReadConfigFile(std::string& plain) {
    auto globals = framework::GetGlobalVars();
    // The file name is appended as it is, so GetConfigsPath has to end with a path separator.
    const std::string path = globals->GetDUDIAppInfo()->GetConfigsPath() + JSGSConfigFileName;
    std::string cipher;
    try {
        cipher = framework::LoadStringFromFile(path);
    } catch (const rtl::EFileError&) {
        // Only a file error becomes false here; an exception of another type goes on to the guard
        // in DoUpdateDict.
        return false;
    }
    return globals->GetBaseFuncs()->DecryptBytes(cipher, globals->GetConfigFileKey(), plain);
}

// The month, or the current income month when it is empty.
std::string IncomeMonth(std::string_view month) {
    if (!month.empty()) return std::string(month);
    return framework::GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF();
}

// What the income-item dictionary says about the item.
TItemClass ClassOf(std::string_view item) {
    auto sdxm = CodeDictSDXM();
    // Compute calls this inside its try block, so a missing dictionary ends there as Result -1
    // with this text.
    if (!sdxm) throw rtl::Exception("所得项目字典不存在！");
    return {sdxm->IsNonWageItem(item), sdxm->GetXSGZRCode()};
}

void JSGSInit() {
    RegisterCodeDictClass<TCodeDictKind::JSGS, TJSGSCodeDict>(TCodeDictBuild::First);
}

void JSGSFinal() { UnRegisterCodeDictClass(TCodeDictKind::JSGS, TCodeDictBuild::First); }

const framework::TUnitRegistration JSGSRegistration(JSGSInit, JSGSFinal);

}  // namespace

TJSGSCodeDict::TJSGSCodeDict() : TCodeDict(FormulaDictName, FormulaTypeID) {}

// Returns 0 once the sets are loaded and -1 when reading, decrypting or loading fails. Clear runs
// before the steps that report errors, so what they set is still there on return.
int32_t TJSGSCodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TJSGSCodeDict.DoUpdateDict", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        std::string plain;
        if (!ReadConfigFile(plain)) {
            // FCore is not touched on this path, so formula sets loaded earlier stay in use after
            // a failed read.
            framework::DebugLogError(DecryptFailedText);
            ErrorInfo()->SetErrorMsg(DecryptFailedText);
            return -1;
        }
        const TFormulaError error = FCore.LoadConfig(plain);
        if (error.Code != 0) {
            SetError(error);
            return -1;
        }
        return 0;
    });
}

void TJSGSCodeDict::SetError(const TFormulaError& error) {
    ErrorInfo()->SetError(error.Code, error.Message);
}

TSeSlSskcs TJSGSCodeDict::Compute(std::string_view item, rtl::Currency amount,
                                  std::string_view month, std::string_view kindCode,
                                  std::string_view userParams) {
    framework::TDebugScope scope("TJSGSCodeDict.GetSeSlSskcs");
    TSeSlSskcs out;
    try {
        // IncomeMonth and ClassOf are evaluated as arguments within the try block, because both
        // ask other services and ClassOf can throw.
        out = FCore.GetSeSlSskcs(item, amount, IncomeMonth(month), kindCode, userParams,
                                 ClassOf(item));
    } catch (const std::exception& e) {
        // The assignment above did not take place, so Se, Sl and Sskcs still have their initial
        // values.
        out.Result = -1;
        out.Error = {framework::ErrorCodeException,
                     "[TJSGSCodeDict.GetSeSlSskcs]" + std::string(e.what())};
        framework::DebugLogError(out.Error.Message);
    }
    // Failures the core returns and exceptions caught above both reach the error info through this
    // one check.
    if (out.Result != 0) SetError(out.Error);
    return out;
}

// The three outputs are overwritten on failure too, so the return value has to be checked before
// they are used.
int32_t TJSGSCodeDict::GetSeSlSskcs(std::string_view item, rtl::Currency amount, rtl::Currency& se,
                                    rtl::Currency& sl, rtl::Currency& sskcs, std::string_view month,
                                    std::string_view kindCode, std::string_view userParams) {
    const TSeSlSskcs out = Compute(item, amount, month, kindCode, userParams);
    se = out.Se;
    sl = out.Sl;
    sskcs = out.Sskcs;
    return out.Result;
}

// Runs the whole computation for one value and drops the result code; a failure shows only in the
// error info. A caller that needs several of the values saves repeated work with GetSeSlSskcs.
rtl::Currency TJSGSCodeDict::GetSe(std::string_view item, rtl::Currency amount,
                                   std::string_view month, std::string_view kindCode,
                                   std::string_view userParams) {
    return Compute(item, amount, month, kindCode, userParams).Se;
}

rtl::Currency TJSGSCodeDict::GetSl(std::string_view item, rtl::Currency amount,
                                   std::string_view month, std::string_view kindCode,
                                   std::string_view userParams) {
    return Compute(item, amount, month, kindCode, userParams).Sl;
}

rtl::Currency TJSGSCodeDict::GetSskcs(std::string_view item, rtl::Currency amount,
                                      std::string_view month, std::string_view kindCode,
                                      std::string_view userParams) {
    return Compute(item, amount, month, kindCode, userParams).Sskcs;
}

std::string TJSGSCodeDict::GetSlList(std::string_view item, std::string_view month) {
    return FCore.GetSlList(item, month);
}

rtl::Currency TJSGSCodeDict::GetDefaultSl(std::string_view item, std::string_view month) {
    // An empty item is answered before the month is looked up and sets no error, unlike the
    // fallback rate of 1 below.
    if (item.empty()) return rtl::Currency();
    // Without a current income month no bracket can be chosen: the whole amount, as for an item
    // without a rate.
    return framework::RunGuardedAs<rtl::Currency>(
        ErrorInfo(), "TJSGSCodeDict.GetDefaultSl", rtl::Currency::FromInt(1),
        [&] { return FCore.GetDefaultSl(item, IncomeMonth(month)); });
}

void TJSGSCodeDict::GetRateByTable(int32_t kind, std::string_view month, double value,
                                   rtl::Currency& rate, rtl::Currency& quick) {
    const TTableRate table = TTaxFormulaCore::GetRateByTable(kind, month, value);
    rate = table.Rate;
    quick = table.Quick;
}

void TJSGSCodeDict::GetRateByAfterTaxAmount(int32_t variant, rtl::Currency amount,
                                            rtl::Currency& rate, rtl::Currency& quick) {
    const TTableRate table = TTaxFormulaCore::GetRateByAfterTaxAmount(variant, amount);
    rate = table.Rate;
    quick = table.Quick;
}

bool TJSGSCodeDict::IsAnnualTableMonth(std::string_view month) {
    return TTaxFormulaCore::IsAnnualTableMonth(month);
}

bool TJSGSCodeDict::GetAnnualRate(int32_t kind, std::string_view month, double value,
                                  rtl::Currency& rate, rtl::Currency& quick) {
    const TAnnualRate annual = TTaxFormulaCore::GetAnnualRate(kind, month, value);
    rate = annual.Rate.Rate;
    quick = annual.Rate.Quick;
    if (!annual.Ok) SetError(annual.Error);
    return annual.Ok;
}

bool TJSGSCodeDict::GetJCFY(std::string_view month, rtl::Currency& total, std::string_view params) {
    // Both parts are compared as text, so the same parameters written in another order miss the
    // cache and are computed again.
    if (rtl::SameText(month, FJCFYMonth) && rtl::SameText(params, FJCFYParams)) {
        total = FJCFYTotal;
        return true;
    }
    TJCFY result;
    try {
        auto funcs = framework::GetGlobalVars()->GetBaseFuncs();
        auto zhcs = CodeDictZHCS();
        if (!zhcs) throw rtl::Exception("综合参数字典不存在！");
        // The core decides which months it needs and fetches the deduction of each through the
        // callback, which borrows zhcs and is valid only during this call.
        result = TTaxFormulaCore::GetJCFY(
            month, funcs->GetParamValue(params, "RZRQ"), funcs->GetParamValue(params, "LZRQ"),
            [&](const std::string& m) { return zhcs->GetYZSFYKCSBySDYF(m); });
    } catch (const std::exception& e) {
        // Only Error is filled in here; the check below relies on Ok being false in a fresh TJCFY.
        result.Error = {framework::ErrorCodeException,
                        "[TJSGSCodeDict.GetJCFY]" + std::string(e.what())};
        framework::DebugLogError(result.Error.Message);
    }
    if (!result.Ok) {
        SetError(result.Error);
        return false;
    }
    total = result.Total;
    // The key and the total are replaced together and only after a success, so a failed call
    // leaves the earlier entry intact.
    FJCFYMonth = month;
    FJCFYParams = params;
    FJCFYTotal = result.Total;
    return true;
}

}  // namespace codedict
