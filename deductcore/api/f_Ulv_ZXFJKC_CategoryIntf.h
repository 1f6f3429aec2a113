#pragma once

#include <cstdint>
#include <string>

#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The special additional deduction module's category manager, reached through the service
// factory by the views (the download question, the report fill's pre-fill and its error list).
// Nothing here throws; failures leave their reason in GetErrorInfo.
namespace deductcore {

struct IUlv_ZXFJKC_CategoryManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{0213008D-F057-41CD-BA14-909B23986A15}")
    // Downloads the deduction data collected through other channels from the tax authority
    // (`reserved` empty): 0 done, else -1.
    virtual int32_t DownloadUpdates(const std::string& reserved,
                                    svclib::IProgressView* progress) = 0;
    // Takes a deduction list (a JSON text): 0 taken, else -1.
    virtual int32_t TakeDeductionList(const std::string& json) = 0;
    // Code 2: the message names a file holding the text.
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // 2 when the persons must have been submitted before deduction data is downloaded, else 1.
    virtual int32_t GetPersonCheckMode() = 0;
    // How far the company's persons have been submitted: 1 none kept, 2 none submitted, 3 some
    // not yet, 0 all.
    virtual int32_t GetSubmissionState() = 0;
    // Rewrites the deduction amounts of the listed persons (a person list) of the current year
    // from their records, in one transaction; 0, else -1 with the reason in GetLastError.
    virtual int32_t AutoPrefill(framework::IItems* persons, svclib::IProgressView* progress) = 0;
    // The same object as GetErrorInfo.
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;

protected:
    ~IUlv_ZXFJKC_CategoryManager() = default;
};

}  // namespace deductcore
