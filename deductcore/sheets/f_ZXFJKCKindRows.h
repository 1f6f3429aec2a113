#pragma once

#include <optional>
#include <string>
#include <vector>

#include "deductcore/sheets/f_ZXFJKCSheetLookups.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "xlsreader/contract/ExcelRecord.h"

// Each deduction kind's sheet read into plain rows: the data test, the cells, the checks in their
// order (the first failing one ends the sheet with its message) and the derived fields. Only the
// lookups are asked; no record is touched, so any sheet text can be read safely.
namespace deductview {

inline constexpr rtl::TDateTime UnsetDate = rtl::MinDateTime;

// Whether the sheet holds data of its kind.
bool HasZNJYData(const xlsreader::TExcelSheetData& sheet);
bool HasJXJYData(const xlsreader::TExcelSheetData& sheet);
bool HasZFDKData(const xlsreader::TExcelSheetData& sheet);
bool HasZFZJData(const xlsreader::TExcelSheetData& sheet);
bool HasSYLRData(const xlsreader::TExcelSheetData& sheet);
bool HasDBYLData(const xlsreader::TExcelSheetData& sheet);

struct TZNJYRow {
    std::string Key;
    // The row's number on its sheet, as its refusals name it.
    int N = 0;
    std::string ZNXM, ZNZZLX, ZNZZHM, ZNGJDQ, SJYJD, JDGJDQ, JDXX, GX;
    rtl::TDateTime ZNCSNY = UnsetDate, SJYRQQ = UnsetDate, SJYRQZ = UnsetDate, JYZZRQ = UnsetDate;
    int FPBL = 0;
};

struct TXLJYRow {
    std::string Key;
    // The row's number on its sheet, as its refusals name it.
    int N = 0;
    rtl::TDateTime RXSJ = UnsetDate, BYSJ = UnsetDate, KCYXQQ = UnsetDate, KCYXQZ = UnsetDate;
    std::string JYJD;
};

struct TFXLJYRow {
    std::string Key;
    // The row's number on its sheet, as its refusals name it.
    int N = 0;
    std::string JXJYLX, ZSMC, ZSBH, FZJG;
    rtl::TDateTime ZSQDSJ = UnsetDate, KCYXQQ = UnsetDate, KCYXQZ = UnsetDate;
};

struct TLoanRow {
    std::string DKFS, JRJGMC, DKHTBH;
    rtl::TDateTime SCHKRQ = UnsetDate, ZHHKYF = UnsetDate, KCYXQQ = UnsetDate, KCYXQZ = UnsetDate;
    int DKQX = 0;
};

struct TZFDKHouse {
    std::string FWZLDZ_XXDZ, FWZSLX, FWZSBH;
    int JKR = 0, HQST = 0, KCBL = 100;
    std::optional<TLoanRow> GJJDK, SYDK;
};

struct TZFZJRow {
    std::string Key;
    // The row's number on its sheet, as its refusals name it.
    int N = 0;
    std::string GZCS, CZFLX, CZFMC, CZFZZLX, CZFTYSHXYDM, FWXXDZ, ZFZLHTBH, FWZSLX, ZSHM;
    rtl::TDateTime ZLRQQ = UnsetDate, ZLRQZ = UnsetDate, KCYXQQ = UnsetDate, KCYXQZ = UnsetDate;
};

struct TSYLRRow {
    std::string Key;
    // The row's number on its sheet, as its refusals name it.
    int N = 0;
    std::string XM, ZZLX, ZZHM, GJDQ, YNSRGX;
    rtl::TDateTime CSRQ = UnsetDate, KCYXQQ = UnsetDate;
};

struct TGTSYRRow {
    std::string Key;
    std::string XM, ZZLX, ZZHM, GJDQ;
};

struct TSYLRHeader {
    std::string DSZN, FTFS;
    // Not set when the sheet gives none.
    std::optional<rtl::Currency> BNDYKCJE;
};

struct TDBYLRow {
    std::string Key;
    // The row's number on its sheet, as its refusals name it.
    int N = 0;
    std::string GX, XM, ZZLX, ZZHM, GJDQ;
    rtl::Currency GRFDJE, YLZCZJE;
};

// A sheet read: the first failing check's message (CR LF framed), else the rows in sheet order.
template <class Rows>
struct TSheetRead {
    std::string Message;
    Rows Data;
    bool Ok() const { return Message.empty(); }
};

struct TJXJYRows {
    std::vector<TXLJYRow> Degrees;
    std::vector<TFXLJYRow> Qualifications;
};
struct TSYLRRows {
    TSYLRHeader Header;
    std::vector<TSYLRRow> Supported;
    std::vector<TGTSYRRow> CoSupporters;
};

// `year` is the deduction year "yyyy".
TSheetRead<std::vector<TZNJYRow>> ReadZNJYRows(const xlsreader::TExcelSheetData& sheet,
                                               IZXFJKCSheetLookups& lookups);
TSheetRead<TJXJYRows> ReadJXJYRows(const xlsreader::TExcelSheetData& sheet,
                                   IZXFJKCSheetLookups& lookups, const std::string& year);
TSheetRead<TZFDKHouse> ReadZFDKRows(const xlsreader::TExcelSheetData& sheet,
                                    IZXFJKCSheetLookups& lookups, const std::string& year);
TSheetRead<std::vector<TZFZJRow>> ReadZFZJRows(const xlsreader::TExcelSheetData& sheet,
                                               IZXFJKCSheetLookups& lookups,
                                               const std::string& year);
TSheetRead<TSYLRRows> ReadSYLRRows(const xlsreader::TExcelSheetData& sheet,
                                   IZXFJKCSheetLookups& lookups, const std::string& year);
TSheetRead<std::vector<TDBYLRow>> ReadDBYLRows(const xlsreader::TExcelSheetData& sheet,
                                               IZXFJKCSheetLookups& lookups);

// The keys that match a row with a detail the record has.
std::string ZNJYKey(std::string_view xm, std::string_view zzlx, std::string_view zzhm,
                    std::string_view gjdq, std::string_view stage);
std::string FXLJYKey(std::string_view zsbh, std::string_view fzjg);
std::string ZFZJKey(rtl::TDateTime from, rtl::TDateTime to);
// Elderly support, co-supporters and serious illness.
std::string PersonKey(std::string_view xm, std::string_view zzlx, std::string_view zzhm,
                      std::string_view gjdq);

}  // namespace deductview
