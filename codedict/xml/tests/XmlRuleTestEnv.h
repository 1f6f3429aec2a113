#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/BusinessObject.h"
#include "rtl/Interface.h"
#include "TaxDictTestEnv.h"

namespace codedict::testenv {

// The dictionaries' environment with an empty PZB_NEW (so the service chooses the XML builds)
// and rule files of PZB for the current agent.
class TXmlRuleEnv : public TTaxDictEnv {
public:
    using TTaxDictEnv::TTaxDictEnv;

    // The fixture file as the agent's rule file of the type.
    void AddFixtureRule(std::string_view lxid, std::string_view fixture) {
        AddXmlRule(Agent, lxid, Fixture(fixture));
    }
    void RemoveXmlRules() { Exec("DELETE FROM PZB"); }
};

// The implementing object of a dictionary interface; nullptr when it is of another class.
template <class T, class I>
T* ObjectOf(const rtl::Ref<I>& dict) {
    auto obj = rtl::Query<framework::IBusinessObject>(dict);
    return obj ? dynamic_cast<T*>(obj->GetObject()) : nullptr;
}

// The error info's code and message, for one comparison.
template <class D>
std::pair<int32_t, std::string> ErrorOf(D& dict) {
    auto err = dict.GetErrorInfo();
    return {err->GetErrorCode(), err->GetErrorMsg()};
}

}  // namespace codedict::testenv
