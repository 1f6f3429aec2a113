#include "codedict/f_CodeDictImpl.h"

#include <exception>
#include <initializer_list>
#include <string>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"

namespace codedict {

namespace {

// The dictionaries that exist in a build over PZB_NEW and a build over PZB.
bool HasXmlBuild(TCodeDictKind kind) {
    using enum TCodeDictKind;
    switch (kind) {
        case ZZLX:
        case SDXM:
        case GJDQ:
        case XELI:
        case ZIYE:
        case XDSL:
        case ZHCS:
        case JMXX:
        case ZDGXHLFJXX:
            return true;
        default:
            return false;
    }
}

// Dropped by UpdateAllDict, so that their next getter call decides the build again. XELI has
// two builds too but keeps its first one.
constexpr TCodeDictKind ReleasedOnUpdate[] = {
    TCodeDictKind::GJDQ, TCodeDictKind::SDXM, TCodeDictKind::XDSL, TCodeDictKind::ZHCS,
    TCodeDictKind::ZIYE, TCodeDictKind::ZZLX, TCodeDictKind::JMXX, TCodeDictKind::ZDGXHLFJXX};

// Reloaded by UpdateAllDict when kept, in this order, with UpdateAllDict's flag or with 0.
struct TRefresh {
    TCodeDictKind Kind;
    bool PassFlag;
};
constexpr TRefresh RefreshedOnUpdate[] = {
    {TCodeDictKind::ZZLX, true},
    {TCodeDictKind::SDXM, true},
    {TCodeDictKind::GJDQ, true},
    {TCodeDictKind::BIZH, true},
    {TCodeDictKind::SYGS, true},
    {TCodeDictKind::ZIWU, true},
    {TCodeDictKind::XELI, true},
    {TCodeDictKind::ZIYE, true},
    {TCodeDictKind::DJLX, true},
    {TCodeDictKind::XDSL, true},
    {TCodeDictKind::ZFJG, true},
    {TCodeDictKind::ZSPM, true},
    {TCodeDictKind::ZHCS, true},
    {TCodeDictKind::JSGS, true},
    {TCodeDictKind::HY, true},
    {TCodeDictKind::JMXX, false},
    {TCodeDictKind::SHGXHLJSBL, true},
    {TCodeDictKind::ZDGXHLFJXX, false},
    {TCodeDictKind::FQBALX, false},
    {TCodeDictKind::JZDZ, false},
    {TCodeDictKind::Banks, false},
    {TCodeDictKind::DZTXFS, false},
    {TCodeDictKind::RelationShip, false},
    {TCodeDictKind::TaxDeduct, false},
    {TCodeDictKind::EduPhase, false},
    {TCodeDictKind::Pathogeny, false},
    {TCodeDictKind::XTCS, false},
    {TCodeDictKind::FWLX, false},
    {TCodeDictKind::FWZSLX, false},
    {TCodeDictKind::DKFS, false},
    {TCodeDictKind::JXJYLX, false},
};

}  // namespace

TCodeDictService::TCodeDictService() : FErrorInfo(framework::CreateErrorInfo()) {}

bool TCodeDictService::LoadsOnCreate(TCodeDictKind kind) {
    using enum TCodeDictKind;
    // JMXX, SHGXHLJSBL and ZDGXHLFJXX load in their constructors, the matching dictionary through
    // its own operations; ZXFJKC only answers fixed codes.
    switch (kind) {
        case JMXX:
        case SHGXHLJSBL:
        case InterLigentMatch:
        case ZDGXHLFJXX:
        case ZXFJKC:
            return false;
        default:
            return true;
    }
}

rtl::IInterface* TCodeDictService::Obtain(TCodeDictKind kind, bool& created) {
    created = false;
    auto& slot = FSlots[static_cast<size_t>(kind)];
    if (slot.Dict) return slot.Dict.Get();
    try {
        const TCodeDictClass* cls = nullptr;
        if (HasXmlBuild(kind) && !HasNewConfig())
            cls = FindCodeDictClass(kind, TCodeDictBuild::Xml);
        if (!cls) cls = FindCodeDictClass(kind, TCodeDictBuild::First);
        if (!cls) return nullptr;
        slot.Dict = cls->Create();
        slot.Reload = cls->Reload;
        created = static_cast<bool>(slot.Dict);
    } catch (const std::exception& e) {
        slot = {};
        framework::ReportGuardedError(FErrorInfo.Get(), "TCodeDictService.GetCodeDict", e.what());
    }
    return slot.Dict.Get();
}

bool TCodeDictService::HasNewConfig() {
    try {
        auto query = framework::GetGlobalVars()->GetMainDB()->NewQuery();
        query->SetSQL("SELECT 1 FROM PZB_NEW LIMIT 1");
        if (query->Open()) return !query->Eof();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TCodeDictService.HasNewConfig]") + e.what());
    }
    FErrorInfo->SetError(ErrorCodeDBOperation, DBOperationFailedText);
    return false;
}

int32_t TCodeDictService::UpdateAllDict(int32_t flag) {
    return framework::RunGuarded(FErrorInfo.Get(), "TCodeDictService.UpdateAllDict", [&] {
        for (auto kind : ReleasedOnUpdate) FSlots[static_cast<size_t>(kind)] = {};
        for (const auto& refresh : RefreshedOnUpdate) {
            auto& slot = FSlots[static_cast<size_t>(refresh.Kind)];
            // Results stay in each dictionary's own error info.
            if (slot.Dict && slot.Reload) slot.Reload(slot.Dict.Get(), refresh.PassFlag ? flag : 0);
        }
        return 0;
    });
}

namespace {

void CodeDictImplInit() {
    framework::RegisterServiceClass(ICodeDictService::IID, &TCodeDictService_Class);
}

void CodeDictImplFinal() { framework::UnRegisterServiceClass(ICodeDictService::IID); }

const framework::TUnitRegistration CodeDictImplRegistration(CodeDictImplInit, CodeDictImplFinal);

}  // namespace

}  // namespace codedict
