// Any sheet names and cell texts through the whole workbook course, with lookups that accept
// every text (a text beginning with "?" is unknown) and records of the deduction services' own
// classes. Every workbook must get exactly one outcome.
//
// Input: the sheet count (one signed byte), then ten sheet names each ended by NUL (a name of one
// byte 1 to 7 stands for the front page and the six kinds), then cells: sheet, column and row
// (one byte each) and the text ended by NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "deductcore/sheets/f_ZXFJKCWorkbookSheets.h"

namespace {

using namespace deductview;
using namespace deductcore;

// A code is the name itself, so "abc" gives "abc", while "?x" and an empty text both give an empty
// code. The empty test has to come first, because front() on an empty view is undefined.
std::string Echo(std::string_view text) {
    return !text.empty() && text.front() == '?' ? std::string() : std::string(text);
}

class TAnyLookups : public IZXFJKCSheetLookups {
public:
    std::string ZZLXCode(std::string_view name) override { return Echo(name); }
    std::string SFZCode() override { return "201"; }
    std::string GJDQCode(std::string_view name) override { return Echo(name); }
    std::string ChildStageCode(std::string_view name) override { return Echo(name); }
    // Judged by length alone: "10", the code PreSchoolCode gives, passes, and "100" does not. The
    // input can so steer a cell to either answer.
    bool IsChildStageCode(std::string_view code) override { return code.size() == 2; }
    std::string PreSchoolCode() override { return "10"; }
    std::string DegreeCode(std::string_view name) override { return Echo(name); }
    bool IsDegreeCode(std::string_view code) override { return code.size() == 1; }
    std::string RelationCode(std::string_view name) override { return Echo(name); }
    std::string FWZSLXCode(std::string_view name) override { return Echo(name); }
    std::string DKFSCode(std::string_view name) override { return Echo(name); }
    std::string GJJDKCode() override { return "1"; }
    std::string JXJYLXCode(std::string_view name) override { return Echo(name); }
    std::string JNRYKindCode() override { return "21"; }
    std::string ZYJSRYKindCode() override { return "22"; }
    std::string JNRYQualificationCode(std::string_view name) override { return Echo(name); }
    std::string ZYJSRYQualificationCode(std::string_view name) override { return Echo(name); }
    std::string CZFLXCode(std::string_view name) override { return Echo(name); }
    std::string IndividualLandlordCode() override { return "1"; }
    std::string FTFSCode(std::string_view name) override { return Echo(name); }
    std::string OnlyChildCode() override { return "10"; }
    std::string NotOnlyChildCode() override { return "20"; }
    std::string WorkCityCode(std::string_view name) override { return Echo(name); }
    // Everything hangs on the number: the id, the name and the number of the person are all that
    // same text, and the name argument is ignored. NSRZT depends on the length in bytes, so 14
    // bytes give 1 and an 18-byte number gives 0 (18 % 7 is 4).
    TSheetPerson FindPerson(std::string_view, std::string_view zzhm) override {
        TSheetPerson person;
        person.Found = !zzhm.empty() && zzhm.front() != '?';
        person.NSRID = person.XM = person.ZZHM = std::string(zzhm);
        person.NSRZT = zzhm.size() % 7 == 0 ? 1 : 0;
        return person;
    }
    int32_t KJYWRID() override { return 7; }
    std::string DeductionYear() override { return "2024"; }
    rtl::Currency OnlyChildElderAmount(int32_t) override { return rtl::Currency::FromInt(3000); }
    std::optional<rtl::TDateTime> TextToDate(std::string_view text) override {
        return rtl::TryParseTolerantDateTime(text);
    }
    // Cuts the date out by position: "110101201506010010" gives "2015-06-01". The 18 bytes are not
    // checked to be digits, so the result can be a text that is no date; any other length gives an
    // empty one.
    std::string BirthdayFromId(std::string_view number) override {
        return number.size() == 18
                   ? std::string(number.substr(6, 4)) + "-" + std::string(number.substr(10, 2)) +
                         "-" + std::string(number.substr(12, 2))
                   : std::string();
    }
};

class TPlainRecords : public IZXFJKCSheetRecords {
public:
    // SYLR has a record class of its own, the other five kinds share the template TSBZBOf. The
    // switch has no default, so a value outside the listed kinds falls through to the null at the
    // end.
    rtl::Ref<IUlv_ZXFJKC_SBZB> NewRecord(TZXFJKCKind kind) override {
        switch (kind) {
            case TZXFJKCKind::JXJY:
                return rtl::MakeRef<TSBZBOf<IUlv_ZXFJKC_JXJYZB>>(TKind::JXJY);
            case TZXFJKCKind::ZFZJ:
                return rtl::MakeRef<TSBZBOf<IUlv_ZXFJKC_ZFZJZCZB>>(TKind::ZFZJ);
            case TZXFJKCKind::ZNJY:
                return rtl::MakeRef<TSBZBOf<IUlv_ZXFJKC_ZNJYZB>>(TKind::ZNJY);
            case TZXFJKCKind::DBYL:
                return rtl::MakeRef<TSBZBOf<IUlv_ZXFJKC_DBYLZB>>(TKind::DBYL);
            case TZXFJKCKind::ZFDK:
                return rtl::MakeRef<TSBZBOf<IUlv_ZXFJKC_ZFDKZCZB>>(TKind::ZFDK);
            case TZXFJKCKind::SYLR:
                return rtl::MakeRef<TSYLRZB>();
        }
        return nullptr;
    }
    // Keeps the record it was handed and sets the year on it, so the course goes on with the same
    // object. It never refuses and leaves the error text alone.
    bool Prepare(TZXFJKCKind, std::string_view year, rtl::Ref<IUlv_ZXFJKC_SBZB>& record,
                 std::string&) override {
        record->SetND(year);
        return true;
    }
    // The error text is set on both results, so the return value alone tells a refusal. A number
    // whose length divides by five is refused, an empty one included; 18 bytes pass.
    int32_t CheckSpouse(TZXFJKCKind, std::string_view, std::string_view zzhm,
                        std::string& error) override {
        error = "refused";
        return zzhm.size() % 5 == 0 ? -1 : 0;
    }
    // The vocational flag matters for JXJY alone, where it picks between two detail classes; the
    // other kinds ignore it.
    rtl::Ref<IUlv_ZXFJKC_SBMXB> NewDetail(TZXFJKCKind kind, bool vocational) override {
        switch (kind) {
            case TZXFJKCKind::JXJY:
                if (vocational) return rtl::MakeRef<TFXLJYMXB>();
                return rtl::MakeRef<TXLJYMXB>();
            case TZXFJKCKind::ZFZJ:
                return rtl::MakeRef<TZFZJZCMXB>();
            case TZXFJKCKind::ZNJY:
                return rtl::MakeRef<TZNJYMXB>();
            case TZXFJKCKind::DBYL:
                return rtl::MakeRef<TDBYLMXB>();
            case TZXFJKCKind::ZFDK:
                return rtl::MakeRef<TZFDKZCMXB>();
            case TZXFJKCKind::SYLR:
                return rtl::MakeRef<TSYLRMXB>();
        }
        return nullptr;
    }
    rtl::Ref<IUlv_ZXFJKC_GTSYR> NewCoSupporter() override { return rtl::MakeRef<TGTSYR>(); }
    void CompleteChild(std::string_view, rtl::Ref<IUlv_ZXFJKC_ZNJYMXB>&) override {}
    // The number of details picks the result: none gives -1, one gives 0, two give 1, and three
    // start again at -1. The input can so reach each of the three answers by filling more or fewer
    // rows.
    int32_t CheckBeforeSave(IUlv_ZXFJKC_SBZB& record, std::span<const TSentDetail>,
                            std::string&) override {
        return int32_t(record.GetSBMXBs()->GetCount() % 3) - 1;
    }
};

// Keeps numbers instead of records: AcceptRecord lets its reference go at once, so a record lives
// on only if something else still holds it.
class TCountingRun : public IZXFJKCImportRun {
public:
    // Handed out by reference, so what the course counts here is what Outcome() adds up later.
    TZXFJKCImportOutcomes& Outcomes() override { return FOutcomes; }
    void AddFailedFile(const std::string&, const std::string&) override { ++Failed; }
    void AcceptRecord(TZXFJKCKind, rtl::Ref<IUlv_ZXFJKC_SBZB>) override { ++Accepted; }
    // Adds the four ways a workbook can end, one failed and three counted in the outcomes. No
    // outcome gives 0 and a double one gives 2, so a single comparison with 1 catches both.
    int Outcome() const {
        return Failed + FOutcomes.SuccessCount + FOutcomes.PartialCount + FOutcomes.NoDataCount;
    }

    TZXFJKCImportOutcomes FOutcomes;
    int Failed = 0;
    int Accepted = 0;
};

// The order is part of the input format: byte 1 picks the front page and byte 7 DBYLSheet.
// Reordering the names changes what saved inputs mean.
const char* const KnownNames[] = {FrontPageSheet, ZNJYSheet, JXJYSheet, ZFDKSheet,
                                  ZFZJSheet,      SYLRSheet, DBYLSheet};

// Cuts the next text off the front of the input: "ab", NUL, "cd" gives "ab" and leaves "cd".
// Without a NUL the whole rest is the text and the input becomes empty, so further calls give
// empty texts. The view points into the fuzzer's buffer, so callers copy what they keep.
std::string_view NextText(std::string_view& input) {
    const size_t end = input.find('\0');
    const std::string_view text = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is read unconditionally below, so one byte is the least; the upper bound
    // keeps a single run short.
    if (size < 1 || size > 8192) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    xlsreader::TMyExcel book;
    book.FileName = "fuzz.xls";
    // The cast makes negative counts reachable: 0xFF is -1. The count is not tied to how many
    // sheets really get names or cells.
    book.SheetCount = int8_t(data[0]);
    // Sized in full whatever the count says, so that each cell below has a sheet to land in.
    book.Sheets.resize(xlsreader::MaxSheets);
    for (auto& name : book.SheetNames) {
        const std::string_view text = NextText(input);
        // A name byte of 3 becomes KnownNames[2], the JXJY sheet. The same byte may come twice,
        // which gives a workbook with two sheets of one name.
        name = text.size() == 1 && text[0] >= 1 && text[0] <= 7 ? KnownNames[text[0] - 1]
                                                                : std::string(text);
    }
    // Three bytes of position need at least one more for the text, so a tail of up to three bytes
    // is dropped. Each round removes those three, so the loop ends.
    while (input.size() > 3) {
        // The cast to unsigned comes before the remainder; a plain char may be negative and would
        // give a negative index.
        const auto sheet = uint8_t(input[0]) % xlsreader::MaxSheets;
        const auto column = uint8_t(input[1]) % xlsreader::SheetSide;
        const auto row = uint8_t(input[2]) % xlsreader::SheetSide;
        input.remove_prefix(3);
        // A later cell at the same place replaces the earlier one. As NUL ends the text, no cell
        // holds a NUL here.
        book.Sheets[sheet].At(column, row) = std::string(NextText(input));
    }
    TAnyLookups lookups;
    TPlainRecords records;
    TCountingRun run;
    // Holds the lookups and the records by reference, so both are declared before it and outlive
    // it.
    TZXFJKCWorkbookSheets sheets(lookups, records);
    sheets.ProcessSingleMemoryExcel(book, run);
    // Exactly one outcome per workbook, and records only from a workbook that imported some.
    if (run.Outcome() != 1) __builtin_trap();
    // A workbook that failed or had no data must not have handed over a record, so an accepted
    // record demands a success or a partial one.
    if (run.Accepted > 0 && run.FOutcomes.SuccessCount + run.FOutcomes.PartialCount != 1)
        __builtin_trap();
    return 0;
}
