#include "framework/config/f_SysConfigImpl.h"

#include <type_traits>
#include <vector>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "rtl/DateTime.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

namespace framework {

namespace {

using sysconfig::TFlag;
using sysconfig::TReading;

namespace section {
constexpr const char* SysConfig = "SysConfig";
constexpr const char* PayTaxes = "PayTaxes";
constexpr const char* NSGL = "NSGL";
constexpr const char* NoSection = "";
}  // namespace section

constexpr TSysConfigKey Keys[] = {
#define ULV_SC_ROW(Prop, Op, Type, Access, Section, Key, Default, Reading, Match, Flag) \
    {#Prop, section::Section, Key, Default, TReading::Reading, Match, TFlag::Flag},
    ULV_SYSCONFIG_KEYS(ULV_SC_ROW)
#undef ULV_SC_ROW
};
static_assert(std::size(Keys) == static_cast<size_t>(TSysConfigKeyId::Count));

constexpr const char* Hvk2Edition = "Hvk2";
// The user configuration's list of companies that have seen the first hint of JZSB.
constexpr const char* JZSBHintCompaniesKey = "JZSBHintQY";
// Tax offices whose companies may use the health-insurance deduction wherever they are.
constexpr const char* SyylbxTaxOffices[] = {"23217000000", "23217010000", "23217020000",
                                            "23217030000"};

rtl::Ref<ISubAppInfo> ClientDescriptor() { return GetGlobalVars()->GetDUDIAppInfo(); }

// The value of a stored text under the row's reading.
template <class T>
T Convert(const TSysConfigKey& key, const std::string& text) {
    if constexpr (std::is_same_v<T, int32_t>) {
        return key.Reading == TReading::Tol ? rtl::StrToIntDef(text, rtl::StrToInt(key.Match))
                                            : rtl::StrToInt(text);
    } else if constexpr (std::is_same_v<T, rtl::Currency>) {
        return key.Reading == TReading::Tol
                   ? rtl::Currency::TryParse(text).value_or(rtl::Currency())
                   : rtl::Currency::Parse(text);
    } else if constexpr (std::is_same_v<T, bool>) {
        return key.Reading == TReading::Same ? rtl::SameText(text, key.Match) : text == key.Match;
    } else if constexpr (std::is_same_v<T, TSSLMethod>) {
        // A number outside the enumeration counts as the default.
        const int32_t n = rtl::StrToInt(text);
        return n >= smSSLv2 && n <= smTLSv1 ? static_cast<TSSLMethod>(n) : smSSLv3;
    } else {
        static_assert(std::is_same_v<T, std::string>);
        return text;
    }
}

// The text a setter stores.
std::string TextOf(int32_t value) { return rtl::IntToStr(value); }
std::string TextOf(bool value) { return value ? "1" : "0"; }
std::string TextOf(std::string_view value) { return std::string(value); }
// The shortest decimal text: "0.12", "1", "0.1234".
std::string TextOf(rtl::Currency value) {
    std::string text = value.ToString(4);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// The parts of a list inside a value, split at "|" (blanks also separate; a part in double
// quotes may hold blanks and "|").
std::vector<std::string> SplitList(std::string_view text) {
    rtl::TStringList list;
    list.Delimiter = '|';
    list.SetDelimitedText(text);
    return list.Items();
}

// The first day of a "YYYYMM" month; 0 for a text that is no month.
rtl::TDateTime MonthTextToDate(std::string_view month) {
    int32_t year = 0, mon = 0;
    if (month.size() != 6 || !rtl::TryStrToInt(month.substr(0, 4), year) ||
        !rtl::TryStrToInt(month.substr(4), mon)) {
        return 0;
    }
    return rtl::TryEncodeDate(year, mon, 1).value_or(0);
}

// A month text that stands for "not given".
bool IsNoMonth(std::string_view month) { return month == "000000"; }

}  // namespace

std::span<const TSysConfigKey> SysConfigKeys() { return Keys; }

const TSysConfigKey& SysConfigKey(TSysConfigKeyId id) { return Keys[static_cast<size_t>(id)]; }

TSysConfig::TSysConfig() : FToday([] { return rtl::Date(); }) {}

int32_t TSysConfig::Init() {
    return RunGuarded(GetErrorInfo().Get(), "TSysConfig.Init", [&] {
        for (auto& kept : FKept) kept.reset();
        FZFGJJSXCS = rtl::Currency();
    });
}

// --- reading and writing

std::string TSysConfig::ReadText(const TSysConfigKey& key, std::string_view def) {
    return ClientDescriptor()->ReadSysConfigDat(key.Section, key.Key, def);
}

std::string TSysConfig::StoredText(TSysConfigKeyId id) {
    const TSysConfigKey& key = SysConfigKey(id);
    if (key.Flag == TFlag::Fixed) return key.Default;
    if (key.Flag != TFlag::Kept) return ReadText(key, key.Default);
    auto& kept = FKept[static_cast<size_t>(id)];
    if (!kept) kept = ReadText(key, key.Default);
    return *kept;
}

bool TSysConfig::IsHvk2Edition() {
    auto platform = GetGlobalVars()->GetPlatformManager();
    return platform && platform->GetEditionCode() == Hvk2Edition;
}

template <class T>
T TSysConfig::Value(TSysConfigKeyId id) {
    const TSysConfigKey& key = SysConfigKey(id);
    if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, bool>) {
        // The edition fixes integers to 1 and switches to false.
        if (key.Flag == TFlag::Hvk2 && IsHvk2Edition()) {
            return static_cast<T>(std::is_same_v<T, int32_t> ? 1 : 0);
        }
    }
    return Convert<T>(key, StoredText(id));
}

void TSysConfig::Store(TSysConfigKeyId id, std::string_view text) {
    const TSysConfigKey& key = SysConfigKey(id);
    ClientDescriptor()->WriteSysConfigDat(key.Section, key.Key, text);
}

// The getters and setters of every row that is not computed.
#define ULV_SC_GET_Plain(Prop, Op, Type) \
    sysconfig::Type TSysConfig::Get##Op() { return Value<sysconfig::Type>(TSysConfigKeyId::Prop); }
#define ULV_SC_GET_Tol ULV_SC_GET_Plain
#define ULV_SC_GET_Eq ULV_SC_GET_Plain
#define ULV_SC_GET_Same ULV_SC_GET_Plain
#define ULV_SC_GET_Calc(Prop, Op, Type)
#define ULV_SC_SET_RO(Prop, Op, Type)
#define ULV_SC_SET_RW(Prop, Op, Type)                                 \
    void TSysConfig::Set##Op(sysconfig::Arg<sysconfig::Type> value) { \
        Store(TSysConfigKeyId::Prop, TextOf(value));                  \
    }
#define ULV_SC_SET_RWP ULV_SC_SET_RW
#define ULV_SC_DEFINE(Prop, Op, Type, Access, Section, Key, Default, Reading, ...) \
    ULV_SC_GET_##Reading(Prop, Op, Type) ULV_SC_SET_##Access(Prop, Op, Type)
ULV_SYSCONFIG_KEYS(ULV_SC_DEFINE)
#undef ULV_SC_DEFINE
#undef ULV_SC_SET_RWP
#undef ULV_SC_SET_RW
#undef ULV_SC_SET_RO
#undef ULV_SC_GET_Calc
#undef ULV_SC_GET_Same
#undef ULV_SC_GET_Eq
#undef ULV_SC_GET_Tol
#undef ULV_SC_GET_Plain

void TSysConfig::SetCheckZFGJJSX(bool value) {
    Store(TSysConfigKeyId::CheckZFGJJSX, value ? "True" : "False");
    FKept[static_cast<size_t>(TSysConfigKeyId::CheckZFGJJSX)].reset();
}

bool TSysConfig::SDXMEnable() {
    return ClientDescriptor()->ReadSysConfigDat(section::SysConfig, "ASDXM", "0") == "0";
}

// --- computed values

rtl::Currency TSysConfig::GetZFGJJSXCS() {
    // Kept only once non-zero: a stored 0 is read again on every call.
    if (FZFGJJSXCS.IsZero()) {
        FZFGJJSXCS = Convert<rtl::Currency>(SysConfigKey(TSysConfigKeyId::ZFGJJSXCS),
                                            StoredText(TSysConfigKeyId::ZFGJJSXCS));
    }
    return FZFGJJSXCS;
}

std::string TSysConfig::TextDefaultingToChannelID(TSysConfigKeyId id) {
    return ReadText(SysConfigKey(id), GetChannelID());
}

std::string TSysConfig::GetChannelID_DL() {
    return TextDefaultingToChannelID(TSysConfigKeyId::ChannelID_DL);
}

std::string TSysConfig::GetChannelID_DYBA() {
    return TextDefaultingToChannelID(TSysConfigKeyId::ChannelID_DYBA);
}

// "YYYYMM" alone, or "YYYYMM|offset": the later of that month and the current month moved by
// the offset (never forward); "000000" as the month means no lower bound.
std::string TSysConfig::GetXTZXKYNY() {
    const std::string text = StoredText(TSysConfigKeyId::XTZXKYNY);
    if (text.size() < 6) return "";
    const std::vector<std::string> parts = SplitList(text);
    if (parts.empty()) return "";
    if (parts.size() == 1) {
        return parts[0].size() == 6 && !IsNoMonth(parts[0]) ? parts[0] : "";
    }
    std::string start = parts[0];
    if (start.size() != 6 || IsNoMonth(start)) start = "190101";
    int32_t offset = rtl::StrToIntDef(parts[1], 0);
    if (offset > 0) offset = 0;
    const rtl::TDateTime startDate = MonthTextToDate(start);
    const rtl::TDateTime moved =
        MonthTextToDate(rtl::FormatDateTime("yyyymm", rtl::IncMonth(FToday(), offset)));
    return startDate > moved ? start : rtl::FormatDateTime("yyyymm", moved);
}

// "first|end|hint": the hint while today lies in [first, end); "000000" leaves a side open. A
// text that is no such list is the hint itself.
std::string TSysConfig::GetHintAfterWLSBSuccess() {
    const std::string text = StoredText(TSysConfigKeyId::HintAfterWLSBSuccess);
    if (text.empty()) return "";
    const std::vector<std::string> parts = SplitList(text);
    if (parts.size() < 3) return text;
    const std::string& first = parts[0];
    const std::string& end = parts[1];
    if (first.size() != 6 || end.size() != 6) return "";
    const rtl::TDateTime firstDate = IsNoMonth(first) ? 0 : MonthTextToDate(first);
    const rtl::TDateTime endDate = IsNoMonth(end) ? 0 : MonthTextToDate(end);
    if ((!IsNoMonth(first) && firstDate == 0) || (!IsNoMonth(end) && endDate == 0)) return "";
    const rtl::TDateTime today = FToday();
    const bool started = IsNoMonth(first) || today >= firstDate;
    const bool ended = !IsNoMonth(end) && today >= endDate;
    return started && !ended ? rtl::Trim(parts[2]) : "";
}

// Shown once per company: the companies that have seen it are listed in the user
// configuration.
std::string TSysConfig::GetJZSBFirstHint() {
    auto globals = GetGlobalVars();
    auto agent = globals->GetKjywrInfo();
    if (agent->GetSBMS() == 1) return "";
    auto user = globals->GetUserConfig();
    if (!user->SectionExists(section::SysConfig)) {
        user->WriteValue(section::SysConfig, JZSBHintCompaniesKey, "");
    }
    std::string companies = user->ReadValue(section::SysConfig, JZSBHintCompaniesKey, "");
    const std::string bmbh = agent->GetBMBH();
    const std::string company = agent->GetKJYWRBM() + "_" + (bmbh.empty() ? "~" : bmbh);
    if (!companies.empty() && companies.find(company) != std::string::npos) return "";
    companies += "|" + company;
    user->WriteValue(section::SysConfig, JZSBHintCompaniesKey, companies);
    return rtl::ReplaceAll(StoredText(TSysConfigKeyId::JZSBFirstHint), "|", "\r\n");
}

bool TSysConfig::GetCanSyylbxUse() {
    auto globals = GetGlobalVars();
    const std::string region = globals->GetPlatformManager()->GetCurrentXZQHDM();
    if (region.starts_with("31") || region.starts_with("35")) return true;
    const std::string office = globals->GetKjywrInfo()->GetZGSWJG();
    for (const char* candidate : SyylbxTaxOffices) {
        if (office == candidate) return true;
    }
    return false;
}

}  // namespace framework
