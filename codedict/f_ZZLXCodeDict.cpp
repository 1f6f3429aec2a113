#include "codedict/f_ZZLXCodeDict.h"

#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_TextList.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

constexpr const char* SFZShortName = "身份证";
constexpr const char* TSZJName = "特殊证件类型";
constexpr const char* TBZJName = "特别证件";
constexpr const char* SSGSGDZName = "上市公司股东组";
constexpr const char* NCXYSName = "农村信用社";
constexpr const char* NCXYSNumber = "NCXYS0000000000";
constexpr const char* HZSBNumber = "HZSB0000000000";

enum class TMark { None, Hxsc, Sfdsfjy };

struct TZZLXRow {
    const char* Code;
    const char* Name;
    const char* RegType;  // nullptr: none
    TMark Mark;
};

// The built-in certificate kinds, in list order.
constexpr TZZLXRow ZZLXRows[] = {
    {"201", "居民身份证", "431", TMark::Sfdsfjy},
    {"227", "中国护照", "431", TMark::Hxsc},
    {"210", "港澳居民来往内地通行证", "432", TMark::Hxsc},
    {"213", "台湾居民来往大陆通行证", "432", TMark::Hxsc},
    {"237", "港澳居民居住证", "432", TMark::Hxsc},
    {"238", "台湾居民居住证", "432", TMark::Hxsc},
    {"208", "外国护照", "433", TMark::Hxsc},
    {"233", "外国人永久居留身份证", "433", TMark::Hxsc},
    {"299", "其他个人证件", "299", TMark::Hxsc},
    {"239", "外国人工作许可证（A类）", nullptr, TMark::None},
    {"240", "外国人工作许可证（B类）", nullptr, TMark::None},
    {"241", "外国人工作许可证（C类）", nullptr, TMark::None},
    {"50", "特殊证件类型", "431", TMark::Sfdsfjy},
};

// Who may hold which kinds together: each pair of travel and residence permits, and the foreign
// passport with the permanent residence card and the three work permits.
struct TCompanion {
    const char* Name;
    const char* Others;
};
constexpr TCompanion Companions[] = {
    {"港澳居民来往内地通行证", "港澳居民居住证"},
    {"港澳居民居住证", "港澳居民来往内地通行证"},
    {"台湾居民来往大陆通行证", "台湾居民居住证"},
    {"台湾居民居住证", "台湾居民来往大陆通行证"},
    {"外国护照",
     "外国人永久居留身份证\r\n外国人工作许可证（A类）\r\n外国人工作许可证（B类）\r\n"
     "外国人工作许可证（C类）"},
    {"外国人永久居留身份证", "外国护照"},
    {"外国人工作许可证（A类）", "外国护照"},
    {"外国人工作许可证（B类）", "外国护照"},
    {"外国人工作许可证（C类）", "外国护照"},
};

std::string Quoted(std::string_view text, std::string_view quote) {
    std::string s(quote);
    s += text;
    s += quote;
    return s;
}

}  // namespace

TZZLXCodeDict::TZZLXCodeDict()
    : TBaseCodeDict("证照类型对照表", "zzlxGz"),
      FSFZ{"201", "居民身份证"},
      FSFZShortName(SFZShortName),
      FWGHZ{"208", "外国护照"},
      FZGHZ{"227", "中国护照"},
      FKind30{"30", ""},
      FGATXZ{"210", "港澳居民来往内地通行证"},
      FTWTXZ{"213", "台湾居民来往大陆通行证"},
      FKind40{"40", ""},
      FWJRBM{"99", "外籍人编码"},
      FTSZJ{"50", TSZJName},
      FGAJZZ{"237", "港澳居民居住证"},
      FTWJZZ{"238", "台湾居民居住证"},
      FKind203{"203", ""},
      FKind219{"219", ""},
      FKind221{"221", ""},
      FKind220{"220", ""},
      FYJJLZ{"233", "外国人永久居留身份证"},
      FGZXKZA{"239", "外国人工作许可证（A类）"},
      FGZXKZB{"240", "外国人工作许可证（B类）"},
      FGZXKZC{"241", "外国人工作许可证（C类）"},
      FQTGRZJ{"299", "其他个人证件"},
      FDJZCLXResident("431"),
      FDJZCLXForeign("433") {}

void TZZLXCodeDict::Clear() {
    TBaseCodeDict::Clear();
    FNewCodes.Clear();
    FHxscCodes.Clear();
    FRegTypes.clear();
    FSfdsfjyCodes.Clear();
}

int32_t TZZLXCodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TZZLXCodeDict.DoUpdateDict",
                                 [&] { return PraseGzxx({}); });
}

int32_t TZZLXCodeDict::PraseGzxx(std::string_view) {
    return framework::RunGuarded(ErrorInfo(), "TZZLXCodeDict.PraseGzxx", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        for (const auto& row : ZZLXRows) {
            FTable.Add(row.Code, row.Name, row.Name);
            FNewCodes.Add(row.Code);
            if (row.RegType) FRegTypes.emplace_back(row.Code, row.RegType);
            if (row.Mark == TMark::Hxsc) FHxscCodes.Add(row.Code);
            if (row.Mark == TMark::Sfdsfjy) FSfdsfjyCodes.Add(row.Code);
        }
        // The listed kinds take their names from the list; 30, 40, 203, 219, 220 and 221 have
        // none in this build.
        for (TCodeName* kind : {&FSFZ, &FWGHZ, &FZGHZ, &FGATXZ, &FTWTXZ, &FGAJZZ, &FTWJZZ, &FYJJLZ,
                                &FGZXKZA, &FGZXKZB, &FGZXKZC, &FQTGRZJ}) {
            kind->Name = FTable.NameByCode(kind->Code);
        }
        FKind216Name = FYJJLZ.Name;
        return 0;
    });
}

// --- base lookups with the special kind and the short name of the identity card

std::string TZZLXCodeDict::GetCodeByName(std::string_view name) {
    std::string code = rtl::SameText(name, SFZShortName) ? GetCodeByNameDef(name)
                                                         : TBaseCodeDict::GetCodeByName(name);
    if (code.empty() && name == TSZJName) code = FTSZJ.Code;
    return code;
}

std::string TZZLXCodeDict::GetNameByCode(std::string_view code) {
    if (code == FTSZJ.Code) return TSZJName;
    return TBaseCodeDict::GetNameByCode(code);
}

std::string TZZLXCodeDict::GetCodeByNameDef(std::string_view text) {
    std::string code = TBaseCodeDict::GetCodeByNameDef(text);
    if (code.empty() && text == TSZJName) code = FTSZJ.Code;
    return code;
}

std::string TZZLXCodeDict::GetCodeByNameOrExt(std::string_view text) {
    std::string code = TBaseCodeDict::GetCodeByNameOrExt(text);
    if (code.empty() && (text == SSGSGDZName || text == TBZJName || text == TSZJName)) {
        code = FTSZJ.Code;
    }
    return code;
}

std::string TZZLXCodeDict::GetNamesText() {
    // The special kind is not offered as a choice.
    std::vector<std::string> names;
    for (const auto& name : FTable.Names().Items()) {
        if (!rtl::SameText(name, TSZJName)) names.push_back(name);
    }
    return rtl::Join(names, CRLF);
}

int32_t TZZLXCodeDict::IndexOfName(std::string_view name) {
    int32_t index =
        rtl::SameText(name, SFZShortName) ? IndexOfExt(name) : FTable.Names().IndexOf(name);
    if (index == -1 && name == TBZJName) index = IndexOfCode(FTSZJ.Code);
    return index;
}

int32_t TZZLXCodeDict::IndexOfExt(std::string_view ext) {
    int32_t index = FTable.Names().IndexOf(ext);
    if (index == -1 && ext == TBZJName) index = IndexOfCode(FTSZJ.Code);
    return index;
}

// --- own operations

std::string TZZLXCodeDict::GetNewCodeByCode(std::string_view code) {
    return FNewCodes.Item(FTable.Codes().IndexOf(code));
}

std::string TZZLXCodeDict::GetCodeByNewCode(std::string_view newCode) {
    return FTable.Codes().Item(FNewCodes.IndexOf(newCode));
}

std::vector<const TCodeName*> TZZLXCodeDict::NonMainlandKinds() const {
    return {&FGATXZ, &FTWTXZ, &FGAJZZ, &FTWJZZ, &FWGHZ, &FYJJLZ, &FGZXKZA, &FGZXKZB, &FGZXKZC};
}

std::string TZZLXCodeDict::GetNonMainlandNamesText() {
    std::vector<std::string> names;
    for (const auto* kind : NonMainlandKinds()) names.push_back(kind->Name);
    return rtl::Join(names, CRLF);
}

std::string TZZLXCodeDict::GetMainlandNamesText() { return FSFZ.Name + CRLF + FZGHZ.Name; }

std::string TZZLXCodeDict::GetNCXYSNumber() { return NCXYSNumber; }

std::string TZZLXCodeDict::GetXXNumber() {
    return framework::RunGuardedAs<std::string>(ErrorInfo(), "TZZLXCodeDict.GetXXNumber", "XX", [] {
        return "XX" + framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRBM();
    });
}

std::string TZZLXCodeDict::GetSSGSGDZName() { return SSGSGDZName; }

std::string TZZLXCodeDict::GetNCXYSName() { return NCXYSName; }

std::string TZZLXCodeDict::GetXXPersonKey() { return FTSZJ.Code + "_" + GetXXNumber(); }

std::string TZZLXCodeDict::GetNCXYSPersonKey() { return FTSZJ.Code + "_" + NCXYSNumber; }

std::string TZZLXCodeDict::GetHZSBPersonKey() { return FTSZJ.Code + "_" + HZSBNumber; }

std::string TZZLXCodeDict::GetHZSBNumber() { return HZSBNumber; }

bool TZZLXCodeDict::IsNonMainlandKind(std::string_view code) {
    return !(code.empty() || code == "-1" || code == FSFZ.Code || code == FKind30.Code ||
             code == FKind40.Code || code == FKind203.Code);
}

std::string TZZLXCodeDict::GetNonMainlandNamesList(std::string_view sep, std::string_view quote) {
    std::vector<std::string> names;
    for (const auto* kind : NonMainlandKinds()) names.push_back(Quoted(kind->Name, quote));
    return rtl::Join(names, sep);
}

std::string TZZLXCodeDict::GetMainlandCodesList(std::string_view sep, std::string_view quote) {
    return Quoted(FSFZ.Code, quote) + std::string(sep) + Quoted(FZGHZ.Code, quote);
}

std::string TZZLXCodeDict::StoredRegType(std::string_view code) const {
    for (const auto& [kind, type] : FRegTypes) {
        if (rtl::SameText(kind, code)) return type;
    }
    return {};
}

std::string TZZLXCodeDict::GetZRRDJZCLXByCode(std::string_view code) {
    std::string type;
    if (code.empty() || code == FTSZJ.Code) {
        type = FDJZCLXResident;
    } else if (code == FWJRBM.Code) {
        type = FDJZCLXForeign;
    } else {
        type = StoredRegType(code);
    }
    if (type.empty()) {
        framework::DebugLogError("[TZZLXCodeDict.GetZRRDJZCLXByCode]获取不到登记注册类型ACode：" +
                                 std::string(code));
    }
    return type;
}

std::string TZZLXCodeDict::GetCompanionKindNames(std::string_view name) {
    for (const auto& entry : Companions) {
        if (name == entry.Name) return entry.Others;
    }
    return {};
}

namespace {

void ZZLXCodeDictInit() {
    RegisterCodeDictClass<TCodeDictKind::ZZLX, TZZLXCodeDict>(TCodeDictBuild::First);
}

void ZZLXCodeDictFinal() { UnRegisterCodeDictClass(TCodeDictKind::ZZLX, TCodeDictBuild::First); }

const framework::TUnitRegistration ZZLXCodeDictRegistration(ZZLXCodeDictInit, ZZLXCodeDictFinal);

}  // namespace

}  // namespace codedict
