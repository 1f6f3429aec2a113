#pragma once

#include <nlohmann/json.hpp>

// The rule sets a demo company carries: what the demo tax server hands a company it registers
// (its assessed rules, "gzwj"), and what the default installation's company is laid down with,
// so that it works like a registered one without the network.
namespace host {

// The demo region's rule values for the income year and the one before (README lists them).
inline constexpr const char* DemoAverageWage = "12183.00";
inline constexpr const char* DemoAnnualAverageWage = "146196.00";
inline constexpr const char* DemoHousingFundLimit = "4385.88";
// The tax office a demo company is registered with: one whose companies deduct the
// tax-deferred pension insurance, so that the wage rows can carry what its schedule asks for.
inline constexpr const char* DemoTaxOffice = "23217000000";

// By rule-set type ("gjhdqGz", ...): the average wage and the housing-fund limit (three times the
// average wage at 12 %) of this year and the one before, the reduction items (two reducing the
// tax, two exempting income, under each income item), the system parameters (real-name login
// offered beside the local password), the income items, the education levels and banks a
// person's are picked from, the countries and regions a person's nationality is chosen from and
// a small address tree (two municipalities, two districts and streets each) a house's address is
// picked from.
nlohmann::json DemoCompanyRules();

}  // namespace host
