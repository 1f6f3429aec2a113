/*
 * Registers fake person and withholding managers in the service class registry and finds the fake
 * again behind an interface that a test was given. The wide interface of each manager has a class
 * that makes a new fake, while the narrow interfaces have classes that ask the accessor for the
 * manager and query that object. RegisterNeighbourFakes has to run before a fake can be handed
 * out.
 */
#include "testing/FakeNeighbours.h"

#include "framework/f_ServiceFramework.h"

namespace testsupport {

namespace {

template <class Fake, class I>
Fake* FakeBehind(const rtl::Ref<I>& intf) {
    // The pointer owns nothing, so the caller must keep a reference to the object for as long as
    // it uses the fake.
    return dynamic_cast<Fake*>(intf.Get());
}

const svclib::ServiceClass TaxNsrManagerClass{
    "TTaxNsrManager", []() -> rtl::Ref<rtl::IInterface> {
        return rtl::Query<rtl::IInterface>(rtl::MakeRef<TFakeTaxNsrManager>());
    }};
const svclib::ServiceClass CategoryManagerClass{
    "TUlv_YKYJ_CategoryManager", []() -> rtl::Ref<rtl::IInterface> {
        return rtl::Query<rtl::IInterface>(rtl::MakeRef<TFakeYKYJCategoryManager>());
    }};

const svclib::ServiceClass NsrMonthFollowerClass{
    "TTaxNsrManager", []() -> rtl::Ref<rtl::IInterface> {
        // Goes through the accessor because a fake made here would be a second object, and a month
        // sent to it would be missing from the Months of the first.
        return rtl::Query<rtl::IInterface>(payeecore::TaxNsrManager());
    }};
const svclib::ServiceClass CategoryResetClass{
    "TUlv_YKYJ_CategoryManager", []() -> rtl::Ref<rtl::IInterface> {
        return rtl::Query<rtl::IInterface>(withholdcore::Ulv_YKYJ_CategoryManager());
    }};

const svclib::ServiceClass IncomeMonthClass{
    "TUlv_YKYJ_CategoryManager", []() -> rtl::Ref<rtl::IInterface> {
        return rtl::Query<rtl::IInterface>(withholdcore::Ulv_YKYJ_CategoryManager());
    }};

}  // namespace

TFakeTaxNsrManager::TFakeTaxNsrManager() : FErrorInfo(framework::NewErrorInfoObject()) {}

int32_t TFakeTaxNsrManager::ChangeSDYF(std::string_view sdyf) {
    // Recorded before the failure check, so Months holds the refused months as well.
    Months.emplace_back(sdyf);
    if (FailWith.empty()) return 0;
    FErrorInfo->SetError(1000001, FailWith);
    return -1;
}

TFakeTaxNsrManager* TFakeTaxNsrManager::From(const rtl::Ref<payeecore::ITaxNsrManager>& intf) {
    return FakeBehind<TFakeTaxNsrManager>(intf);
}

TFakeTaxNsrManager* TFakeTaxNsrManager::From(const rtl::Ref<framework::INsrMonthFollower>& intf) {
    return FakeBehind<TFakeTaxNsrManager>(intf);
}

TFakeYKYJCategoryManager* TFakeYKYJCategoryManager::From(
    const rtl::Ref<withholdcore::IUlv_YKYJ_CategoryManager>& intf) {
    return FakeBehind<TFakeYKYJCategoryManager>(intf);
}

TFakeYKYJCategoryManager* TFakeYKYJCategoryManager::From(
    const rtl::Ref<framework::IYKYJCategoryReset>& intf) {
    return FakeBehind<TFakeYKYJCategoryManager>(intf);
}

void RegisterNeighbourFakes() {
    // The registry is given addresses; they stay valid because the class objects have static
    // storage.
    framework::RegisterServiceClass(payeecore::ITaxNsrManager::IID, &TaxNsrManagerClass);
    framework::RegisterServiceClass(withholdcore::IUlv_YKYJ_CategoryManager::IID,
                                    &CategoryManagerClass);
    framework::RegisterServiceClass(framework::INsrMonthFollower::IID, &NsrMonthFollowerClass);
    framework::RegisterServiceClass(framework::IYKYJCategoryReset::IID, &CategoryResetClass);
    framework::RegisterServiceClass(withholdcore::IYKYJIncomeMonth::IID, &IncomeMonthClass);
}

}  // namespace testsupport
