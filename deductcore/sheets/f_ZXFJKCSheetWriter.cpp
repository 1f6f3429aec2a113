#include "deductcore/sheets/f_ZXFJKCSheetWriter.h"

#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "xlsreader/contract/ExcelRecord.h"

namespace deductview {

using namespace deductcore;

namespace {

// Columns by letter.
enum : uint32_t { A, B, C, D, E, F, G, H, I, J, K, L, M, N };

// The last row (from 1) the workbook's reading takes.
constexpr int LastReadRow = xlsreader::ReadRows;

std::string DateText(rtl::TDateTime date) {
    return date == rtl::MinDateTime || !rtl::IsValidDateTime(date)
               ? std::string()
               : rtl::FormatDateTime("yyyy-mm-dd", date);
}

std::string YesNo(bool yes) { return yes ? "是" : "否"; }

// Collects one sheet's cells; rows are spreadsheet rows (from 1).
class TSheetOut {
public:
    TSheetOut(std::vector<TSheetCellWrite>& cells, const char* sheet)
        : FCells(cells), FSheet(sheet) {}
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
    std::vector<rtl::Ref<Row>> rows;
    auto list = record.GetSBMXBs();
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        if (auto row = rtl::Query<Row>(list->GetSBMXB(i))) rows.push_back(row);
    return rows;
}

struct TOverflow {
    std::string Sheet;
};

// Rows `first` .. `last` hold `count` rows.
void Fits(const char* sheet, int first, int last, size_t count) {
    if (count > size_t(last - first + 1)) throw TOverflow{sheet};
}

void WriteZNJY(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto rows = RowsOf<IUlv_ZXFJKC_ZNJYMXB>(record);
    Fits(ZNJYSheet, 3, LastReadRow, rows.size());
    int at = 3;
    for (const auto& r : rows) {
        out.Put(A, at, std::to_string(at - 2));
        out.Put(C, at, r->GetZNXM());
        out.Put(D, at, names.NameOf(TSheetDict::ZZLX, r->GetZNZZLX()));
        out.Put(E, at, r->GetZNZZHM());
        out.Put(F, at, DateText(r->GetZNCSNY()));
        out.Put(G, at, names.NameOf(TSheetDict::GJDQ, r->GetZNGJDQ()));
        out.Put(H, at, names.NameOf(TSheetDict::ChildStage, r->GetSJYJD()));
        out.Put(I, at, DateText(r->GetSJYRQQ()));
        out.Put(J, at, DateText(r->GetSJYRQZ()));
        out.Put(K, at, DateText(r->GetJYZZRQ()));
        out.Put(L, at, names.NameOf(TSheetDict::GJDQ, r->GetJDGJDQ()));
        out.Put(M, at, r->GetJDXX());
        out.Put(N, at, std::to_string(r->GetFPBL()) + "%");
        ++at;
    }
}

void WriteJXJY(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto degrees = RowsOf<IUlv_ZXFJKC_XLJYMXB>(record);
    const auto certificates = RowsOf<IUlv_ZXFJKC_FXLJYMXB>(record);
    Fits(JXJYSheet, 4, QualificationHeadingRow - 1, degrees.size());
    Fits(JXJYSheet, QualificationHeadingRow + 2, LastReadRow, certificates.size());
    int at = 4;
    for (const auto& r : degrees) {
        out.Put(B, at, DateText(r->GetRXSJ()));
        out.Put(C, at, DateText(r->GetBYSJ()));
        out.Put(D, at, names.NameOf(TSheetDict::Degree, r->GetJYJD()));
        ++at;
    }
    at = QualificationHeadingRow + 2;
    for (const auto& r : certificates) {
        out.Put(B, at, names.NameOf(TSheetDict::JXJYLX, r->GetJXJYLX()));
        out.Put(C, at, DateText(r->GetZSQDSJ()));
        out.Put(D, at, names.QualificationName(r->GetJXJYLX(), r->GetZSMC()));
        out.Put(E, at, r->GetZSBH());
        out.Put(F, at, r->GetFZJG());
        ++at;
    }
}

void WriteZFDK(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto houses = RowsOf<IUlv_ZXFJKC_ZFDKZCMXB>(record);
    if (houses.empty()) return;
    // The sheet holds one house; the record has one.
    if (houses.size() > 1) throw TOverflow{ZFDKSheet};
    const auto& house = houses.front();
    out.Put(C, 2, house->GetFWZLDZ_XXDZ());
    out.Put(B, 3, YesNo(house->GetJKR() == 1));
    out.Put(D, 3, names.NameOf(TSheetDict::FWZSLX, house->GetFWZSLX()));
    out.Put(F, 3, house->GetFWZSBH());
    out.Put(H, 3, YesNo(house->GetHQST() == 1));
    int at = 5;
    for (const auto& loan : {house->GetGJJDKItem(), house->GetSYDKItem()}) {
        if (!loan || loan->GetDKFS().empty()) continue;
        out.Put(B, at, names.NameOf(TSheetDict::DKFS, loan->GetDKFS()));
        out.Put(D, at, loan->GetJRJGMC());
        out.Put(E, at, loan->GetDKHTBH());
        out.Put(F, at, DateText(loan->GetSCHKRQ()));
        out.Put(H, at, std::to_string(loan->GetDKQX()));
        ++at;
    }
}

void WriteZFZJ(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto rows = RowsOf<IUlv_ZXFJKC_ZFZJZCMXB>(record);
    Fits(ZFZJSheet, 4, LastReadRow, rows.size());
    int at = 4;
    for (const auto& r : rows) {
        out.Put(A, at, std::to_string(at - 3));
        out.Put(C, at, names.NameOf(TSheetDict::WorkCity, r->GetGZCS()));
        out.Put(D, at, names.NameOf(TSheetDict::CZFLX, r->GetCZFLX()));
        out.Put(E, at, r->GetCZFMC());
        out.Put(F, at, names.NameOf(TSheetDict::ZZLX, r->GetCZFZZLX()));
        out.Put(G, at, r->GetCZFTYSHXYDM());
        out.Put(H, at, r->GetFWXXDZ());
        out.Put(I, at, r->GetZFZLHTBH());
        out.Put(J, at, DateText(r->GetZLRQQ()));
        out.Put(K, at, DateText(r->GetZLRQZ()));
        ++at;
    }
}

void WriteSYLR(IUlv_ZXFJKC_SBZB& base, IZXFJKCSheetLookups& lookups, IZXFJKCSheetNames& names,
               TSheetOut out) {
    auto record = rtl::Query<IUlv_ZXFJKC_SYLRZB>(&base);
    if (!record) return;
    const auto rows = RowsOf<IUlv_ZXFJKC_SYLRMXB>(base);
    auto supporters = record->GetGTSYRs();
    const int32_t coCount = supporters ? supporters->GetCount() : 0;
    Fits(SYLRSheet, 5, CoSupporterHeadingRow - 1, rows.size());
    Fits(SYLRSheet, CoSupporterHeadingRow + 2, LastReadRow, size_t(coCount));
    const bool onlyChild = record->GetDSZN() == lookups.OnlyChildCode();
    out.Put(C, 2, YesNo(onlyChild));
    if (!onlyChild) out.Put(E, 2, names.NameOf(TSheetDict::FTFS, record->GetFTFS()));
    out.Put(G, 2, record->GetBNDYKCJE().ToString(2));
    int at = 5;
    for (const auto& r : rows) {
        out.Put(B, at, r->GetXM());
        out.Put(C, at, names.NameOf(TSheetDict::ZZLX, r->GetZZLX()));
        out.Put(D, at, r->GetZZHM());
        out.Put(E, at, names.NameOf(TSheetDict::GJDQ, r->GetGJDQ()));
        out.Put(F, at, names.NameOf(TSheetDict::Relation, r->GetYNSRGX()));
        out.Put(G, at, DateText(r->GetCSRQ()));
        ++at;
    }
    at = CoSupporterHeadingRow + 2;
    for (int32_t i = 0; i < coCount; ++i) {
        auto r = supporters->GetGTSYR(i);
        if (!r) continue;
        out.Put(B, at, r->GetXM());
        out.Put(C, at, names.NameOf(TSheetDict::ZZLX, r->GetZZLX()));
        out.Put(D, at, r->GetZZHM());
        out.Put(E, at, names.NameOf(TSheetDict::GJDQ, r->GetGJDQ()));
        ++at;
    }
}

void WriteDBYL(IUlv_ZXFJKC_SBZB& record, IZXFJKCSheetNames& names, TSheetOut out) {
    const auto rows = RowsOf<IUlv_ZXFJKC_DBYLMXB>(record);
    Fits(DBYLSheet, 3, LastReadRow, rows.size());
    int at = 3;
    for (const auto& r : rows) {
        out.Put(B, at, r->GetXM());
        out.Put(C, at, names.NameOf(TSheetDict::Relation, r->GetGX()));
        out.Put(D, at, names.NameOf(TSheetDict::ZZLX, r->GetZZLX()));
        out.Put(E, at, r->GetZZHM());
        out.Put(F, at, names.NameOf(TSheetDict::GJDQ, r->GetGJDQ()));
        out.Put(G, at, r->GetGRFDJE().ToString(2));
        out.Put(H, at, r->GetYLZCZJE().ToString(2));
        ++at;
    }
}

}  // namespace

bool PersonWorkbookCells(const std::string& year, const std::vector<TKindRecord>& records,
                         IZXFJKCSheetLookups& lookups, IZXFJKCSheetNames& names,
                         std::vector<TSheetCellWrite>& cells, std::string& error) {
    cells.clear();
    if (records.empty() || !records.front().Record) {
        error = "没有可导出的专项附加扣除信息。";
        return false;
    }
    IUlv_ZXFJKC_SBZB& first = *records.front().Record;
    TSheetOut front(cells, FrontPageSheet);
    front.Put(D, 1, year);
    front.Put(B, 2, first.GetXM());
    front.Put(D, 2, names.NameOf(TSheetDict::ZZLX, first.GetZZLX()));
    front.Put(J, 2, first.GetZZHM());
    // The spouse as the first record that names one holds it.
    bool spouse = false;
    for (const auto& [kind, record] : records) {
        if (!record || record->GetPOZZHM().empty()) continue;
        front.Put(D, 6, "有");
        front.Put(D, 7, names.NameOf(TSheetDict::ZZLX, record->GetPOZZLX()));
        front.Put(J, 6, record->GetPOXM());
        front.Put(J, 7, record->GetPOZZHM());
        spouse = true;
        break;
    }
    if (!spouse) front.Put(D, 6, "无");
    try {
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
        cells.clear();
        error = rtl::Format("【%s】的【%s】明细行超出模板可容纳的行数，无法导出。",
                            {first.GetXM(), overflow.Sheet});
        return false;
    }
    return true;
}

}  // namespace deductview
