#pragma once

#include <cstdint>
#include <string>

#include "deductcore/api/f_Ulv_ZXFJKC_CategoryIntf.h"
#include "framework/BusinessObject.h"

// The deduction module's category manager: the pre-fill of the report fill, the person-state
// questions of the download and, until the exchange with the tax authority lands, the download
// and the list intake answering that they are not offered yet.
namespace deductcore {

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
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
};

}  // namespace deductcore
