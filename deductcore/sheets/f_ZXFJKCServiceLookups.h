/*
 * Declares the implementations that let the sheet reading, writing and export work on the live
 * client instead of on passed-in substitutes. One class answers lookups, one turns codes back into
 * names and one creates and checks records; none of them holds data of its own. The last class
 * owns a lookup and a record object, builds the workbook processing on them and hands out its
 * hook.
 */
#pragma once

#include <memory>

#include "deductcore/sheets/f_ZXFJKCImportRun.h"
#include "deductcore/sheets/f_ZXFJKCSheetLookups.h"
#include "deductcore/sheets/f_ZXFJKCSheetWriter.h"
#include "deductcore/sheets/f_ZXFJKCWorkbookSheets.h"

// The sheets' lookups and records over the running client: the code dictionaries, the person
// manager's persons of the income month, the common functions and the deduction kind managers
// through the service factory.
namespace deductview {

// The interface's destructor is protected, so an instance must be owned as this type and can only
// be used, not deleted, through the interface.
class TZXFJKCServiceLookups : public IZXFJKCSheetLookups {
public:
    std::string ZZLXCode(std::string_view name) override;
    std::string SFZCode() override;
    std::string GJDQCode(std::string_view name) override;
    std::string ChildStageCode(std::string_view name) override;
    bool IsChildStageCode(std::string_view code) override;
    std::string PreSchoolCode() override;
    std::string DegreeCode(std::string_view name) override;
    bool IsDegreeCode(std::string_view code) override;
    std::string RelationCode(std::string_view name) override;
    std::string FWZSLXCode(std::string_view name) override;
    std::string DKFSCode(std::string_view name) override;
    std::string GJJDKCode() override;
    std::string JXJYLXCode(std::string_view name) override;
    std::string JNRYKindCode() override;
    std::string ZYJSRYKindCode() override;
    std::string JNRYQualificationCode(std::string_view name) override;
    std::string ZYJSRYQualificationCode(std::string_view name) override;
    std::string CZFLXCode(std::string_view name) override;
    std::string IndividualLandlordCode() override;
    std::string FTFSCode(std::string_view name) override;
    std::string OnlyChildCode() override;
    std::string NotOnlyChildCode() override;
    std::string WorkCityCode(std::string_view name) override;
    TSheetPerson FindPerson(std::string_view zzlx, std::string_view zzhm) override;
    int32_t KJYWRID() override;
    std::string DeductionYear() override;
    rtl::Currency OnlyChildElderAmount(int32_t year) override;
    std::optional<rtl::TDateTime> TextToDate(std::string_view text) override;
    std::string BirthdayFromId(std::string_view number) override;
};

// The dictionaries' names of codes, for the export.
class TZXFJKCServiceNames : public IZXFJKCSheetNames {
public:
    std::string NameOf(TSheetDict dict, std::string_view code) override;
    // `kind` is a code from the JXJYLX dictionary, not a name; it decides which qualification
    // dictionary is read.
    std::string QualificationName(std::string_view kind, std::string_view code) override;
};

// Every call fetches the kind's manager anew, so calls for different kinds can be mixed freely.
// Where there is an `error` parameter, it is written only when there is something to report;
// callers should judge by the return value and not by whether the text is empty.
class TZXFJKCServiceRecords : public IZXFJKCSheetRecords {
public:
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> NewRecord(TZXFJKCKind kind) override;
    bool Prepare(TZXFJKCKind kind, std::string_view year,
                 rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB>& record, std::string& error) override;
    int32_t CheckSpouse(TZXFJKCKind kind, std::string_view zzlx, std::string_view zzhm,
                        std::string& error) override;
    // The interface's default of false for `vocational` is not repeated here, so a call made
    // directly on this type must pass it.
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> NewDetail(TZXFJKCKind kind, bool vocational) override;
    rtl::Ref<deductcore::IUlv_ZXFJKC_GTSYR> NewCoSupporter() override;
    void CompleteChild(std::string_view year,
                       rtl::Ref<deductcore::IUlv_ZXFJKC_ZNJYMXB>& row) override;
    int32_t CheckBeforeSave(deductcore::IUlv_ZXFJKC_SBZB& record, std::span<const TSentDetail> sent,
                            std::string& error) override;
};

// The workbook processing over the running client, as the import's hook.
class TZXFJKCServiceWorkbookSheets {
public:
    TProcessWorkbook Hook() { return FSheets.Hook(); }
    // The reference is to a member, so it is valid only as long as this object lives.
    TZXFJKCWorkbookSheets& Sheets() { return FSheets; }

private:
    TZXFJKCServiceLookups FLookups;
    TZXFJKCServiceRecords FRecords;
    // Must stay declared after the two members it is built from: members are constructed in order
    // of declaration and destroyed in reverse.
    TZXFJKCWorkbookSheets FSheets{FLookups, FRecords};
};

}  // namespace deductview
