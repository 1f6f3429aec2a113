#include "admincore/core/f_DKDJAccessors.h"

#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"

namespace admincore {

using framework::AccessService;
using framework::TAccessorKind;

rtl::Ref<IDKDJCompanyManager> GetDKDJCompanyManager() {
    return AccessService<IDKDJCompanyManager, TAccessorKind::Plain>(
        "创建代扣代缴系统管理接口失败！");
}

rtl::Ref<IIdentityManager> GetIdentityManager() {
    return AccessService<IIdentityManager, TAccessorKind::Guarded>("创建身份验证管理接口失败！",
                                                                   "[IdentityManager]");
}

rtl::Ref<ICZYManager> GetCZYManager() {
    return AccessService<ICZYManager, TAccessorKind::Guarded>("创建操作员管理接口失败！",
                                                              "[CZYManager]");
}

rtl::Ref<dbupgrade::IDBUpgradeService> GetDBUpgradeService() {
    return AccessService<dbupgrade::IDBUpgradeService, TAccessorKind::Named>(
        "创建数据库升级接口失败！");
}

namespace {

// Until the download requests exist, a download answers that it cannot be done.
class TPendingCompanyDownLoader : public rtl::TInterfacedObject<IDKDJCompanyDownLoader> {
public:
    std::string ClassName() const override { return "TDKDJCompanyDownLoader"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t DoDownLoad(IDKDJRegisteInfo*, rtl::Ref<framework::IKjywrInfos>&,
                       svclib::IProgressView*) override {
        FErrorInfo->SetError(1, "企业信息下载暂不可用。");
        return -1;
    }
    std::string GetTicketToken(std::string_view) override { return {}; }

private:
    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
};

class TPendingHdxxDownLoader : public rtl::TInterfacedObject<IDKDJHdxxDownLoader> {
public:
    std::string ClassName() const override { return "TDKDJHdxxDownLoader"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t DoDownLoad(framework::IKjywrInfo*, svclib::IProgressView*) override {
        FErrorInfo->SetError(1, "核定信息下载暂不可用。");
        return -1;
    }
    int32_t DoImportMedia(framework::IKjywrInfo*, std::string_view,
                          svclib::IProgressView*) override {
        FErrorInfo->SetError(1, "核定信息导入暂不可用。");
        return -1;
    }

private:
    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
};

}  // namespace

rtl::Ref<IDKDJCompanyDownLoader> NewCompanyDownLoader() {
    return rtl::MakeRef<TPendingCompanyDownLoader>();
}

rtl::Ref<IDKDJHdxxDownLoader> NewHdxxDownLoader() { return rtl::MakeRef<TPendingHdxxDownLoader>(); }

}  // namespace admincore
