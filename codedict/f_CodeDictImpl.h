#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_CodeDictRegistry.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Interface.h"

namespace codedict {

// The code returned by the service when PZB_NEW cannot be read.
inline constexpr int32_t ErrorCodeDBOperation = 1000002;
inline constexpr const char* DBOperationFailedText = "执行数据库操作失败，请联系服务商。";

// The code-dictionary service. Each getter creates its dictionary on first call from the class
// registered for it (f_CodeDictRegistry.h), loads it once with UpdateDict(0) and keeps it. For
// the dictionaries with two builds the first call decides: the XML build when PZB_NEW holds no
// rule set at that moment (the first build when no XML build is registered).
class TCodeDictService : public framework::TBusinessObjectImpl<ICodeDictService> {
public:
    TCodeDictService();

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    rtl::Ref<IZZLXCodeDict> GetZZLXCodeDict() override { return Get<TCodeDictKind::ZZLX>(); }
    rtl::Ref<ISDXMCodeDict> GetSDXMCodeDict() override { return Get<TCodeDictKind::SDXM>(); }
    rtl::Ref<IGJDQCodeDict> GetGJDQCodeDict() override { return Get<TCodeDictKind::GJDQ>(); }
    rtl::Ref<IBIZHCodeDict> GetBIZHCodeDict() override { return Get<TCodeDictKind::BIZH>(); }
    rtl::Ref<ISYGSCodeDict> GetSYGSCodeDict() override { return Get<TCodeDictKind::SYGS>(); }
    rtl::Ref<IZIWUCodeDict> GetZIWUCodeDict() override { return Get<TCodeDictKind::ZIWU>(); }
    rtl::Ref<IXELICodeDict> GetXELICodeDict() override { return Get<TCodeDictKind::XELI>(); }
    rtl::Ref<IZIYECodeDict> GetZIYECodeDict() override { return Get<TCodeDictKind::ZIYE>(); }
    rtl::Ref<IDJLXCodeDict> GetDJLXCodeDict() override { return Get<TCodeDictKind::DJLX>(); }
    rtl::Ref<IXDSLCodeDict> GetXDSLCodeDict() override { return Get<TCodeDictKind::XDSL>(); }
    rtl::Ref<IZFJGCodeDict> GetZFJGCodeDict() override { return Get<TCodeDictKind::ZFJG>(); }
    rtl::Ref<IZSPMCodeDict> GetZSPMCodeDict() override { return Get<TCodeDictKind::ZSPM>(); }
    rtl::Ref<IZHCSCodeDict> GetZHCSCodeDict() override { return Get<TCodeDictKind::ZHCS>(); }
    rtl::Ref<INSRZTCodeDict> GetNSRZTCodeDict() override { return Get<TCodeDictKind::NSRZT>(); }
    rtl::Ref<INSRXBCodeDict> GetNSRXBCodeDict() override { return Get<TCodeDictKind::NSRXB>(); }
    rtl::Ref<IZIFDCodeDict> GetZIFDCodeDict() override { return Get<TCodeDictKind::ZIFD>(); }
    rtl::Ref<ISIFUCodeDict> GetSIFUCodeDict() override { return Get<TCodeDictKind::SIFU>(); }
    rtl::Ref<IJSGSCodeDict> GetJSGSCodeDict() override { return Get<TCodeDictKind::JSGS>(); }
    rtl::Ref<IYWCSCodeDict> GetYWCSCodeDict() override { return Get<TCodeDictKind::YWCS>(); }
    rtl::Ref<IXZQHDMCodeDict> GetXZQHDMCodeDict() override { return Get<TCodeDictKind::XZQHDM>(); }
    rtl::Ref<IHYCodeDict> GetHYCodeDict() override { return Get<TCodeDictKind::HY>(); }
    rtl::Ref<IFollowHelpCodeDict> GetFollowHelpCodeDict() override {
        return Get<TCodeDictKind::FollowHelp>();
    }
    rtl::Ref<IFDFSCodeDict> GetFDFSCodeDict() override { return Get<TCodeDictKind::FDFS>(); }
    rtl::Ref<IJZNSCodeDict> GetJZNSCodeDict() override { return Get<TCodeDictKind::JZNS>(); }
    rtl::Ref<IJMXXCodeDict> GetJMXXCodeDict() override { return Get<TCodeDictKind::JMXX>(); }
    rtl::Ref<ISHGXHLJSBLCodeDict> GetSHGXHLJSBLCodeDict() override {
        return Get<TCodeDictKind::SHGXHLJSBL>();
    }
    int32_t UpdateAllDict(int32_t flag) override;
    rtl::Ref<IInterLigentMatchDict> GetInterLigentMatchDict() override {
        return Get<TCodeDictKind::InterLigentMatch>();
    }
    rtl::Ref<IZDGXHLFJXXCodeDict> GetZDGXHLFJXXCodeDict() override {
        return Get<TCodeDictKind::ZDGXHLFJXX>();
    }
    rtl::Ref<IFQBALXCodeDict> GetFQBALXCodeDict() override { return Get<TCodeDictKind::FQBALX>(); }
    rtl::Ref<IGPLXCodeDict> GetGPLXCodeDict() override { return Get<TCodeDictKind::GPLX>(); }
    rtl::Ref<IGQSRCodeDict> GetGQSRCodeDict() override { return Get<TCodeDictKind::GQSR>(); }
    rtl::Ref<IYXLZJZECodeDict> GetYXLZJZECodeDict() override {
        return Get<TCodeDictKind::YXLZJZE>();
    }
    rtl::Ref<IJWRYNDSBBBLBCodeDict> GetJWRYNDSBBBLBCodeDict() override {
        return Get<TCodeDictKind::JWRYNDSBBBLB>();
    }
    rtl::Ref<IDYBASBLBCodeDict> GetDYBASBLBCodeDict() override {
        return Get<TCodeDictKind::DYBASBLB>();
    }
    rtl::Ref<IDYBASJLBCodeDict> GetDYBASJLBCodeDict() override {
        return Get<TCodeDictKind::DYBASJLB>();
    }
    rtl::Ref<IDYBAJSCGCodeDict> GetDYBAJSCGCodeDict() override {
        return Get<TCodeDictKind::DYBAJSCG>();
    }
    bool HasNewConfig() override;
    rtl::Ref<ITaxDeductCodeDict> GetTaxDeductCodeDict() override {
        return Get<TCodeDictKind::TaxDeduct>();
    }
    rtl::Ref<IJZDZCodeDict> GetJZDZCodeDict() override { return Get<TCodeDictKind::JZDZ>(); }
    rtl::Ref<IBanksCodeDict> GetBanksCodeDict() override { return Get<TCodeDictKind::Banks>(); }
    rtl::Ref<IDZTXFSCodeDict> GetDZTXFSCodeDict() override { return Get<TCodeDictKind::DZTXFS>(); }
    rtl::Ref<IEduPhaseCodeDict> GetEduPhaseCodeDict() override {
        return Get<TCodeDictKind::EduPhase>();
    }
    rtl::Ref<IRelationShipCodeDict> GetRelationShipCodeDict() override {
        return Get<TCodeDictKind::RelationShip>();
    }
    rtl::Ref<IPathogenyCodeDict> GetPathogenyCodeDict() override {
        return Get<TCodeDictKind::Pathogeny>();
    }
    rtl::Ref<IXTCSCodeDict> GetXTCSCodeDict() override { return Get<TCodeDictKind::XTCS>(); }
    rtl::Ref<IJNYWZSCodeDict> GetJNYWZSCodeDict() override { return Get<TCodeDictKind::JNYWZS>(); }
    rtl::Ref<IJMXXYHCodeDict> GetJMXXYHCodeDict() override { return Get<TCodeDictKind::JMXXYH>(); }
    rtl::Ref<IFWLXCodeDict> GetFWLXCodeDict() override { return Get<TCodeDictKind::FWLX>(); }
    rtl::Ref<IFWZSLXCodeDict> GetFWZSLXCodeDict() override { return Get<TCodeDictKind::FWZSLX>(); }
    rtl::Ref<IDKFSCodeDict> GetDKFSCodeDict() override { return Get<TCodeDictKind::DKFS>(); }
    rtl::Ref<IJXJYLXCodeDict> GetJXJYLXCodeDict() override { return Get<TCodeDictKind::JXJYLX>(); }
    rtl::Ref<ICZFLXCodeDict> GetCZFLXCodeDict() override { return Get<TCodeDictKind::CZFLX>(); }
    rtl::Ref<ISYLXCodeDict> GetSYLXCodeDict() override { return Get<TCodeDictKind::SYLX>(); }
    rtl::Ref<IFYLBCodeDict> GetFYLBCodeDict() override { return Get<TCodeDictKind::FYLB>(); }
    rtl::Ref<ISYLRFTFSCodeDict> GetSYLRFTFSCodeDict() override {
        return Get<TCodeDictKind::SYLRFTFS>();
    }
    rtl::Ref<INSRSFCodeDict> GetNSRSFCodeDict() override { return Get<TCodeDictKind::NSRSF>(); }
    rtl::Ref<IZFZJDKJECodeDict> GetZFZJDKJECodeDict() override {
        return Get<TCodeDictKind::ZFZJDKJE>();
    }
    rtl::Ref<IZXFJKCCodeDict> GetZXFJKCCodeDict() override { return Get<TCodeDictKind::ZXFJKC>(); }
    rtl::Ref<IJNRYZYZGCodeDict> GetJNRYZYZGCodeDict() override {
        return Get<TCodeDictKind::JNRYZYZG>();
    }
    rtl::Ref<IZYJSRYZYZGCodeDict> GetZYJSRYZYZGCodeDict() override {
        return Get<TCodeDictKind::ZYJSRYZYZG>();
    }

private:
    // A kept dictionary and the reload of the class that made it.
    struct TSlot {
        rtl::Ref<rtl::IInterface> Dict;
        std::function<int32_t(rtl::IInterface*, int32_t)> Reload;
    };

    template <TCodeDictKind K>
    rtl::Ref<CodeDictIntf<K>> Get() {
        using I = CodeDictIntf<K>;
        bool created = false;
        auto* dict = static_cast<I*>(Obtain(K, created));
        if constexpr (std::is_base_of_v<ICodeDict, I>) {
            // Its result stays in the dictionary's own error info.
            if (created && LoadsOnCreate(K)) dict->UpdateDict(0);
        }
        return rtl::Ref<I>(dict);
    }

    // The kept dictionary of the kind, created first when there is none (created = true);
    // nullptr when no class provides it or creating it failed.
    rtl::IInterface* Obtain(TCodeDictKind kind, bool& created);
    static bool LoadsOnCreate(TCodeDictKind kind);

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    std::array<TSlot, CodeDictKindCount> FSlots;
};

ULV_SERVICE_CLASS(TCodeDictService);

}  // namespace codedict
