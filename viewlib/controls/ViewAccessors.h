#pragma once

#include <cstdint>
#include <string>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "viewlib/controls/ViewHelpers.h"

// How a view plug-in reaches the code dictionaries and the special-deduction module: through the
// service factory only, each service cached once per plug-in by the framework's accessors.
namespace viewlib {

// The special-deduction category manager of an outside module; no library of this system
// provides it. Only what the download question and the report fill's pre-fill ask of it is
// declared.
struct IUlv_ZXFJKC_CategoryManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{0213008D-F057-41CD-BA14-909B23986A15}")
    // 2 when the persons must have been submitted before deduction data is downloaded.
    virtual int32_t GetPersonCheckMode() = 0;
    // How far the persons have been submitted (1 none kept, 2 none submitted, 3 some not yet).
    virtual int32_t GetSubmissionState() = 0;
    // Downloads the deduction data collected through other channels from the tax authority
    // (`reserved` empty); the outcome in GetLastError.
    virtual int32_t DownloadUpdates(const std::string& reserved,
                                    svclib::IProgressView* progress) = 0;
    // Brings the special additional deductions of the listed persons (a person list) up to
    // date; 0 on success, otherwise the reason in GetLastError.
    virtual int32_t AutoPrefill(framework::IItems* persons, svclib::IProgressView* progress) = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;

protected:
    ~IUlv_ZXFJKC_CategoryManager() = default;
};

// The code-dictionary service; throws rtl::Exception("创建编码字典访问接口失败！") when it
// cannot be had, and so do the lookups below.
rtl::Ref<codedict::ICodeDictService> CodeDictService();

rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict();
rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict();
rtl::Ref<codedict::IJZDZCodeDict> GetJZDZCodeDict();
rtl::Ref<codedict::IEduPhaseCodeDict> GetEduPhaseCodeDict();
rtl::Ref<codedict::IRelationShipCodeDict> GetRelationShipCodeDict();
rtl::Ref<codedict::IFWZSLXCodeDict> GetFWZSLXCodeDict();
rtl::Ref<codedict::IDKFSCodeDict> GetDKFSCodeDict();
rtl::Ref<codedict::IJXJYLXCodeDict> GetJXJYLXCodeDict();
rtl::Ref<codedict::ICZFLXCodeDict> GetCZFLXCodeDict();
rtl::Ref<codedict::ISYLRFTFSCodeDict> GetSYLRFTFSCodeDict();
rtl::Ref<codedict::INSRSFCodeDict> GetNSRSFCodeDict();
rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict();
rtl::Ref<codedict::IJNRYZYZGCodeDict> GetJNRYZYZGCodeDict();
rtl::Ref<codedict::IZYJSRYZYZGCodeDict> GetZYJSRYZYZGCodeDict();

// The special-deduction category manager; empty (the failure logged) when it cannot be had.
rtl::Ref<IUlv_ZXFJKC_CategoryManager> Ulv_ZXFJKC_CategoryManager();

// The download question asking the special-deduction category manager (an absent one is a
// failure: logged, and the download does not go on) and the UI service.
TDownloadHintEnv DownloadHintEnv();
inline bool ShowXiaZZXFJKCHint() {
    return ShowXiaZZXFJKCHint(DownloadHintEnv());
}

// The interface itself as plain node data of a tree row; adds no reference, so the caller keeps
// the interface alive while the row holds the pointer.
inline void* InterfaceToPointer(rtl::IInterface* intf) {
    return intf;
}

}  // namespace viewlib
