/*
 * Checks one person against an ordered list of rules and answers with the first that fails: the
 * property to focus, a message and a result code. TNsrItem::Vieify takes a reusable run, binds it
 * to the person and the parameter string, lets it run the rules that VERIFY_PROP selects, and
 * unbinds it before putting it back for the next call. The rules use the character checks at the
 * top, the code dictionaries and the base functions. Checking is not purely reading: some rules
 * clear texts that do not belong to the person's flags. One idle run, with its rules and its
 * lookup tables, is shared by all persons.
 */
#include "payeecore/core/f_NsrVieify.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace payeecore {

// --- character tables

namespace {

// The special characters, then brackets, quotes and signs, the half- and full-width digits and
// letters, and the Chinese punctuation a name never holds.
constexpr auto TSZFJNTable = [] {
    // The size is fixed by hand: 147 characters are put here and the other 59 come from TSZFTable.
    // Adding or removing a character in either place means changing the 206. A character listed
    // twice counts twice.
    std::array<char16_t, 206> table{};
    size_t n = 0;
    const auto put = [&](char16_t c) { table[n++] = c; };
    const auto putRange = [&](char16_t from, char16_t to) {
        for (char16_t c = from; c <= to; ++c) put(c);
    };
    for (char16_t c : TSZFTable) put(c);
    for (char16_t c :
         {0x201C, 0x201D, 0x0028, 0x0029, 0xFF08, 0xFF09, 0x005F, 0x002D, 0x002D, 0x002E})
        put(c);
    putRange(0x0030, 0x0039);
    putRange(0x0061, 0x007A);
    putRange(0x0041, 0x005A);
    put(0x0027);
    put(0x0060);
    putRange(0xFF10, 0xFF19);
    putRange(0xFF41, 0xFF5A);
    putRange(0xFF21, 0xFF3A);
    for (char16_t c :
         {0xFF04, 0xFF3E, 0xFF02, 0xFF07, 0xFF1C, 0xFF1E, 0xFF0C, 0x2018, 0x2019, 0x3001, 0xFF0E})
        put(c);
    // Evaluated while compiling: too few characters reach this throw and too many write past the
    // array, and both stop the build.
    if (n != table.size()) throw "every entry of the domestic-name table is filled";
    return table;
}();

// Characters with a role in XML or JSON text. CheckDomesticName holds a whitelisted name to this
// short table instead of the long one above.
constexpr std::array<char16_t, 12> ZYZFTable = {0x003C, 0x003E, 0x0026, 0x0022, 0x007B, 0x007D,
                                                0x005B, 0x005D, 0x002C, 0x003A, 0x002F, 0x005C};

// Both ends belong to the range. Ideographs of the extension blocks, such as U+3400, lie outside
// it and do not count in CheckExistHZ.
constexpr char32_t FirstHZ = 0x4E00;
constexpr char32_t LastHZ = 0x9FA5;

// Whether a code point of the text is in the table.
template <size_t N>
bool ContainsAny(std::string_view text, const std::array<char16_t, N>& table) {
    // The text is compared by whole code points, not by bytes, so a part of a multi-byte character
    // cannot match. The 16-bit entries are widened for the comparison, so a character above U+FFFF
    // matches none of them.
    for (char32_t c : rtl::Utf8ToUtf32(text)) {
        if (std::find(table.begin(), table.end(), c) != table.end()) return true;
    }
    return false;
}

}  // namespace

bool CheckExistTSZF_JN(std::string_view text) {
    framework::TDebugScope scope("CheckExistTSZF_JN");
    return TryLogged("CheckExistTSZF_JN", false, [&] { return ContainsAny(text, TSZFJNTable); });
}

// Gives 0 for an acceptable name, else -1 with the message of the first test that fails. The
// message is left alone when the name passes.
int32_t CheckChineseXM(std::string_view name, std::string& message) {
    framework::TDebugScope scope("CheckChineseXM");
    return TryLogged("CheckChineseXM", -1, [&] {
        const std::u32string chars = rtl::Utf8ToUtf32(name);
        // The ordinary and the full-width space are looked for first, so that a name with a blank
        // gets the message about blanks and not the general one about characters.
        if (chars.find_first_of(U"\u0020\u3000") != std::u32string::npos) {
            message = "姓名中间不允许有空格，请修改。";
            return -1;
        }
        if (CheckExistTSZF_JN(name)) {
            message = "姓名中不允许包含数字、英文字母、特殊字符，请修改。";
            return -1;
        }
        // Counted in UTF-16 units: one common ideograph gives 1 and is refused, two give 2 and
        // pass. An empty name is refused here too.
        if (rtl::Utf16Length(name) < 2) {
            message = "姓名至少是两个汉字，请修改。";
            return -1;
        }
        return 0;
    });
}

bool CheckExistZYZF(std::string_view text) {
    framework::TDebugScope scope("CheckExistZYZF");
    return TryLogged("CheckExistZYZF", false, [&] { return ContainsAny(text, ZYZFTable); });
}

bool CheckExistHZ(std::string_view text) {
    framework::TDebugScope scope("CheckExistHZ");
    return TryLogged("CheckExistHZ", false, [&] {
        const std::u32string chars = rtl::Utf8ToUtf32(text);
        return std::any_of(chars.begin(), chars.end(),
                           [](char32_t c) { return c >= FirstHZ && c <= LastHZ; });
    });
}

// --- texts without hidden characters

namespace {

// Each entry pairs a property name with the label shown to the user. The name must be one that
// GetPropTextByName knows, because the rules read the value by it. The order matters as well: when
// several texts hold hidden characters, the first in this list is the one reported.
std::vector<TPersonText> MakePersonTexts() {
    return {
        {"GH", "工号"},
        {"XM", "姓名"},
        {"ZZLX", "证照类型"},
        {"ZZHM", "证照号码"},
        {"GJ", "国籍(地区)"},
        {"LXDH", "手机号码"},
        {"DZYX", "电子邮箱"},
        {"LXDZ", "经常居住地（详细地址）"},
        {"GZDW", "工作单位"},
        {"NSRSBH", "纳税人识别号"},
        {"XMZW", "中文名"},
        {"YJLJDD", "预计离境地点"},
        {"YHZH", "银行账号"},
        {"WYSBH", "唯一识别号"},
        {"NSRBZ", "备注"},
        {"JNRZDWMC", "境内任职受雇单位名称"},
        {"JNRZKJYWRBM", "境内任职受雇单位扣缴义务人编码"},
        {"JNRZDWDZ", "境内任职受雇单位地址"},
        {"JNRZYZBM", "境内任职受雇单位邮政编码"},
        {"JNSPDWMC", "境内受聘签约单位名称"},
        {"JNSPKJYWRBM", "境内受聘签约单位扣缴义务人编码"},
        {"JNSPDWDZ", "境内受聘签约单位地址"},
        {"JNSPYZBM", "境内受聘签约单位邮政编码"},
        {"JWPQDWMC", "境外派遣单位名称"},
        {"JWPQDWDZ", "境外派遣单位地址"},
        {"JWZFFMC", "境外支付方名称"},
        {"JWZFFDZ", "境外支付方地址"},
        {"JWZFFYZBM", "境外支付方邮政编码"},
        {"YZBM", "邮政编码"},
        {"XL", "学历"},
        {"LXDZ_SHENG", "经常居住地（省）"},
        {"LXDZ_SHI", "经常居住地（市）"},
        {"LXDZ_QX", "经常居住地（区县）"},
        {"LXDZ_JD", "经常居住地（街道）"},
        {"DZTXFS", "电子通讯方式"},
        {"KHYH", "开户银行"},
        {"ZZRDJXH", "登记序号"},
        {"ZZRDZDAH", "自然人档案号"},
        {"CJZH", "残疾证号"},
        {"LSZH", "烈属证号"},
        {"HJSZD_SHENG", "户籍所在地（省）"},
        {"HJSZD_SHI", "户籍所在地（市）"},
        {"HJSZD_QX", "户籍所在地（区县）"},
        {"HJSZD_JD", "户籍所在地（街道）"},
        {"HJSZD_XXDZ", "户籍所在地（详细地址）"},
        {"CSD", "出生国家(地区)"},
        {"WJRLXDZ_SHENG", "境内联系地址（省）"},
        {"WJRLXDZ_SHI", "境内联系地址（市）"},
        {"WJRLXDZ_QX", "境内联系地址（区县）"},
        {"WJRLXDZ_JD", "境内联系地址（街道）"},
        {"WJRLXDZ_XXDZ", "境内联系地址（详细地址）"},
        {"QTZZLX", "其他证照类型"},
        {"QTZZHM", "其他证照号码"},
        {"ZW", "职务"},
        {"NEWLXDZ_SHENG", "联系地址（省）"},
        {"NEWLXDZ_SHI", "联系地址（市）"},
        {"NEWLXDZ_QX", "联系地址（区县）"},
        {"NEWLXDZ_JD", "联系地址（街道）"},
        {"NEWLXDZ_XXDZ", "联系地址（详细地址）"},
    };
}

}  // namespace

const std::vector<TPersonText>& PersonTexts() {
    static rtl::TPluginOwned<const std::vector<TPersonText>> texts;
    return texts.Get(MakePersonTexts);
}

std::string HiddenControlError(std::string_view prop, std::string_view value) {
    // This test comes first, so the table is searched only for a text that does hold such a
    // character.
    if (!rtl::HasHiddenControl(value)) return {};
    for (const TPersonText& text : PersonTexts())
        if (prop == text.Prop)
            return rtl::Format("人员[%s]含有不能显示的字符。", {text.Label}) +
                   rtl::HiddenCharacterNote(value);
    // A property missing from the table gives no error even when its text holds a hidden
    // character; a new text property needs an entry there to be covered.
    return {};
}

std::string HiddenControlError(
    std::initializer_list<std::pair<std::string_view, std::string_view>> texts) {
    // The texts are tested in the caller's order and only the first message is given.
    for (const auto& [prop, value] : texts)
        if (std::string message = HiddenControlError(prop, value); !message.empty()) return message;
    return {};
}

// --- Vieify

namespace {

// A failing rule: the property to focus, the message, and what Vieify answers.
struct TFailure {
    std::string PropName;
    std::string Message;
    // -1 refuses the person. CheckResidentNumber answers 4 instead for a number the user may keep
    // after confirming.
    int32_t Result = -1;
};
using TCheck = std::optional<TFailure>;

TCheck Failure(std::string_view propName, std::string message, int32_t result = -1) {
    return TFailure{std::string(propName), std::move(message), result};
}

// The message is worked out by the caller even when the rule passes. Rules whose message needs
// formatting or a dictionary lookup therefore test first and call Failure themselves.
TCheck FailWhen(bool failed, std::string_view propName, std::string_view message) {
    if (!failed) return std::nullopt;
    return Failure(propName, std::string(message));
}

// One rule: the VERIFY_PROP values that select it (a second one for the investment pair), and
// whether it runs only when all fields are checked. No property: runs whatever is checked.
struct TRule {
    const char* Prop;
    std::function<TCheck()> Check;
    const char* AlsoProp = nullptr;
    bool OnlyWhenAll = false;
};

bool OneOf(std::string_view value, std::initializer_list<std::string> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// "Empty or 0": no other certificate chosen.
bool NoOtherKind(std::string_view qtzzlx) { return qtzzlx.empty() || qtzzlx == "0"; }

// Only exactly MinDateTime means "not filled". Rules that require a date test this apart from
// IsBadDate, so an optional date may stay empty.
bool IsEmptyDate(rtl::TDateTime date) { return date == rtl::MinDateTime; }

// Not after the day count's origin 1899-12-30 yet not the empty date.
bool IsBadDate(rtl::TDateTime date) { return date <= 0 && !IsEmptyDate(date); }

// Limits count GBK bytes, in which an ideograph takes two: a limit of 74 allows 74 Latin letters
// or 37 ideographs.
bool LongerThan(std::string_view text, size_t bytes) { return rtl::GbkLength(text) > bytes; }

// One validation of one person: the parameters read once and the rules in their order. The
// rules are built once and kept with the run, which is bound to each person in turn: a batch
// import checks every row's properties one by one, a few dozen checks a row, and building the
// rules anew for each check took most of its time.
class TVieifyRun {
public:
    TVieifyRun() = default;
    // The rules capture the address of this run, so a copy would carry rules that still read the
    // original.
    TVieifyRun(const TVieifyRun&) = delete;
    TVieifyRun& operator=(const TVieifyRun&) = delete;

    // Keeps a pointer to the person and a view of the parameters, without copies: both must stay
    // alive until Unbind. The order of the steps counts, since ParamsOf needs the base functions
    // and IsWJRKind needs the dictionaries.
    void Bind(TNsrItem& person, std::string_view params) {
        P = &person;
        FParams = params;
        FFuncs = framework::GetBaseFuncs();
        const auto dicts = framework::GetCodeDictService();
        FZZLXDict = Required(dicts->GetZZLXCodeDict());
        FGJDQDict = Required(dicts->GetGJDQCodeDict());
        const TParams& read = ParamsOf(params);
        // Copied out at once, because the entry that `read` refers to goes when a later call
        // clears the table.
        FVerifyProp = read.VerifyProp;
        FInsert = read.Insert;
        FImport = read.Import;
        // Worked out once for all rules. This holds for the whole run because the rules that
        // change the person clear only the work unit and two certificate numbers, never the kind
        // or the area.
        FWJR = TNsrItem::IsWJRKind(P->FZZLX().View(), P->FGJ().View(), *FZZLXDict,
                                   [this] { return FGJDQDict->GetChinaCode(); });
    }
    // Holds nothing of the person or the services between checks.
    void Unbind() {
        P = nullptr;
        FParams = {};
        FFuncs = nullptr;
        FZZLXDict = nullptr;
        FGJDQDict = nullptr;
    }

    // The first failing rule among those selected; `propName` follows the rule being run.
    TCheck Run(std::string& propName) {
        // Built at the first run and kept from then on; FSelections stores positions in this list,
        // so it must not change afterwards.
        if (FRules.empty()) FRules = Rules();
        for (const uint16_t at : SelectedRules()) {
            const TRule& rule = FRules[at];
            // Set before the check runs, so that an exception in a rule leaves the name of the
            // property being checked. A rule without a property keeps the name of the one before.
            if (rule.Prop) propName = rule.Prop;
            if (TCheck failure = rule.Check()) return failure;
        }
        return std::nullopt;
    }

private:
    // What a parameter string tells the rules.
    struct TParams {
        // Empty when all fields are to be checked.
        std::string VerifyProp;
        bool Insert = false;
        bool Import = false;
    };
    struct TTextHash {
        using is_transparent = void;
        // Lets the table be searched with a view, without building a string for each lookup.
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };

    // Read once per parameter string: an import checks every row's properties with the same
    // few strings.
    const TParams& ParamsOf(std::string_view params) {
        auto found = FParamsRead.find(params);
        if (found != FParamsRead.end()) return found->second;
        // Strings of other callers must not grow the table without end.
        if (FParamsRead.size() >= 256) FParamsRead.clear();
        TParams read;
        read.VerifyProp = FFuncs->GetParamValue(params, "VERIFY_PROP");
        // A plain search that includes the closing semicolon: "EDITSTATE=30;" is not taken for 3,
        // and a last parameter without its semicolon is not seen. Upper and lower case count.
        read.Insert = params.find("SAVETYPE=INSERT;") != std::string_view::npos;
        read.Import = params.find("EDITSTATE=3;") != std::string_view::npos;
        // The key is a copy, since the view points into the text of the caller.
        return FParamsRead.emplace(std::string(params), std::move(read)).first->second;
    }

    // The rules a VERIFY_PROP value selects, in their order, worked out once per value: an
    // import checks each row's properties one by one, and matching every rule's names for each
    // check took a good part of it.
    const std::vector<uint16_t>& SelectedRules() {
        // The selection is kept by the VERIFY_PROP value alone and reused for other persons.
        // Whether a rule is selected must therefore never depend on the person; such conditions
        // belong inside its Check.
        auto found = FSelections.find(FVerifyProp);
        if (found != FSelections.end()) return found->second;
        // Property names are few; other values must not grow the table without end.
        if (FSelections.size() >= 256) FSelections.clear();
        std::vector<uint16_t> selected;
        // Positions are collected in ascending order, which keeps the order of the rules. A value
        // that names no property selects only the rule without one, and the person passes.
        for (size_t i = 0; i < FRules.size(); ++i)
            if (Selected(FRules[i])) selected.push_back(static_cast<uint16_t>(i));
        return FSelections.emplace(FVerifyProp, std::move(selected)).first->second;
    }

    // Checking "GRTZBL" selects its own rule and, through AlsoProp, the one for the investment
    // pair. Checking "GJ" leaves out the comparison of kind and area, which is marked OnlyWhenAll.
    // An empty value selects everything.
    bool Selected(const TRule& rule) const {
        if (FVerifyProp.empty() || !rule.Prop) return true;
        if (rule.OnlyWhenAll) return false;
        return FVerifyProp == rule.Prop || (rule.AlsoProp && FVerifyProp == rule.AlsoProp);
    }

    std::string KindName(std::string_view zzlx) { return FZZLXDict->GetNameByCode(zzlx); }

    // A name message as a batch import shows it: with the person's name, kind and number.
    std::string NameMessage(std::string_view message) {
        // Outside an import the message stays as it is, since the user has the one person in view.
        // In an import it must tell which row is meant.
        if (!FImport) return std::string(message);
        return rtl::Format("姓名[%s] 证照类型[%s] 证照号码[%s] %s",
                           {rtl::ShownText(P->FXM), KindName(P->FZZLX()),
                            rtl::ShownText(P->FZZHM().str()), message});
    }

    TCheck NameFailWhen(bool failed, std::string_view message) {
        if (!failed) return std::nullopt;
        return Failure("XM", NameMessage(message));
    }

    std::vector<TRule> Rules();

    TCheck CheckDomesticName();
    TCheck CheckNumberByKind();
    TCheck CheckResidentNumber();
    TCheck CheckOtherKindPartner();
    TCheck CheckAddressParts(const char* message, bool orAllEmpty,
                             std::initializer_list<std::pair<const char*, std::string_view>> parts);

    // Set only between Bind and Unbind; the rules read the person through it at the moment they
    // run.
    TNsrItem* P = nullptr;
    // A view of the caller's text, which UserChangeProp needs to tell which properties were
    // changed.
    std::string_view FParams;
    rtl::Ref<svclib::IBaseFuncs> FFuncs;
    rtl::Ref<codedict::IZZLXCodeDict> FZZLXDict;
    rtl::Ref<codedict::IGJDQCodeDict> FGJDQDict;
    std::string FVerifyProp;
    bool FInsert = false;
    bool FImport = false;
    bool FWJR = false;
    // Rules() once; each captures this run, not a person.
    std::vector<TRule> FRules;
    // Positions in FRules by VERIFY_PROP value.
    std::unordered_map<std::string, std::vector<uint16_t>> FSelections;
    std::unordered_map<std::string, TParams, TTextHash, std::equal_to<>> FParamsRead;
};

// Has two levels: an ordinary name goes through CheckChineseXM, a whitelisted one only through the
// short character table. Persons from abroad pass here because their names have rules of their
// own.
TCheck TVieifyRun::CheckDomesticName() {
    if (FWJR) return std::nullopt;
    if (!P->FSFBMD) {
        std::string message;
        const bool refused = CheckChineseXM(P->FXM, message) == -1;
        // When the name passes, the message is still empty and is not used.
        return NameFailWhen(refused, message);
    }
    // Whitelisted names are the tax authority's own; only characters that would break the
    // documents are refused.
    if (!CheckExistZYZF(P->FXM)) return std::nullopt;
    return Failure("XM",
                   "您输入的姓名【" + rtl::ShownText(P->FXM) + "】包含非法字符，不允许保存。");
}

// The number rules apply to a new person or a changed kind or number: a stored number that
// later rules would refuse still saves when only other fields change.
TCheck TVieifyRun::CheckNumberByKind() {
    // Inserting always checks the number; otherwise a change of either the kind or the number is
    // enough, because each decides whether the other still fits.
    if (!FInsert && !P->UserChangeProp(FParams, "ZZLX") && !P->UserChangeProp(FParams, "ZZHM"))
        return std::nullopt;
    const std::string& zzlx = P->FZZLX();
    const std::string& zzhm = P->FZZHM();
    const size_t chars = rtl::Utf16Length(zzhm);
    // Turns the outcome of a form test into a failure on the number; the kind's name is looked up
    // only when the test failed.
    const auto formFails = [&](bool passes, const char* format) {
        if (passes) return TCheck{};
        return Failure("ZZHM", rtl::Format(format, {KindName(zzlx)}));
    };
    // The length is tested apart from the kind of characters: nine letters and digits pass, while
    // eight or ten fail though every character is allowed.
    if (OneOf(zzlx, {FZZLXDict->GetZGHZCode(), FZZLXDict->GetGATXZCode()}))
        return formFails(FFuncs->IsDigitsAndLetters(zzhm) && chars == 9,
                         "[%s]的号码只能为9位数字和字母混和。");
    if (zzlx == FZZLXDict->GetTWTXZCode())
        return formFails(FFuncs->IsDigitsOnly(zzhm) && chars == 8, "[%s]的号码只能为8位数字。");
    if (zzlx == FZZLXDict->GetYJJLZCode())
        return formFails(FFuncs->IsDigitsAndLetters(zzhm) && chars == 15,
                         "[%s]的号码只能为15位数字和字母混和。");
    // Digits only: a number of this kind ending in X is refused, while numbers of the resident
    // kind go to CheckResidentNumber below.
    if (OneOf(zzlx, {FZZLXDict->GetGAJZZCode(), FZZLXDict->GetTWJZZCode()}))
        return formFails(FFuncs->IsDigitsOnly(zzhm) && chars == 18, "[%s]的号码只能为18位数字。");
    if (zzlx == FZZLXDict->GetSFZCode()) return CheckResidentNumber();
    if (OneOf(zzlx, {FZZLXDict->GetKind30Code(), FZZLXDict->GetKind40Code()}))
        return formFails(FFuncs->CheckZZHMOfKind(zzlx, zzhm), "人员[证照号码]不是正确的[%s]号码。");
    // A kind without a form of its own is accepted here; the rules for empty, overlong or special
    // characters still apply to it.
    return std::nullopt;
}

// Tests the length first, then the number itself. The outcome is a pass, a refusal, or a failure
// with result 4 that leaves the decision to the user.
TCheck TVieifyRun::CheckResidentNumber() {
    const std::string& zzhm = P->FZZHM();
    if (rtl::GbkLength(zzhm) != 18) {
        // The number is often checked before a name is typed: an empty name is not echoed.
        const std::string number =
            rtl::Format("身份证号码【%s】身份证必须为18位。", {rtl::ShownText(zzhm)});
        if (P->FXM.empty()) return Failure("ZZHM", number);
        return Failure("ZZHM", rtl::Format("姓名【%s】,", {rtl::ShownText(P->FXM)}) + number);
    }
    // For a whitelisted person the length is all that is asked of the number, so this must stay
    // behind the length test and before CheckSFZ.
    if (P->FSFBMD) return std::nullopt;
    std::string message;
    // 0 is a correct number and 1 one with only a wrong check character. Any other answer is
    // refused with the message CheckSFZ filled in.
    switch (FFuncs->CheckSFZ(zzhm, message)) {
        case 0:
            return std::nullopt;
        case 1:
            break;
        default:
            return Failure("ZZHM", message);
    }
    // Only the check character is wrong: the configuration decides whether the user may keep it.
    if (!framework::GetGlobalVars()->GetSysConfig()->GetIsInputSFZCheckBitError())
        return Failure("ZZHM",
                       "您输入的[证照号码]不符合身份证号码的一般规则，请确认。如确实无误，"
                       "请通过【更多操作】的【特殊情形处理】功能新增人员。");
    // The wording differs because an import lists the row as importable, while single entry asks
    // whether to go on saving.
    const char* format =
        FImport ? "身份证号最后一位数字未通过验证，但可以导入，请确认。您输入的身份证号码为[%s]"
                : "您录入的身份证号[%s]不符合身份证规则，请确认是否继续保存？";
    return Failure("ZZHM", rtl::Format(format, {rtl::ShownText(zzhm)}), 4);
}

// Decides which two certificate kinds may be recorded together. It looks only at the kinds;
// whether both kind and number are filled is left to the rules around it.
TCheck TVieifyRun::CheckOtherKindPartner() {
    int32_t other = 0;
    // An empty, non-numeric or zero kind means that there is no partner to judge.
    if (!rtl::TryStrToInt(P->FQTZZLX(), other) || other == 0) return std::nullopt;
    const std::string wghz = FZZLXDict->GetWGHZCode();
    const std::string gatxz = FZZLXDict->GetGATXZCode();
    const std::string gajzz = FZZLXDict->GetGAJZZCode();
    const std::string twtxz = FZZLXDict->GetTWTXZCode();
    const std::string twjzz = FZZLXDict->GetTWJZZCode();
    // The strings live as long as this variable. Passing the list on to OneOf is fine, but keeping
    // a copy beyond this function would leave it pointing at destroyed strings.
    const std::initializer_list<std::string> foreignPermits = {
        FZZLXDict->GetYJJLZCode(), FZZLXDict->GetGZXKZACode(), FZZLXDict->GetGZXKZBCode(),
        FZZLXDict->GetGZXKZCCode()};
    const std::string& zzlx = P->FZZLX();
    const std::string& qtzzlx = P->FQTZZLX();
    // Kinds that none of the branches name may be combined with any other kind.
    bool allowed = true;
    // Each pairing is written in both directions, so the answer does not depend on which
    // certificate is the main one. A permit of the foreign group goes only with the wghz kind; two
    // permits of that group together are refused.
    if (zzlx == gatxz) {
        allowed = qtzzlx == gajzz;
    } else if (zzlx == gajzz) {
        allowed = qtzzlx == gatxz;
    } else if (zzlx == twtxz) {
        allowed = qtzzlx == twjzz;
    } else if (zzlx == twjzz) {
        allowed = qtzzlx == twtxz;
    } else if (zzlx == wghz) {
        allowed = OneOf(qtzzlx, foreignPermits);
    } else if (OneOf(zzlx, foreignPermits)) {
        allowed = qtzzlx == wghz;
    }
    if (allowed) return std::nullopt;
    return Failure("QTZZLX", rtl::Format("证照类型[%s]不支持与其他证照类型[%s]同时采集。",
                                         {KindName(zzlx), KindName(qtzzlx)}));
}

// The province, city and district of an address: with the detailed address filled (or, with
// `orAllEmpty`, unless all three are empty) each must be filled; the first empty one is named.
TCheck TVieifyRun::CheckAddressParts(
    const char* message, bool orAllEmpty,
    std::initializer_list<std::pair<const char*, std::string_view>> parts) {
    // With the flag, three empty parts pass, while a province alone fails and names the city.
    // Without it, three empty parts fail on the province, so the caller first makes sure that the
    // address is in use.
    if (orAllEmpty && std::all_of(parts.begin(), parts.end(),
                                  [](const auto& part) { return part.second.empty(); }))
        return std::nullopt;
    for (const auto& [propName, value] : parts) {
        if (value.empty()) return Failure(propName, message);
    }
    return std::nullopt;
}

// The list is built once and then serves many persons, so a rule must read the person through P
// when it runs and never capture one of its values here. Order is meaning: the first failure is
// the one reported, so a missing value comes before its form, and clearing steps come before the
// checks that read the cleared text.
std::vector<TRule> TVieifyRun::Rules() {
    // Rules capture this text by copy, since the local is gone when they run. The same goes for
    // the helper lambdas below; the default capture by reference may serve only to reach the
    // members.
    const std::string tszf = "不能包含特殊字符" + GetTSZFText() + "。";
    // Certificate kinds that need an other certificate beside them.
    const auto needsOtherKind = [this] {
        return OneOf(P->FZZLX(), {FZZLXDict->GetGAJZZCode(), FZZLXDict->GetTWJZZCode(),
                                 FZZLXDict->GetYJJLZCode(), FZZLXDict->GetGZXKZACode(),
                                 FZZLXDict->GetGZXKZBCode(), FZZLXDict->GetGZXKZCCode()});
    };
    const auto otherKindMessage = [this] {
        return rtl::Format("证照类型为【%s】时，其他证照类型和其他证照号码必须同时采集。",
                           {KindName(P->FZZLX())});
    };
    const auto abroad = [this](std::function<TCheck()> check) {
        // FWJR is read when the rule runs, not while the list is built, because it changes with
        // each person bound.
        return [this, check = std::move(check)] { return FWJR ? check() : std::nullopt; };
    };
    const auto longAddress = [](std::string_view propName, const std::string& value,
                                std::string_view message) {
        // 80 GBK bytes, so an address of 40 ideographs just fits.
        return FailWhen(LongerThan(value, 80), propName, message);
    };

    std::vector<TRule> rules = {
        {"NSRZT",
         [this] {
             // Only adding such a person is refused. A stored one may have this state, and an
             // employee then needs a leaving date, which a later rule asks for.
             return FailWhen(FInsert && P->FNSRZT == 1, "NSRZT",
                             "不允许添加人员状态为[非正常]的人员。");
         }},
        {"NSRZT",
         [this] { return FailWhen(P->FNSRZT == -1, "NSRZT", "[纳税人状态]的不正确，请检查！"); }},
        // An employee's work unit is the company itself, so none is kept.
        {nullptr,
         [this] {
             // Changes the person and never fails. Having no property, it runs even when a single
             // other field is checked. It stands before the rules on the work unit, so an employee
             // is not refused for a text that is dropped anyway.
             if (P->FSFGY) P->FGZDW().clear();
             return TCheck{};
         }},
        {"XM", [this] { return FailWhen(P->FXM.empty(), "XM", "人员[姓名]未填写。"); }},
        {"XM",
         [this] { return FailWhen(LongerThan(P->FXM, 74), "XM", "人员[姓名]长度不能超过74位。"); }},
        {"XM",
         [&, tszf] { return NameFailWhen(FWJR && CheckExistTSZF(P->FXM), "人员[姓名]" + tszf); }},
        // CR and LF are the only GBK bytes 13 and 10, so the UTF-8 text tells the same.
        {"XM",
         [this] {
             return NameFailWhen(FWJR && P->FXM.find_first_of("\r\n") != std::string::npos,
                                 "姓名中不允许包含回车换行符等特殊字符，请修改。");
         }},
    };
    // No text keeps a character a reader cannot see or GBK cannot write (rtl::IsHiddenControl:
    // controls, bidirectional marks, zero-width characters, emoji, ...), whitelisted person or
    // not; the checks below would read them, and the messages show them, as something they are
    // not.
    for (const TPersonText& text : PersonTexts())
        rules.push_back({text.Prop, [this, prop = text.Prop]() -> TCheck {
                             // One rule per text, each under its own property, so checking a
                             // single field reads only that field's text.
                             std::string message =
                                 HiddenControlError(prop, P->GetPropTextByName(prop));
                             if (message.empty()) return std::nullopt;
                             return Failure(prop, std::move(message));
                         }});
    // Kept apart so that these rules come after the hidden-character rules in the finished list.
    std::vector<TRule> later = {
        {"XM",
         [this] {
             // Depends on a configuration switch, read each time the rule runs: when it is off, a
             // person from abroad may have a Chinese name here.
             return NameFailWhen(FWJR && framework::GetGlobalVars()->GetSysConfig()->GetIsCqwjr() &&
                                     CheckExistHZ(P->FXM),
                                 "姓名不能包含中文，请修改。");
         }},
        {"XM", [this] { return CheckDomesticName(); }},
        {"ZZLX",
         [this] {
             // "-1" counts as no choice, just like an empty text; the area is treated in the same
             // way below.
             return FailWhen(P->FZZLX().empty() || P->FZZLX() == "-1", "ZZLX",
                             "人员[证照类型]不正确。");
         }},
        {"ZZLX",
         [this] {
             return FailWhen(P->FZZLX() == FZZLXDict->GetWJRBMCode(), "ZZLX",
                             "由于业务变化，原来的【外籍人编码】已更改为【纳税人识别号】。\r\n"
                             "现在【外籍人编码】已不能作为证照类型了，请选择其他证照类型。");
         }},
        {"ZZLX",
         [this] {
             if (P->FZZLX() != FZZLXDict->GetTSZJCode()) return TCheck{};
             return Failure("ZZLX",
                            rtl::Format("证照类型[%s]不支持本操作。", {KindName(P->FZZLX())}));
         }},
        {"ZZHM", [this] { return FailWhen(P->FZZHM().empty(), "ZZHM", "人员[证照号码]未填写。"); }},
        {"ZZHM",
         [this] {
             return FailWhen(LongerThan(P->FZZHM(), 30), "ZZHM", "人员[证照号码]长度不能超过30位。");
         }},
        {"ZZHM",
         [&, tszf] {
             return FailWhen(CheckExistTSZF(P->FZZHM()), "ZZHM", "人员[证照号码]" + tszf);
         }},
        {"ZZHM", [this] { return CheckNumberByKind(); }},
        {"QTZZLX",
         [=, this] {
             // A missing kind and a missing number are separate rules with the same message, so
             // that the field which is really empty gets the focus.
             if (!needsOtherKind() || !NoOtherKind(P->FQTZZLX())) return TCheck{};
             return Failure("QTZZLX", otherKindMessage());
         }},
        {"QTZZHM",
         [=, this] {
             if (!needsOtherKind() || !P->FQTZZHM().empty()) return TCheck{};
             return Failure("QTZZHM", otherKindMessage());
         }},
        {"QTZZLX",
         [this] {
             // Where the other certificate is optional, half of one is still refused: a number
             // without a kind here, a kind without a number in the rule after the partner check.
             return FailWhen(NoOtherKind(P->FQTZZLX()) && !P->FQTZZHM().empty(), "QTZZLX",
                             "人员[其他证照类型]未选择。");
         }},
        {"QTZZLX", [this] { return CheckOtherKindPartner(); }},
        {"QTZZHM",
         [this] {
             return FailWhen(P->FQTZZHM().empty() && !NoOtherKind(P->FQTZZLX()), "QTZZHM",
                             "人员[其他证照号码]未填写。");
         }},
        {"GH",
         [this] { return FailWhen(LongerThan(P->FGH, 20), "GH", "人员[工号]长度不能超过20位。"); }},
        {"GJ",
         [this] {
             // A code is also refused when the dictionary has no name for it, so an unknown area
             // cannot be stored.
             return FailWhen(
                 P->FGJ().empty() || P->FGJ() == "-1" || FGJDQDict->GetNameByCode(P->FGJ()).empty(),
                 "GJ", "人员[国籍(地区)]未正确填写。");
         }},
        {"GJ",
         [this] {
             // Runs only when all fields are checked: while one field is being edited, its partner
             // may still be about to change.
             return FailWhen(P->VerifyZzlxGj(P->FZZLX(), P->FGJ()) == -1, "GJ",
                             "证照类型与国籍(地区)不匹配，请确认。");
         },
         nullptr, true},
        {"CSNY",
         [this] {
             // Today itself is refused. An empty date is far below today, so it passes here and is
             // caught by the rule on missing dates.
             return FailWhen(P->FCSNY >= rtl::Date(), "CSNY", "人员[出生日期]不能大于等于今天。");
         }},
        {"CSNY", [this] { return FailWhen(IsBadDate(P->FCSNY), "CSNY", "人员[出生日期]不正确。"); }},
        {"CSNY",
         [this] { return FailWhen(IsEmptyDate(P->FCSNY), "CSNY", "人员[出生日期]未填写。"); }},
        {"XB", [this] { return FailWhen(P->FXB == -1, "XB", "人员[性别]未填写。"); }},
        {"XMZW",
         [this] {
             return FailWhen(LongerThan(P->FXMZW(), 150), "XMZW", "人员[中文名]长度不能超过150位。");
         }},
        {"XMZW",
         [&, tszf] { return FailWhen(CheckExistTSZF(P->FXMZW()), "XMZW", "人员[中文名]" + tszf); }},
        {"DZYX",
         [this] {
             // The address is optional, so its form is tested only when there is one.
             return FailWhen(!P->FDZYX().empty() && !FFuncs->CheckEmail(P->FDZYX()), "DZYX",
                             "[电子邮箱]格式不正确，请确认。");
         }},
        {"DZYX",
         [this] {
             return FailWhen(LongerThan(P->FDZYX(), 60), "DZYX", "[电子邮箱]超过最大长度，请确认。");
         }},
        {"LXDH",
         [this] {
             // The number is required of employees only; for others it may be empty, but once
             // filled it must pass the next rule.
             return FailWhen(P->FLXDH().empty() && P->FSFGY, "LXDH", "雇员的手机号码不能为空。");
         }},
        {"LXDH",
         [this] {
             return FailWhen(!P->FLXDH().empty() && (!FFuncs->CheckMobile(P->FLXDH()) ||
                                                    rtl::GbkLength(P->FLXDH()) != 11),
                             "LXDH", "请填写人员正确的11位手机号码！");
         }},
        {"LXDZ",
         [=, this] { return longAddress("LXDZ", P->FLXDZ(), "居住地址超过80个字符的长度！"); }},
        {"RZSGRQ",
         [this] { return FailWhen(IsBadDate(P->FRZSGRQ), "RZSGRQ", "人员[任职受雇日期]不正确。"); }},
        {"RZSGRQ",
         [this] {
             return FailWhen(P->FSFGY && IsEmptyDate(P->FRZSGRQ), "RZSGRQ",
                             "人员[任职受雇日期]未填写。");
         }},
        {"LZRQ", [this] { return FailWhen(IsBadDate(P->FLZRQ), "LZRQ", "人员[离职日期]不正确。"); }},
        {"LZRQ",
         [this] {
             // Compared only when both dates are filled. An empty leaving date is MinDateTime and
             // would otherwise lie before every date of hire.
             return FailWhen(
                 !IsEmptyDate(P->FRZSGRQ) && !IsEmptyDate(P->FLZRQ) && P->FRZSGRQ > P->FLZRQ, "LZRQ",
                 "人员[离职日期]必须晚于[任职受雇日期]。");
         }},
        {"LZRQ",
         [this] {
             return FailWhen(P->FNSRZT == 1 && P->FSFGY && IsEmptyDate(P->FLZRQ), "LZRQ",
                             "纳税人[离职日期]未填写。");
         }},
        {"KHYH",
         [this] {
             // Bank and account number go together: this rule catches the number without a bank,
             // the last of the three the bank without a number.
             return FailWhen(!P->FYHZH().empty() && P->FKHYH().empty(), "KHYH",
                             "人员[开户银行]未填写，请修改！");
         }},
        {"YHZH",
         [this] {
             const size_t bytes = rtl::GbkLength(P->FYHZH());
             // Accepts 12 to 19 digits: 11 are too few, 20 too many. No account number at all is
             // fine.
             return FailWhen(!P->FYHZH().empty() &&
                                 (bytes < 12 || bytes > 19 || !FFuncs->IsDigitsOnly(P->FYHZH())),
                             "YHZH", "人员[银行账号]填写不正确，请修改！");
         }},
        {"YHZH",
         [this] {
             return FailWhen(P->FYHZH().empty() && !P->FKHYH().empty(), "YHZH",
                             "人员[银行账号]未填写，请修改！");
         }},
        // A number whose flag is off is not kept.
        {"CJZH",
         [this] {
             // Clears before testing, so a leftover number cannot fail the length rule that
             // follows. The change stays in the person even when a later rule refuses it.
             if (!P->FSFCJ) P->FCJZH().clear();
             return FailWhen(P->FSFCJ && P->FCJZH().empty(), "CJZH",
                             "人员[残疾证号]未填写，请修改！");
         }},
        {"CJZH",
         [this] {
             return FailWhen(LongerThan(P->FCJZH(), 22), "CJZH",
                             "人员[残疾证号]填写不正确，请修改！");
         }},
        {"LSZH",
         [this] {
             // Unlike the number before, this one is not required when its flag is set; only its
             // length is limited.
             if (!P->FSFLS) P->FLSZH().clear();
             return FailWhen(LongerThan(P->FLSZH(), 32), "LSZH",
                             "人员[烈属证号]填写不正确，请修改！");
         }},
        {"LXDZ",
         [this] {
             // Together with the next rule this keeps the address whole: a province asks for the
             // detail, and a detail asks for province, city and district.
             return FailWhen(P->FLXDZ().empty() && !P->FLXDZ_SHENG().empty(), "LXDZ",
                             "人员[经常居住地（详细地址）]未填写，请修改！");
         }},
        {"LXDZ_SHENG",
         [this] {
             if (P->FLXDZ().empty()) return TCheck{};
             // The rule is listed under the province, yet its failure names the first empty part:
             // with a province and no city the focus goes to LXDZ_SHI.
             return CheckAddressParts("人员[经常居住地]填写不正确，请修改！", false,
                                      {{"LXDZ_SHENG", P->FLXDZ_SHENG().View()},
                                       {"LXDZ_SHI", P->FLXDZ_SHI().View()},
                                       {"LXDZ_QX", P->FLXDZ_QX().View()}});
         }},
        {"HJSZD_XXDZ",
         [this] {
             return FailWhen(P->FHJSZD_XXDZ().empty() && !P->FHJSZD_SHENG().empty(), "HJSZD_XXDZ",
                             "人员[户籍所在地（详细地址）]未填写，请修改！");
         }},
        {"HJSZD_XXDZ",
         [=, this] {
             return longAddress("HJSZD_XXDZ", P->FHJSZD_XXDZ(),
                                "人员[户籍所在地（详细地址）]超过80个字符的长度！");
         }},
        {"HJSZD_SHENG",
         [this] {
             if (P->FHJSZD_XXDZ().empty()) return TCheck{};
             return CheckAddressParts("人员[户籍所在地]填写不正确，请修改！", false,
                                      {{"HJSZD_SHENG", P->FHJSZD_SHENG().View()},
                                       {"HJSZD_SHI", P->FHJSZD_SHI().View()},
                                       {"HJSZD_QX", P->FHJSZD_QX().View()}});
         }},
        {"NEWLXDZ_XXDZ",
         [this] {
             return FailWhen(P->FNEWLXDZ_XXDZ().empty() && !P->FNEWLXDZ_SHENG().empty(),
                             "NEWLXDZ_XXDZ", "人员[联系地址（详细地址）]未填写，请修改！");
         }},
        {"NEWLXDZ_XXDZ",
         [=, this] {
             return longAddress("NEWLXDZ_XXDZ", P->FNEWLXDZ_XXDZ(),
                                "人员[联系地址（详细地址）]超过80个字符的长度！");
         }},
        {"NEWLXDZ_SHENG",
         [this] {
             // Without a detail the parts are not looked at here; a province standing alone was
             // already refused by the first rule on this address.
             if (P->FNEWLXDZ_XXDZ().empty()) return TCheck{};
             return CheckAddressParts("人员[联系地址]填写不正确，请修改！", false,
                                      {{"NEWLXDZ_SHENG", P->FNEWLXDZ_SHENG().View()},
                                       {"NEWLXDZ_SHI", P->FNEWLXDZ_SHI().View()},
                                       {"NEWLXDZ_QX", P->FNEWLXDZ_QX().View()}});
         }},
        {"CSD",
         [this] {
             // The country of birth is asked of persons from abroad only.
             return FailWhen(FWJR && P->FCSD().empty(), "CSD",
                             "人员[出生国家(地区)]未正确选择，请修改！");
         }},
        {"GZDW",
         [&, tszf] {
             return FailWhen(CheckExistTSZF(P->FGZDW()), "GZDW", "人员[工作单位]" + tszf);
         }},
        {"SCRJSJ", abroad([this] {
             return FailWhen(IsBadDate(P->FSCRJSJ), "SCRJSJ", "人员[首次入境时间]不正确。");
         })},
        {"SCRJSJ", abroad([this] {
             return FailWhen(P->FSFGY && IsEmptyDate(P->FSCRJSJ), "SCRJSJ",
                             "境外雇员的[首次入境时间]不能为空。");
         })},
        {"YJLJSJ", abroad([this] {
             return FailWhen(IsBadDate(P->FYJLJSJ), "YJLJSJ", "人员[预计离境时间]不正确。");
         })},
        {"YJLJSJ", abroad([this] {
             return FailWhen(P->FSFGY && IsEmptyDate(P->FYJLJSJ), "YJLJSJ",
                             "境外雇员的[预计离境时间]不能为空。");
         })},
        {"YJLJSJ", abroad([this] {
             // Only the departure date needs the test for empty: an empty first entry is
             // MinDateTime and cannot lie after a filled departure.
             return FailWhen(!IsEmptyDate(P->FYJLJSJ) && P->FSCRJSJ > P->FYJLJSJ, "YJLJSJ",
                             "人员[预计离境时间]必须大于[首次入境时间]。");
         })},
        {"WJRLXDZ_XXDZ", abroad([this] {
             return FailWhen(P->FWJRLXDZ_XXDZ().empty() && !P->FWJRLXDZ_SHENG().empty(),
                             "WJRLXDZ_XXDZ", "人员[联系地址（详细地址）]未填写，请修改！");
         })},
        {"WJRLXDZ_XXDZ", abroad([=, this] {
             return longAddress("WJRLXDZ_XXDZ", P->FWJRLXDZ_XXDZ(),
                                "人员[联系地址（详细地址）]超过80个字符的长度！");
         })},
        {"WJRLXDZ_SHENG", abroad([this] {
             // This address may be left out altogether, and its parts are judged without regard to
             // the detail: all three or none.
             return CheckAddressParts("人员[联系地址]未正确填写，请修改！", true,
                                      {{"WJRLXDZ_SHENG", P->FWJRLXDZ_SHENG().View()},
                                       {"WJRLXDZ_SHI", P->FWJRLXDZ_SHI().View()},
                                       {"WJRLXDZ_QX", P->FWJRLXDZ_QX().View()}});
         })},
        {"YZBM",
         [this] {
             // The postcode is optional; a filled one must pass the form test and be six
             // characters long.
             return FailWhen(!P->FYZBM().empty() && (!FFuncs->CheckPostcode(P->FYZBM()) ||
                                                    rtl::Utf16Length(P->FYZBM()) != 6),
                             "YZBM", "请填写6位数字邮政编码");
         }},
        {"GRGBZE",
         [this] {
             // The raw integers are compared, so no rounding can turn a small amount into 0. An
             // amount of 5000 with a ratio of 0 fails, both at 0 pass, and a negative value fails
             // whatever the other is.
             const int64_t amount = P->FGRGBZE.Raw();
             const int64_t ratio = P->FGRTZBL.Raw();
             const bool consistent = (amount == 0 && ratio == 0) || (amount > 0 && ratio > 0);
             return FailWhen(!consistent, "GRGBZE",
                             "投资者的个人投资额和投资比例必须同时为0或同时大于0。");
         },
         "GRTZBL"},
        {"GRTZBL",
         [this] {
             // Exactly 100 passes. The limit is converted to the same raw scale before comparing.
             return FailWhen(P->FGRTZBL.Raw() > rtl::Currency::FromInt(100).Raw(), "GRTZBL",
                             "投资者的个人投资比例不能大于100。");
         }},
    };
    rules.insert(rules.end(), std::make_move_iterator(later.begin()),
                 std::make_move_iterator(later.end()));
    return rules;
}

}  // namespace

// Gives 0 when the selected rules pass and clears `propName`; otherwise gives the failing rule's
// result, -1 or 4, with its property in `propName` and its message in the error list and the last
// error.
int32_t TNsrItem::Vieify(std::string& propName, std::string_view params) {
    propName.clear();
    return framework::RunGuarded(&LastError(), "TNsrItem.Vieify", [&] {
        // Without this, a person that passes would still show the error of an earlier call.
        LastError().Clear();
        // One idle run kept, taken while in use: a check that validates another person meanwhile
        // builds a run of its own. Not thread_local: a thread-local object with a destructor
        // keeps this library mapped after it is unloaded, and its statics then outlive the
        // libraries they hold objects of. Taken and put back by an exchange: a lock around each
        // took a good share of a check's own time.
        struct TIdleRun {
            std::atomic<TVieifyRun*> Run{nullptr};
            ~TIdleRun() { delete Run.exchange(nullptr); }
        };
        static rtl::TPluginOwned<TIdleRun> ownedIdle;
        TIdleRun& idle = ownedIdle.Get();
        // The exchange leaves the slot empty while the run is in use, so two threads, or a check
        // started within a check, never share one. Whoever finds it empty builds a new run.
        std::unique_ptr<TVieifyRun> run(idle.Run.exchange(nullptr));
        if (!run) run = std::make_unique<TVieifyRun>();
        run->Bind(*this, params);
        // If this throws, the run is not put back: the unique_ptr destroys it, and no half-used
        // run with a stale person can reach the next call.
        TCheck failure = run->Run(propName);
        // Must come before the run is put back, since from that moment another thread may take it.
        // `failure` holds its own strings and stays valid.
        run->Unbind();
        // If another call put its run back meanwhile, that one comes out of the exchange and is
        // deleted, so at most one stays idle.
        delete idle.Run.exchange(run.release());
        if (!failure) {
            // Run leaves the name of the last rule tried, which would look like a failing field.
            propName.clear();
            return 0;
        }
        // The failure's own property replaces that of the rule, as they differ when an address
        // rule names a city or district.
        propName = failure->PropName;
        AddErrorJson(failure->Message, failure->PropName);
        // The last error gets code 1 for every failing rule; a refusal and a question to the user
        // differ only in the returned result.
        LastError().SetError(1, failure->Message);
        return failure->Result;
    });
}

// Gives 0 when certificate kind and area fit together, else -1. It judges the two arguments, not
// the stored fields, so a pair can be tried before it is set.
int32_t TNsrItem::VerifyZzlxGj(std::string_view zzlx, std::string_view gj) {
    return framework::RunGuarded(&LastError(), "TNsrItem.VerifyZzlxGj", [&] {
        auto kinds = Required(framework::GetCodeDictService()->GetZZLXCodeDict());
        auto areas = Required(framework::GetCodeDictService()->GetGJDQCodeDict());
        const std::string china = areas->GetChinaCode();
        const std::string taiwan = areas->GetTaiwanCode();
        const std::string hongKong = areas->GetHongKongCode();
        const std::string macao = areas->GetMacaoCode();
        // The first three groups demand a certain area, the last one forbids four: a kind of the
        // Hong Kong and Macao group fails with China, while a foreign kind fails with any of the
        // four and passes with the rest. A kind in none of the groups passes with every area.
        const bool mismatch =
            (OneOf(zzlx, {kinds->GetSFZCode(), kinds->GetKind203Code(), kinds->GetKind30Code(),
                          kinds->GetKind40Code(), kinds->GetZGHZCode()}) &&
             gj != china) ||
            (OneOf(zzlx, {kinds->GetKind220Code(), kinds->GetTWTXZCode(), kinds->GetTWJZZCode()}) &&
             gj != taiwan) ||
            (OneOf(zzlx, {kinds->GetGATXZCode(), kinds->GetGAJZZCode()}) &&
             !OneOf(gj, {hongKong, macao})) ||
            (OneOf(zzlx, {kinds->GetYJJLZCode(), kinds->GetWGHZCode()}) &&
             OneOf(gj, {china, taiwan, hongKong, macao}));
        return mismatch ? -1 : 0;
    });
}

}  // namespace payeecore
