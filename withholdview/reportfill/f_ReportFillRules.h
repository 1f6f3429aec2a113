#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "viewlib/views/f_ColumnSetRules.h"
#include "viewlib/views/f_FileInUse.h"

// The rules of the report fill view and its dialogs, without windows: which item a code opens,
// the action entries, column looks and footers, page sizes and the batch-modify checks (the
// column-set choices and the file-in-use check are viewlib's).
namespace viewlib {
class TVSTColumn;
class TVSTGridViewer;
}  // namespace viewlib

namespace withholdview::reportfill {

// The income items the report fill view serves.
enum class TItemKind { None, GZXJ, GCSD, LWBC, TXQSYFSD, QNJ, NJLQ };

// The income-item codes as the dictionary gives them; the sub-codes are those the income-item
// chooser sends.
struct TItemCodes {
    std::string GZXJ = "0101", GCSD = "0500", LWBC = "0400", TXQSYFSD = "0600", QNJ = "0103",
                NJLQ = "0110";
    std::vector<std::string> LWBCSub{"0401", "0499"};
    std::vector<std::string> GCSDSub{"0501"};
    std::vector<std::string> TXQSYFSDSub{"0601"};
};

// The item of a code: compared exactly, the annuity's code without regard to case;
// None for any other code.
TItemKind ItemOfSDXM(std::string_view code, const TItemCodes& codes);

// Page sizes: typed or read back, always within 1..10000.
inline constexpr int MaxPageSize = 10000;
inline constexpr int DefaultPageSize = 1000;
inline constexpr const char* PageSizeTooLargeText = "每页最多显示10000条！";
// A typed text that is a number above 10000 is capped: true with "10000" in `capped`.
bool CapTypedPageSize(const QString& text, QString& capped);
// The page size a text stands for: 1000 when it is no number or below 1, at most 10000.
int PageSizeOf(const QString& text);
// A stored or configured size brought into 1..10000 (1000 for 0 or less).
int ClampPageSize(int size);

// The controls holding action entries.
enum class TPopOwner { Import, Export, Advance };
struct TPopEntry {
    TPopOwner Owner;
    const char* Caption;
    const char* Key;
    bool Visible;
};
// The entries in the order they are added; "M_SYYLBX" only when `canSyylbx`, and both insurance
// entries visible only for the wage and labour items.
std::vector<TPopEntry> PopEntries(bool wageOrLabour, bool canSyylbx);
// The entries a declared month disables.
std::span<const char* const> DeclaredDisabledKeys();
// The entries enabled exactly when the month has rows.
std::span<const char* const> RowsNeededKeys();

// How a column of a given ColumnType is shown: alignment 0 left, 1 right; display type of the
// grid (0 text, 1 number, 2 date, 3 yes/no).
struct TColumnLook {
    int Alignment = 0;
    int DataType = 0;
};
TColumnLook LookOf(int columnType);

// What the footer cell of a column shows.
enum class TFooterKind { None, TotalText, RowCount, Sum };
inline constexpr const char* FooterTotalText = "合计";
inline constexpr const char* FooterCountFormat = "记录数：0";
inline constexpr const char* FooterSumFormat = "#,##0.00;-#,##0.00";
// GH "合计", XM the row count; a money column (ColumnType 2 or 3) summed unless it is SSKCS,
// BQQTKC.JCFY or SL, and only when its Tag (the user's sum choice) is empty or "1".
TFooterKind FooterOf(std::string_view prop, int columnType, std::string_view tag);

// Footer cells without a summary stay empty (the grid writes "--" under them otherwise): marks
// a column's footer as such, and installs the grid's summary handler that leaves them blank.
void SetEmptyFooter(viewlib::TVSTColumn& column);
void ShowEmptyFooters(viewlib::TVSTGridViewer& grid);

// "yyyy年MM月" of a six-digit month; the text itself when it is not one.
QString MonthText(const std::string& sdyf);

// --- batch modify

// The operators: 1 "=", 2 "＋", 3 "－", 4 "×", 5 "÷"; anything else gives an empty text.
std::string OperatorText(int op);
// The captions of the operator menu ("＝ ", ...), index op - 1.
std::vector<QString> OperatorCaptions();

// Whether a grid column is offered for batch modification.
struct TEditColCandidate {
    bool Visible = true;
    QString Caption;
    bool Fixed = false;
    bool ReadOnly = false;  // not importable
    QString PropName;
    int DataType = 0;
};
bool ColumnOffered(const TEditColCandidate& c, bool isWage, bool canSyylbx);

// The value input a chosen column asks for.
struct TValueInput {
    bool OperatorFixed = true;  // only "＝"
    bool UseKCBZList = false;   // the basic deduction's list instead of the field
    bool FreeText = false;      // dates: any text
    int Decimals = 2;
    int MaxLength = 16;
    QString Value = QStringLiteral("0");
};
TValueInput InputOf(const QString& propName, const QString& caption);
// The check of "确定": empty when accepted, else the message.
QString CheckEditCol(bool columnChosen, const QString& caption, const QString& value, int op);
// Whether typing `ch` at `caret` into `text` is taken (digits, "." and control keys; at most two
// digits after the point).
bool ValueKeyAccepted(const QString& text, int caret, QChar ch);
// The basic deduction amounts offered: the dictionary's, and three more in region "54".
QStringList KCBZItems(const QString& basic, const std::string& regionCode);

// --- files of the actions

// True when the trimmed name ends with `ext` (".txt"), compared without case.
bool HasExtension(const std::string& file, const std::string& ext);
// The export file: the trimmed name with ".txt" (filter 2) or ".xls" appended unless its own
// extension is that one already.
std::string ExportFileName(const std::string& file, int filterIndex);
// False when the file exists and cannot be written, or its folder does not exist.
bool CanWriteFile(const std::string& file);

}  // namespace withholdview::reportfill
