#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductcore/sheets/f_ZXFJKCKind.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

// What the deduction workbook's sheets ask of the rest of the client, passed in so that the
// sheets' reading needs no database: the dictionaries (name to code; an unknown name gives an
// empty code), the persons of the income month, the common date functions, and the deduction
// services' records. None of these throws.
namespace deductview {

// A person of the income month found by document.
struct TSheetPerson {
    bool Found = false;
    rtl::Ref<payeecore::INsrItem> Item;  // may be nil where only the fields below are known
    std::string NSRID;
    std::string XM;
    std::string ZZHM;
    int32_t NSRZT = 0;
};

class IZXFJKCSheetLookups {
public:
    // Identity-document kinds; SFZCode is the resident identity card's code.
    virtual std::string ZZLXCode(std::string_view name) = 0;
    virtual std::string SFZCode() = 0;
    // Countries and regions by name or short name.
    virtual std::string GJDQCode(std::string_view name) = 0;
    // A child's education stage and whether a code is one; the pre-school stage's code.
    virtual std::string ChildStageCode(std::string_view name) = 0;
    virtual bool IsChildStageCode(std::string_view code) = 0;
    virtual std::string PreSchoolCode() = 0;
    // Degree education stages.
    virtual std::string DegreeCode(std::string_view name) = 0;
    virtual bool IsDegreeCode(std::string_view code) = 0;
    virtual std::string RelationCode(std::string_view name) = 0;
    virtual std::string FWZSLXCode(std::string_view name) = 0;
    // Loan kinds; the provident-fund loan's code.
    virtual std::string DKFSCode(std::string_view name) = 0;
    virtual std::string GJJDKCode() = 0;
    // Continuing-education kinds, the skilled-worker and the professional-technical kinds' codes
    // and the two qualification dictionaries.
    virtual std::string JXJYLXCode(std::string_view name) = 0;
    virtual std::string JNRYKindCode() = 0;
    virtual std::string ZYJSRYKindCode() = 0;
    virtual std::string JNRYQualificationCode(std::string_view name) = 0;
    virtual std::string ZYJSRYQualificationCode(std::string_view name) = 0;
    // Landlord kinds; the individual landlord's code.
    virtual std::string CZFLXCode(std::string_view name) = 0;
    virtual std::string IndividualLandlordCode() = 0;
    virtual std::string FTFSCode(std::string_view name) = 0;
    // Only child and not only child.
    virtual std::string OnlyChildCode() = 0;
    virtual std::string NotOnlyChildCode() = 0;
    virtual std::string WorkCityCode(std::string_view name) = 0;
    // The person of the income month with that document; not Found when none.
    virtual TSheetPerson FindPerson(std::string_view zzlx, std::string_view zzhm) = 0;
    // The current withholding agent's id.
    virtual int32_t KJYWRID() = 0;
    // The year ("yyyy") of the current income month.
    virtual std::string DeductionYear() = 0;
    // An only child's monthly elderly-support amount in the year.
    virtual rtl::Currency OnlyChildElderAmount(int32_t year) = 0;
    // The common functions' tolerant date conversion; nothing when the text is no date.
    virtual std::optional<rtl::TDateTime> TextToDate(std::string_view text) = 0;
    // The birth date written in an identity-card number ("yyyy-mm-dd"), empty when none.
    virtual std::string BirthdayFromId(std::string_view number) = 0;

protected:
    ~IZXFJKCSheetLookups() = default;
};

// A detail as the sender numbered it: the label its refusal begins with ("【明细行1】").
struct TSentDetail {
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> Row;
    std::string Label;
};

// The deduction services as the sheets use them: the kind managers and the records' own checks.
class IZXFJKCSheetRecords {
public:
    // A new main record of the kind; nil on failure.
    virtual rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> NewRecord(TZXFJKCKind kind) = 0;
    // Prepares the record for its person and year: afterwards its detail list holds the details
    // the person already has (the record may be replaced). False with the reason in `error`.
    virtual bool Prepare(TZXFJKCKind kind, std::string_view year,
                         rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB>& record, std::string& error) = 0;
    // The kind manager's spouse check: -1 refused with the reason in `error`, else 0.
    virtual int32_t CheckSpouse(TZXFJKCKind kind, std::string_view zzlx, std::string_view zzhm,
                                std::string& error) = 0;
    // A new detail of the kind; for continuing education `vocational` asks for a qualification.
    virtual rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> NewDetail(TZXFJKCKind kind,
                                                              bool vocational = false) = 0;
    virtual rtl::Ref<deductcore::IUlv_ZXFJKC_GTSYR> NewCoSupporter() = 0;
    // The children's-education manager's completion of a child for the year.
    virtual void CompleteChild(std::string_view year,
                               rtl::Ref<deductcore::IUlv_ZXFJKC_ZNJYMXB>& row) = 0;
    // The record's check before save: -1 refused, 1 a question, else passed; the reason in
    // `error`. The details the sender sent (`sent`) are checked first, a refused one named by
    // its own label: the record also holds the details stored before, and its numbering
    // counts those too.
    virtual int32_t CheckBeforeSave(deductcore::IUlv_ZXFJKC_SBZB& record,
                                    std::span<const TSentDetail> sent, std::string& error) = 0;

protected:
    ~IZXFJKCSheetRecords() = default;
};

}  // namespace deductview
