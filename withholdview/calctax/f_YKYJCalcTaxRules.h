#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Currency.h"

// The rules of the calculation view, its detail dialogs and the declaration view, without a
// window: which tabs show, when the month downloads first, how columns and footers look, how rows
// are filtered, paged and compared, which actions a declaration record offers and how the data
// check's answer clears the flags.
namespace withholdview::calctax {

// Which detail dialog a tab's rows open.
enum class TDetailKind { Wages, Labour, Other, Bonus, Annuity };

struct TCalcTab {
    const char* Button;  // the tab control's name
    const char* Caption;
    const char* Code;  // income-item code
    const char* ColumnFile;
    TDetailKind Detail;
};

inline constexpr int TabCount = 6;
// In their order of layout: wages, labour, royalty, franchise, annual bonus, annuity.
const std::array<TCalcTab, TabCount>& CalcTabs();
// The index of the tab with this item code; -1 for none.
int TabOfCode(const std::string& code);

// Visible tabs from the items' declared counts (layout order); the wage tab also when no item
// counts anyone.
std::array<bool, TabCount> VisibleTabs(const std::array<int32_t, TabCount>& counts);
// The tab clicked first: wages, franchise, royalty, labour, annual bonus, annuity, the first of
// these that is visible; -1 when none is.
int FirstTab(const std::array<bool, TabCount>& visible);

// Previous-period figures are downloaded only for a month with wage persons, none stored yet, and
// not January (nothing earlier in the year to add up).
bool NeedsDownload(int32_t wageCount, bool downloaded, int month);

// Alignment (0 left, 1 right), compare type and data type of a grid column by its column type.
struct TColumnLook {
    bool Set = false;  // false: the column keeps its defaults
    int Alignment = 0;
    uint8_t CompareType = 0;
    uint8_t DataType = 0;
};
TColumnLook ColumnLookOf(int32_t columnType, const std::string& prop);

// Footer of a calculation column; the first matching rule wins.
struct TFooterRule {
    uint8_t Summary = 0;  // viewlib::TSummaryType
    QString Format;
    int Alignment = -1;  // -1: the footer's default
};
TFooterRule FooterRuleOf(const std::string& prop, int32_t columnType, const std::string& tag);

// Every non-empty search text occurs in its field, case and blanks as they are.
bool RowMatches(const std::string& gh, const std::string& xm, const std::string& zzhm,
                const std::string& findGH, const std::string& findXM, const std::string& findZZHM);

inline constexpr int MaxPageSize = 10000;
// The page size of the edit's text: 1 when it is no number, else held within 1..10000.
int PageSizeOf(const QString& text);
// Whether a typed page size may be stored as typed: a whole number within 1..10000.
bool PageSizeAccepted(const QString& text);

// The paging of `count` filtered rows; `page` is brought within 1..pages (1 without rows).
struct TPaging {
    int Page = 1, Pages = 0, First = 0, Count = 0;  // First: index of the page's first row
    int Rows = 0;                                   // rows on the page
    bool Prev = false, Next = false;
    QString Info, RecCount;
};
TPaging PagingOf(int count, int pageSize, int page);

// The chosen export file name, trimmed, with ".xlsx" (the format written) added unless it ends
// so in any case.
std::string ExportFileName(const std::string& chosen);

// The cell comparison of the calculation grid: work numbers and texts by the common text
// comparison, the rate and every other column by value. Negative, 0 or positive.
int CompareCalcCells(const QString& a, const QString& b, const QString& prop);

// The code the item's declaration summary is kept under ("0100" keeps it under "0101").
std::string SummaryCodeOf(const std::string& code);

// "0.00" (two decimals, no separators) and the rate as a whole percentage ("20%").
QString Amount(rtl::Currency value);
QString Rate(rtl::Currency value);

// --- declaration view

struct TActionButton {
    bool Visible = false;
    QString Caption;
    QString Tag;
};
struct TActionButtons {
    TActionButton One, Two;
};
// The actions a declaration record offers by its type, declaration, feedback and invalidation
// flags; the first matching rule wins.
TActionButtons ActionButtonsOf(int32_t sblx, int32_t sbbz, int32_t sbfkbz, int32_t zfbz);

struct TCheckFlags {
    bool WageValid = true, LaborValid = true, RoyaltyValid = true, FranchiseValid = true;
    bool BonusValid = true, AnnuityValid = true, ReportValid = true;
    bool JMSXValid = true, SYJKValid = true, SYYLValid = true;
};
// Reads the declaration manager's refusal of CanDeclare: a JSON object of messages per item.
// "wage", "labor", "Royalty", "Franchise", "qnj" and "njlq" clear their item's flag; any other
// key carrying a message clears the report's flag too, so an unknown failing check still blocks.
// The report's flag is the AND of the item flags. An empty message or one that is no JSON object
// clears the report's flag with "预扣预缴报告表校验不通过。". The lines to show are appended.
void ApplyCanDeclareRefusal(const std::string& message, TCheckFlags& flags,
                            std::vector<std::string>& lines);

}  // namespace withholdview::calctax
