// Who registers what: the service library loads globalsvc, the person plug-in, the withholding
// plug-in and the chain fixture plug-in. Every class registered under a GUID must be the class of
// the library that owns the service, and unloading a plug-in (its final procedures, as the
// service library runs them before it frees the library) must leave the others' registrations
// in place.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChainProbe.h"
#include "ChainStart.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_NeighbourIntf.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "deductcore/api/f_Ulv_ZXFJKC_CategoryIntf.h"
#include "deductcore/api/f_Ulv_ZXFJKC_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"
#include "withholdcore/api/f_YKYJPreviousTaxIntf.h"
#include "withholdcore/api/f_YKYJIncomeMonthIntf.h"

namespace payeecore {
namespace {

// A plug-in the service library loaded, driven by hand through the exports the service library
// calls: its init procedures run again when it is taken, its final procedures when it is unloaded.
// The service library frees it at the end, after dropping its services and in the order of
// loading, as it does for the host.
class TPlugIn {
public:
    explicit TPlugIn(const std::filesystem::path& path) : FPath(path) {
        FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!FHandle) return;
        if (auto init = reinterpret_cast<void (*)(const char*)>(
                dlsym(FHandle, "ServicesInit_50F165E61988")))
            init(("SERVICEDLL=" + path.string() + ";").c_str());
    }
    ~TPlugIn() {
        if (FHandle) dlclose(FHandle);
    }

    bool Loaded() const { return FHandle != nullptr; }
    std::string FileName() const { return FPath.filename().string(); }

    void Unload() {
        if (auto final = reinterpret_cast<void (*)()>(dlsym(FHandle, "ServicesFinal_50F165E61988")))
            final();
    }

private:
    std::filesystem::path FPath;
    void* FHandle = nullptr;
};

// The file name of the library that holds an address.
std::string LibraryOf(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname) return "";
    return std::filesystem::path(info.dli_fname).filename().string();
}

// The library of the class registered under the GUID: where its first virtual function lies,
// in an object created from the registered class. Empty when nothing is registered.
std::string OwnerOf(const rtl::Guid& iid) {
    std::string err;
    const svclib::ServiceClass* cls = framework::GetServiceClass(iid.ToString(), err);
    if (!cls || !cls->Create) return "";
    rtl::Ref<rtl::IInterface> obj = cls->Create();
    if (!obj) return "";
    void** vtable = *reinterpret_cast<void***>(obj.Get());
    std::string byCode = LibraryOf(vtable[0]);
    // The creating function must live in the same library as the class it creates.
    EXPECT_EQ(LibraryOf(reinterpret_cast<const void*>(cls->Create)), byCode) << iid.ToString();
    return byCode;
}

struct Service {
    const char* Name;
    rtl::Guid Iid;
    const char* Owner;  // file name of the owning library
};

const char* const GlobalSvc = "libglobalsvc.so";
const char* const PayeeCore = "libpayeecore.so";
const char* const WithholdCore = "libwithholdcore.so";
const char* const DeductCore = "libdeductcore.so";
const char* const ChainFixture = "libframework_fixture_chain.so";

const std::vector<Service>& GlobalServices() {
    static const std::vector<Service> services = {
        {"error info", framework::IErrorInfo::IID, GlobalSvc},
        {"column info", framework::IColumnInfo::IID, GlobalSvc},
        {"column infos", framework::IColumnInfos::IID, GlobalSvc},
        {"page info", framework::IPageInfo::IID, GlobalSvc},
        {"import info", framework::IImportInfo::IID, GlobalSvc},
        {"export info", framework::IExportInfo::IID, GlobalSvc},
        {"global variables", framework::IGlobalVars::IID, GlobalSvc},
        {"code dictionaries", codedict::ICodeDictService::IID, GlobalSvc},
        {"USB-key manager", framework::ISHCAManager::IID, GlobalSvc},
    };
    return services;
}

// The withholding plug-in's classes: the category manager, the wage, labour, royalty and
// franchise managers, the declaration-summary manager, the previous-period manager and the
// reduction details manager.
const std::vector<rtl::Guid>& WithholdingClasses() {
    static const std::vector<rtl::Guid> classes = {
        withholdcore::IUlv_YKYJ_CategoryManager::IID,
        withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ::IID,
        withholdcore::IUlv_YKYJ_TaxItemManagerLWBC::IID,
        withholdcore::IUlv_YKYJ_TaxItemManagerGCSD::IID,
        withholdcore::IUlv_YKYJ_TaxItemManagerTXQSYFSD::IID,
        withholdcore::IUlv_YKYJ_SBCBManager::IID,
        withholdcore::IYKYJPreviousTaxManager::IID,
        withholdcore::IUlv_YKYJ_JMXXManager::IID,
        // The category manager again, as the global services' reset and the income month.
        framework::IYKYJCategoryReset::IID,
        withholdcore::IYKYJIncomeMonth::IID,
    };
    return classes;
}

void ExpectWithholdingClassesOwnedBy(const char* owner) {
    for (const rtl::Guid& iid : WithholdingClasses())
        EXPECT_EQ(OwnerOf(iid), owner) << iid.ToString();
}

// The deduction plug-in's classes: the six kind managers and the category manager.
void ExpectDeductionClassesOwnedBy(const char* owner) {
    for (const rtl::Guid& iid :
         {deductcore::IUlv_ZXFJKC_JXJYManager::IID, deductcore::IUlv_ZXFJKC_ZFZJZCManager::IID,
          deductcore::IUlv_ZXFJKC_ZNJYManager::IID, deductcore::IUlv_ZXFJKC_DBYLManager::IID,
          deductcore::IUlv_ZXFJKC_ZFDKZCManager::IID, deductcore::IUlv_ZXFJKC_SYLRManager::IID,
          deductcore::IUlv_ZXFJKC_CategoryManager::IID})
        EXPECT_EQ(OwnerOf(iid), owner) << iid.ToString();
}

class RegistrationOwnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        chaintest::StartChain(
            FChainRun, ULV_SVCLIB_SO,
            {ULV_GLOBALSVC_SO, ULV_PAYEECORE_SO, ULV_WITHHOLDCORE_SO, ULV_DEDUCTCORE_SO,
             ULV_CHAIN_PLUGIN_SO});
    }

    static void TearDownTestSuite() { chaintest::StopChain(FChainRun); }

    void SetUp() override {
        ASSERT_TRUE(FChainRun.Service);
        const auto common = FChainRun.Install->Root() / "Common";
        FPayeeCore = std::make_unique<TPlugIn>(common / PayeeCore);
        FWithholdCore = std::make_unique<TPlugIn>(common / WithholdCore);
        FDeductCore = std::make_unique<TPlugIn>(common / DeductCore);
        FChain = std::make_unique<TPlugIn>(common / ChainFixture);
        ASSERT_TRUE(FPayeeCore->Loaded()) << dlerror();
        ASSERT_TRUE(FDeductCore->Loaded()) << dlerror();
        ASSERT_TRUE(FWithholdCore->Loaded()) << dlerror();
        ASSERT_TRUE(FChain->Loaded()) << dlerror();
    }

    void TearDown() override {
        FChain.reset();
        FDeductCore.reset();
        FWithholdCore.reset();
        FPayeeCore.reset();
    }

    static void ExpectGlobalServicesOwned() {
        for (const auto& s : GlobalServices()) EXPECT_EQ(OwnerOf(s.Iid), s.Owner) << s.Name;
    }

    static inline chaintest::TChain FChainRun;
    std::unique_ptr<TPlugIn> FPayeeCore;
    std::unique_ptr<TPlugIn> FWithholdCore;
    std::unique_ptr<TPlugIn> FDeductCore;
    std::unique_ptr<TPlugIn> FChain;
};

TEST_F(RegistrationOwnerTest, EachServiceResolvesIntoTheLibraryThatOwnsIt) {
    // The plug-ins and the fixture load after globalsvc: a copy of a global service they
    // registered would win.
    ExpectGlobalServicesOwned();
    EXPECT_EQ(OwnerOf(ITaxNsrManager::IID), PayeeCore);
    // The person manager again, as the global services' month follower.
    EXPECT_EQ(OwnerOf(framework::INsrMonthFollower::IID), PayeeCore);
    ExpectWithholdingClassesOwnedBy(WithholdCore);
    ExpectDeductionClassesOwnedBy(DeductCore);
    EXPECT_EQ(OwnerOf(chainfixture::IChainProbe::IID), ChainFixture);
}

TEST_F(RegistrationOwnerTest, UnloadingAPlugInLeavesTheOthersRegistrations) {
    FChain->Unload();
    EXPECT_EQ(OwnerOf(chainfixture::IChainProbe::IID), "");
    EXPECT_EQ(OwnerOf(ITaxNsrManager::IID), PayeeCore);
    ExpectWithholdingClassesOwnedBy(WithholdCore);
    ExpectGlobalServicesOwned();

    FWithholdCore->Unload();
    ExpectWithholdingClassesOwnedBy("");
    EXPECT_EQ(OwnerOf(ITaxNsrManager::IID), PayeeCore);
    ExpectDeductionClassesOwnedBy(DeductCore);
    ExpectGlobalServicesOwned();

    FDeductCore->Unload();
    ExpectDeductionClassesOwnedBy("");
    EXPECT_EQ(OwnerOf(ITaxNsrManager::IID), PayeeCore);
    ExpectGlobalServicesOwned();

    FPayeeCore->Unload();
    EXPECT_EQ(OwnerOf(ITaxNsrManager::IID), "");
    ExpectGlobalServicesOwned();
}

TEST_F(RegistrationOwnerTest, UnloadingInTheOtherOrderDoesTheSame) {
    FPayeeCore->Unload();
    FWithholdCore->Unload();
    ExpectWithholdingClassesOwnedBy("");
    EXPECT_EQ(OwnerOf(ITaxNsrManager::IID), "");
    EXPECT_EQ(OwnerOf(chainfixture::IChainProbe::IID), ChainFixture);
    ExpectGlobalServicesOwned();
}

}  // namespace
}  // namespace payeecore
