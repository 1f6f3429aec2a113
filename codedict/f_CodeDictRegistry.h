#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "codedict/api/f_CodeDictIntf.h"
#include "rtl/Interface.h"

// Which class the code-dictionary service creates for each dictionary. A dictionary unit
// registers its class in its init procedure (and removes it in its final one); the service looks
// the class up when a getter is first called, so the service never names a dictionary class.
namespace codedict {

// Every dictionary the service keeps, in the order of its fields, with its interface.
#define ULV_CODE_DICT_KINDS(X)                 \
    X(ZZLX, IZZLXCodeDict)                     \
    X(SDXM, ISDXMCodeDict)                     \
    X(GJDQ, IGJDQCodeDict)                     \
    X(BIZH, IBIZHCodeDict)                     \
    X(SYGS, ISYGSCodeDict)                     \
    X(ZIWU, IZIWUCodeDict)                     \
    X(XELI, IXELICodeDict)                     \
    X(ZIYE, IZIYECodeDict)                     \
    X(DJLX, IDJLXCodeDict)                     \
    X(XDSL, IXDSLCodeDict)                     \
    X(ZFJG, IZFJGCodeDict)                     \
    X(ZSPM, IZSPMCodeDict)                     \
    X(ZHCS, IZHCSCodeDict)                     \
    X(NSRZT, INSRZTCodeDict)                   \
    X(NSRXB, INSRXBCodeDict)                   \
    X(ZIFD, IZIFDCodeDict)                     \
    X(SIFU, ISIFUCodeDict)                     \
    X(JSGS, IJSGSCodeDict)                     \
    X(YWCS, IYWCSCodeDict)                     \
    X(XZQHDM, IXZQHDMCodeDict)                 \
    X(HY, IHYCodeDict)                         \
    X(FollowHelp, IFollowHelpCodeDict)         \
    X(FDFS, IFDFSCodeDict)                     \
    X(JZNS, IJZNSCodeDict)                     \
    X(InterLigentMatch, IInterLigentMatchDict) \
    X(JMXX, IJMXXCodeDict)                     \
    X(SHGXHLJSBL, ISHGXHLJSBLCodeDict)         \
    X(ZDGXHLFJXX, IZDGXHLFJXXCodeDict)         \
    X(FQBALX, IFQBALXCodeDict)                 \
    X(GPLX, IGPLXCodeDict)                     \
    X(GQSR, IGQSRCodeDict)                     \
    X(YXLZJZE, IYXLZJZECodeDict)               \
    X(JWRYNDSBBBLB, IJWRYNDSBBBLBCodeDict)     \
    X(DYBASBLB, IDYBASBLBCodeDict)             \
    X(DYBASJLB, IDYBASJLBCodeDict)             \
    X(DYBAJSCG, IDYBAJSCGCodeDict)             \
    X(TaxDeduct, ITaxDeductCodeDict)           \
    X(JZDZ, IJZDZCodeDict)                     \
    X(Banks, IBanksCodeDict)                   \
    X(DZTXFS, IDZTXFSCodeDict)                 \
    X(EduPhase, IEduPhaseCodeDict)             \
    X(RelationShip, IRelationShipCodeDict)     \
    X(Pathogeny, IPathogenyCodeDict)           \
    X(XTCS, IXTCSCodeDict)                     \
    X(JNYWZS, IJNYWZSCodeDict)                 \
    X(JMXXYH, IJMXXYHCodeDict)                 \
    X(FWLX, IFWLXCodeDict)                     \
    X(FWZSLX, IFWZSLXCodeDict)                 \
    X(DKFS, IDKFSCodeDict)                     \
    X(JXJYLX, IJXJYLXCodeDict)                 \
    X(CZFLX, ICZFLXCodeDict)                   \
    X(SYLX, ISYLXCodeDict)                     \
    X(FYLB, IFYLBCodeDict)                     \
    X(SYLRFTFS, ISYLRFTFSCodeDict)             \
    X(NSRSF, INSRSFCodeDict)                   \
    X(ZFZJDKJE, IZFZJDKJECodeDict)             \
    X(ZXFJKC, IZXFJKCCodeDict)                 \
    X(JNRYZYZG, IJNRYZYZGCodeDict)             \
    X(ZYJSRYZYZG, IZYJSRYZYZGCodeDict)

enum class TCodeDictKind : uint8_t {
#define ULV_CODE_DICT_ENUM(Kind, Intf) Kind,
    ULV_CODE_DICT_KINDS(ULV_CODE_DICT_ENUM)
#undef ULV_CODE_DICT_ENUM
        Count
};

inline constexpr int CodeDictKindCount = static_cast<int>(TCodeDictKind::Count);

// The interface of a kind: CodeDictIntf<TCodeDictKind::SDXM> is ISDXMCodeDict.
template <TCodeDictKind K>
struct TCodeDictIntfOf;
#define ULV_CODE_DICT_INTF(Kind, Intf)            \
    template <>                                   \
    struct TCodeDictIntfOf<TCodeDictKind::Kind> { \
        using type = Intf;                        \
    };
ULV_CODE_DICT_KINDS(ULV_CODE_DICT_INTF)
#undef ULV_CODE_DICT_INTF
template <TCodeDictKind K>
using CodeDictIntf = typename TCodeDictIntfOf<K>::type;

// The build of a dictionary: over the JSON rule sets of PZB_NEW (or a built-in list), or over
// the XML rule files of PZB. A dictionary with one build registers it as First.
enum class TCodeDictBuild : uint8_t { First, Xml };

// A dictionary class as the service uses it. The interface pointers are those of the kind's
// interface, seen as its IInterface (the interface chains are single, so the two coincide).
struct TCodeDictClass {
    // A new object with no load done, holding the reference handed out.
    std::function<rtl::Ref<rtl::IInterface>()> Create;
    // The reload that UpdateAllDict runs on a kept dictionary, with the flag the service
    // chooses; empty when the class has none. For dictionaries built on ICodeDict: UpdateDict.
    std::function<int32_t(rtl::IInterface*, int32_t)> Reload;
};

// The class entry of T as dictionary K. `reload` is needed only for the kinds whose interface is
// not an ICodeDict (JMXX, SHGXHLJSBL, ZDGXHLFJXX: their own reload operation).
template <TCodeDictKind K, class T>
TCodeDictClass MakeCodeDictClass(std::function<int32_t(CodeDictIntf<K>&, int32_t)> reload = {}) {
    using I = CodeDictIntf<K>;
    static_assert(std::is_base_of_v<I, T>, "the class must implement the kind's interface");
    if constexpr (std::is_base_of_v<ICodeDict, I>) {
        if (!reload) reload = [](I& dict, int32_t flag) { return dict.UpdateDict(flag); };
    }
    TCodeDictClass cls;
    cls.Create = [] {
        auto obj = rtl::MakeRef<T>();
        return rtl::Ref<rtl::IInterface>(static_cast<rtl::IInterface*>(static_cast<I*>(obj.Get())));
    };
    if (reload) {
        cls.Reload = [reload = std::move(reload)](rtl::IInterface* dict, int32_t flag) {
            return reload(*static_cast<I*>(dict), flag);
        };
    }
    return cls;
}

// Replaces what was registered for the kind and build.
void RegisterCodeDictClass(TCodeDictKind kind, TCodeDictBuild build, TCodeDictClass cls);
void UnRegisterCodeDictClass(TCodeDictKind kind, TCodeDictBuild build);
// nullptr when nothing is registered; valid until the next change of that entry.
const TCodeDictClass* FindCodeDictClass(TCodeDictKind kind, TCodeDictBuild build);

// RegisterCodeDictClass<TCodeDictKind::SDXM, TSDXMCodeDict>(TCodeDictBuild::First);
template <TCodeDictKind K, class T>
void RegisterCodeDictClass(TCodeDictBuild build,
                           std::function<int32_t(CodeDictIntf<K>&, int32_t)> reload = {}) {
    RegisterCodeDictClass(K, build, MakeCodeDictClass<K, T>(std::move(reload)));
}

}  // namespace codedict
