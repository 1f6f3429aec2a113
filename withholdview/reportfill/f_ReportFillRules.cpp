/*
 * Decides for the report fill view which item a code opens, how columns and footers look, which
 * page size applies and whether a batch change or an export file is acceptable. The functions work
 * from their arguments and keep no state here; the two footer functions alone touch the grid.
 * Those two work as a pair: SetEmptyFooter leaves a column an empty display format, and the
 * handler of ShowEmptyFooters reads that as the sign for a blank cell. In a batch change,
 * ColumnOffered filters the columns, InputOf shapes the value field, ValueKeyAccepted judges
 * single keys and CheckEditCol the finished text.
 */
#include "withholdview/reportfill/f_ReportFillRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#include "framework/f_DateText.h"
#include "rtl/Text.h"
#include "viewlib/grid/Columns.h"
#include "viewlib/grid/GridViewer.h"

namespace withholdview::reportfill {

// The first match wins, so a code configured under two items goes to the one tested earlier. With
// the default codes, "0499" is found among the sub-codes of LWBC and "0501" among those of GCSD.
TItemKind ItemOfSDXM(std::string_view code, const TItemCodes& codes) {
    auto in = [code](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), code) != list.end();
    };
    if (code == codes.GZXJ) return TItemKind::GZXJ;
    if (code == codes.GCSD || in(codes.GCSDSub)) return TItemKind::GCSD;
    if (code == codes.LWBC || in(codes.LWBCSub)) return TItemKind::LWBC;
    if (code == codes.TXQSYFSD || in(codes.TXQSYFSDSub)) return TItemKind::TXQSYFSD;
    if (code == codes.QNJ) return TItemKind::QNJ;
    if (!code.empty() && rtl::SameText(code, codes.NJLQ)) return TItemKind::NJLQ;
    return TItemKind::None;
}

namespace {
// A page-size text as a number; a run of digits too long for one is far above the cap.
std::optional<qlonglong> PageNumber(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok) return n;
    // The conversion fails on overflow as well as on text that is no number. Thirty nines are all
    // digits and become 10001, which both callers bring down to 10000; "12a" yields no number.
    if (!t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return qlonglong(MaxPageSize) + 1;
    return std::nullopt;
}
}  // namespace

bool CapTypedPageSize(const QString& text, QString& capped) {
    const auto n = PageNumber(text);
    if (!n || *n <= MaxPageSize) return false;
    capped = QString::number(MaxPageSize);
    return true;
}

int PageSizeOf(const QString& text) {
    const auto n = PageNumber(text);
    if (!n || *n < 1) return DefaultPageSize;
    // The minimum is taken in the wide type, before the cast, so a huge number cannot wrap into a
    // small or negative page size.
    return static_cast<int>(std::min<qlonglong>(*n, MaxPageSize));
}

int ClampPageSize(int size) {
    if (size < 1) return DefaultPageSize;
    return std::min(size, MaxPageSize);
}

std::vector<TPopEntry> PopEntries(bool wageOrLabour, bool canSyylbx) {
    using O = TPopOwner;
    std::vector<TPopEntry> entries{
        {O::Import, "导入数据", "M_ImportFile", true},
        {O::Import, "模板下载", "M_ModuleDownload", true},
        {O::Export, "导出当页", "M_ExportCurPage", true},
        {O::Export, "导出全部", "M_ExportAll", true},
        {O::Advance, "修改", "M_Modify", true},
        {O::Advance, "删除", "M_Del", true},
        {O::Advance, "自定义显示列", "M_DefCol", true},
        {O::Advance, "批量修改", "M_EditCol", true},
        {O::Advance, "商业健康保险扣除", "M_SYJKBX", wageOrLabour},
    };
    // Without canSyylbx this entry is absent, whereas a false wageOrLabour keeps it in the list
    // but hidden. A lookup by key has to allow for both. It is added here so that it stays ahead
    // of M_MonthDelete.
    if (canSyylbx) entries.push_back({O::Advance, "税延养老保险扣除", "M_SYYLBX", wageOrLabour});
    entries.push_back({O::Advance, "整月数据清除", "M_MonthDelete", true});
    return entries;
}

std::span<const char* const> DeclaredDisabledKeys() {
    static constexpr const char* keys[]{"M_ImportFile",  "M_Modify", "M_Del",   "M_EditCol",
                                        "M_MonthDelete", "M_SYJKBX", "M_SYYLBX"};
    return keys;
}

// M_Modify, M_Del, M_EditCol and M_MonthDelete also stand in DeclaredDisabledKeys, so enabling
// them because rows exist must not override a declared month.
std::span<const char* const> RowsNeededKeys() {
    static constexpr const char* keys[]{"M_Modify",      "M_Del",           "M_EditCol",
                                        "M_MonthDelete", "M_ExportCurPage", "M_ExportAll"};
    return keys;
}

TColumnLook LookOf(int columnType) {
    switch (columnType) {
        case 10:
        case 1:
        case 2:
        case 3:
            return {1, 1};
        case 6:
        case 7:
        case 8:
            return {1, 2};
        case 11:
            return {0, 3};
        default:
            return {0, 0};
    }
}

TFooterKind FooterOf(std::string_view prop, int columnType, std::string_view tag) {
    // GH and XM are settled by name before the type is looked at. For the rest, type 2 with an
    // empty tag is summed, type 2 with tag "0" is not, and type 1 has no footer value.
    if (prop == "GH") return TFooterKind::TotalText;
    if (prop == "XM") return TFooterKind::RowCount;
    if (columnType != 2 && columnType != 3) return TFooterKind::None;
    if (prop == "SSKCS" || prop == "BQQTKC.JCFY" || prop == "SL") return TFooterKind::None;
    return tag.empty() || tag == "1" ? TFooterKind::Sum : TFooterKind::None;
}

void SetEmptyFooter(viewlib::TVSTColumn& column) {
    column.GetFooterColumn()->SetSummaryType(viewlib::stCount);
    column.GetFooterColumn()->SetDisplayFormat(QString());
}

void ShowEmptyFooters(viewlib::TVSTGridViewer& grid) {
    grid.Events.OnSummary = [](viewlib::TVSTFooterColumn* foot, QVariant& value, bool& handled) {
        // Leaving without setting handled keeps the grid's own text for footers that have a
        // format.
        if (!foot->DisplayFormat().isEmpty()) return;
        value = QVariant();
        handled = true;
    };
}

QString MonthText(const std::string& sdyf) {
    const QString s = QString::fromStdString(sdyf);
    // Tests length and digits, not the range of the month: "202403" becomes "2024年03月", while
    // "2024-3" comes back unchanged.
    if (s.size() != 6 || !std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }))
        return s;
    return s.left(4) + QStringLiteral("年") + s.mid(4, 2) + QStringLiteral("月");
}

// --- batch modify

std::string OperatorText(int op) {
    // Counts from 1, while OperatorCaptions counts from 0. The equals sign here is the plain one
    // and the caption's is full-width with a space, so map by number, not by comparing texts.
    switch (op) {
        case 1:
            return "=";
        case 2:
            return "＋";
        case 3:
            return "－";
        case 4:
            return "×";
        case 5:
            return "÷";
        default:
            return {};
    }
}

std::vector<QString> OperatorCaptions() {
    return {QStringLiteral("＝ "), QStringLiteral("＋ "), QStringLiteral("－ "),
            QStringLiteral("× "), QStringLiteral("÷ ")};
}

bool ColumnOffered(const TEditColCandidate& c, bool isWage, bool canSyylbx) {
    if (!c.Visible || c.Caption.isEmpty() || c.Fixed || c.ReadOnly) return false;
    // Both JCFY names are settled before the data type test, so the wage item gets BQQTKC.JCFY
    // whatever its data type.
    if (c.PropName == QLatin1String("BQQTKC.JCFY")) return isWage;
    if (c.PropName == QLatin1String("JCFY")) return false;
    if (c.PropName == QLatin1String("BQQTKC.SYYLBX") && !canSyylbx) return false;
    return c.DataType == 1 || c.DataType == 2;
}

TValueInput InputOf(const QString& propName, const QString& caption) {
    TValueInput in;
    if (propName == QLatin1String("BQQTKC.JCFY")) {
        in.UseKCBZList = true;
        return in;
    }
    const QString c = caption.trimmed();
    // Words in the caption choose the case and the first match wins. The last branch alone frees
    // the operator; dates and whole counts can only be set with "＝". Ten characters hold a date
    // such as 2024-03-15.
    if (c.contains(QStringLiteral("日期"))) {
        in.FreeText = true;
        in.Decimals = 0;
        in.MaxLength = 10;
        in.Value.clear();
    } else if (c.contains(QStringLiteral("份数")) || c.contains(QStringLiteral("天数")) ||
               c.contains(QStringLiteral("月份"))) {
        in.Decimals = 0;
        in.MaxLength = 9;
    } else {
        in.OperatorFixed = false;
    }
    return in;
}

QString CheckEditCol(bool columnChosen, const QString& caption, const QString& value, int op) {
    if (!columnChosen) return QStringLiteral("请选择需要编辑的列！");
    const std::string v = value.trimmed().toStdString();
    // Looks for the same word as InputOf, so a column given the free date field is also checked as
    // a date. The two tests have to change together.
    if (caption.contains(QStringLiteral("日期"))) {
        try {
            framework::StrToDateTimeOf(v);
        } catch (const std::exception&) {
            return QStringLiteral("您输入的日期不符合要求，请重新输入！");
        }
        return {};
    }
    double number = 0;
    if (v.empty() || !rtl::TryStrToFloat(v, number))
        return QStringLiteral("您输入的数值不符合要求，请重新输入！");
    // Compares the parsed number, so "0" and "0.00" are both refused as divisors, while the other
    // operators accept zero.
    if (op == 5 && number == 0) return QStringLiteral("除数不能为零，请重新输入！");
    return {};
}

// With "12.34" a digit typed at caret 4 is refused, as two characters already follow the point; at
// caret 1 it is taken, because the integer part may still grow. Codes 27 and 8 are Escape and
// Backspace.
bool ValueKeyAccepted(const QString& text, int caret, QChar ch) {
    if (ch == QChar(27) || ch == QChar(8)) return true;
    if (ch != QLatin1Char('.') && !ch.isDigit()) return false;
    const int point = text.indexOf(QLatin1Char('.'));
    if (ch == QLatin1Char('.') && point >= 0) return false;
    // Two characters already after the point and the caret behind it: nothing more.
    return !(point >= 0 && caret > point && text.size() - point - 1 >= 2);
}

QStringList KCBZItems(const QString& basic, const std::string& regionCode) {
    QStringList items{basic};
    // Matches at the start only: "5401" gets the extra amounts, "1540" does not.
    if (regionCode.rfind("54", 0) == 0)
        items << QStringLiteral("7300.00") << QStringLiteral("7900.00")
              << QStringLiteral("8300.00");
    return items;
}

bool HasExtension(const std::string& file, const std::string& ext) {
    const QString name = QString::fromStdString(file).trimmed();
    return name.endsWith(QString::fromStdString(ext), Qt::CaseInsensitive);
}

std::string ExportFileName(const std::string& file, int filterIndex) {
    const std::string ext = filterIndex == 2 ? ".txt" : ".xls";
    const std::string name = QString::fromStdString(file).trimmed().toStdString();
    // Takes what follows the last point. With filter 2, "a.TXT" stays as it is and "a.xls" becomes
    // "a.xls.txt"; with filter 1, "2024.03" becomes "2024.03.xls".
    const QString suffix = QStringLiteral(".") + QFileInfo(QString::fromStdString(name)).suffix();
    if (suffix.compare(QString::fromStdString(ext), Qt::CaseInsensitive) == 0) return name;
    return name + ext;
}

bool CanWriteFile(const std::string& file) {
    const QFileInfo info(QString::fromStdString(file));
    if (!info.absoluteDir().exists()) return false;
    return !info.exists() || info.isWritable();
}

}  // namespace withholdview::reportfill
