#pragma once

#include <cstdint>
#include <string>

#include "deductcore/api/f_Ulv_ZXFJKC_CategoryIntf.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "framework/BusinessObject.h"
#include "payeecore/api/f_TaxNsrIntf.h"

// The deduction module's category manager: the pre-fill of the report fill, the person-state
// questions of the download, the download of the records the tax authority holds, and the
// intake of an outside program's deduction list.
namespace deductcore {

struct TExchangeRecord;

class TUlv_ZXFJKC_CategoryManager
    : public framework::TBusinessObjectImpl<IUlv_ZXFJKC_CategoryManager> {
public:
    TUlv_ZXFJKC_CategoryManager();

    int32_t DownloadUpdates(const std::string& reserved, svclib::IProgressView* progress) override;
    int32_t TakeDeductionList(const std::string& json) override;
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t GetPersonCheckMode() override;
    int32_t GetSubmissionState() override;
    int32_t AutoPrefill(framework::IItems* persons, svclib::IProgressView* progress) override;
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }

    ULV_PROPERTIES(TUlv_ZXFJKC_CategoryManager,
                   framework::TBusinessObjectImpl<IUlv_ZXFJKC_CategoryManager>) {}

private:
    // One downloaded record into the store, inside the caller's transaction.
    void TakeDownloaded(const TKindDef& def, int32_t kjywrid, const std::string& year,
                        payeecore::INsrItem& person, const TExchangeRecord& exchanged);

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
};

}  // namespace deductcore
