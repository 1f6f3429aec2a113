/*
 * Connects the workbook sheets to the running client: cell texts become dictionary codes, codes
 * become names again, documents lead to persons, and deduction records are created, prepared and
 * checked. The dictionary calls share one path, in which a missing service or dictionary raises
 * inside and the Safe wrapper turns that into an empty answer. The record calls go through
 * ManagerOf instead, which picks the manager of the deduction kind and raises when it gets none.
 * No service is kept between calls, so the accessors are asked again for every one. Prepare may
 * replace the record it is given, so later steps must use the one it leaves behind.
 */
#include "deductcore/sheets/f_ZXFJKCServiceLookups.h"

#include <exception>

#include "codedict/api/f_CodeDictIntf.h"
#include "deductcore/api/f_Ulv_ZXFJKC_MgrIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_FileText.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "svclib/IBaseFuncs.h"

namespace deductview {

using namespace deductcore;

namespace {

// Every lookup answers empty rather than raising: the sheets then give their own message.
template <class Fn>
auto Safe(Fn fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const std::exception&) {
        // The empty braces give the default value of the lambda's own return type: an empty string
        // for a code, false for a yes/no test, a TSheetPerson with Found false. Only exceptions
        // derived from std::exception end here.
        return {};
    }
}

// Raises on a missing service so that callers can chain the dictionary getter directly onto the
// result. It belongs inside a Safe lambda, which drops the exception together with its text.
rtl::Ref<codedict::ICodeDictService> Dicts() {
    auto dicts = framework::GetCodeDictService();
    if (!dicts) throw std::runtime_error("no dictionaries");
    return dicts;
}

// A dictionary the service does not hold ends the lookup with an empty answer.
template <class Dict>
rtl::Ref<Dict> Need(rtl::Ref<Dict> dict) {
    if (!dict) throw std::runtime_error("no dictionary");
    return dict;
}

// An empty name is answered before the dictionary is tested, so a blank cell gives an empty code
// and never reaches GetCodeByName. For other names a nil dictionary raises in Need.
template <class Dict>
std::string CodeOf(const rtl::Ref<Dict>& dict, std::string_view name) {
    return name.empty() ? std::string() : Need(dict)->GetCodeByName(name);
}

// The code of an error information's text; code 2 names a file that holds the text.
std::string ErrorTextOf(framework::IErrorInfo* error) {
    // A refusal without error information gives an empty text, so callers can pass the pointer on
    // untested.
    if (!error) return {};
    if (error->GetErrorCode() == 2)
        return framework::LoadReportText(error->GetErrorMsg(), 1u << 20);
    return error->GetErrorMsg();
}

// Each kind has its own manager interface, and all are handed back as the common base. Callers
// that need a kind's extra methods query the result for the special interface again.
rtl::Ref<IUlv_ZXFJKC_Manager> ManagerOf(TZXFJKCKind kind) {
    using framework::AccessService;
    using framework::TAccessorKind;
    constexpr const char* failure = "创建专项附加扣除管理接口失败！";
    constexpr const char* tag = "[ZXFJKCManager]";
    rtl::Ref<IUlv_ZXFJKC_Manager> manager;
    switch (kind) {
        case TZXFJKCKind::JXJY:
            manager = AccessService<IUlv_ZXFJKC_JXJYManager, TAccessorKind::Guarded>(failure, tag);
            break;
        case TZXFJKCKind::ZFZJ:
            manager =
                AccessService<IUlv_ZXFJKC_ZFZJZCManager, TAccessorKind::Guarded>(failure, tag);
            break;
        case TZXFJKCKind::ZNJY:
            manager = AccessService<IUlv_ZXFJKC_ZNJYManager, TAccessorKind::Guarded>(failure, tag);
            break;
        case TZXFJKCKind::DBYL:
            manager = AccessService<IUlv_ZXFJKC_DBYLManager, TAccessorKind::Guarded>(failure, tag);
            break;
        case TZXFJKCKind::ZFDK:
            manager =
                AccessService<IUlv_ZXFJKC_ZFDKZCManager, TAccessorKind::Guarded>(failure, tag);
            break;
        case TZXFJKCKind::SYLR:
            manager = AccessService<IUlv_ZXFJKC_SYLRManager, TAccessorKind::Guarded>(failure, tag);
            break;
    }
    // Covers both an accessor that gave nil and a kind value outside the cases above, so callers
    // use the result without a test.
    if (!manager) throw std::runtime_error(failure);
    return manager;
}

}  // namespace

std::string TZXFJKCServiceLookups::ZZLXCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetZZLXCodeDict(), name); });
}
std::string TZXFJKCServiceLookups::SFZCode() {
    // No name is involved here: the dictionary itself knows which of its codes this is, so the
    // sheets carry no literal code.
    return Safe([&] { return Need(Dicts()->GetZZLXCodeDict())->GetSFZCode(); });
}
// Tries the full name first and the short name only when that finds nothing, so an exact name wins
// over a short one.
std::string TZXFJKCServiceLookups::GJDQCode(std::string_view name) {
    return Safe([&] {
        auto dict = Need(Dicts()->GetGJDQCodeDict());
        std::string code = CodeOf(dict, name);
        if (code.empty() && !name.empty()) {
            // A short name is the entry's third column.
            code = dict->GetCodeByNameOrExt(name);
            // Only a code the dictionary really holds is let through; whatever else the wider
            // search returned becomes empty, which the sheets treat as an unknown name.
            if (dict->IndexOfCode(code) < 0) code.clear();
        }
        return code;
    });
}
std::string TZXFJKCServiceLookups::ChildStageCode(std::string_view name) {
    return Safe([&] {
        return name.empty() ? std::string()
                            : Need(Dicts()->GetEduPhaseCodeDict())->GetJYJDDMByMC(name);
    });
}
bool TZXFJKCServiceLookups::IsChildStageCode(std::string_view code) {
    return Safe([&] {
        // Indexes count from 0, so the first entry is a valid hit and the test must be >= 0. An
        // empty code is false without asking the dictionary.
        return !code.empty() && Need(Dicts()->GetEduPhaseCodeDict())->IndexOfJYJDDM(code) >= 0;
    });
}
std::string TZXFJKCServiceLookups::PreSchoolCode() {
    return Safe([&] { return Need(Dicts()->GetEduPhaseCodeDict())->GetXQJYDM(); });
}
// Degree stages come from the same dictionary as the children's stages but through its separate
// XLJD methods, so a code of one set must be tested with the matching Is method.
std::string TZXFJKCServiceLookups::DegreeCode(std::string_view name) {
    return Safe([&] {
        return name.empty() ? std::string()
                            : Need(Dicts()->GetEduPhaseCodeDict())->GetXLJDDMByMC(name);
    });
}
bool TZXFJKCServiceLookups::IsDegreeCode(std::string_view code) {
    return Safe([&] {
        return !code.empty() && Need(Dicts()->GetEduPhaseCodeDict())->IndexOfXLJDDM(code) >= 0;
    });
}
std::string TZXFJKCServiceLookups::RelationCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetRelationShipCodeDict(), name); });
}
std::string TZXFJKCServiceLookups::FWZSLXCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetFWZSLXCodeDict(), name); });
}
std::string TZXFJKCServiceLookups::DKFSCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetDKFSCodeDict(), name); });
}
std::string TZXFJKCServiceLookups::GJJDKCode() {
    return Safe([&] { return Need(Dicts()->GetDKFSCodeDict())->GetGJJDKDM(); });
}
std::string TZXFJKCServiceLookups::JXJYLXCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetJXJYLXCodeDict(), name); });
}
std::string TZXFJKCServiceLookups::JNRYKindCode() {
    return Safe([&] { return Need(Dicts()->GetJXJYLXCodeDict())->GetJNRYZYZGDM(); });
}
std::string TZXFJKCServiceLookups::ZYJSRYKindCode() {
    return Safe([&] { return Need(Dicts()->GetJXJYLXCodeDict())->GetZYJSRYZYZGDM(); });
}
// The two qualification dictionaries are separate from the JXJYLX one, which only tells the kinds
// apart. The caller must pick this method or the ZYJSRY one by the kind it has read.
std::string TZXFJKCServiceLookups::JNRYQualificationCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetJNRYZYZGCodeDict(), name); });
}
std::string TZXFJKCServiceLookups::ZYJSRYQualificationCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetZYJSRYZYZGCodeDict(), name); });
}
std::string TZXFJKCServiceLookups::CZFLXCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetCZFLXCodeDict(), name); });
}
std::string TZXFJKCServiceLookups::IndividualLandlordCode() {
    return Safe([&] { return Need(Dicts()->GetCZFLXCodeDict())->GetGRDM(); });
}
std::string TZXFJKCServiceLookups::FTFSCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetSYLRFTFSCodeDict(), name); });
}
std::string TZXFJKCServiceLookups::OnlyChildCode() {
    return Safe([&] { return Need(Dicts()->GetNSRSFCodeDict())->GetDSZNDM(); });
}
std::string TZXFJKCServiceLookups::NotOnlyChildCode() {
    return Safe([&] { return Need(Dicts()->GetNSRSFCodeDict())->GetFDSZNDM(); });
}
std::string TZXFJKCServiceLookups::WorkCityCode(std::string_view name) {
    return Safe([&] { return CodeOf(Dicts()->GetZFZJDKJECodeDict(), name); });
}

std::string TZXFJKCServiceNames::NameOf(TSheetDict dict, std::string_view code) {
    if (code.empty()) return {};
    // The return type is spelled out because the bare braces at the end give the compiler nothing
    // to deduce it from.
    return Safe([&]() -> std::string {
        auto dicts = Dicts();
        switch (dict) {
            case TSheetDict::ZZLX: return Need(dicts->GetZZLXCodeDict())->GetNameByCode(code);
            case TSheetDict::GJDQ: return Need(dicts->GetGJDQCodeDict())->GetNameByCode(code);
            case TSheetDict::ChildStage:
                return Need(dicts->GetEduPhaseCodeDict())->GetJYJDMCByDM(code);
            case TSheetDict::Degree: return Need(dicts->GetEduPhaseCodeDict())->GetXLJDMCByDM(code);
            case TSheetDict::Relation:
                return Need(dicts->GetRelationShipCodeDict())->GetNameByCode(code);
            case TSheetDict::FWZSLX: return Need(dicts->GetFWZSLXCodeDict())->GetNameByCode(code);
            case TSheetDict::DKFS: return Need(dicts->GetDKFSCodeDict())->GetNameByCode(code);
            case TSheetDict::JXJYLX: return Need(dicts->GetJXJYLXCodeDict())->GetNameByCode(code);
            case TSheetDict::CZFLX: return Need(dicts->GetCZFLXCodeDict())->GetNameByCode(code);
            case TSheetDict::FTFS: return Need(dicts->GetSYLRFTFSCodeDict())->GetNameByCode(code);
            case TSheetDict::WorkCity:
                return Need(dicts->GetZFZJDKJECodeDict())->GetNameByCode(code);
        }
        // Reached only for a value outside the enumeration's cases, which then gets an empty name
        // like an unknown dictionary.
        return {};
    });
}

// The code alone does not tell which of the two qualification dictionaries it belongs to, so the
// kind is compared with the two kind codes first. Any other kind gives an empty name.
std::string TZXFJKCServiceNames::QualificationName(std::string_view kind, std::string_view code) {
    if (code.empty()) return {};
    return Safe([&]() -> std::string {
        auto dicts = Dicts();
        auto kinds = Need(dicts->GetJXJYLXCodeDict());
        if (kind == kinds->GetJNRYZYZGDM())
            return Need(dicts->GetJNRYZYZGCodeDict())->GetNameByCode(code);
        if (kind == kinds->GetZYJSRYZYZGDM())
            return Need(dicts->GetZYJSRYZYZGCodeDict())->GetNameByCode(code);
        return {};
    });
}

TSheetPerson TZXFJKCServiceLookups::FindPerson(std::string_view zzlx, std::string_view zzhm) {
    return Safe([&] {
        TSheetPerson person;
        auto manager = payeecore::TaxNsrManager();
        if (!manager) return person;
        person.Item = manager->FindNsrItem(zzlx, zzhm);
        if (!person.Item) return person;
        // Found is set before the fields are read, yet a half-filled person never gets out: if a
        // getter raises, Safe discards this object and answers a fresh one with Found false.
        person.Found = true;
        person.NSRID = person.Item->GetNSRID();
        person.XM = person.Item->GetXM();
        person.ZZHM = person.Item->GetZZHM();
        person.NSRZT = person.Item->GetNSRZT();
        return person;
    });
}

int32_t TZXFJKCServiceLookups::KJYWRID() {
    return framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRID();
}

// The year follows the income month set in the client, not today's date, so working on December's
// month in January still gives the old year.
std::string TZXFJKCServiceLookups::DeductionYear() {
    const std::string month = framework::GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF();
    return framework::GetBaseFuncs()->FormatMonth(month, "yyyy");
}

rtl::Currency TZXFJKCServiceLookups::OnlyChildElderAmount(int32_t year) {
    // The services' standard; the view reaches only their interfaces.
    return rtl::Currency::FromInt(year >= 2023 ? 3000 : 2000);
}

// A failed conversion must stay distinct from any real date, so it gives nullopt and not a default
// date that could pass for one typed into the sheet.
std::optional<rtl::TDateTime> TZXFJKCServiceLookups::TextToDate(std::string_view text) {
    try {
        return framework::GetBaseFuncs()->StrToDateTime(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string TZXFJKCServiceLookups::BirthdayFromId(std::string_view number) {
    return Safe([&] { return framework::GetBaseFuncs()->GetBirthdayFromSFZ(number); });
}

rtl::Ref<IUlv_ZXFJKC_SBZB> TZXFJKCServiceRecords::NewRecord(TZXFJKCKind kind) {
    return ManagerOf(kind)->NewSBZB();
}

// Loads the person's record of the year into `record`, carrying the person and agent across the
// load.
bool TZXFJKCServiceRecords::Prepare(TZXFJKCKind kind, std::string_view year,
                                    rtl::Ref<IUlv_ZXFJKC_SBZB>& record, std::string& error) {
    auto manager = ManagerOf(kind);
    // Both values are read before LoadObject, which takes the record by reference and may put
    // another one in its place. Read afterwards, they would be those of the new record.
    const auto person = record ? record->GetNsrItem() : nullptr;
    const int32_t agent = record ? record->GetKJYWRID() : 0;
    // Success needs both a result other than -1 and a record, since the lines below use it
    // directly.
    if (manager->LoadObject(year, person.Get(), record, nullptr) == -1 || !record) {
        error = ErrorTextOf(manager->GetErrorInfo().Get());
        return false;
    }
    // Only gaps are filled: with agent 7 before the load, a loaded record with agent 0 gets 7,
    // while one that already has 9 keeps 9.
    if (!record->GetNsrItem()) record->SetNsrItem(person);
    if (record->GetKJYWRID() == 0) record->SetKJYWRID(agent);
    return true;
}

int32_t TZXFJKCServiceRecords::CheckSpouse(TZXFJKCKind kind, std::string_view zzlx,
                                           std::string_view zzhm, std::string& error) {
    auto manager = ManagerOf(kind);
    const int32_t result = manager->CheckSpouse(zzlx, zzhm);
    // The reason is fetched only for -1; with any other result `error` keeps what the caller had
    // in it.
    if (result == -1) error = ErrorTextOf(manager->GetErrorInfo().Get());
    return result;
}

rtl::Ref<IUlv_ZXFJKC_SBMXB> TZXFJKCServiceRecords::NewDetail(TZXFJKCKind kind, bool vocational) {
    auto manager = ManagerOf(kind);
    // Continuing education has two sorts of detail, so its manager is asked with 1 for a
    // qualification and 0 for a degree. The other kinds ignore `vocational` and use the common
    // NewSBMXB.
    if (kind == TZXFJKCKind::JXJY)
        if (auto education = rtl::Query<IUlv_ZXFJKC_JXJYManager>(manager))
            return education->NewJXJYMXB(vocational ? 1 : 0);
    return manager->NewSBMXB();
}

rtl::Ref<IUlv_ZXFJKC_GTSYR> TZXFJKCServiceRecords::NewCoSupporter() {
    auto elderly = rtl::Query<IUlv_ZXFJKC_SYLRManager>(ManagerOf(TZXFJKCKind::SYLR));
    // Nil when the manager does not offer the elderly-support interface, so the caller must test
    // the result.
    return elderly ? elderly->NewGTSYR() : nullptr;
}

void TZXFJKCServiceRecords::CompleteChild(std::string_view year,
                                          rtl::Ref<IUlv_ZXFJKC_ZNJYMXB>& row) {
    // Without the children's interface the row stays as it is. It is passed by reference, so the
    // manager can also put another row in its place.
    if (auto children = rtl::Query<IUlv_ZXFJKC_ZNJYManager>(ManagerOf(TZXFJKCKind::ZNJY)))
        children->CompleteZNJYMXB(year, row);
}

// Checks the sent details in their order and stops at the first refused one; the whole record is
// checked only when all of them pass.
int32_t TZXFJKCServiceRecords::CheckBeforeSave(IUlv_ZXFJKC_SBZB& record,
                                               std::span<const TSentDetail> sent,
                                               std::string& error) {
    for (const TSentDetail& detail : sent) {
        if (!detail.Row) continue;
        // The year the record's check gives its rows.
        detail.Row->SetND(record.GetND());
        std::string none;
        // Every result but 0 counts as a refusal of the detail and is returned as -1, so a
        // question can only come from the record's own check below.
        if (detail.Row->Verify(none) == 0) continue;
        error = detail.Label + ErrorTextOf(detail.Row->GetLastError().Get());
        return -1;
    }
    std::string param;
    const int32_t result = record.Verify(param);
    // The text is fetched for every result but 0, so a question (1) brings its wording along just
    // as a refusal does.
    if (result != 0) error = ErrorTextOf(record.GetLastError().Get());
    return result;
}

}  // namespace deductview
