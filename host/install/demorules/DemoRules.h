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

// By rule-set type ("gjhdqGz", ...): the average wage, the housing-fund limit (three times the
// average wage at 12 %), the reduction items of this year and the one before, the system
// parameters (real-name login offered beside the local password), the income items, the
// countries and regions a person's nationality is chosen from and a small address tree (two
// municipalities, two districts and streets each) a house's address is picked from.
nlohmann::json DemoCompanyRules();

}  // namespace host
