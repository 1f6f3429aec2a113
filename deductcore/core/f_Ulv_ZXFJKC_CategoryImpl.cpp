#include "deductcore/core/f_Ulv_ZXFJKC_CategoryImpl.h"

#include "dbgate/TransactionScope.h"
#include "deductcore/core/f_ZXFJKCManagers.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Exceptions.h"

namespace deductcore {

namespace {
constexpr const char* Cls = "TUlv_ZXFJKC_CategoryManager.";
}

TUlv_ZXFJKC_CategoryManager::TUlv_ZXFJKC_CategoryManager()
    : FErrorInfo(framework::CreateErrorInfo()) {}

int32_t TUlv_ZXFJKC_CategoryManager::DownloadUpdates(const std::string&, svclib::IProgressView*) {
    FErrorInfo->SetError(NotYetCode, NotYetText);
    return -1;
}

int32_t TUlv_ZXFJKC_CategoryManager::TakeDeductionList(const std::string&) {
    FErrorInfo->SetError(NotYetCode, NotYetText);
    return -1;
}

int32_t TUlv_ZXFJKC_CategoryManager::GetPersonCheckMode() {
    // Deduction data of a person the tax authority does not know can't be matched.
    return 2;
}

int32_t TUlv_ZXFJKC_CategoryManager::GetSubmissionState() {
    return framework::RunGuarded(FErrorInfo.Get(), std::string(Cls) + "GetSubmissionState",
                                 [&]() -> int32_t {
                                     auto manager = payeecore::TaxNsrManager();
                                     if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
                                     auto persons = manager->GetAllNsrItems();
                                     const int32_t count = persons ? persons->GetCount() : 0;
                                     if (count == 0) return 1;
                                     int32_t succeeded = 0;
                                     for (int32_t i = 0; i < count; ++i)
                                         if (persons->GetNsrItem(i)->GetSBZT() == 2) ++succeeded;
                                     if (succeeded == 0) return 2;
                                     return succeeded < count ? 3 : 0;
                                 });
}

int32_t TUlv_ZXFJKC_CategoryManager::AutoPrefill(framework::IItems* persons,
                                                 svclib::IProgressView*) {
    return framework::RunGuarded(
        FErrorInfo.Get(), std::string(Cls) + "AutoPrefill", [&]() -> int32_t {
            FErrorInfo->Clear();
            if (!persons) return 0;
            const std::string year = CurrentYear();
            const int32_t kjywrid = framework::GlobalVarsKJYWRID();
            auto db = framework::GlobalVarsMainDB("数据库连接不可用。");
            dbgate::TRequiredTransaction transaction(*db);
            auto command = db->NewCommand();
            for (int32_t i = 0; i < persons->GetCount(); ++i) {
                auto person = rtl::Query<payeecore::INsrItem>(persons->GetItem(i));
                if (!person) continue;
                const std::string nsrid = person->GetNSRID();
                for (TKind kind : AllKinds) {
                    const TKindDef& def = KindDef(kind);
                    auto stored = LoadRecords(def, kjywrid, year, nsrid);
                    WriteAmounts(*command, def, kjywrid, nsrid, year,
                                 stored.empty() ? nullptr : stored.front().Get());
                }
            }
            transaction.Commit();
            return 0;
        });
}

namespace {

ULV_SERVICE_CLASS(TUlv_ZXFJKC_CategoryManager);

void RegisterCategory() {
    framework::RegisterServiceClass(IUlv_ZXFJKC_CategoryManager::IID,
                                    &TUlv_ZXFJKC_CategoryManager_Class);
}
void UnRegisterCategory() { framework::UnRegisterServiceClass(IUlv_ZXFJKC_CategoryManager::IID); }

const framework::TUnitRegistration Registration(RegisterCategory, UnRegisterCategory);

}  // namespace

}  // namespace deductcore
