#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "codedict/f_RuleParsers.h"
#include "codedict/f_ZHCSCodeDict.h"
#include "rtl/Currency.h"

namespace codedict {

// The comprehensive parameters of rule file "1016": scalar elements ("BZSSD", "BXYFYKCBL",
// "XSFZGED") holding their value, and lists ("DDZGPJGZ_LIST", ...) with a "DEFAULT" attribute and
// "ROW" elements ("QSRQ", "ZZRQ", "VALUE") valid for a period. The rule file is kept for the
// lookups of other months until a later load reads another one. Unlike the build over the
// downloaded rule sets, it loads the three scalar amounts and applies no fixed deduction from the
// annual-table months on.
class TZHCSCodeDict_XML : public TZHCSCodeDict {
public:
    TZHCSCodeDict_XML() = default;

    rtl::Currency GetZYKCGJJBySDYF(std::string_view month) override;
    void GetDDZGPJGZ_YXQQ(std::string_view month, std::string& yxqq) override;
    void GetDDZGPJGZ_YXQZ(std::string_view month, std::string& yxqz) override;

protected:
    int32_t DoUpdateDict(int32_t flag) override;
    // The list of the parameter for the month.
    rtl::Currency MonthValue(TMonthValue which, std::string_view month) override;
    // No deduction is fixed by month here.
    std::optional<rtl::Currency> FixedDeduction(TMonthValue, std::string_view) override {
        return std::nullopt;
    }

    using TZHCSCodeDict::GetFloatNodeSDYF;
    // The value of a scalar element; 0 when it is missing or not a number.
    rtl::Currency GetFloatNode(std::string_view name);
    // The value of a list for the month: the first "ROW" whose period holds it, else the list's
    // "DEFAULT"; 0 without the list. Every row walked over becomes the last validity start and
    // end.
    rtl::Currency GetFloatNodeSDYF(std::string_view listName, std::string_view month);

private:
    // The housing-fund cap of the month over that month's average wage.
    rtl::Currency HousingFundCap(std::string_view month, rtl::Currency wage);
    // The validity start (true) or end of the average wage of the month.
    void AverageWagePeriod(std::string_view guardName, std::string_view month, bool start,
                           std::string& out);
    pugi::xml_node Parameter(std::string_view name) const;

    // Null until a load found a rule file.
    std::unique_ptr<pugi::xml_document> FRuleDoc;
};

}  // namespace codedict
