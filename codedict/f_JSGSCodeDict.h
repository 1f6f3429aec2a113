#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/formula/TaxFormulaCore.h"
#include "rtl/Currency.h"

// The tax formula dictionary: the tax formula core over the formula sets of the encrypted
// "JSGSConfig.dat" in the client's configuration folder, with what the core leaves to its
// caller: the current income month for an empty month, the income-item dictionary's word on
// wage items, the comprehensive parameters' monthly deduction, and the basic-deduction cache.
namespace codedict {

// The configuration file, in the client's configuration folder.
inline constexpr const char* JSGSConfigFileName = "JSGSConfig.dat";

class TJSGSCodeDict : public TCodeDict<IJSGSCodeDict> {
public:
    TJSGSCodeDict();

    void GetRateByTable(int32_t kind, std::string_view month, double value, rtl::Currency& rate,
                        rtl::Currency& quick) override;
    int32_t GetSeSlSskcs(std::string_view item, rtl::Currency amount, rtl::Currency& se,
                         rtl::Currency& sl, rtl::Currency& sskcs, std::string_view month,
                         std::string_view kindCode, std::string_view userParams) override;
    rtl::Currency GetSe(std::string_view item, rtl::Currency amount, std::string_view month,
                        std::string_view kindCode, std::string_view userParams) override;
    rtl::Currency GetSl(std::string_view item, rtl::Currency amount, std::string_view month,
                        std::string_view kindCode, std::string_view userParams) override;
    std::string GetSlList(std::string_view item, std::string_view month) override;
    rtl::Currency GetSskcs(std::string_view item, rtl::Currency amount, std::string_view month,
                           std::string_view kindCode, std::string_view userParams) override;
    rtl::Currency GetDefaultSl(std::string_view item, std::string_view month) override;
    void GetRateByAfterTaxAmount(int32_t variant, rtl::Currency amount, rtl::Currency& rate,
                                 rtl::Currency& quick) override;
    bool IsAnnualTableMonth(std::string_view month) override;
    bool GetAnnualRate(int32_t kind, std::string_view month, double value, rtl::Currency& rate,
                       rtl::Currency& quick) override;
    // Answers a call with the month and parameter text of the last successful one (letter case
    // ignored) from its cache, without asking the comprehensive parameters again.
    bool GetJCFY(std::string_view month, rtl::Currency& total, std::string_view params) override;

protected:
    // Decrypts the configuration file in memory and reads its formula sets. A file without any
    // set keeps the sets read before.
    int32_t DoUpdateDict(int32_t flag) override;

private:
    // GetSeSlSskcs with the outputs in one value; the error info is set on failure.
    TSeSlSskcs Compute(std::string_view item, rtl::Currency amount, std::string_view month,
                       std::string_view kindCode, std::string_view userParams);
    void SetError(const TFormulaError& error);

    TTaxFormulaCore FCore;
    // The last successful GetJCFY: its month, parameter text and total.
    std::string FJCFYMonth;
    std::string FJCFYParams;
    rtl::Currency FJCFYTotal;
};

}  // namespace codedict
