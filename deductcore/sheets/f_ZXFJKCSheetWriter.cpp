/*
 * Turns one person's deduction records into a flat list of cell writes for the template workbook.
 * PersonWorkbookCells writes the front page first and then picks a writer for each record by its
 * kind. The writers pull the details of one row type out of the record, check that they fit the
 * sheet's rows, and append texts to the caller's vector through a TSheetOut. A record with too
 * many rows throws TOverflow, which PersonWorkbookCells catches to drop the cells gathered so far,
 * so the caller gets either the whole workbook or a message.
 */
#include "deductcore/sheets/f_ZXFJKCSheetWriter.h"

#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "xlsreader/contract/ExcelRecord.h"

namespace deductview {

using namespace deductcore;

namespace {

// Columns by letter.
enum : uint32_t {
    ColA,
    ColB,
    ColC,
    ColD,
    ColE,
    ColF,
    ColG,
    ColH,
    ColI,
    ColJ,
    ColK,
    ColL,
    ColM,
    ColN
};

// The last row (from 1) the workbook's reading takes.
constexpr int LastReadRow = xlsreader::ReadRows;

// An unset date (MinDateTime) or an invalid one gives empty text, which Put then skips, so the
// cell stays unwritten instead of showing a placeholder date.
std::string DateText(rtl::TDateTime date) {
    return date == rtl::MinDateTime || !rtl::IsValidDateTime(date)
               ? std::string()
               : rtl::FormatDateTime("yyyy-mm-dd", date);
}

std::string YesNo(bool yes) { return yes ? "是" : "否"; }

// Collects one sheet's cells; rows are spreadsheet rows (from 1).
class TSheetOut {
public:
    // Holds a reference to the caller's vector and a bare pointer to the sheet name, so both must
    // outlive it. Copies passed by value still append to the same vector.
    TSheetOut(std::vector<TSheetCellWrite>& cells, const char* sheet)
        : FCells(cells), FSheet(sheet) {}
    // Rows come in from 1 and are stored from 0, while columns already count from 0: Put(ColD, 1,
    // year) stores column 3, row 0. A row below 1 would wrap round in the unsigned type. Empty
    // text adds no cell.
    void Put(uint32_t column, int row, std::string text) {
        if (!text.empty()) FCells.push_back({FSheet, column, uint32_t(row - 1), std::move(text)});
    }

private:
    std::vector<TSheetCellWrite>& FCells;
    const char* FSheet;
};

// The rows of `list` offering `Row`, in list order.
template <class Row>
std::vector<rtl::Ref<Row>> RowsOf(IUlv_ZXFJKC_SBZB& record) {
    // Details that do not offer the wanted interface are left out, so a list that mixes two row
    // types can be read once for each. A null list gives an empty result.
    std::vector<rtl::Ref<Row>> rows;
    auto list = record.GetSBMXBs();
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        if (auto row = rtl::Query<Row>(list->GetSBMXB(i))) rows.push_back(row);
    return rows;
}

// Thrown by the writers and caught by its own type in PersonWorkbookCells. It does not derive from
// std::exception, so a handler for that would not see it.
struct TOverflow {
    std::string Sheet;
};

// Rows `first` .. `last` hold `count` rows.
void Fits(const char* sheet, int first, int last, size_t count) {
    // Both ends count: rows 4 to 9 hold six, and a seventh throws. `last` must not lie more than
    // one below `first`, or the conversion to size_t would turn a negative room into a huge one.
    if (count > size_t(last - first + 1)) throw TOverflow{sheet};
}

void WriteZNJY(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto rows = RowsOf<IUlv_ZXFJKC_ZNJYMXB>(record);
    // The check comes before the first Put, with data starting on row 3; if the last row read is
    // 20, there is room for 18 children.
    Fits(ZNJYSheet, 3, LastReadRow, rows.size());
    int at = 3;
    for (const auto& r : rows) {
        // The running number follows from the row: row 3 gets 1, row 4 gets 2.
        out.Put(ColA, at, std::to_string(at - 2));
        out.Put(ColB, at, names.NameOf(TSheetDict::Relation, r->GetGX()));
        out.Put(ColC, at, r->GetZNXM());
        out.Put(ColD, at, names.NameOf(TSheetDict::ZZLX, r->GetZNZZLX()));
        out.Put(ColE, at, r->GetZNZZHM());
        out.Put(ColF, at, DateText(r->GetZNCSNY()));
        out.Put(ColG, at, names.NameOf(TSheetDict::GJDQ, r->GetZNGJDQ()));
        out.Put(ColH, at, names.NameOf(TSheetDict::ChildStage, r->GetSJYJD()));
        out.Put(ColI, at, DateText(r->GetSJYRQQ()));
        out.Put(ColJ, at, DateText(r->GetSJYRQZ()));
        out.Put(ColK, at, DateText(r->GetJYZZRQ()));
        out.Put(ColL, at, names.NameOf(TSheetDict::GJDQ, r->GetJDGJDQ()));
        out.Put(ColM, at, r->GetJDXX());
        // The share is stored as a percentage already, so the sign is added without scaling.
        out.Put(ColN, at, std::to_string(r->GetFPBL()) + "%");
        ++at;
    }
}

void WriteJXJY(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto degrees = RowsOf<IUlv_ZXFJKC_XLJYMXB>(record);
    const auto certificates = RowsOf<IUlv_ZXFJKC_FXLJYMXB>(record);
    // Two lists share this sheet. With the second heading on row 10, degrees have rows 4 to 9 and
    // certificates start on row 12, so an unchecked seventh degree would overwrite the heading.
    Fits(JXJYSheet, 4, QualificationHeadingRow - 1, degrees.size());
    Fits(JXJYSheet, QualificationHeadingRow + 2, LastReadRow, certificates.size());
    int at = 4;
    for (const auto& r : degrees) {
        out.Put(ColB, at, DateText(r->GetRXSJ()));
        out.Put(ColC, at, DateText(r->GetBYSJ()));
        out.Put(ColD, at, names.NameOf(TSheetDict::Degree, r->GetJYJD()));
        ++at;
    }
    // The second part starts at its fixed row however few degrees came before.
    at = QualificationHeadingRow + 2;
    for (const auto& r : certificates) {
        out.Put(ColB, at, names.NameOf(TSheetDict::JXJYLX, r->GetJXJYLX()));
        out.Put(ColC, at, DateText(r->GetZSQDSJ()));
        // The name is looked up by kind and code together, so the detail's own kind has to go with
        // its code.
        out.Put(ColD, at, names.QualificationName(r->GetJXJYLX(), r->GetZSMC()));
        out.Put(ColE, at, r->GetZSBH());
        out.Put(ColF, at, r->GetFZJG());
        ++at;
    }
}

void WriteZFDK(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto houses = RowsOf<IUlv_ZXFJKC_ZFDKZCMXB>(record);
    if (houses.empty()) return;
    // The sheet holds one house; the record has one.
    if (houses.size() > 1) throw TOverflow{ZFDKSheet};
    const auto& house = houses.front();
    out.Put(ColC, 2, house->GetFWZLDZ_XXDZ());
    // A value of 1 is written as yes; other values, an unset one included, come out as no.
    out.Put(ColB, 3, YesNo(house->GetJKR() == 1));
    out.Put(ColD, 3, names.NameOf(TSheetDict::FWZSLX, house->GetFWZSLX()));
    out.Put(ColF, 3, house->GetFWZSBH());
    out.Put(ColH, 3, YesNo(house->GetHQST() == 1));
    // Row 5 goes to the first loan that has a DKFS code, and `at` moves on only after a loan is
    // written. With both loans they take rows 5 and 6; a lone SYDK loan takes row 5.
    int at = 5;
    for (const auto& loan : {house->GetGJJDKItem(), house->GetSYDKItem()}) {
        if (!loan || loan->GetDKFS().empty()) continue;
        out.Put(ColB, at, names.NameOf(TSheetDict::DKFS, loan->GetDKFS()));
        out.Put(ColD, at, loan->GetJRJGMC());
        out.Put(ColE, at, loan->GetDKHTBH());
        out.Put(ColF, at, DateText(loan->GetSCHKRQ()));
        out.Put(ColH, at, std::to_string(loan->GetDKQX()));
        ++at;
    }
}

void WriteZFZJ(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto rows = RowsOf<IUlv_ZXFJKC_ZFZJZCMXB>(record);
    // Data starts on row 4 here, so the number in column A is the row less 3.
    Fits(ZFZJSheet, 4, LastReadRow, rows.size());
    int at = 4;
    for (const auto& r : rows) {
        out.Put(ColA, at, std::to_string(at - 3));
        out.Put(ColC, at, names.NameOf(TSheetDict::WorkCity, r->GetGZCS()));
        out.Put(ColD, at, names.NameOf(TSheetDict::CZFLX, r->GetCZFLX()));
        out.Put(ColE, at, r->GetCZFMC());
        out.Put(ColF, at, names.NameOf(TSheetDict::ZZLX, r->GetCZFZZLX()));
        out.Put(ColG, at, r->GetCZFTYSHXYDM());
        out.Put(ColH, at, r->GetFWXXDZ());
        out.Put(ColI, at, r->GetZFZLHTBH());
        out.Put(ColJ, at, DateText(r->GetZLRQQ()));
        out.Put(ColK, at, DateText(r->GetZLRQZ()));
        out.Put(ColL, at, names.NameOf(TSheetDict::FWZSLX, r->GetFWZSLX()));
        out.Put(ColM, at, r->GetZSHM());
        ++at;
    }
}

void WriteSYLR(IUlv_ZXFJKC_SBZB& base, IZXFJKCSheetLookups& lookups, IZXFJKCSheetNames& names,
               TSheetOut out) {
    // The header fields and co-supporters come from the kind's own interface, while the detail
    // rows are read through the base one. A record without that interface writes nothing.
    auto record = rtl::Query<IUlv_ZXFJKC_SYLRZB>(&base);
    if (!record) return;
    const auto rows = RowsOf<IUlv_ZXFJKC_SYLRMXB>(base);
    auto supporters = record->GetGTSYRs();
    // A null list counts as zero, which also keeps the loop further down from touching it.
    const int32_t coCount = supporters ? supporters->GetCount() : 0;
    // With the co-supporter heading on row 12, supported persons have rows 5 to 11, seven in all,
    // and co-supporters start on row 14.
    Fits(SYLRSheet, 5, CoSupporterHeadingRow - 1, rows.size());
    Fits(SYLRSheet, CoSupporterHeadingRow + 2, LastReadRow, size_t(coCount));
    const bool onlyChild = record->GetDSZN() == lookups.OnlyChildCode();
    out.Put(ColC, 2, YesNo(onlyChild));
    // The way of sharing is written just for someone who is not an only child; otherwise E2 is
    // left alone.
    if (!onlyChild) out.Put(ColE, 2, names.NameOf(TSheetDict::FTFS, record->GetFTFS()));
    out.Put(ColG, 2, record->GetBNDYKCJE().ToString(2));
    int at = 5;
    for (const auto& r : rows) {
        out.Put(ColB, at, r->GetXM());
        out.Put(ColC, at, names.NameOf(TSheetDict::ZZLX, r->GetZZLX()));
        out.Put(ColD, at, r->GetZZHM());
        out.Put(ColE, at, names.NameOf(TSheetDict::GJDQ, r->GetGJDQ()));
        out.Put(ColF, at, names.NameOf(TSheetDict::Relation, r->GetYNSRGX()));
        out.Put(ColG, at, DateText(r->GetCSRQ()));
        ++at;
    }
    at = CoSupporterHeadingRow + 2;
    for (int32_t i = 0; i < coCount; ++i) {
        auto r = supporters->GetGTSYR(i);
        // A null entry is passed over without moving `at`, so it leaves no gap between the rows.
        if (!r) continue;
        out.Put(ColB, at, r->GetXM());
        out.Put(ColC, at, names.NameOf(TSheetDict::ZZLX, r->GetZZLX()));
        out.Put(ColD, at, r->GetZZHM());
        out.Put(ColE, at, names.NameOf(TSheetDict::GJDQ, r->GetGJDQ()));
        ++at;
    }
}

void WriteDBYL(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto rows = RowsOf<IUlv_ZXFJKC_DBYLMXB>(record);
    // Same bounds as the children's sheet: the first person goes on row 3.
    Fits(DBYLSheet, 3, LastReadRow, rows.size());
    int at = 3;
    for (const auto& r : rows) {
        out.Put(ColB, at, r->GetXM());
        out.Put(ColC, at, names.NameOf(TSheetDict::Relation, r->GetGX()));
        out.Put(ColD, at, names.NameOf(TSheetDict::ZZLX, r->GetZZLX()));
        out.Put(ColE, at, r->GetZZHM());
        out.Put(ColF, at, names.NameOf(TSheetDict::GJDQ, r->GetGJDQ()));
        out.Put(ColG, at, r->GetGRFDJE().ToString(2));
        out.Put(ColH, at, r->GetYLZCZJE().ToString(2));
        ++at;
    }
}

}  // namespace

bool PersonWorkbookCells(const std::string& year, const std::vector<TKindRecord>& records,
                         IZXFJKCSheetLookups& lookups, IZXFJKCSheetNames& names,
                         std::vector<TSheetCellWrite>& cells, std::string& error) {
    cells.clear();
    // The first record supplies the person for the front page, so it must be present; a null
    // record later in the list is merely skipped.
    if (records.empty() || !records.front().Record) {
        error = "没有可导出的专项附加扣除信息。";
        return false;
    }
    IUlv_ZXFJKC_SBZB& first = *records.front().Record;
    TSheetOut front(cells, FrontPageSheet);
    front.Put(ColD, 1, year);
    front.Put(ColB, 2, first.GetXM());
    front.Put(ColD, 2, names.NameOf(TSheetDict::ZZLX, first.GetZZLX()));
    front.Put(ColJ, 2, first.GetZZHM());
    // The spouse as the first record that names one holds it.
    bool spouse = false;
    // The search stops at the first record with a spouse number; spouses in later records are not
    // compared with it.
    for (const auto& [kind, record] : records) {
        if (!record || record->GetPOZZHM().empty()) continue;
        front.Put(ColD, 6, "有");
        front.Put(ColD, 7, names.NameOf(TSheetDict::ZZLX, record->GetPOZZLX()));
        front.Put(ColJ, 6, record->GetPOXM());
        front.Put(ColJ, 7, record->GetPOZZHM());
        spouse = true;
        break;
    }
    // GetNsrItemFromSheet looks for 有 in D6, so this other word reads back as having no spouse.
    if (!spouse) front.Put(ColD, 6, "无");
    try {
        // Each writer starts at its sheet's fixed first row, so the list should hold at most one
        // record of a kind; a second would land on the same cells.
        for (const auto& [kind, record] : records) {
            if (!record) continue;
            switch (kind) {
                case TZXFJKCKind::ZNJY: WriteZNJY(*record, names, {cells, ZNJYSheet}); break;
                case TZXFJKCKind::JXJY: WriteJXJY(*record, names, {cells, JXJYSheet}); break;
                case TZXFJKCKind::ZFDK: WriteZFDK(*record, names, {cells, ZFDKSheet}); break;
                case TZXFJKCKind::ZFZJ: WriteZFZJ(*record, names, {cells, ZFZJSheet}); break;
                case TZXFJKCKind::SYLR:
                    WriteSYLR(*record, lookups, names, {cells, SYLRSheet});
                    break;
                case TZXFJKCKind::DBYL: WriteDBYL(*record, names, {cells, DBYLSheet}); break;
            }
        }
    } catch (const TOverflow& overflow) {
        // Earlier sheets and the front page go too, so a caller never holds part of a workbook
        // after false.
        cells.clear();
        error = rtl::Format("【%s】的【%s】明细行超出模板可容纳的行数，无法导出。",
                            {first.GetXM(), overflow.Sheet});
        return false;
    }
    return true;
}

}  // namespace deductview
