/*
 * Reads, sets and consumes one named entry in the service factory's parameter list. With no
 * factory there is no list, so setting and taking answer false and reading answers empty.
 */
#include "admincore/core/f_DKDJLoginMarker.h"

#include "framework/f_ServiceFramework.h"

namespace admincore {

namespace {

rtl::Ref<svclib::INamedStringList> Params() {
    auto factory = framework::GetServiceFactory();
    return factory ? factory->GetParams() : rtl::Ref<svclib::INamedStringList>();
}

}  // namespace

bool SetLoginMarker(std::string_view nsrsbh) {
    auto params = Params();
    if (!params || nsrsbh.empty()) return false;
    // The list keeps one entry per name: adding replaces the value.
    params->Add(LoginMarkerName, nsrsbh);
    return true;
}

std::string LoginMarker() {
    auto params = Params();
    return params ? params->GetValueByName(LoginMarkerName) : std::string();
}

bool TakeLoginMarker(std::string_view nsrsbh) {
    auto params = Params();
    if (!params) return false;
    bool named = false;
    // The index is looked up again after each deletion, since deleting shifts the rest. An empty
    // `nsrsbh` still deletes but never counts as named.
    for (int32_t i = params->IndexOf(LoginMarkerName); i >= 0;
         i = params->IndexOf(LoginMarkerName)) {
        named = named || (!nsrsbh.empty() && params->GetValue(i) == nsrsbh);
        params->Delete(i);
    }
    return named;
}

}  // namespace admincore
