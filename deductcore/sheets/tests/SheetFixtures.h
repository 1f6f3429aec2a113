/*
 * Supplies the tests with everything a sheet import needs, held in memory. Cell lists become
 * sheets and workbooks through Put, SheetOf and Book, and With derives faulty variants from one
 * valid base per kind. TFixtureLookups turns the Chinese names in those cells into codes, while
 * TFixtureRecords creates the records and details and lets a test inject failures. TRecordingRun
 * keeps accepted records and failed files for later inspection. The base cells and the
 * dictionaries have to agree: a name used in a base sheet needs an entry in the matching lookup.
 */
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "deductcore/sheets/f_ZXFJKCImportRun.h"
#include "deductcore/sheets/f_ZXFJKCSheetCells.h"
#include "deductcore/sheets/f_ZXFJKCSheetLookups.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/tests/NsrTestEnv.h"
#include "rtl/Text.h"
#include "xlsreader/contract/ExcelRecord.h"

// Small in-memory workbooks, dictionaries and persons, records without a database and an import
// run that records what it is given.
namespace deductview::testing {

// Cells by name: {"D2", "text"}.
using TCells = std::vector<std::pair<std::string, std::string>>;

// Column and row become zero-based, so "D2" is written at column 3, row 1. One capital letter is
// expected for the column: "AA1" makes std::stoi throw, as the text after the first letter is not
// a number.
inline void Put(xlsreader::TExcelSheetData& sheet, const std::string& cell,
                const std::string& text) {
    int column = cell[0] - 'A';
    int row = std::stoi(cell.substr(1)) - 1;
    sheet.At(column, row) = text;
}

// Cells are written in list order, so a cell named twice keeps the later text.
inline xlsreader::TExcelSheetData SheetOf(const TCells& cells) {
    xlsreader::TExcelSheetData sheet;
    for (const auto& [cell, text] : cells) Put(sheet, cell, text);
    return sheet;
}

// SheetCount takes the number of sheets passed in, while names and contents are stored for the
// first MaxSheets at most. A test can therefore describe a workbook that claims more sheets than
// it carries.
inline xlsreader::TMyExcel Book(const std::vector<std::pair<std::string, TCells>>& sheets,
                                std::string file = "/d/a.xls") {
    xlsreader::TMyExcel book;
    book.FileName = std::move(file);
    book.SheetCount = int32_t(sheets.size());
    for (size_t i = 0; i < sheets.size() && i < xlsreader::MaxSheets; ++i) {
        book.SheetNames[i] = sheets[i].first;
        book.Sheets.push_back(SheetOf(sheets[i].second));
    }
    return book;
}

// P1 张三 in normal state, P3 王五 not normal; both with resident identity cards.
inline constexpr const char* P1Number = "110101198501010011";
inline constexpr const char* P3Number = "110101198501010054";

// The document kind is fixed to the resident identity card because FindPerson knows persons by
// that kind alone. Pass P3Number for the person who is not in normal state, or an unlisted number
// for one who is not found.
inline TCells FrontPage(const std::string& year = "2024", const std::string& number = P1Number) {
    return {{"D1", year}, {"D2", "居民身份证"}, {"J2", number}, {"D6", "无"}};
}

// Persons need the common functions and the dictionaries of a fake factory: create the
// environment before the lookups.
using TPersonEnv = payeecore::testenv::TNsrTestEnv;

// The dictionaries are small fixed lists, and a name missing from them gives an empty code, which
// is how the readers meet unknown texts such as 军官证 or 火星. Several codes appear in more than one
// method and must be changed together, for example "201" in ZZLXCode, SFZCode and FindPerson.
class TFixtureLookups : public IZXFJKCSheetLookups {
public:
    TFixtureLookups() {
        AddPerson("P1", "张三", P1Number, 0);
        AddPerson("P3", "王五", P3Number, 1);
    }

    // Persons is keyed by document number alone, so adding a second person with the same number
    // replaces the first. Tests can call this for extra persons, as long as the person environment
    // already exists.
    void AddPerson(const std::string& nsrid, const std::string& xm, const std::string& zzhm,
                   int nsrzt) {
        auto person = rtl::MakeRef<payeecore::TNsrItem>();
        person->SetNSRID(nsrid);
        person->SetXM(xm);
        person->SetZZHM(zzhm);
        person->SetNSRZT(nsrzt);
        Persons[zzhm] = {true, rtl::Ref<payeecore::INsrItem>(person.Get()), nsrid, xm, zzhm, nsrzt};
    }

    std::string ZZLXCode(std::string_view name) override {
        return Of({{"居民身份证", "201"}, {"中国护照", "227"}, {"外国护照", "208"}}, name);
    }
    std::string SFZCode() override { return "201"; }
    // Two names share code 156, so either way of writing the country leads to the same
    // nationality.
    std::string GJDQCode(std::string_view name) override {
        return Of({{"中国", "156"}, {"中华人民共和国", "156"}, {"美国", "840"}}, name);
    }
    // 大学本科 is listed although its code "3" fails IsChildStageCode. That lets a test tell a known
    // but unsuitable stage from an empty one.
    std::string ChildStageCode(std::string_view name) override {
        return Of({{"学前教育阶段", "10"},
                   {"义务教育", "20"},
                   {"高中阶段教育", "30"},
                   {"高等教育", "40"},
                   {"大学本科", "3"}},
                  name);
    }
    bool IsChildStageCode(std::string_view code) override {
        return code == "10" || code == "20" || code == "30" || code == "40";
    }
    std::string PreSchoolCode() override { return "10"; }
    // 义务教育 plays the same part here: it has the code "20", which IsDegreeCode rejects.
    std::string DegreeCode(std::string_view name) override {
        return Of({{"大学本科", "3"}, {"硕士研究生", "4"}, {"义务教育", "20"}}, name);
    }
    bool IsDegreeCode(std::string_view code) override { return code == "3" || code == "4"; }
    std::string RelationCode(std::string_view name) override {
        return Of({{"配偶", "1"}, {"子女", "2"}, {"父母", "5"}, {"其他", "8"}}, name);
    }
    std::string FWZSLXCode(std::string_view name) override {
        return Of({{"房屋所有权证", "1"}, {"不动产权证", "2"}}, name);
    }
    std::string DKFSCode(std::string_view name) override {
        return Of({{"公积金贷款", "1"}, {"商业贷款", "2"}}, name);
    }
    std::string GJJDKCode() override { return "1"; }
    // Code "10" is known but is neither of the two qualification kinds returned below, so a degree
    // entered among the qualifications can be told from a valid kind. JNRYKindCode and
    // ZYJSRYKindCode must stay equal to the codes in this list.
    std::string JXJYLXCode(std::string_view name) override {
        return Of({{"学历(学位)继续教育", "10"},
                   {"技能人员职业资格", "21"},
                   {"专业技术人员职业资格", "22"}},
                  name);
    }
    std::string JNRYKindCode() override { return "21"; }
    std::string ZYJSRYKindCode() override { return "22"; }
    std::string JNRYQualificationCode(std::string_view name) override {
        return Of({{"电工", "J001"}}, name);
    }
    std::string ZYJSRYQualificationCode(std::string_view name) override {
        return Of({{"注册会计师", "Z001"}}, name);
    }
    std::string CZFLXCode(std::string_view name) override {
        return Of({{"个人", "1"}, {"组织", "2"}}, name);
    }
    std::string IndividualLandlordCode() override { return "1"; }
    std::string FTFSCode(std::string_view name) override {
        return Of({{"赡养人平均分摊", "1"}, {"赡养人约定分摊", "2"}, {"被赡养人指定分摊", "3"}},
                  name);
    }
    std::string OnlyChildCode() override { return "10"; }
    std::string NotOnlyChildCode() override { return "20"; }
    std::string WorkCityCode(std::string_view name) override {
        return Of({{"北京市", "110100"}, {"上海市", "310100"}}, name);
    }
    // Both the kind code and the number have to fit. Any other kind, even with a listed number,
    // gets a default TSheetPerson.
    TSheetPerson FindPerson(std::string_view zzlx, std::string_view zzhm) override {
        auto it = Persons.find(std::string(zzhm));
        return zzlx != "201" || it == Persons.end() ? TSheetPerson{} : it->second;
    }
    int32_t KJYWRID() override { return 7; }
    // FailYear makes the call throw, for tests of an import whose year cannot be determined.
    std::string DeductionYear() override {
        if (FailYear) throw std::runtime_error("no business information");
        return Year;
    }
    // The step lies at 2023: 2022 still gives 2000, and 2023 and later give 3000.
    rtl::Currency OnlyChildElderAmount(int32_t year) override {
        return rtl::Currency::FromInt(year >= 2023 ? 3000 : 2000);
    }
    // Dates go through rtl's own tolerant parser, so what counts as a wrong date in the tests is
    // decided there and not by a list in this class.
    std::optional<rtl::TDateTime> TextToDate(std::string_view text) override {
        return rtl::TryParseTolerantDateTime(text);
    }
    // Takes eight digits from offset 6: 110101195906150018 gives 1959-06-15. The digits are not
    // checked to form a real date, and a number of any length but 18 gives an empty text.
    std::string BirthdayFromId(std::string_view number) override {
        if (number.size() != 18) return {};
        return std::string(number.substr(6, 4)) + "-" + std::string(number.substr(10, 2)) + "-" +
               std::string(number.substr(12, 2));
    }

    std::string Year = "2024";
    bool FailYear = false;
    std::map<std::string, TSheetPerson> Persons;

private:
    // Searches in list order and returns a copy of the code, or an empty string when the name is
    // not listed. The comparison is exact, so blanks around a name would prevent a match.
    static std::string Of(std::initializer_list<std::pair<std::string_view, std::string_view>> map,
                          std::string_view name) {
        for (const auto& [key, code] : map)
            if (key == name) return std::string(code);
        return {};
    }
};

// Records of the deduction services' own classes; the person's stored details, the spouse
// check and the check before save are set by the test.
class TFixtureRecords : public IZXFJKCSheetRecords {
public:
    // Elderly support has a record class of its own; the other kinds share one template, set apart
    // by detail interface and kind. A value outside the enumeration's cases ends in a null
    // reference.
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> NewRecord(TZXFJKCKind kind) override {
        switch (kind) {
            case TZXFJKCKind::JXJY:
                return rtl::MakeRef<deductcore::TSBZBOf<deductcore::IUlv_ZXFJKC_JXJYZB>>(
                    deductcore::TKind::JXJY);
            case TZXFJKCKind::ZFZJ:
                return rtl::MakeRef<deductcore::TSBZBOf<deductcore::IUlv_ZXFJKC_ZFZJZCZB>>(
                    deductcore::TKind::ZFZJ);
            case TZXFJKCKind::ZNJY:
                return rtl::MakeRef<deductcore::TSBZBOf<deductcore::IUlv_ZXFJKC_ZNJYZB>>(
                    deductcore::TKind::ZNJY);
            case TZXFJKCKind::DBYL:
                return rtl::MakeRef<deductcore::TSBZBOf<deductcore::IUlv_ZXFJKC_DBYLZB>>(
                    deductcore::TKind::DBYL);
            case TZXFJKCKind::ZFDK:
                return rtl::MakeRef<deductcore::TSBZBOf<deductcore::IUlv_ZXFJKC_ZFDKZCZB>>(
                    deductcore::TKind::ZFDK);
            case TZXFJKCKind::SYLR:
                return rtl::MakeRef<deductcore::TSYLRZB>();
        }
        return nullptr;
    }
    // A message in PrepareErrors for the kind makes this fail before the record is touched.
    // Otherwise the record gets its year and the rows the test put into Stored, as if they had
    // been saved earlier.
    bool Prepare(TZXFJKCKind kind, std::string_view year,
                 rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB>& record, std::string& error) override {
        if (auto it = PrepareErrors.find(kind); it != PrepareErrors.end()) {
            error = it->second;
            return false;
        }
        record->SetND(year);
        for (auto& row : Stored[kind]) record->GetSBMXBs()->AddSBMXB(row);
        return true;
    }
    // The call is noted before its result is decided, so SpouseChecks also lists the checks that
    // were refused. An empty SpouseError means success.
    int32_t CheckSpouse(TZXFJKCKind kind, std::string_view, std::string_view,
                        std::string& error) override {
        SpouseChecks.push_back(kind);
        if (SpouseError.empty()) return 0;
        error = SpouseError;
        return -1;
    }
    // Only continuing education looks at vocational, choosing between the qualification and the
    // degree detail. Both branches are converted to the base reference because the conditional
    // operator needs one common type.
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> NewDetail(TZXFJKCKind kind, bool vocational) override {
        rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> row;
        switch (kind) {
            case TZXFJKCKind::JXJY:
                row = vocational ? rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>(
                                       rtl::MakeRef<deductcore::TFXLJYMXB>())
                                 : rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>(
                                       rtl::MakeRef<deductcore::TXLJYMXB>());
                break;
            case TZXFJKCKind::ZFZJ:
                row = rtl::MakeRef<deductcore::TZFZJZCMXB>();
                break;
            case TZXFJKCKind::ZNJY:
                row = rtl::MakeRef<deductcore::TZNJYMXB>();
                break;
            case TZXFJKCKind::DBYL:
                row = rtl::MakeRef<deductcore::TDBYLMXB>();
                break;
            case TZXFJKCKind::ZFDK:
                row = rtl::MakeRef<deductcore::TZFDKZCMXB>();
                break;
            case TZXFJKCKind::SYLR:
                row = rtl::MakeRef<deductcore::TSYLRMXB>();
                break;
        }
        return row;
    }
    rtl::Ref<deductcore::IUlv_ZXFJKC_GTSYR> NewCoSupporter() override {
        return rtl::MakeRef<deductcore::TGTSYR>();
    }
    // Counts the calls and leaves the child row as it was, so the tests see the values read from
    // the sheet.
    void CompleteChild(std::string_view, rtl::Ref<deductcore::IUlv_ZXFJKC_ZNJYMXB>&) override {
        ++Completed;
    }
    int32_t CheckBeforeSave(deductcore::IUlv_ZXFJKC_SBZB&, std::span<const TSentDetail> sent,
                            std::string& error) override {
        // The span does not own its elements, so they are copied for the test to inspect after the
        // call. Each check overwrites the details of the one before.
        Sent.assign(sent.begin(), sent.end());
        if (Check != 0) error = "检查未通过。";
        return Check;
    }

    // Rows per kind that Prepare adds to a new record; fill this before the import starts.
    std::map<TZXFJKCKind, std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>>> Stored;
    // The details the last check was handed as sent.
    std::vector<TSentDetail> Sent;
    std::map<TZXFJKCKind, std::string> PrepareErrors;
    std::string SpouseError;
    std::vector<TZXFJKCKind> SpouseChecks;
    // The result CheckBeforeSave returns: zero passes, and any other value is returned as it is
    // together with an error text.
    int32_t Check = 0;
    int Completed = 0;
};

// Outcomes hands out a reference to FOutcomes, so whatever the import writes there can be read
// directly by the test. Failed files and accepted records are kept in the order they arrive, and
// Accepted holds its own references to the records.
class TRecordingRun : public IZXFJKCImportRun {
public:
    TZXFJKCImportOutcomes& Outcomes() override { return FOutcomes; }
    void AddFailedFile(const std::string& path, const std::string& message) override {
        Failed.emplace_back(path, message);
    }
    void AcceptRecord(TZXFJKCKind kind, rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> record) override {
        Accepted.emplace_back(kind, std::move(record));
    }

    TZXFJKCImportOutcomes FOutcomes;
    std::vector<std::pair<std::string, std::string>> Failed;
    std::vector<std::pair<TZXFJKCKind, rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB>>> Accepted;
};

// The base cells with some replaced (an empty text empties the cell).
inline TCells With(TCells base, const TCells& changes) {
    // The base arrives by value, so the shared constants below stay unchanged. A cell that the
    // base lacks is appended, which is how a test fills optional columns such as B3 of the
    // children's sheet.
    for (const auto& [cell, text] : changes) {
        bool found = false;
        for (auto& [c, t] : base)
            if (c == cell) t = text, found = true;
        if (!found) base.emplace_back(cell, text);
    }
    return base;
}

// A valid sheet of each kind, one detail row each (elderly support also a co-supporter).
inline const TCells ChildBase = {
    {"C3", "小明"},       {"D3", "居民身份证"}, {"E3", "110101201501010019"},
    {"F3", "2015-01-01"}, {"G3", "中国"},       {"H3", "义务教育"},
    {"I3", "2021-09"},    {"L3", "中国"},       {"M3", "第一小学"},
    {"N3", "0.5"}};

// The heading in A10 opens the qualification part; without it the reader would see the degree in
// row 4 alone. D12 has to belong to the kind named in B12.
inline const TCells EducationBase = {{"B4", "2018-09"},
                                     {"C4", "2022-06"},
                                     {"D4", "大学本科"},
                                     {"A10", "职业资格继续教育情况"},
                                     {"B12", "技能人员职业资格"},
                                     {"C12", "2024-03-15"},
                                     {"D12", "电工"},
                                     {"E12", "Z123"},
                                     {"F12", "人社局"}};

// Rows 2 and 3 describe the house and row 5 the single loan. Its term of 240 months is exactly the
// most that can be deducted.
inline const TCells LoanBase = {{"C2", "北京市朝阳区某路1号"},
                                {"B3", "是"},
                                {"D3", "不动产权证"},
                                {"F3", "京(2019)0001"},
                                {"H3", "否"},
                                {"B5", "商业贷款"},
                                {"D5", "工商银行"},
                                {"E5", "HT001"},
                                {"F5", "2019-05-20"},
                                {"H5", "240"}};

// The lease covers all of 2019, the year the rent tests read it for. L4 and M4, the house
// certificate, are left out because they are optional.
inline const TCells RentBase = {{"C4", "北京市"},
                                {"D4", "个人"},
                                {"E4", "李房东"},
                                {"F4", "居民身份证"},
                                {"G4", "110101197001010012"},
                                {"H4", "北京市海淀区"},
                                {"I4", "ZL001"},
                                {"J4", "2018-06-15"},
                                {"K4", "2020-06-14"}};

// G5 is left out, so the birth date is taken from the number in D5; changing C5 to a passport
// therefore makes the sheet invalid. The single co-supporter stands in row 14, two rows below the
// heading in A12.
inline const TCells ElderBase = {
    {"C2", "否"},    {"E2", "赡养人平均分摊"}, {"G2", "1000"},
    {"B5", "张父"},  {"C5", "居民身份证"},     {"D5", "110101195906150018"},
    {"E5", "中国"},  {"F5", "父母"},           {"A12", "共同赡养人信息"},
    {"B14", "张弟"}, {"C14", "居民身份证"},    {"D14", "110101199001010011"},
    {"E14", "中国"}};

// The amount in G3 has four decimals, the full precision of a currency value, so that any rounding
// on the way shows up.
inline const TCells IllnessBase = {
    {"B3", "李梅"}, {"C3", "配偶"},       {"D3", "居民身份证"}, {"E3", "110101198601010027"},
    {"F3", "中国"}, {"G3", "12000.5678"}, {"H3", "50000"}};

// Compares dates as text, which makes a failed expectation readable. A time of day would not be
// noticed, since only the date is formatted.
inline std::string Day(rtl::TDateTime date) { return rtl::FormatDateTime("yyyy-mm-dd", date); }

}  // namespace deductview::testing
