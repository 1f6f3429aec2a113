#pragma once

// What the roads through the real host read and work out in the withholding views: the month's
// tax worked by hand from the cumulative rate table, the figures of a grid by column caption, and
// the months a company declared before this client, told to the demo tax server.
#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>
#include <string>

#include <gtest/gtest.h>

#include "../EmbeddedServer.h"
#include "RoadDialogs.h"
#include "svclib/HttpClient.h"
#include "testing/QtTyping.h"

namespace host::qttest::figures {

// The cumulative withholding rate table of 2019: up to a cumulative taxable income (yuan), the rate (%)
// and the quick deduction (yuan).
struct TBracket {
    int64_t Upto, Rate, Quick;
};
inline constexpr TBracket Brackets[] = {
    {36000, 3, 0},       {144000, 10, 2520},  {300000, 20, 16920},       {420000, 25, 31920},
    {660000, 30, 52920}, {960000, 35, 85920}, {INT64_MAX / 100, 45, 181920}};
inline constexpr int64_t BasicDeduction = 500000;  // a month, in cents

inline const TBracket& BracketOf(int64_t taxable) {
    for (const TBracket& b : Brackets)
        if (taxable <= b.Upto * 100) return b;
    return Brackets[std::size(Brackets) - 1];
}

inline int64_t CumulativeTax(int64_t taxable) {
    if (taxable <= 0) return 0;
    const TBracket& b = BracketOf(taxable);
    return (taxable * b.Rate + 50) / 100 - b.Quick * 100;
}

// What the calculation must give for a person's income month (cumulative withholding): the
// income less 5000 a month, the special and the special additional deductions, at the rate
// table, less the tax withheld earlier. Amounts in cents, the rate in per cent.
struct TWorkedTax {
    int64_t SRE, JCFY, ZXKC, ZXFJKC, YNSSDE, Rate, Quick, YNSE, YKJSE, YBTSE;
    bool operator==(const TWorkedTax&) const = default;
};
inline TWorkedTax WorkTax(int64_t income, int months, int64_t special, int64_t additional,
                          int64_t withheld) {
    TWorkedTax t{};
    t.SRE = income;
    t.JCFY = months * BasicDeduction;
    t.ZXKC = special;
    t.ZXFJKC = additional;
    t.YNSSDE = std::max<int64_t>(0, t.SRE - t.JCFY - t.ZXKC - t.ZXFJKC);
    t.Rate = t.YNSSDE > 0 ? BracketOf(t.YNSSDE).Rate : 0;
    t.Quick = t.YNSSDE > 0 ? BracketOf(t.YNSSDE).Quick * 100 : 0;
    t.YNSE = CumulativeTax(t.YNSSDE);
    t.YKJSE = withheld;
    t.YBTSE = t.YNSE - t.YKJSE;
    return t;
}

inline std::string Yuan(int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "",
                  static_cast<long long>(std::llabs(cents) / 100),
                  static_cast<long long>(std::llabs(cents) % 100));
    return text;
}

// The tax authority keeps a declaration of a month made before this client, through the demo
// server's test entry as the demo run loads one; false with the reason when refused.
inline bool DeclaredElsewhere(const TEmbeddedServer& server, const std::string& body,
                              std::string& answer) {
    auto client = rtl::MakeRef<svclib::THttpClient>();
    client->SetCAFile(server.CertificateFile());
    const bool ok = client->PostData(server.BaseUrl() + "/taxsim/declared", body, answer);
    if (!ok) answer += client->GetLastErrorText();
    return ok && answer.find("SUCCESS") != std::string::npos;
}

// Clicks the button captioned `caption`; false when there is none.
inline bool ClickCaption(QWidget* parent, const QString& caption) {
    for (auto* b : parent->findChildren<QPushButton*>())
        if (b->text() == caption && b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    ADD_FAILURE() << caption.toStdString();
    return false;
}

// The month's wage report has no rows yet: the clerk lets the wizard make a zero row for each
// person.
inline void ExpectZeroWageWizard(TDialogWatch& dialogs) {
    dialogs.Expect("还没有生成过正常工资薪金明细数据",
                   [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    dialogs.Expect("|正常工资薪金所得|", [](QWidget* d) {
        QRadioButton* zero = nullptr;
        for (auto* b : d->findChildren<QRadioButton*>())
            if (b->text().contains(QStringLiteral("生成零工资记录"))) zero = b;
        ASSERT_NE(zero, nullptr);
        QTest::mouseClick(zero, Qt::LeftButton);
        if (!ClickCaption(d, QStringLiteral("立即生成数据"))) Reject(d);
    });
}

// The rows of the grid of `view` that has a column captioned `key`: per value of that column,
// the texts of the row's cells by column caption.
using TGridRows = std::map<std::string, std::map<std::string, std::string>>;
inline TGridRows GridRows(QWidget* view, const QString& key) {
    TGridRows rows;
    const QAbstractItemModel* shown = nullptr;
    int keyColumn = -1;
    for (auto* tree : view->findChildren<QTreeView*>()) {
        const QAbstractItemModel* model = tree->model();
        if (!model || (shown && model->rowCount() <= shown->rowCount())) continue;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == key) {
                shown = model;
                keyColumn = c;
            }
    }
    if (!shown) return rows;
    for (int r = 0; r < shown->rowCount(); ++r) {
        auto& row = rows[shown->index(r, keyColumn).data().toString().toStdString()];
        for (int c = 0; c < shown->columnCount(); ++c)
            row[shown->headerData(c, Qt::Horizontal).toString().toStdString()] =
                shown->index(r, c).data().toString().toStdString();
    }
    return rows;
}

// The calculation grid's row of `name` (rows by 姓名) shows the worked figures.
inline void ExpectTaxRow(const TGridRows& rows, const std::string& name, const TWorkedTax& t) {
    const auto row = rows.find(name);
    if (row == rows.end()) {
        ADD_FAILURE() << name << " has no row";
        return;
    }
    const std::pair<std::string, std::string> cells[] = {
        {"累计收入额", Yuan(t.SRE)},
        {"累计减除费用", Yuan(t.JCFY)},
        {"累计专项扣除", Yuan(t.ZXKC)},
        {"累计专项附加扣除合计", Yuan(t.ZXFJKC)},
        {"累计应纳税所得额", Yuan(t.YNSSDE)},
        {"税率/预扣率", std::to_string(t.Rate) + "%"},
        {"速算扣除数", Yuan(t.Quick)},
        {"累计应纳税额", Yuan(t.YNSE)},
        {"累计已预缴税额", Yuan(t.YKJSE)},
        {"应补(退)税额", Yuan(t.YBTSE)}};
    for (const auto& [caption, figure] : cells) {
        const auto cell = row->second.find(caption);
        EXPECT_EQ(cell == row->second.end() ? "<no column>" : cell->second, figure)
            << name << " " << caption;
    }
}

// The attention texts beside the main view's step captions, "" when none asks for work.
inline std::string Attention(QWidget* main) {
    std::string texts;
    for (const char* step : {"btnTXBB", "btnTaxCalc", "btnTXFB", "btnSBBBS"})
        if (auto* b = Child<QWidget>(main, step)) texts += b->property("textEx").toString().toStdString();
    return texts;
}

// The visible widget of type T named `name` under `parent`: views of a step are made anew.
template <class T>
inline T* VisibleChild(QWidget* parent, const char* name) {
    if (!parent) return nullptr;
    for (T* w : parent->findChildren<T*>(QString::fromUtf8(name)))
        if (w->isVisible()) return w;
    return nullptr;
}

inline int ColumnCaptioned(const QAbstractItemModel& model, const QString& caption) {
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal).toString() == caption) return c;
    ADD_FAILURE() << caption.toStdString();
    return -1;
}

inline int RowWith(const QAbstractItemModel& model, int column, const QString& text) {
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, column).data().toString() == text) return r;
    ADD_FAILURE() << text.toStdString();
    return -1;
}

// Clicks a cell of a grid as a user does (scrolled into view first) and answers the cell
// editor it opens, nullptr when none did.
inline QLineEdit* ClickCell(QTreeView* grid, const QModelIndex& cell) {
    grid->scrollTo(cell);
    QApplication::processEvents();
    const QRect rect = grid->visualRect(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    QApplication::processEvents();
    for (auto* edit : grid->viewport()->findChildren<QLineEdit*>())
        if (edit->isVisible() &&
            QRect(edit->mapTo(grid->viewport(), QPoint(0, 0)), edit->size()).contains(rect.center()))
            return edit;
    return nullptr;
}

// Types an amount over a cell of the report fill; `end` ends the edit with Enter. The cell's
// editor, nullptr when none opened.
inline QLineEdit* TypeAmount(QTreeView* grid, int row, int column, int64_t cents,
                             bool end = true) {
    QLineEdit* edit = ClickCell(grid, grid->model()->index(row, column));
    EXPECT_NE(edit, nullptr) << "column " << column;
    if (!edit) return nullptr;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    testsupport::TypeAsUser(edit, QString::fromStdString(Yuan(cents)));
    if (end) QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    return edit;
}

// Whether a page's grids show a row of the person.
inline bool Lists(QWidget* view, const char* name) {
    for (QTreeView* tree : view->findChildren<QTreeView*>()) {
        const QAbstractItemModel* model = tree->model();
        for (int r = 0; model && r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString() == QString::fromUtf8(name)) return true;
    }
    return false;
}

// A cell's amount as shown, without the thousands separators.
inline std::string CellAmount(const QAbstractItemModel& model, int row, int column) {
    return model.index(row, column).data().toString().remove(QLatin1Char(',')).toStdString();
}

// The calculation view of the main view `main` once every person's 应补(退)税额 is the worked one
// (a stale grid of the last calculation shows other figures), by name; the view as it stands
// after 20 seconds otherwise, for the checks to name what is wrong.
inline QWidget* CalculatedView(QWidget* main, const std::map<std::string, TWorkedTax>& worked) {
    QWidget* calc = nullptr;
    WaitFor([&] {
        calc = VisibleChild<QWidget>(main, "frm_YKYJCalcTax");
        if (!calc) return false;
        const TGridRows rows = GridRows(calc, QStringLiteral("姓名"));
        for (const auto& [name, t] : worked) {
            const auto row = rows.find(name);
            if (row == rows.end() || !row->second.count("应补(退)税额") ||
                row->second.at("应补(退)税额") != Yuan(t.YBTSE))
                return false;
        }
        return true;
    }, 20000);
    return calc;
}

}  // namespace host::qttest::figures
