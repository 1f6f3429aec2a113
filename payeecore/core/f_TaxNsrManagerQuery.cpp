// The read side of the person manager: queries over the month list, paging, the month counters
// with their file, identifiers and the state names.
#include <filesystem>
#include <utility>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_MessagePump.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace payeecore {

namespace {

constexpr const char* QueryCaption = "正在查询，请稍等";
constexpr const char* QueryPersonsCaption = "正在查询人员信息，请稍等";
constexpr const char* ProgressTitle = "进度";

// Shows a progress view for the life of a query and closes it on every way out.
class TQueryProgress {
public:
    TQueryProgress(svclib::IProgressView* view, std::string_view caption, int32_t max)
        : FView(framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(view))) {
        FView->Start(caption, max, ProgressTitle);
    }
    ~TQueryProgress() { FView->Finish(); }
    TQueryProgress(const TQueryProgress&) = delete;
    TQueryProgress& operator=(const TQueryProgress&) = delete;

    svclib::IProgressView* operator->() const { return FView.Get(); }

private:
    rtl::Ref<svclib::IProgressView> FView;
};

// "*" + part + "*" for a non-empty part; an empty part matches anything.
bool Contains(std::string_view text, std::string_view part) {
    return part.empty() || rtl::MatchesWildcard(text, "*" + std::string(part) + "*");
}

bool PreciseMatch(std::string_view value, std::string_view wanted) {
    return wanted.empty() || rtl::SameText(value, wanted);
}

// The staff number, name and certificate number tests.
bool MatchNames(INsrItem& person, framework::IQueryCondition& c) {
    const std::string gh = c.GetGH();
    if (c.GetPreciseQuery()) {
        return PreciseMatch(person.GetGH(), gh) && PreciseMatch(person.GetXM(), c.GetXM()) &&
               PreciseMatch(person.GetZZHM(), c.GetZZHM());
    }
    if (rtl::SameText(gh, "NULL")) {
        if (!person.GetGH().empty()) return false;
    } else if (!gh.empty()) {
        if (!Contains(person.GetGH(), gh)) return false;
    } else {
        const std::string from = c.GetGH_Q();
        const std::string to = c.GetGH_Z();
        if (!from.empty() || !to.empty()) {
            auto funcs = framework::GetBaseFuncs();
            const std::string own = person.GetGH();
            if (!from.empty() && funcs->CompareStr(own, from) < 0) return false;
            if (!to.empty() && funcs->CompareStr(own, to) > 0) return false;
        }
    }
    return Contains(person.GetXM(), c.GetXM()) && Contains(person.GetZZHM(), c.GetZZHM());
}

bool MatchUpdateTime(INsrItem& person, framework::IQueryCondition& c) {
    const rtl::TDateTime from = TolerantDate(c.GetGXSJ_Q());
    const rtl::TDateTime to = TolerantDate(c.GetGXSJ_Z());
    if (from <= rtl::MinDateTime && to <= rtl::MinDateTime) return true;
    const rtl::TDateTime t = TolerantDate(person.GetGXSJ());
    // The upper bound is a day: its evening still matches.
    return (from <= rtl::MinDateTime || from <= t) && (to <= rtl::MinDateTime || t <= to + 1);
}

const std::vector<std::string>& RZZTNames() {
    static rtl::TPluginOwned<const std::vector<std::string>> names;
    return names.Get([] {
        return std::vector<std::string>{"待验证", "验证中", "验证通过", "验证不通过", "暂不验证"};
    });
}
const std::vector<std::string>& SBZTNames() {
    static rtl::TPluginOwned<const std::vector<std::string>> names;
    return names.Get([] {
        return std::vector<std::string>{"待报送", "待反馈", "报送成功", "报送失败"};
    });
}

std::string NameOfCode(const std::vector<std::string>& names, int32_t code,
                       std::string_view errorLine) {
    if (code >= 0 && code < static_cast<int32_t>(names.size())) return names[code];
    framework::DebugLogError(std::string(errorLine) + rtl::IntToStr(code));
    return {};
}

int32_t CodeOfName(const std::vector<std::string>& names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

// --- matching

rtl::TDateTime TolerantDate(std::string_view text) {
    return rtl::TryParseTolerantDateTime(text).value_or(rtl::MinDateTime);
}

bool FlagMatches(uint8_t option, bool flag) {
    return (option == 1 && flag) || (option == 0 && !flag);
}

bool MatchQueryCondition(INsrItem& person, framework::IQueryCondition& c, rtl::TDateTime now) {
    if (!MatchNames(person, c)) return false;
    if (!Contains(person.GetGJ(), c.GetGJ())) return false;
    const std::string zzlx = c.GetZZLX();
    if (!zzlx.empty() && person.GetZZLX() != zzlx) return false;
    if (c.GetOption5() != 255 && !FlagMatches(c.GetOption5(), person.IsWJR())) return false;
    if (c.GetXB() != -1 && person.GetXB() != c.GetXB()) return false;
    const rtl::TDateTime birth = person.GetCSNY();
    if (birth > rtl::MinDateTime) {
        const int32_t age = rtl::YearsBetween(birth, now);
        if (age < c.GetAGE_Q() || age > c.GetAGE_Z()) return false;
    }
    if (c.GetNSRZT() != -1 && person.GetNSRZT() != c.GetNSRZT()) return false;
    if (c.GetOption1() != 255) {
        const bool any = person.GetSFCJ() || person.GetSFGL() || person.GetSFLS();
        if (c.GetOption1() == 1 ? !any : any) return false;
    }
    if (c.GetOption2() != 255 && !FlagMatches(c.GetOption2(), person.GetSFGD())) return false;
    if (c.GetOption3() != 255 && !FlagMatches(c.GetOption3(), person.GetSFGY())) return false;
    if (!Contains(person.GetNSRSBH(), c.GetNSRSBH())) return false;
    const std::string sbzt = c.GetSBZT();
    if (sbzt != "-1" && sbzt != rtl::IntToStr(person.GetSBZT())) return false;
    const std::string rzzt = c.GetRZZT();
    if (rzzt != "-1" && rzzt != rtl::IntToStr(person.GetRZZT())) return false;
    return MatchUpdateTime(person, c);
}

// --- queries

rtl::Ref<INsrItem> TTaxNsrManager::FindNsrItem(std::string_view zzlx, std::string_view zzhm) {
    return FCurSdyfNsrItems->GetNsrItem(FCurSdyfNsrItems->IndexOfZZLXZZHM(zzlx, zzhm));
}

rtl::Ref<INsrItems> TTaxNsrManager::GetPageNsrItems() {
    auto page = FPageInfo->GetPageNsrItems();
    return page ? page : FPageNsrItems;
}

int32_t TTaxNsrManager::QueryNsrFromNsrItems(INsrItems& list, framework::IQueryCondition& condition,
                                             svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.QueryNsrFromNsrItems", [&] {
        const int32_t count = FCurSdyfNsrItems->GetCount();
        TQueryProgress progress(view, QueryCaption, count);
        const rtl::TDateTime now = rtl::Now();
        for (int32_t i = 0; i < count; ++i) {
            progress->SetPosition(i);
            framework::ProcessMessages();
            auto person = FCurSdyfNsrItems->GetNsrItem(i);
            if (MatchQueryCondition(*person, condition, now)) list.Add(person);
        }
    });
}

int32_t TTaxNsrManager::LoadObjects(INsrItems* list, bool clear,
                                    framework::IQueryCondition* condition,
                                    svclib::IProgressView* view) {
    if (!list) {
        framework::DebugLogError("[TTaxNsrManager.LoadObjects]参数不正确，AItems = nil");
        return -1;
    }
    return framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.LoadObjects", [&]() -> int32_t {
        FErrorInfo->Clear();
        if (clear) list->Clear();
        rtl::Ref<framework::IQueryCondition> used =
            condition ? rtl::Ref<framework::IQueryCondition>(condition)
                      : rtl::Query<framework::IQueryCondition>(FQueryCondition);
        if (QueryNsrFromNsrItems(*list, *used, view) != 0) return -1;
        return FPageInfo->Init(rtl::Ref<framework::IItems>(list),
                               rtl::Ref<framework::IItems>(FPageNsrItems), GetPageSize()) == 0
                   ? 0
                   : -1;
    });
}

int32_t TTaxNsrManager::GetPageSize() {
    auto app = framework::GetGlobalVars()->GetDUDIAppInfo();
    const int32_t own = rtl::StrToInt(app->ReadUserConfig("SysConfig", "PageSize", "0"));
    if (own != 0) return own;
    return rtl::StrToInt(app->ReadSysConfigDat("SysConfig", "PageSize", "1000"));
}

int32_t TTaxNsrManager::FilterObjects(INsrItems* list, framework::IQueryCondition* condition,
                                      svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.FilterObjects", [&] {
        if (!list || !condition) throw rtl::Exception("参数不正确");
        TQueryProgress progress(view, QueryCaption, list->GetCount());
        const rtl::TDateTime now = rtl::Now();
        // Backwards, so that a deletion does not move the entries still to come.
        for (int32_t i = list->GetCount() - 1; i >= 0; --i) {
            progress->SetPosition(i);
            framework::ProcessMessages();
            if (!MatchQueryCondition(*list->GetNsrItem(i), *condition, now)) list->Delete(i);
        }
    });
}

int32_t TTaxNsrManager::QueryOppositeObjects(INsrItems* list, INsrItems* result,
                                             svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.QueryOppositeObjects", [&] {
        if (!list || !result) throw rtl::Exception("参数不正确");
        result->Clear();
        result->AddNsrItems(FCurSdyfNsrItems.Get());
        TQueryProgress progress(view, QueryPersonsCaption, result->GetCount());
        for (int32_t i = result->GetCount() - 1; i >= 0; --i) {
            if (list->IndexOfNsrItem(result->GetNsrItem(i).Get()) >= 0) result->Delete(i);
        }
    });
}

int32_t TTaxNsrManager::QueryObjects(svclib::IStringList* keys, INsrItems* result,
                                     svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.QueryObjects", [&] {
        if (!keys || !result) throw rtl::Exception("参数不正确");
        result->Clear();
        TQueryProgress progress(view, QueryPersonsCaption, keys->GetCount());
        auto funcs = framework::GetBaseFuncs();
        for (int32_t i = 0; i < keys->GetCount(); ++i) {
            progress->SetPosition(i);
            const std::string key = keys->GetString(i);
            auto person =
                FindNsrItem(funcs->GetParamValue(key, "ZZLX"), funcs->GetParamValue(key, "ZZHM"));
            if (person) result->AddNsr(person);
        }
    });
}

int32_t TTaxNsrManager::QuerySFZ15Objects(INsrItems* result, bool clear,
                                          svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.QuerySFZ15Objects", [&] {
        if (!result) throw rtl::Exception("参数不正确");
        if (clear) result->Clear();
        const int32_t count = FAllNsrItems->GetCount();
        TQueryProgress progress(view, QueryPersonsCaption, count);
        const std::string sfz = SFZCode();
        for (int32_t i = 0; i < count; ++i) {
            progress->SetPosition(i);
            auto person = FAllNsrItems->GetNsrItem(i);
            if (person->GetZZLX() == sfz && rtl::Utf8ToUtf32(person->GetZZHM()).size() == 15)
                result->AddNsr(person);
        }
    });
}

int32_t TTaxNsrManager::GetAbnormalCount(INsrItems* persons) {
    INsrItems& list = persons ? *persons : *FCurSdyfNsrItems;
    int32_t count = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list.GetNsrItem(i)->GetNSRZT() == 1) ++count;
    }
    return count;
}

int32_t TTaxNsrManager::GetCurSdyfFirstNsrCount() {
    return framework::RunGuardedAs<int32_t>(
        FErrorInfo.Get(), "TTaxNsrManager.GetCurSdyfFirstNsrCount", 0, [&]() -> int32_t {
            if (!FQuery) return 0;
            FQuery->ClearParams();
            FQuery->SetSQL(
                "select 1 from nsrjcxxbdb where kjywrid = :KJYWRID GROUP BY nsrid "
                "HAVING min(sdyf) = :SDYF");
            FQuery->SetParam("KJYWRID", framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRID());
            FQuery->SetParam("SDYF", CurrentSDYF());
            const int32_t count = FQuery->Open() ? FQuery->GetRecordCount() : 0;
            FQuery->Close();
            return count;
        });
}

// --- counters

void TNsrCounters::Count(INsrItem& person) {
    if (person.GetNSRZT() == 0) {
        if (person.GetSFGY()) {
            ++FCurSdyfNsrCount;
            if (person.IsWJR()) ++FCurSdyfWjrCount;
        } else {
            ++FCurSdyfFGYCount;
        }
    }
    if (person.IsCurSdyfDec()) ++FCurSdyfDecNsrCount;
    if (person.IsCurSdyfNewInc()) ++FCurSdyfNewIncNsrCount;
    switch (person.GetSBZT()) {
        case 0:
            ++FCurSdyfDBSCount;
            break;
        case 1:
            ++FCurSdyfDFKCount;
            break;
        case 2:
        case 3:
            ++FCurSdyfYBSCount;
            break;
        default:
            break;
    }
    if (person.GetRZZT() == 3) ++FCurSdyfRZBTGCount;
}

const std::vector<TNsrCounters::TField>& TNsrCounters::Fields() {
    static rtl::TPluginOwned<const std::vector<TField>> fields;
    return fields.Get([] {
        return std::vector<TField>{
            {"FCurSdyfDecNsrCount", &TNsrCounters::FCurSdyfDecNsrCount},
            {"FCurSdyfNewIncNsrCount", &TNsrCounters::FCurSdyfNewIncNsrCount},
            {"FCurSdyfNsrCount", &TNsrCounters::FCurSdyfNsrCount},
            {"FCurSdyfWjrCount", &TNsrCounters::FCurSdyfWjrCount},
            {"FCurSdyfFGYCount", &TNsrCounters::FCurSdyfFGYCount},
            {"FCurSdyfDBSCount", &TNsrCounters::FCurSdyfDBSCount},
            {"FCurSdyfDFKCount", &TNsrCounters::FCurSdyfDFKCount},
            {"FCurSdyfYBSCount", &TNsrCounters::FCurSdyfYBSCount},
            {"FCurSdyfRZBTGCount", &TNsrCounters::FCurSdyfRZBTGCount},
        };
    });
}

void TTaxNsrManager::RecountCurSdyf() {
    FCounters = {};
    for (int32_t i = 0; i < FCurSdyfNsrItems->GetCount(); ++i)
        FCounters.Count(*FCurSdyfNsrItems->GetNsrItem(i));
}

void TTaxNsrManager::CountAddedCurSdyf(INsrItems& added) {
    for (int32_t i = 0; i < added.GetCount(); ++i) FCounters.Count(*added.GetNsrItem(i));
}

std::string TTaxNsrManager::NsrCounterFile() {
    return framework::GetGlobalVars()->GetDUDIAppInfo()->GetUserDataPath() + NsrCounterFileName;
}

void TTaxNsrManager::ReadNsrCounters() {
    const rtl::TIniFile ini(NsrCounterFile());
    // A value that is no whole number counts as 0, as a missing one does.
    for (const auto& field : TNsrCounters::Fields())
        FCounters.*field.Member = ini.ReadInteger(NsrCounterSection, field.Key, 0);
}

void TTaxNsrManager::WriteNsrCounters() {
    const std::filesystem::path file = NsrCounterFile();
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    rtl::TIniFile ini(file);
    for (const auto& field : TNsrCounters::Fields())
        ini.WriteInteger(NsrCounterSection, field.Key, FCounters.*field.Member);
    ini.UpdateFile();
}

// --- state names

const std::vector<std::string>& NsrRZZTNames() { return RZZTNames(); }
const std::vector<std::string>& NsrSBZTNames() { return SBZTNames(); }

std::string NsrRZZTNameOfCode(int32_t code) {
    return NameOfCode(RZZTNames(), code, "[TTaxNsrManager.GetRZZTNameByCode]验证状态：");
}

std::string NsrSBZTNameOfCode(int32_t code) {
    return NameOfCode(SBZTNames(), code, "[TTaxNsrManager.GetSBZTNameByCode]自然人报送状态：");
}

int32_t TTaxNsrManager::GetRZZTCodeByName(std::string_view name) {
    return CodeOfName(RZZTNames(), name);
}

int32_t TTaxNsrManager::GetSBZTCodeByName(std::string_view name) {
    return CodeOfName(SBZTNames(), name);
}

}  // namespace payeecore
