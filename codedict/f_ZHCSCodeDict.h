#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "rtl/Currency.h"

// The comprehensive-parameter dictionary over downloaded rule sets: one JSON rule set per group
// of parameters, each value valid for a period ("yxqq" to "yxqz"), and the XML deadline rule.
namespace codedict {

class TZHCSCodeDict : public TCodeDict<IZHCSCodeDict> {
public:
    TZHCSCodeDict();

    // Also sets every amount to 0 and forgets that the deadline rule was missing.
    void Clear() override;

    rtl::Currency GetBZSSD() override { return FBZSSD; }
    rtl::Currency GetDDZGPJGZ() override { return FDDZGPJGZ; }
    rtl::Currency GetZYKCGJJ() override { return FZYKCGJJ; }
    rtl::Currency GetBXYFYKCBL() override { return FBXYFYKCBL; }
    rtl::Currency GetXSFZGED() override { return FXSFZGED; }
    rtl::Currency GetYZSFYKCS() override { return FYZSFYKCS; }
    rtl::Currency GetWZSFYKCS() override { return FWZSFYKCS; }
    rtl::Currency GetYYCYFYFJJCS() override { return FYYCYFYFJJCS; }
    rtl::Currency GetDDZGPJGZBySDYF(std::string_view month) override;
    rtl::Currency GetZYKCGJJBySDYF(std::string_view month) override;
    rtl::Currency GetYZSFYKCSBySDYF(std::string_view month) override;
    rtl::Currency GetWZSFYKCSBySDYF(std::string_view month) override;
    rtl::Currency GetYYCYFYFJJCSBySDYF(std::string_view month) override;
    void GetDDZGPJGZ_YXQQ(std::string_view month, std::string& yxqq) override;
    void GetDDZGPJGZ_YXQZ(std::string_view month, std::string& yxqz) override;
    void GetSBQX(std::string_view kind, std::string& sbqx) override;
    rtl::Currency GetSYJKBXSX_KJSDSBGB() override { return FSYJKBXSX_KJSDSBGB; }
    rtl::Currency GetSYJKBXSX_TDHY() override { return FSYJKBXSX_TDHY; }
    rtl::Currency GetDDZGPJGZ_YEAR() override { return FDDZGPJGZ_YEAR; }
    rtl::Currency GetZYKCNJBySDYF(std::string_view month) override;

protected:
    // The values of the current income month, group by group; the first group that fails ends
    // the load.
    int32_t DoUpdateDict(int32_t flag) override;

    // The value `valueKey` of the first entry of the array `arrayKey` whose period holds the
    // month; 0 when none does or the rule has no such array. Every entry walked over becomes the
    // last validity start and end.
    virtual rtl::Currency GetFloatNodeSDYF(const nlohmann::json& rule, std::string_view arrayKey,
                                           std::string_view valueKey, std::string_view month);

    // The parameters both rule formats give by income month.
    enum class TMonthValue : uint8_t { AverageWage, Domicile, NoDomicile, Crew, Annuity };
    // The rules' value of the parameter for the month; 0 when they give none. Every entry walked
    // over becomes the last validity start and end.
    virtual rtl::Currency MonthValue(TMonthValue which, std::string_view month);
    // A deduction fixed for the month whatever the rules say; none by default.
    virtual std::optional<rtl::Currency> FixedDeduction(TMonthValue which, std::string_view month);
    // A deduction of the month: the fixed one, else the rules' value of that month, else the
    // loaded one (under the guard name: 0 when the lookup fails).
    rtl::Currency LoadedOrMonthValue(std::string_view guardName, TMonthValue which,
                                     std::string_view month, rtl::Currency loaded);
    // Sets and logs the two health caps from what the rules gave, the defaults where that is not
    // above 0.
    void SetHealthCaps(rtl::Currency withholdingReport, rtl::Currency specialIndustry);
    // Sets and logs the annuity cap from what the rules gave, the month's default when that is 0.
    void SetAnnuityCap(rtl::Currency fromRules, std::string_view month);

    // Defaults of both rule formats where the rules give nothing above 0.
    static rtl::Currency WithholdingReportHealthCap() { return rtl::Currency::FromInt(200); }
    static rtl::Currency SpecialIndustryHealthCap() { return rtl::Currency::FromInt(2400); }
    // Annuity cap without a rule: 4 % of three average monthly wages.
    static rtl::Currency AnnuityCap(rtl::Currency monthlyWage) {
        return ThreeWages(monthlyWage, rtl::Currency::FromRaw(400));
    }
    // Three average monthly wages times the rate.
    static rtl::Currency ThreeWages(rtl::Currency wage, rtl::Currency rate) {
        return wage * 3 * rate;
    }
    static std::string CurrentSDYF();
    // The housing-fund rate of the system settings, the last fallback of the fund cap.
    static rtl::Currency HousingFundRate();
    static void LogValue(std::string_view title, rtl::Currency value);

    rtl::Currency FBZSSD;
    rtl::Currency FDDZGPJGZ;
    rtl::Currency FDDZGPJGZ_YEAR;
    rtl::Currency FBXYFYKCBL;
    rtl::Currency FXSFZGED;
    rtl::Currency FYZSFYKCS;
    rtl::Currency FWZSFYKCS;
    rtl::Currency FYYCYFYFJJCS;
    std::string FLastYxqq;
    std::string FLastYxqz;
    // False once the deadline rule was found missing, until the next Clear.
    bool FRulesPresent = true;
    rtl::Currency FZYKCGJJ;
    rtl::Currency FSYJKBXSX_KJSDSBGB;
    rtl::Currency FSYJKBXSX_TDHY;
    rtl::Currency FNJSX;

private:
    int32_t DoUpdateDict_Pjgzxx(const std::string& month);
    int32_t DoUpdateDict_Gjjxx(const std::string& month);
    int32_t DoUpdateDict_Jcfyxx(const std::string& month);
    int32_t DoUpdateDict_Syjkbx(const std::string& month);
    int32_t DoUpdateDict_Njxx(const std::string& month);
    // One loading step under its guard name: logs the update of its rule and reads it.
    template <class F>
    int32_t LoadStep(std::string_view guardName, std::string_view title, std::string_view ruleKey,
                     F&& body);
    // The value of one array of a rule for a month, the rule read afresh.
    rtl::Currency RuleValue(std::string_view ruleKey, std::string_view arrayKey,
                            std::string_view valueKey, std::string_view month);
    // The validity start (true) or end of the average-wage entry of the month.
    void AverageWagePeriod(std::string_view guardName, std::string_view month, bool start,
                           std::string& out);
};

}  // namespace codedict
