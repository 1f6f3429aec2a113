/*
 * Gives views their code dictionaries and the special-deduction manager, and builds the callbacks
 * for the download question. The dictionary lookups go through CodeDictService, which throws when
 * the service cannot be had. The manager may come back empty instead, so the download callbacks
 * reach it through RequiredZXFJKCManager, which turns an empty result into an exception.
 */
#include "viewlib/controls/ViewAccessors.h"

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "rtl/Exceptions.h"
#include "svclib/IUIService.h"

namespace viewlib {

rtl::Ref<codedict::ICodeDictService> CodeDictService() {
    return framework::GetCodeDictService();
}

// As with the lookups below, the result is used without a null test because CodeDictService throws
// instead of returning an empty reference. The temporary service reference lasts until the
// dictionary has been fetched.
rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() {
    return CodeDictService()->GetZZLXCodeDict();
}
rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() {
    return CodeDictService()->GetGJDQCodeDict();
}
rtl::Ref<codedict::IJZDZCodeDict> GetJZDZCodeDict() {
    return CodeDictService()->GetJZDZCodeDict();
}
rtl::Ref<codedict::IEduPhaseCodeDict> GetEduPhaseCodeDict() {
    return CodeDictService()->GetEduPhaseCodeDict();
}
rtl::Ref<codedict::IRelationShipCodeDict> GetRelationShipCodeDict() {
    return CodeDictService()->GetRelationShipCodeDict();
}
rtl::Ref<codedict::IFWZSLXCodeDict> GetFWZSLXCodeDict() {
    return CodeDictService()->GetFWZSLXCodeDict();
}
rtl::Ref<codedict::IDKFSCodeDict> GetDKFSCodeDict() {
    return CodeDictService()->GetDKFSCodeDict();
}
rtl::Ref<codedict::IJXJYLXCodeDict> GetJXJYLXCodeDict() {
    return CodeDictService()->GetJXJYLXCodeDict();
}
rtl::Ref<codedict::ICZFLXCodeDict> GetCZFLXCodeDict() {
    return CodeDictService()->GetCZFLXCodeDict();
}
rtl::Ref<codedict::ISYLRFTFSCodeDict> GetSYLRFTFSCodeDict() {
    return CodeDictService()->GetSYLRFTFSCodeDict();
}
rtl::Ref<codedict::INSRSFCodeDict> GetNSRSFCodeDict() {
    return CodeDictService()->GetNSRSFCodeDict();
}
rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict() {
    return CodeDictService()->GetZFZJDKJECodeDict();
}
rtl::Ref<codedict::IJNRYZYZGCodeDict> GetJNRYZYZGCodeDict() {
    return CodeDictService()->GetJNRYZYZGCodeDict();
}
rtl::Ref<codedict::IZYJSRYZYZGCodeDict> GetZYJSRYZYZGCodeDict() {
    return CodeDictService()->GetZYJSRYZYZGCodeDict();
}

// A caller must test the result before using it, unlike that of the dictionary lookups.
rtl::Ref<IUlv_ZXFJKC_CategoryManager> Ulv_ZXFJKC_CategoryManager() {
    return framework::AccessService<IUlv_ZXFJKC_CategoryManager, framework::TAccessorKind::Guarded>(
        "创建专项附加扣除综合管理接口失败！", "[Ulv_ZXFJKC_CategoryManager]");
}

namespace {

// Throws the same text that the accessor above is given for its failure, so callers can
// dereference the result directly.
rtl::Ref<IUlv_ZXFJKC_CategoryManager> RequiredZXFJKCManager() {
    auto manager = Ulv_ZXFJKC_CategoryManager();
    if (!manager) throw rtl::Exception("创建专项附加扣除综合管理接口失败！");
    return manager;
}

}  // namespace

// Nothing is fetched while the callbacks are built. Each one looks up its service when it is
// called, so a missing manager shows as an exception during the question, not here.
TDownloadHintEnv DownloadHintEnv() {
    // The callbacks are matched to the members by position: check mode, submission state, message,
    // confirmation. Reordering the members means reordering these too.
    return {
        [] { return RequiredZXFJKCManager()->GetPersonCheckMode(); },
        [] { return RequiredZXFJKCManager()->GetSubmissionState(); },
        [](const QString& text) {
            framework::GetUIService()->ShowMessage(text.toStdString(), "", svclib::mkInfo);
        },
        [](const QString& text) {
            // Only an explicit yes counts as consent; any other result gives false.
            return framework::GetUIService()->Confirm(text.toStdString(), "") == svclib::mrYes;
        },
    };
}

}  // namespace viewlib
