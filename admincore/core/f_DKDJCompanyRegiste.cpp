// Registration, update, saving and removal of companies. Placeholder bodies until they are built.
#include "admincore/core/f_DKDJCompanyManager.h"

namespace admincore {

namespace {
constexpr const char* PendingText = "企业注册功能尚未完成。";
}  // namespace

void TDKDJCompanyManager::RegisteCompany(IDKDJRegisteInfo*, svclib::IProgressView*,
                                         rtl::Ref<framework::IKjywrInfo>& company) {
    company = nullptr;
    FErrorInfo->SetError(1, PendingText);
}

bool TDKDJCompanyManager::UnRegisteCompany(framework::IKjywrInfo*) {
    FErrorInfo->SetError(1, PendingText);
    return false;
}

int32_t TDKDJCompanyManager::UpdateCompanyInfo(framework::IKjywrInfo*, std::string_view,
                                               svclib::IProgressView*) {
    FErrorInfo->SetError(1, PendingText);
    return -1;
}

void TDKDJCompanyManager::RefreshCustomedFrameInfo(framework::IKjywrInfo*) {}

int32_t TDKDJCompanyManager::SaveCompany(framework::IKjywrInfo*, std::string_view) {
    FErrorInfo->SetError(1, PendingText);
    return -1;
}

bool TDKDJCompanyManager::DownLoadCompany(std::string_view, rtl::Ref<framework::IKjywrInfos>&,
                                          svclib::IProgressView*) {
    FErrorInfo->SetError(1, PendingText);
    return false;
}

}  // namespace admincore
