/*
 * Turns the sheets of a deduction workbook, one reader per kind, into typed rows whose texts have
 * become codes and dates through the lookups the caller passes in. The Has functions look only at
 * key columns to tell whether a sheet holds details at all. The Read functions walk the detail
 * rows and check the cells in turn. The first failed check throws, and the shared Read wrapper
 * turns that into a message with no data, so a sheet is taken whole or not at all. No state is
 * kept between calls.
 */
#include "deductcore/sheets/f_ZXFJKCKindRows.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "deductcore/api/f_Ulv_ZXFJKC_Standards.h"
#include "deductcore/sheets/f_ZXFJKCSheetCells.h"
#include "framework/f_Debug.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace deductview {

namespace {

using xlsreader::TExcelSheetData;

// Columns by letter.
enum : int { A, B, C, D, E, F, G, H, I, J, K, L, M, N };

// The cell of a spreadsheet row number (from 1).
std::string Cell(const TExcelSheetData& sheet, int column, int row) {
    // Row numbers here start at 1 as on the sheet, while GetTextFromSheet counts from 0. The
    // column letters already start at 0, so only the row is shifted: C2 is read as column 2, row
    // 1.
    return GetTextFromSheet(&sheet, column, row - 1);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A row check failed: ends the sheet.
struct TRowFailure {
    // Becomes the Message of the TSheetRead that the caller gets.
    std::string Message;
};

// The detail number counts from the first detail row of its section and is not the sheet's row
// number. Since this never returns, the code after a check can rely on the checked value.
[[noreturn]] void Fail(std::string_view text, int detail) {
    throw TRowFailure{RowMessage(text, detail)};
}
// For messages that belong to no detail row or carry more than a number. The text is passed on as
// it stands, so callers put the line breaks around it themselves.
[[noreturn]] void FailText(std::string text) { throw TRowFailure{std::move(text)}; }

// The date of a cell's text; a text that is no date fails the row with the column named.
rtl::TDateTime DateOf(IZXFJKCSheetLookups& lookups, std::string_view text,
                      std::string_view failText, int detail) {
    // Both a text that cannot be read and a date outside the valid range fail the row. The time of
    // day is cut off afterwards, so the period bounds are computed from whole days.
    const auto date = lookups.TextToDate(text);
    if (!date || !rtl::IsValidDateTime(*date)) Fail(failText, detail);
    return rtl::DateOf(*date);
}

// A year text that is no number counts as year 1, and the clamp keeps EncodeDate within its range.
// With year 1 the later of the start bounds is no longer decided by the year but by January 2019
// or the row's own date.
rtl::TDateTime YearStart(const std::string& year) {
    const int y = std::clamp(int(rtl::StrToIntDef(year, 1)), 1, 9999);
    return rtl::EncodeDate(y, 1, 1);
}

// Earliest deduction start for degrees, loans, rents and supported persons. Qualifications do not
// use it, they take the year of their certificate.
rtl::TDateTime Jan2019() { return rtl::EncodeDate(2019, 1, 1); }
// Upper limit for the deduction end of loans and rents. It is the end of January, not of the year,
// so a loan deductible until June 9999 ends on 9999-01-31.
rtl::TDateTime LastMonth9999() { return rtl::EncodeDate(9999, 1, 31); }

// `months` months after the date's month, kept within the years 1 to 9999.
rtl::TDateTime AddMonths(rtl::TDateTime date, int64_t months) {
    const auto parts = rtl::DecodeDateTime(date);
    // Months are counted through from year 0 with January as 0, in 64 bits so that a large month
    // count cannot overflow. The limits are January of year 1 and December 9999. Example:
    // 2024-01-31 plus 1 month gives 2024 * 12 + 0 + 1 = 24289, which is year 2024, remainder 1, so
    // February.
    const int64_t index = std::clamp<int64_t>(int64_t(parts.Year) * 12 + parts.Month - 1 + months,
                                              12, 9999 * 12 + 11);
    const int year = int(index / 12), month = int(index % 12) + 1;
    // The day is cut to the length of the target month: 31 January plus one month becomes 29
    // February in 2024, not a day in March.
    return rtl::EncodeDate(year, month, std::min(parts.Day, rtl::DaysInMonth(year, month)));
}

// Runs a reader's body on empty data. Only TRowFailure is caught, any other exception passes
// through to the caller.
template <class Rows, class Body>
TSheetRead<Rows> Read(Body body) {
    TSheetRead<Rows> read;
    try {
        body(read.Data);
    } catch (const TRowFailure& failure) {
        read.Message = failure.Message;
        // Rows accepted before the failing one are dropped too, so a caller never sees part of a
        // sheet beside a message.
        read.Data = Rows{};
    }
    return read;
}

// The row of the heading whose column A holds `heading`, from `first` to the last row; 0 when none.
int HeadingRow(const TExcelSheetData& sheet, int first, std::string_view heading) {
    // The heading may be surrounded by other text in its cell, and the first match wins. Row 0 can
    // stand for "none" because sheet rows start at 1.
    const int last = GetRowCountFromSheet(&sheet);
    for (int row = first; row <= last; ++row)
        if (Contains(Cell(sheet, A, row), heading)) return row;
    return 0;
}

// An empty range, with first greater than last, gives false. The callers need this when a heading
// stands directly on the first detail row, or when the sheet ends just below it.
bool AnyFilled(const TExcelSheetData& sheet, int column, int first, int last) {
    for (int row = first; row <= last; ++row)
        if (!Cell(sheet, column, row).empty()) return true;
    return false;
}

// These headings split a sheet into two sections. The first ends on the row above the heading; the
// second starts two rows below it, so the row in between is never read as a detail.
constexpr std::string_view QualificationHeading = "职业资格";
constexpr std::string_view CoSupporterHeading = "共同赡养人";

}  // namespace

// The parts are joined without a separator. ReadZNJYRows passes codes rather than cell texts for
// the document type, country and stage, so keys built elsewhere match only if they do the same.
// With the stage included, one child in two stages has two keys.
std::string ZNJYKey(std::string_view xm, std::string_view zzlx, std::string_view zzhm,
                    std::string_view gjdq, std::string_view stage) {
    return std::string(xm) + std::string(zzlx) + std::string(zzhm) + std::string(gjdq) +
           std::string(stage);
}

// Both parts are the texts as typed in the sheet: number "A1" and authority "X" give "A1_X".
std::string FXLJYKey(std::string_view zsbh, std::string_view fzjg) {
    return std::string(zsbh) + "_" + std::string(fzjg);
}

// Only the lease period counts, so two leases with the same dates share a key whatever their
// landlords. January to December 2024 gives "2024-01-012024-12-31".
std::string ZFZJKey(rtl::TDateTime from, rtl::TDateTime to) {
    return rtl::FormatDateTime("yyyy-mm-dd", from) + rtl::FormatDateTime("yyyy-mm-dd", to);
}

// Same parts as ZNJYKey without the stage. It serves supported persons, co-supporters and patients
// alike, again with codes for type and country.
std::string PersonKey(std::string_view xm, std::string_view zzlx, std::string_view zzhm,
                      std::string_view gjdq) {
    return std::string(xm) + std::string(zzlx) + std::string(zzhm) + std::string(gjdq);
}

// Column E holds the child's document number, the same cell that decides in ReadZNJYRows whether a
// row is read. The two must stay on the same column and first row, or a sheet could count as
// filled and yield no rows.
bool HasZNJYData(const TExcelSheetData& sheet) {
    return AnyFilled(sheet, E, 3, GetRowCountFromSheet(&sheet));
}

// Column E is the patient's document number, which ReadDBYLRows also uses to pick its rows.
bool HasDBYLData(const TExcelSheetData& sheet) {
    return AnyFilled(sheet, E, 3, GetRowCountFromSheet(&sheet));
}

// Column G is the landlord's number, which ReadZFZJRows also uses to pick its rows.
bool HasZFZJData(const TExcelSheetData& sheet) {
    return AnyFilled(sheet, G, 4, GetRowCountFromSheet(&sheet));
}

// Only the type and number of the house certificate count. A sheet with loan rows but neither of
// these cells is one without data.
bool HasZFDKData(const TExcelSheetData& sheet) {
    return !Cell(sheet, D, 3).empty() || !Cell(sheet, F, 3).empty();
}

// Column D is the education stage above the heading and the certificate name below it. This is
// narrower than ReadJXJYRows, which also reads, and then refuses, a row where only other cells are
// filled.
bool HasJXJYData(const TExcelSheetData& sheet) {
    const int last = GetRowCountFromSheet(&sheet);
    const int heading = HeadingRow(sheet, 4, QualificationHeading);
    // Without a heading the whole sheet belongs to the degree section.
    if (AnyFilled(sheet, D, 4, heading ? heading - 1 : last)) return true;
    return heading && AnyFilled(sheet, D, heading + 2, last);
}

// Column D is the document number in both sections. The answers in row 2 do not count, so a sheet
// with nothing but these has no data.
bool HasSYLRData(const TExcelSheetData& sheet) {
    const int last = GetRowCountFromSheet(&sheet);
    const int heading = HeadingRow(sheet, 5, CoSupporterHeading);
    if (AnyFilled(sheet, D, 5, heading ? heading - 1 : last)) return true;
    return heading && AnyFilled(sheet, D, heading + 2, last);
}

// Reads one child per row from row 3 on. The codes are looked up first and the checks follow in a
// fixed order, so of several mistakes in a row only the first is reported.
TSheetRead<std::vector<TZNJYRow>> ReadZNJYRows(const TExcelSheetData& sheet,
                                               IZXFJKCSheetLookups& lookups) {
    return Read<std::vector<TZNJYRow>>([&](std::vector<TZNJYRow>& rows) {
        const int last = GetRowCountFromSheet(&sheet);
        for (int row = 3; row <= last; ++row) {
            const std::string e = Cell(sheet, E, row);
            // A row without a document number is skipped silently, even if its other cells are
            // filled.
            if (e.empty()) continue;
            const int n = row - 2;
            const std::string c = Cell(sheet, C, row), g = Cell(sheet, G, row),
                              h = Cell(sheet, H, row), l = Cell(sheet, L, row),
                              m = Cell(sheet, M, row), ratio = Cell(sheet, N, row);
            std::string f = Cell(sheet, F, row), i = Cell(sheet, I, row);
            const std::string zzlx = lookups.ZZLXCode(Cell(sheet, D, row));
            const std::string gjdq = lookups.GJDQCode(g);
            const std::string stage = lookups.ChildStageCode(h);
            const std::string study = lookups.GJDQCode(l);
            if (c.empty()) Fail("【明细行%d】的【子女姓名】未填写，请检查", n);
            if (zzlx.empty()) Fail("【明细行%d】的【身份证件类型】未填写，请检查", n);
            // The birthday is taken from the number only for an identity card and only when the
            // cell is blank. This has to come before the next check, which then also catches a
            // number that yields no birthday.
            if (f.empty() && zzlx == lookups.SFZCode()) f = lookups.BirthdayFromId(e);
            if (f.empty()) Fail("【明细行%d】的【出生日期】未填写，请检查", n);
            if (g.empty()) Fail("【明细行%d】的【国籍(地区)】未填写，请检查", n);
            if (h.empty()) Fail("【明细行%d】的【当前受教育阶段】未填写，请检查", n);
            if (!lookups.IsChildStageCode(stage))
                Fail("【明细行%d】的【当前受教育阶段】填写不正确，请检查", n);
            if (i.empty()) Fail("【明细行%d】的【受教育时间起】未填写，请检查", n);
            if (l.empty()) Fail("【明细行%d】的【就读国家(地区)】未填写，请检查", n);
            if (m.empty()) Fail("【明细行%d】的【就读学校名称】未填写，请检查", n);
            if (ratio.empty()) Fail("【明细行%d】的【分配比例】未填写，请检查", n);
            i = CompleteMonth(i);

            TZNJYRow out;
            out.N = n;
            out.Key = ZNJYKey(c, zzlx, e, gjdq, stage);
            out.SJYJD = stage;
            out.ZNXM = c;
            out.ZNZZLX = zzlx;
            out.ZNZZHM = e;
            out.ZNGJDQ = gjdq;
            out.ZNCSNY = DateOf(lookups, f, "【明细行%d】的【出生日期】不正确，请检查", n);
            // Pre-school starts 36 months after birth, so a child born on 2020-05-10 starts on
            // 2023-05-10. The start cell must be filled for this stage too, but its value is not
            // used.
            out.SJYRQQ =
                stage == lookups.PreSchoolCode()
                    ? AddMonths(out.ZNCSNY, 36)
                    : DateOf(lookups, i, "【明细行%d】的【受教育时间起】不正确，请检查", n);
            // An end shorter than a full date is a month.
            auto endDate = [&](std::string text, std::string_view failText) {
                // "2024-06" has 7 characters and becomes "2024-06-01", while "20240630" has 8 and
                // is read as it is.
                if (xlsreader::Utf8Chars(text) < 8) text += "-01";
                return DateOf(lookups, text, failText, n);
            };
            if (const std::string j = Cell(sheet, J, row); !j.empty())
                out.SJYRQZ = endDate(j, "【明细行%d】的【受教育时间止】不正确，请检查");
            if (const std::string k = Cell(sheet, K, row); !k.empty())
                out.JYZZRQ = endDate(k, "【明细行%d】的【教育终止时间】不正确，请检查");
            out.JDGJDQ = study;
            out.JDXX = m;
            const auto share = SheetRatio(ratio);
            if (!share) Fail("【明细行%d】的【分配比例】填写不正确，请检查", n);
            out.FPBL = *share;
            // The relationship (子 or 女) may be left out.
            if (const std::string b = Cell(sheet, B, row); !b.empty()) {
                // A blank relationship leaves GX empty and passes; only a text without a code is
                // refused.
                out.GX = lookups.RelationCode(b);
                if (out.GX.empty()) Fail("【明细行%d】的【关系】不是有效的关系，请检查", n);
            }
            rows.push_back(std::move(out));
        }
    });
}

// Reads degrees above the qualification heading and certificates below it. The year limits the
// deduction period of degrees only.
TSheetRead<TJXJYRows> ReadJXJYRows(const TExcelSheetData& sheet, IZXFJKCSheetLookups& lookups,
                                   const std::string& year) {
    return Read<TJXJYRows>([&](TJXJYRows& rows) {
        const int last = GetRowCountFromSheet(&sheet);
        const int heading = HeadingRow(sheet, 4, QualificationHeading);
        const rtl::TDateTime yearStart = YearStart(year);
        for (int row = 4; row <= (heading ? heading - 1 : last); ++row) {
            std::string b = Cell(sheet, B, row), c = Cell(sheet, C, row);
            const std::string d = Cell(sheet, D, row);
            // A row is skipped only when all three cells are blank. A partly filled one goes on to
            // the checks and fails the sheet.
            if (b.empty() && c.empty() && d.empty()) continue;
            const int n = row - 3;
            const std::string stage = lookups.DegreeCode(d);
            if (b.empty())
                Fail("【学历(学位)继续教育情况】【明细行%d】的【入学时间起】未填写，请检查", n);
            b = CompleteMonth(b);
            if (c.empty())
                Fail("【学历(学位)继续教育情况】【明细行%d】的【(预计)毕业时间】未填写，请检查", n);
            c = CompleteMonth(c);
            if (d.empty())
                Fail("【学历(学位)继续教育情况】【明细行%d】的【教育阶段】未填写，请检查", n);
            if (!lookups.IsDegreeCode(stage))
                Fail(
                    "【学历(学位)继续教育情况】【明细行%"
                    "d】的【教育阶段】不是有效的教育阶段，请检查",
                    n);
            TXLJYRow out;
            out.N = n;
            // The key is the stage alone, so two degree rows of the same stage share it.
            out.Key = stage;
            out.RXSJ =
                DateOf(lookups, b,
                       "【学历(学位)继续教育情况】【明细行%d】的【入学时间起】不正确，请检查", n);
            out.BYSJ = DateOf(
                lookups, c,
                "【学历(学位)继续教育情况】【明细行%d】的【(预计)毕业时间】不正确，请检查", n);
            out.JYJD = stage;
            // The study time is cut to the income year. For 2024, a study from September 2023 to
            // June 2026 deducts from 2024-01-01 to 2024-12-31; with graduation in June 2024 the
            // end is 2024-06-30.
            out.KCYXQQ = std::max({StartOfMonth(out.RXSJ), Jan2019(), yearStart});
            out.KCYXQZ = std::min(EndOfMonth(out.BYSJ), EndOfMonth(rtl::IncMonth(yearStart, 11)));
            rows.Degrees.push_back(std::move(out));
        }
        // A sheet without the second heading is valid and returns the degrees alone.
        if (!heading) return;
        for (int row = heading + 2; row <= last; ++row) {
            const std::string b = Cell(sheet, B, row), c = Cell(sheet, C, row),
                              d = Cell(sheet, D, row), e = Cell(sheet, E, row),
                              f = Cell(sheet, F, row);
            if (b.empty() && c.empty() && d.empty() && e.empty() && f.empty()) continue;
            // With the heading on row 10 the first detail is row 12, and 12 - 10 - 1 makes it
            // number 1.
            const int n = row - heading - 1;
            const std::string kind = lookups.JXJYLXCode(b);
            // Used twice: for a text without a code, and for a code that is neither of the two
            // kinds handled below.
            constexpr const char* badKind =
                "【职业资格继续教育情况】【明细行%"
                "d】的【继续教育类型】不是有效的继续教育类型，请检查";
            constexpr const char* noName =
                "【职业资格继续教育情况】【明细行%d】的【证书名称】未填写，请检查";
            if (b.empty())
                Fail("【职业资格继续教育情况】【明细行%d】的【继续教育类型】未填写，请检查", n);
            if (kind.empty()) Fail(badKind, n);
            if (c.empty())
                Fail("【职业资格继续教育情况】【明细行%d】的【发证(批准)日期】未填写，请检查", n);
            if (d.empty()) Fail(noName, n);
            std::string name;
            // The name is looked up in the list of its own kind, so a certificate known only in
            // the other kind's list is refused with the same message as a blank name.
            if (kind == lookups.JNRYKindCode())
                name = lookups.JNRYQualificationCode(d);
            else if (kind == lookups.ZYJSRYKindCode())
                name = lookups.ZYJSRYQualificationCode(d);
            else
                Fail(badKind, n);
            if (name.empty()) Fail(noName, n);
            if (e.empty())
                Fail("【职业资格继续教育情况】【明细行%d】的【证书编号】未填写，请检查", n);
            if (f.empty())
                Fail("【职业资格继续教育情况】【明细行%d】的【发证机关】未填写，请检查", n);
            TFXLJYRow out;
            out.N = n;
            out.Key = FXLJYKey(e, f);
            out.JXJYLX = kind;
            out.ZSQDSJ =
                DateOf(lookups, c,
                       "【职业资格继续教育情况】【明细行%d】的【发证(批准)日期】不正确，请检查", n);
            out.ZSMC = name;
            out.ZSBH = e;
            out.FZJG = f;
            // The deduction covers the calendar year of the certificate, whatever income year was
            // passed in: 2023-08-15 gives 2023-01-01 to 2023-12-31.
            out.KCYXQQ = StartOfYear(out.ZSQDSJ);
            out.KCYXQZ = EndOfYear(out.ZSQDSJ);
            rows.Qualifications.push_back(std::move(out));
        }
    });
}

// Reads one house from rows 2 and 3 and its loans from row 5 on. The house has one place for the
// fund loan and one for the other, so a later row of the same sort replaces the earlier one.
TSheetRead<TZFDKHouse> ReadZFDKRows(const TExcelSheetData& sheet, IZXFJKCSheetLookups& lookups,
                                    const std::string& year) {
    return Read<TZFDKHouse>([&](TZFDKHouse& house) {
        const std::string b3 = Cell(sheet, B, 3), d3 = Cell(sheet, D, 3), f3 = Cell(sheet, F, 3),
                          h3 = Cell(sheet, H, 3);
        if (b3.empty()) FailText("\r\n【贷款人是否本人】未填写，请检查\r\n");
        if (d3.empty()) FailText("\r\n【房屋证书类型】未填写，请检查\r\n");
        if (f3.empty()) FailText("\r\n【房屋证书号码】未填写，请检查\r\n");
        house.FWZLDZ_XXDZ = Cell(sheet, C, 2);
        house.FWZSLX = lookups.FWZSLXCode(d3);
        house.FWZSBH = f3;
        // Only the exact text "是" counts as yes; any other filled answer is no.
        house.JKR = b3 == "是" ? 1 : 0;
        house.HQST = h3 == "是" ? 1 : 0;
        // The share is not read from the sheet but follows from the answer in H3: 50 if it is yes,
        // otherwise 100.
        house.KCBL = house.HQST == 1 ? 50 : 100;
        const rtl::TDateTime yearStart = YearStart(year);
        const int last = GetRowCountFromSheet(&sheet);
        for (int row = 5; row <= last; ++row) {
            const std::string b = Cell(sheet, B, row);
            if (b.empty()) continue;
            const int n = row - 4;
            const std::string code = lookups.DKFSCode(b);
            // The test for an empty code keeps an unknown loan type from matching an empty fund
            // code. Whatever is not a fund loan is treated as a bank loan and needs a bank name.
            const bool fund = !code.empty() && code == lookups.GJJDKCode();
            TLoanRow loan;
            loan.DKFS = code;
            loan.JRJGMC = Cell(sheet, D, row);
            if (!fund && loan.JRJGMC.empty()) Fail("【明细行%d】的【贷款银行】未填写，请检查", n);
            loan.DKHTBH = Cell(sheet, E, row);
            const std::string f = Cell(sheet, F, row);
            if (f.empty()) Fail("【明细行%d】的【首次还款日期】未填写，请检查", n);
            loan.SCHKRQ = DateOf(lookups, f, "【明细行%d】的【首次还款日期】不正确，请检查", n);
            const std::string h = Cell(sheet, H, row);
            // A blank term becomes 0 and is reported below as not filled in, just like a typed 0.
            // A text that is no integer gives no value and has its own message.
            const auto months = h.empty() ? std::optional<int>(0) : SheetInteger(h);
            if (!months) Fail("【明细行%d】的【贷款期限(月数)】填写不正确，请检查", n);
            loan.DKQX = *months;
            if (loan.DKQX == 0) Fail("【明细行%d】的【贷款期限(月数)】未填写，请检查", n);
            // The first repayment month counts as month one, hence the minus 1: 12 months from
            // 2020-03-15 end on 2021-02-15.
            loan.ZHHKYF = AddMonths(loan.SCHKRQ, int64_t(loan.DKQX) - 1);
            loan.KCYXQQ = std::max({StartOfMonth(loan.SCHKRQ), Jan2019(), yearStart});
            // The deduction ends with the last deductible month of repayment, not the loan.
            const rtl::TDateTime deductsTo =
                AddMonths(loan.SCHKRQ, int64_t(deductcore::LoanDeductMonths(loan.DKQX)) - 1);
            loan.KCYXQZ = std::min(EndOfMonth(deductsTo), LastMonth9999());
            (fund ? house.GJJDK : house.SYDK) = std::move(loan);
        }
    });
}

// Reads one lease per row from row 4 on. The lease dates are kept as entered, and the deduction
// period is derived from them separately.
TSheetRead<std::vector<TZFZJRow>> ReadZFZJRows(const TExcelSheetData& sheet,
                                               IZXFJKCSheetLookups& lookups,
                                               const std::string& year) {
    return Read<std::vector<TZFZJRow>>([&](std::vector<TZFZJRow>& rows) {
        const rtl::TDateTime yearStart = YearStart(year);
        const int last = GetRowCountFromSheet(&sheet);
        for (int row = 4; row <= last; ++row) {
            const std::string g = Cell(sheet, G, row);
            if (g.empty()) continue;
            const int n = row - 3;
            const std::string c = Cell(sheet, C, row), d = Cell(sheet, D, row),
                              e = Cell(sheet, E, row), f = Cell(sheet, F, row);
            std::string j = Cell(sheet, J, row), k = Cell(sheet, K, row);
            const std::string city = lookups.WorkCityCode(c);
            const std::string landlord = lookups.CZFLXCode(d);
            // A blank type is not looked up, so the checks below can tell a blank cell from a text
            // that has no code.
            const std::string zzlx = f.empty() ? std::string() : lookups.ZZLXCode(f);
            if (c.empty()) Fail("【明细行%d】的【主要工作城市】未填写，请检查", n);
            if (city.empty()) Fail("【明细行%d】的【主要工作城市】不是有效的工作城市，请检查", n);
            if (d.empty()) Fail("【明细行%d】的【出租方信息】-【类型】未填写，请检查", n);
            if (landlord.empty())
                Fail("【明细行%d】的【出租方信息】-【类型】不是有效的类型，请检查", n);
            if (e.empty())
                Fail("【明细行%d】的【出租方信息】-【个人姓名(组织名称)】未填写，请检查", n);
            // The document type is required only of an individual landlord. For others it may be
            // blank, but if filled it must be valid.
            if (f.empty() && landlord == lookups.IndividualLandlordCode())
                Fail("【明细行%d】的【出租方信息】-【身份证件类型】未填写，请检查", n);
            if (!f.empty() && zzlx.empty())
                Fail("【明细行%d】的【出租方信息】-【身份证件类型】不是有效的证件类型，请检查", n);
            if (j.empty()) Fail("【明细行%d】的【租赁信息】-【租赁期起】未填写，请检查", n);
            j = CompleteMonth(j);
            if (k.empty()) Fail("【明细行%d】的【租赁信息】-【租赁期止】未填写，请检查", n);
            k = CompleteMonth(k);
            TZFZJRow out;
            out.N = n;
            out.ZLRQQ =
                DateOf(lookups, j, "【明细行%d】的【租赁信息】-【租赁期起】不正确，请检查", n);
            out.ZLRQZ =
                DateOf(lookups, k, "【明细行%d】的【租赁信息】-【租赁期止】不正确，请检查", n);
            out.Key = ZFZJKey(out.ZLRQQ, out.ZLRQZ);
            out.CZFLX = landlord;
            out.CZFMC = e;
            out.CZFZZLX = zzlx;
            out.CZFTYSHXYDM = g;
            out.GZCS = city;
            out.FWXXDZ = Cell(sheet, H, row);
            out.ZFZLHTBH = Cell(sheet, I, row);
            // The house certificate may be left out.
            if (const std::string l = Cell(sheet, L, row); !l.empty()) {
                out.FWZSLX = lookups.FWZSLXCode(l);
                if (out.FWZSLX.empty())
                    Fail("【明细行%d】的【房屋证书类型】不是有效的证书类型，请检查", n);
            }
            out.ZSHM = Cell(sheet, M, row);
            // The lease is cut to the income year. For 2024, a lease from 2023-07-01 to 2025-06-30
            // deducts from 2024-01-01 to 2024-12-31.
            out.KCYXQQ = std::max({Jan2019(), StartOfMonth(out.ZLRQQ), yearStart});
            out.KCYXQZ = std::min({LastMonth9999(), EndOfMonth(out.ZLRQZ), EndOfYear(yearStart)});
            rows.push_back(std::move(out));
        }
    });
}

// Reads the answers in row 2, then the supported persons from row 5 and, below their heading, the
// co-supporters. A bad answer in row 2 ends the reading before any person is looked at.
TSheetRead<TSYLRRows> ReadSYLRRows(const TExcelSheetData& sheet, IZXFJKCSheetLookups& lookups,
                                   const std::string& year) {
    return Read<TSYLRRows>([&](TSYLRRows& rows) {
        const std::string c2 = Cell(sheet, C, 2), e2 = Cell(sheet, E, 2), g2 = Cell(sheet, G, 2);
        auto& header = rows.Header;
        if (c2.empty()) FailText("\r\n【是否独生子女】未填写，请检查\r\n");
        // Any filled answer other than "是" means not an only child, and then both the share mode
        // and the monthly amount are required. For an only child both may be blank, but an amount
        // typed in G2 takes precedence over the year's standard.
        const bool onlyChild = c2 == "是";
        header.DSZN = onlyChild ? lookups.OnlyChildCode() : lookups.NotOnlyChildCode();
        if (!onlyChild) {
            if (e2.empty()) FailText("\r\n【分摊方式】未填写，请检查\r\n");
            header.FTFS = lookups.FTFSCode(e2);
            if (header.FTFS.empty()) FailText("\r\n【分摊方式】不是有效的分摊方式，请检查\r\n");
            if (g2.empty()) FailText("\r\n【本年度月扣除金额】未填写，请检查\r\n");
        }
        // An only child's share mode is ignored, so the year's standard stands whatever E2 holds.
        if (!g2.empty())
            header.BNDYKCJE = SheetAmount(g2);
        else if (onlyChild)
            header.BNDYKCJE = lookups.OnlyChildElderAmount(rtl::YearOf(YearStart(year)));

        const rtl::TDateTime yearStart = YearStart(year);
        const int last = GetRowCountFromSheet(&sheet);
        const int heading = HeadingRow(sheet, 5, CoSupporterHeading);
        for (int row = 5; row <= (heading ? heading - 1 : last); ++row) {
            const std::string d = Cell(sheet, D, row);
            if (d.empty()) continue;
            const int n = row - 4;
            const std::string b = Cell(sheet, B, row), c = Cell(sheet, C, row),
                              e = Cell(sheet, E, row), f = Cell(sheet, F, row);
            std::string g = Cell(sheet, G, row);
            const std::string zzlx = lookups.ZZLXCode(c), gjdq = lookups.GJDQCode(e),
                              relation = lookups.RelationCode(f);
            if (b.empty()) Fail("【被赡养人信息】【明细行%d】的【姓名】未填写，请检查", n);
            if (c.empty()) Fail("【被赡养人信息】【明细行%d】的【身份证件类型】未填写，请检查", n);
            if (zzlx.empty())
                Fail("【被赡养人信息】【明细行%d】的【身份证件类型】不是有效的证件类型，请检查", n);
            if (e.empty()) Fail("【被赡养人信息】【明细行%d】的【国籍(地区)】未填写，请检查", n);
            if (gjdq.empty())
                Fail("【被赡养人信息】【明细行%d】的【国籍(地区)】不是有效的国籍地区，请检查", n);
            // As with children, a blank birthday is derived only from an identity card number,
            // before the check for a blank one.
            if (g.empty() && zzlx == lookups.SFZCode()) g = lookups.BirthdayFromId(d);
            if (g.empty()) Fail("【被赡养人信息】【明细行%d】的【出生日期】未填写，请检查", n);
            // Here the message quotes the relationship as typed beside the detail number, which
            // Fail cannot do, so it is formatted on the spot.
            if (relation.empty())
                FailText("\r\n" +
                         rtl::Format(
                             "【被赡养人信息】【明细行%d】的【%s】不是有效的与纳税人关系，请检查",
                             {n, f}) +
                         "\r\n");
            TSYLRRow out;
            out.N = n;
            out.Key = PersonKey(b, zzlx, d, gjdq);
            out.XM = b;
            out.ZZLX = zzlx;
            out.ZZHM = d;
            out.GJDQ = gjdq;
            out.YNSRGX = relation;
            out.CSRQ =
                DateOf(lookups, g, "【被赡养人信息】【明细行%d】的【出生日期】不正确，请检查", n);
            // Deduction starts at the age of 60, which is 720 months. Someone born on 1964-05-20
            // starts on 2024-05-20 for the year 2024; the day is kept and not moved to the start
            // of the month. Someone already 60 before the year starts on its first day.
            out.KCYXQQ = std::max({AddMonths(out.CSRQ, 720), Jan2019(), yearStart});
            rows.Supported.push_back(std::move(out));
        }
        // The co-supporter section is optional, and without its heading the list stays empty.
        if (!heading) return;
        for (int row = heading + 2; row <= last; ++row) {
            const std::string d = Cell(sheet, D, row);
            if (d.empty()) continue;
            const int n = row - heading - 1;
            const std::string b = Cell(sheet, B, row), c = Cell(sheet, C, row),
                              e = Cell(sheet, E, row);
            const std::string zzlx = lookups.ZZLXCode(c), gjdq = lookups.GJDQCode(e);
            if (b.empty()) Fail("【共同赡养人信息】【明细行%d】的【姓名】未填写，请检查", n);
            if (c.empty())
                Fail("【共同赡养人信息】【明细行%d】的【身份证件类型】未填写，请检查", n);
            if (zzlx.empty())
                Fail("【共同赡养人信息】【明细行%d】的【身份证件类型】不是有效的证件类型，请检查",
                     n);
            if (e.empty()) Fail("【共同赡养人信息】【明细行%d】的【国籍(地区)】未填写，请检查", n);
            if (gjdq.empty())
                Fail("【共同赡养人信息】【明细行%d】的【国籍(地区)】不是有效的国籍地区，请检查", n);
            // The values must follow the member order of the row type: key, name, document type,
            // number, country. The detail number is used only in messages and is not stored.
            rows.CoSupporters.push_back({PersonKey(b, zzlx, d, gjdq), b, zzlx, d, gjdq});
        }
    });
}

// Reads one patient per row from row 3 on. No year is needed because these rows get no deduction
// period here.
TSheetRead<std::vector<TDBYLRow>> ReadDBYLRows(const TExcelSheetData& sheet,
                                               IZXFJKCSheetLookups& lookups) {
    return Read<std::vector<TDBYLRow>>([&](std::vector<TDBYLRow>& rows) {
        const int last = GetRowCountFromSheet(&sheet);
        for (int row = 3; row <= last; ++row) {
            const std::string e = Cell(sheet, E, row);
            if (e.empty()) continue;
            const int n = row - 2;
            const std::string b = Cell(sheet, B, row), c = Cell(sheet, C, row),
                              d = Cell(sheet, D, row), f = Cell(sheet, F, row),
                              g = Cell(sheet, G, row), h = Cell(sheet, H, row);
            const std::string zzlx = lookups.ZZLXCode(d), gjdq = lookups.GJDQCode(f);
            if (c.empty()) Fail("【明细行%d】的【关系】未填写，请检查", n);
            if (b.empty()) Fail("【明细行%d】的【患者姓名】未填写，请检查", n);
            if (d.empty()) Fail("【明细行%d】的【身份证件类型】未填写，请检查", n);
            if (zzlx.empty()) Fail("【明细行%d】的【身份证件类型】不是有效的证件类型，请检查", n);
            if (f.empty()) Fail("【明细行%d】的【国籍(地区)】未填写，请检查", n);
            if (gjdq.empty()) Fail("【明细行%d】的【国籍(地区)】不是有效的国籍(地区)，请检查", n);
            // Both amounts must be filled in, but a typed 0 passes these checks.
            if (g.empty()) Fail("【明细行%d】的【个人负担金额】未填写，请检查", n);
            if (h.empty()) Fail("【明细行%d】的【医疗支出总金额】未填写，请检查", n);
            TDBYLRow out;
            out.N = n;
            out.Key = PersonKey(b, zzlx, e, gjdq);
            out.GX = lookups.RelationCode(c);
            out.XM = b;
            out.ZZLX = zzlx;
            out.ZZHM = e;
            out.GJDQ = gjdq;
            out.GRFDJE = SheetAmount(g);
            out.YLZCZJE = SheetAmount(h);
            rows.push_back(std::move(out));
        }
    });
}

}  // namespace deductview
