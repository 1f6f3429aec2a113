/*
 * Sets the person query condition to its defaults and finds the page info on which the person
 * grid's paging rests.
 */
#include "payeecore/core/f_NsrQueryConditionImpl.h"

#include "framework/f_CommonImpl.h"
#include "framework/f_ServiceFramework.h"
#include "svclib/IServiceFactory.h"

namespace payeecore {

// --- TNsrQueryCondition

// The base constructor reached only the base's InitDefaults.
TNsrQueryCondition::TNsrQueryCondition() { InitDefaults(); }

void TNsrQueryCondition::InitDefaults() {
    TQueryCondition::InitDefaults();
    FHasAdvOption = false;
}

// --- TNsrPageInfo

namespace {

rtl::Ref<framework::IPageInfo> NewInnerPageInfo() {
    // Ends at the framework's own TPageInfo in three cases: no service factory, a factory that
    // creates nothing, or an object that does not answer to IPageInfo.
    if (auto factory = framework::GetServiceFactory()) {
        rtl::Ref<rtl::IInterface> created;
        if (factory->CreateService(framework::IPageInfo::IID.ToString(), framework::IPageInfo::IID,
                                   created)) {
            if (auto info = rtl::Query<framework::IPageInfo>(created)) return info;
        }
    }
    return rtl::MakeRef<framework::TPageInfo>();
}

}  // namespace

TNsrPageInfo::TNsrPageInfo() : FInner(NewInnerPageInfo()) {}

}  // namespace payeecore
