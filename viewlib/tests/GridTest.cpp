/*
 * Checks a grid viewer from the reading and writing of row properties up to the pixels it paints.
 * Tests with a widget use a fixture that owns a parent and a viewer on it. Columns are added and
 * built, then rows are put into DataList and refreshed between BeginUpdate and EndUpdate. After
 * that a test acts through the model, the viewer's calls or simulated mouse and key input, and
 * compares what the model, the footer or the screen shows. The footer summary tests need no widget
 * and calculate directly over a row list, a column list and a value object. Tests that click cells
 * or sample pixels first show the parent.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QStringList>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QTreeView>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>
#include <optional>

#include "rtl/Exceptions.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FontLeakSuppression.h"
#include "viewlib/tests/FooterTexts.h"
#include "viewlib/tests/HeaderCaptions.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/grid/Values.h"
#include "viewlib/tests/GridRows.h"
#include "viewlib/tests/QtTestApp.h"

namespace viewlib {
namespace {

using gridtest::MakeRow;
using gridtest::TRow;

// A parent, a grid on it and one column per property name given.
struct GridFixture {
    // The grid is constructed with this widget's address, so parent has to stay declared before
    // it. Members are destroyed in reverse order, which also takes the grid down while its parent
    // still exists.
    QWidget parent;
    TVSTGridViewer grid{&parent};

    // Every column gets its property name as caption and a width of 90, so a test can work out
    // what fits: eight columns need 720 pixels. An empty list is allowed and gives a grid without
    // columns.
    explicit GridFixture(std::initializer_list<const char*> props) {
        parent.resize(600, 300);
        for (const char* p : props) {
            TVSTColumn* c = grid.Columns.Add();
            c->SetPropName(QString::fromLatin1(p));
            c->SetCaption(QString::fromLatin1(p));
            c->SetWidth(90);
        }
        // One build after all columns are added. Tests that later change visibility, data type,
        // captions or widths call BuildColumns again, because the views are laid out from the
        // columns at that point.
        grid.BuildColumns();
    }
    // Replaces the whole row list. The rows are taken by value and moved in, so a caller can pass
    // a braced list, a copy it wants to keep, or a vector it gives up.
    void Show(std::vector<TGridRow> rows) {
        grid.BeginUpdate();
        grid.DataList = std::move(rows);
        grid.RefreshData();
        grid.EndUpdate();
    }
    // The row counts positions as shown, not positions in DataList. After a header sort the two
    // differ, so tests compare Cell(row, col) with a DataList entry only after working out which
    // row is shown there.
    QModelIndex Cell(int row, int col) const { return grid.Model().index(row, col); }
    // Asks for the display role, so the result has passed through the yes/no texts and the
    // OnGetText handler, unlike the raw value under the edit role.
    QString Text(int row, int col) const {
        return grid.Model().data(Cell(row, col), Qt::DisplayRole).toString();
    }
};

// One row gets values written through the model and read back, so both directions of the
// conversion are covered for each property kind in the table, including the read-only and the
// missing one.
TEST(GridModelValues, EveryPropertyKindReadsAndWritesThroughTheModel) {
    GridFixture f{"NSRID", "Level",   "Big",   "XM",      "Rate",  "SRE",    "CSRQ",
                  "SJ",    "GXSJ",    "SFGY",  "SFZX",    "Color", "Colors", "Any",
                  "Code",  "Missing", "NSRZT", "Caption", "Rows",  "Link"};
    // The raw pointer stays usable for the whole test because the reference handed to Show keeps
    // the row alive in the grid's DataList. It lets the checks look at the fields directly, past
    // the model.
    auto* row = new TRow;
    row->FOwner = rtl::Ref<gridtest::TOwner>(new gridtest::TOwner);
    f.Show({TGridRow(row)});
    TVSTGridModel& m = f.grid.Model();
    // Gives -1 for a name without a column, which leads to an invalid model index. A property
    // added to the cases below therefore also has to be in the fixture's list.
    auto col = [&](const char* name) {
        for (int i = 0; i < f.grid.Columns.Count(); ++i)
            if (f.grid.Columns.GetColumn(i)->PropName == QLatin1String(name)) return i;
        return -1;
    };
    // The half past one matters: written to CSRQ it has to come back as midnight, while GXSJ has
    // to return it unchanged.
    const QDateTime stamp(QDate(2024, 3, 5), QTime(13, 30), QTimeZone::utc());
    struct Case {
        const char* prop;
        QVariant written;
        QVariant readBack;
    };
    // The cases run in order on the same row, so each starts from what the one before left. NSRID
    // goes from 0 to 42 or from 42 back to 0 by an empty text, and the state after the last write
    // to a property is what the checks after the loop see.
    const Case cases[] = {
        {"NSRID", QString("42"), qlonglong(42)},
        {"NSRID", QString(""), qlonglong(0)},  // an empty text counts as 0
        {"Level", qlonglong(255), qlonglong(255)},
        {"Big", qlonglong(9000000000LL), qlonglong(9000000000LL)},
        {"XM", QString("张三"), QString("张三")},
        {"Rate", 0.125, 0.125},
        {"SRE", QString("1234567.89"), QVariant::fromValue(rtl::Currency::Parse("1234567.89"))},
        {"SRE", 12.5, QVariant::fromValue(rtl::Currency::Parse("12.5"))},
        {"CSRQ", stamp,
         QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc())},  // the date alone
        {"GXSJ", stamp, stamp},                                         // keeps its time
        {"SJ", 0.5, 0.5},
        {"SFGY", qlonglong(1), qlonglong(1)},  // a Boolean is 0 or 1, not true
        {"SFGY", QVariant(), qlonglong(0)},
        {"SFZX", qlonglong(1), qlonglong(1)},
        {"Color", qlonglong(2), qlonglong(2)},
        {"Colors", qlonglong(5), qlonglong(5)},
        {"Any", QString("x"), QString("x")},
        {"Any", qlonglong(7), qlonglong(7)},
        {"Any", QVariant(), QVariant()},
        {"Code", QString("NEW"), QString("K1")},  // read-only: left alone
        {"Missing", QString("1"), QVariant()},    // no such property: Null
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prop << " <- " << c.written.toString().toStdString());
        const QModelIndex i = m.index(0, col(c.prop));
        m.setData(i, c.written, Qt::EditRole);
        const QVariant got = m.data(i, Qt::EditRole);
        // Amounts are compared by their raw value. For the others the type is compared as well as
        // the value, since QVariant treats numbers of different types as equal: a bool true would
        // match qlonglong 1 and hide a Boolean that reads back in the wrong type.
        if (IsCurrency(c.readBack)) {
            ASSERT_TRUE(IsCurrency(got));
            EXPECT_EQ(got.value<rtl::Currency>().Raw(), c.readBack.value<rtl::Currency>().Raw());
        } else {
            EXPECT_EQ(got.metaType(), c.readBack.metaType());
            EXPECT_EQ(got, c.readBack);
        }
    }
    // The last SFGY case wrote a Null after a 1, so the field ends up false.
    EXPECT_EQ(row->FSFGY, false);

    // Method-backed properties go through their methods; an opaque kind reads as its text.
    m.setData(m.index(0, col("NSRZT")), QString("3"), Qt::EditRole);
    // A single write through the model has to reach the setter exactly once; a second call would
    // show here as 2.
    EXPECT_EQ(row->FNSRZTSets, 1);
    EXPECT_EQ(m.data(m.index(0, col("NSRZT")), Qt::EditRole), QVariant(qlonglong(3)));
    // Caption is derived from XM, so with 甲 in the field it reads C:甲. The write that follows must
    // change neither the text nor raise an error.
    row->FXM = "甲";
    EXPECT_EQ(m.data(m.index(0, col("Caption")), Qt::DisplayRole).toString(), QString("C:甲"));
    m.setData(m.index(0, col("Caption")), QString("x"), Qt::EditRole);  // read only
    EXPECT_EQ(m.data(m.index(0, col("Caption")), Qt::DisplayRole).toString(), QString("C:甲"));
    EXPECT_EQ(m.data(m.index(0, col("Rows")), Qt::EditRole).metaType().id(), QMetaType::QString);
    // Left over from the CSRQ case in the table: the field itself holds the bare date, not only
    // the value the model hands out.
    EXPECT_EQ(row->FCSRQ, rtl::EncodeDate(2024, 3, 5));

    // An object reference reads as its address and is never written from a number.
    TPropValueObject values;
    // The cast to TObject comes first because an object with several bases can have a different
    // address for each of them. The number returned is the address of the TObject part.
    EXPECT_EQ(
        values.GetValue(row, "Owner").toULongLong(),
        qulonglong(reinterpret_cast<uintptr_t>(static_cast<rtl::TObject*>(row->FOwner.Get()))));
    // A stored 1 would be a pointer to nowhere and the 0 used for Link below would drop the
    // reference. Both have to leave the references as they were.
    values.SetValue(row, "Owner", qlonglong(1));
    EXPECT_TRUE(row->FOwner);
    row->FLink = rtl::Ref<framework::IBusinessObject>(new gridtest::TOwner);
    EXPECT_NE(values.GetValue(row, "Link").toULongLong(), 0u);
    values.SetValue(row, "Link", qlonglong(0));
    EXPECT_TRUE(row->FLink) << "interface references are not written from numbers either";

    // Conversion faults reach the caller; the row keeps its value.
    row->FNSRID = 3;
    // The three faults differ in kind: abc and x1 cannot be converted at all, while 256 is a
    // proper number just past the 255 that Level accepted in the table. NSRID was set to 3
    // beforehand so that the check after them can tell a kept value from a 0 written on failure.
    EXPECT_THROW(values.SetValue(row, "NSRID", QString("abc")), rtl::EConvertError);
    EXPECT_THROW(values.SetValue(row, "Level", qlonglong(256)), rtl::ERangeError);
    EXPECT_THROW(values.SetValue(row, "Rate", QString("x1")), rtl::EConvertError);
    EXPECT_EQ(row->FNSRID, 3);
    // A null row gives an invalid QVariant instead of an exception, which is what lets empty
    // entries sit in a row list.
    EXPECT_FALSE(values.GetValue(nullptr, "XM").isValid());
}

// A semicolon splits the pattern into a part for positive and a part for negative values. With
// 0.00;-0.00 the value -3.5 takes the second part, whose own minus sign precedes 3.50. Other
// characters are copied, so 记录数：0 gives 记录数：3 for 3 and 合计, having no digit place, ignores the
// value. A # leaves out a zero, turning 0.5 into .5, and -0.001 rounds to 0.00 without a sign.
TEST(FormatFloat, Patterns) {
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"0.00;-0.00", 3.5, "3.50"},
        {"0.00;-0.00", -3.5, "-3.50"},
        {"#,##0.00;-#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00;-#,##0.00", -1234.5, "-1,234.50"},
        {"记录数：0", 3, "记录数：3"},
        {"合计", 12, "合计"},
        {"MIN=0.00;MIN=-0.00", -2, "MIN=-2.00"},
        {"0", 2.5, "3"},  // halves round away from zero
        {"#.##", 0.5, ".5"},
        {"0.00", -0.001, "0.00"},
        {"", 1.5, "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value).toStdString(), c.expected);
    }
}

// Reads every property through the business rows, but answers Null for SRE, as a view's own value
// object may for rows it does not know.
class TNullAmounts : public TPropValueObject {
public:
    // Only SRE is cut off and the other names go to the base class. A sum over SRE with this
    // object can therefore not get its numbers from GetValue, which is how the test below reaches
    // the fallback to the property's text.
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override {
        if (prop == "SRE") return {};
        return TPropValueObject::GetValue(row, prop);
    }
};

// The rates 1.5, 2 and -4 add up to -0.5, and divided by three rows give -0.1667, shown as -0.17.
// The amounts 10, 2.30 and 0 give 12.30 and the numbers 1, 2 and 3 give 6. An empty format selects
// a default with two decimals, which carries a prefix for MIN, MAX and AVG but none for a sum.
TEST(FooterSummary, CellsByTypeAndFormat) {
    TGridDataList rows = {MakeRow(1, "a", 1.5, "10"), MakeRow(2, "b", 2, "2.30"),
                          MakeRow(3, "c", -4, "0")};
    struct Case {
        const char* prop;
        uint8_t type;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"XM", stCount, "记录数：0", "记录数：3"},
        {"XM", stCount, "合计", "合计"},
        {"Rate", stSum, "", "-0.50"},
        {"Rate", stNone, "0.00", "--"},  // no summary whatever the format
        {"Rate", stMin, "", "MIN=-4.00"},
        {"Rate", stMax, "", "MAX=2.00"},
        {"Rate", stAvg, "", "AVG=-0.17"},
        {"SRE", stSum, "#,##0.00;-#,##0.00", "12.30"},
        {"NSRID", stSum, "0", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prop << " " << int(c.type));
        // A fresh column list for each case keeps the result to one cell, because Calculate
        // returns one text per column. The size is asserted before cell 0 is read.
        TVSTColumns cols;
        TVSTColumn* col = cols.Add();
        col->PropName = c.prop;
        col->GetFooterColumn()->SetSummaryType(c.type);
        col->GetFooterColumn()->SetDisplayFormat(QString::fromUtf8(c.format));
        TPropValueObject values;
        const auto cells = TVSTDataSummary(rows, cols, values).Calculate();
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].toStdString(), c.expected);
    }
}

// Both lists lie on one side of zero. A maximum that started from 0 would give 0 for -3 and -1
// instead of -1, and a minimum that started from 0 would give 0 for 3 and 5 instead of 3.
TEST(FooterSummary, ExtremesStartFromTheFirstValue) {
    TGridDataList negative = {MakeRow(1, "a", -3, "0"), MakeRow(2, "b", -1, "0")};
    TGridDataList positive = {MakeRow(1, "a", 3, "0"), MakeRow(2, "b", 5, "0")};
    TPropValueObject values;
    TVSTColumns none;
    EXPECT_EQ(TVSTDataSummary(negative, none, values).DoMax("Rate").toDouble(), -1);
    EXPECT_EQ(TVSTDataSummary(positive, none, values).DoMin("Rate").toDouble(), 3);
    // Without rows there is no first value to start from, so the minimum is an invalid QVariant
    // and not 0.
    const TGridDataList empty;
    EXPECT_FALSE(TVSTDataSummary(empty, none, values).DoMin("Rate").isValid());
    EXPECT_TRUE(TVSTDataSummary(empty, none, values).Calculate().empty()) << "no columns, no cells";
}

// For a date column the footer format serves as the text in front of the date and not as a number
// pattern: 最晚： replaces the default MAX=. The two dates are in different years, and the later one
// is in the first row.
TEST(FooterSummary, DatesShowAfterTheirPrefix) {
    auto* a = new TRow;
    a->FCSRQ = rtl::EncodeDate(2024, 3, 5);
    auto* b = new TRow;
    b->FCSRQ = rtl::EncodeDate(2023, 12, 31);
    TGridDataList rows = {TGridRow(a), TGridRow(b)};
    TPropValueObject values;
    struct Case {
        uint8_t type;
        const char* format;
        const char* prefix;
        QDate date;
    };
    const Case cases[] = {{stMin, "", "MIN=", QDate(2023, 12, 31)},
                          {stMax, "", "MAX=", QDate(2024, 3, 5)},
                          {stMax, "最晚：", "最晚：", QDate(2024, 3, 5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        TVSTColumns cols;
        TVSTColumn* col = cols.Add();
        col->PropName = "CSRQ";
        col->GetFooterColumn()->SetSummaryType(c.type);
        col->GetFooterColumn()->SetDisplayFormat(QString::fromUtf8(c.format));
        const auto cells = TVSTDataSummary(rows, cols, values).Calculate();
        // The expected date is formatted with the default locale's short format, so the test
        // follows the machine's settings instead of one fixed spelling.
        EXPECT_EQ(cells.at(0),
                  QString::fromUtf8(c.prefix) + QLocale().toString(c.date, QLocale::ShortFormat));
    }
}

TEST(FooterSummary, NullValuesFallBackToTextAndBadRowsAreSkipped) {
    TGridDataList rows = {MakeRow(1, "a", 0, "12.30"), MakeRow(2, "b", 0, "1")};
    TNullAmounts nulls;
    TVSTColumns cols;
    // GetValue answers Null for both amounts, yet the sum is 12.30 + 1 = 13.3, taken from the
    // texts of the property. The column list can stay empty because DoSum gets the property by
    // name.
    EXPECT_DOUBLE_EQ(TVSTDataSummary(rows, cols, nulls).DoSum("SRE"), 13.3);

    // A text that is no number must cost its own row and nothing more: abc is passed over and 2.5
    // is still added, although the bad row comes first.
    auto* bad = new TRow;
    bad->FFlag = "abc";
    auto* good = new TRow;
    good->FFlag = "2.5";
    TGridDataList mixed = {TGridRow(bad), TGridRow(good)};
    TPropValueObject values;
    EXPECT_DOUBLE_EQ(TVSTDataSummary(mixed, cols, values).DoSum("Flag"), 2.5);

    // A view's own value replaces the computed one.
    TVSTColumn* c = cols.Add();
    c->PropName = "Rate";
    c->GetFooterColumn()->SetSummaryType(stSum);
    // Both rates are 0, so 99.00 can only come from the handler. The value it puts in is still
    // formatted like a calculated one, hence the two decimals.
    const auto cells = TVSTDataSummary(rows, cols, values)
                           .Calculate([](TVSTFooterColumn*, QVariant& v, bool& handled) {
                               v = 99.0;
                               handled = true;
                           });
    EXPECT_EQ(cells.at(0).toStdString(), "99.00");
}

// Reads by name only, as any value object of a view's own does.
class TByName : public TPropValueObject {
public:
    // The override changes no value. It makes this a class with its own GetValue, so the next test
    // can compare the sum reader of the plain property object with the one a derived object gets.
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override {
        return TPropValueObject::GetValue(row, prop);
    }
};

// The row list mixes TRow objects, a plain TSample that has no Flag, and an empty reference. The
// same reader runs over them in turn, so one that took the first row's class to hold for the rest
// would give a wrong number or fail here.
TEST(FooterSummary, TheSumReaderReadsAsGetValueForRowsOfTwoClassesAndNone) {
    auto* sample = new testsupport::TSample;
    sample->FNSRID = 7;
    sample->FSRE = rtl::Currency::Parse("0.015");
    auto* flagged = new TRow;
    flagged->FFlag = "1.25";
    flagged->FSRE = rtl::Currency::Parse("-3.3333");
    TGridDataList rows = {MakeRow(1, "a", 1.5, "10.01"), TGridRow(sample), TGridRow(),
                          TGridRow(flagged), MakeRow(2, "b", -0.25, "2.30")};
    TPropValueObject fast;
    TByName byName;
    TVSTColumns cols;
    for (const char* prop : {"SRE", "Rate", "NSRID", "Flag", "XM", "Missing"}) {
        SCOPED_TRACE(prop);
        // What a row adds, or nothing for a value that is not a number.
        auto added = [](const TSumReader& read, const TGridRow& row) -> std::optional<double> {
            // A conversion error becomes an empty optional, which makes "not a number" comparable
            // between the two readers. Other exceptions are let through and fail the test.
            try {
                return read(row.Get());
            } catch (const rtl::EConvertError&) {
                return std::nullopt;
            }
        };
        const TSumReader fastRead = fast.SumReader(prop), slowRead = byName.SumReader(prop);
        // Compares exactly, without a tolerance: both readers have to arrive at the same double
        // for a row or both at nothing.
        for (const TGridRow& row : rows) EXPECT_EQ(added(fastRead, row), added(slowRead, row));
        EXPECT_EQ(TVSTDataSummary(rows, cols, fast).DoSum(prop),
                  TVSTDataSummary(rows, cols, byName).DoSum(prop));
    }
    // The sample has no Flag: its text is empty and adds nothing; an amount adds all its decimals.
    EXPECT_DOUBLE_EQ(TVSTDataSummary(rows, cols, fast).DoSum("Flag"), 1.25);
    // The amounts come to 8.9917. Rounding them to two places before adding would already miss
    // this, since 0.015 and -3.3333 both carry further decimals. The empty row adds nothing.
    EXPECT_DOUBLE_EQ(TVSTDataSummary(rows, cols, fast).DoSum("SRE"), 10.01 + 0.015 - 3.3333 + 2.3);
}

// FAIL is reached only if the constructor accepts the null parent. An exception that is not an
// rtl::Exception is not caught, so the kind of error is checked along with its text.
TEST(GridViewer, CreationNeedsAParent) {
    try {
        TVSTGridViewer g(nullptr);
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "AParent can not nil!");
    }
}

TEST(GridViewer, RowsHeaderFooterAndHiddenColumns) {
    GridFixture f{"XM", "Rate"};
    f.grid.Columns.GetColumn(1)->GetFooterColumn()->SetSummaryType(stSum);
    f.Show({});
    EXPECT_EQ(f.grid.Model().rowCount(), 0);
    EXPECT_FALSE(f.grid.Frame().Main()->isHeaderHidden());
    EXPECT_FALSE(f.grid.Frame().SelectAll()->isChecked());
    // With no rows the two kinds of footer cell still differ: a column without a summary shows two
    // dashes, while a sum over nothing is a real 0.00.
    EXPECT_EQ(f.grid.SummaryValues(), (std::vector<QString>{"--", "0.00"}));

    f.Show({MakeRow(1, "甲", 1.5, "0"), MakeRow(2, "乙", 2, "0")});
    EXPECT_EQ(f.grid.Model().rowCount(), 2);
    EXPECT_EQ(f.Text(1, 0), QString("乙"));
    EXPECT_EQ(
        f.grid.FooterModel().data(f.grid.FooterModel().index(0, 1), Qt::DisplayRole).toString(),
        QString("3.50"));

    // DataList still holds both rows here. With no visible column the model reports no rows, the
    // header goes away and the footer is empty, so the row count of the model must not be read as
    // the size of the list.
    for (int i = 0; i < 2; ++i) f.grid.Columns.GetColumn(i)->SetVisible(false);
    f.grid.BuildColumns();
    f.grid.RefreshData();
    EXPECT_EQ(f.grid.Model().rowCount(), 0);
    EXPECT_TRUE(f.grid.Frame().Main()->isHeaderHidden());
    EXPECT_EQ(f.grid.FooterModel().rowCount(), 0);
}

// Counting stops at the first column that is not fixed. For true, true, false, true the result is
// 2 and the last flag has no effect; for false, true it is 0.
TEST(GridViewer, OnlyTheLeadingRunOfFixedColumnsIsFixed) {
    struct Case {
        std::vector<bool> fixed;
        int expected;
    };
    const Case cases[] = {
        {{true, true, false, true}, 2}, {{false, true}, 0}, {{true, true}, 2}, {{}, 0}};
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        // Empty braces call the list constructor with no names, as the fixture has no default
        // constructor. The columns are then added by hand, which makes the second BuildColumns
        // necessary.
        GridFixture f{};
        for (bool fx : cases[k].fixed) f.grid.Columns.Add()->SetFixed(fx);
        f.grid.BuildColumns();
        EXPECT_EQ(f.grid.FixedCount(), cases[k].expected);
        // isVisibleTo asks whether the view would show if the parent did, so the check works
        // although the parent is not shown in this test.
        EXPECT_EQ(f.grid.Frame().Fixed()->isVisibleTo(&f.parent), cases[k].expected > 0);
    }
}

// Data type 3 turns the cell text into 是 or 否. The digit 1, both spellings of true and 是 itself
// count as yes; anything else in the table is no, including the empty text and the English yes.
TEST(GridViewer, YesNoColumnsAndTheViewsOwnText) {
    GridFixture f{"Flag"};
    f.grid.Columns.GetColumn(0)->SetDataType(3);
    f.grid.BuildColumns();
    const std::pair<const char*, const char*> cases[] = {
        {"1", "是"}, {"TRUE", "是"}, {"true", "是"}, {"是", "是"},
        {"0", "否"}, {"", "否"},     {"yes", "否"}};
    TGridDataList rows;
    for (auto [in, out] : cases) {
        auto* r = new TRow;
        r->FFlag = in;
        rows.push_back(TGridRow(r));
    }
    f.Show(rows);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(f.Text(int(i), 0).toStdString(), cases[i].second);
    }
    // The handler has the last word on the text: it replaces the 是 of the first row. The 1 in #1:0
    // shows that a row was passed in and the 0 is the column.
    f.grid.Events.OnGetText = [](framework::IBusinessObject*, framework::IBusinessObject* row,
                                 QString& text, int column,
                                 int) { text = QString("#%1:%2").arg(row != nullptr).arg(column); };
    EXPECT_EQ(f.Text(0, 0), QString("#1:0"));
}

TEST(GridViewer, SortingByHeaderClicks) {
    GridFixture f{"NSRID", "XM", "Rate", "SRE"};
    f.grid.Columns.GetColumn(1)->SetCompareType(1);
    f.grid.Columns.GetColumn(2)->SetCompareType(3);
    f.grid.Columns.GetColumn(3)->SetCompareType(2);
    std::vector<std::pair<int, bool>> told;
    // Records 0 for the first column and 1 for any other, so entries for columns 1 and 3 look the
    // same in the list compared at the end.
    f.grid.Events.OnSort = [&](TVSTColumn* c, bool asc) {
        told.push_back({c == f.grid.Columns.GetColumn(0) ? 0 : 1, asc});
    };
    // The numbers are chosen so that sorting as text would show: as texts 10 comes before 2, as
    // numbers the ascending order is 1, 2, 10.
    f.Show({MakeRow(2, "b", 0, "1"), MakeRow(10, "A", 0, "3"), MakeRow(1, "c", 0, "2")});
    auto ids = [&] {
        std::vector<int> out;
        for (int r = 0; r < 3; ++r) out.push_back(f.Text(r, 0).toInt());
        return out;
    };
    // Through the header itself once: the click reaches the grid.
    QHeaderView* header = f.grid.Frame().Main()->header();
    // The parent has to be shown before the click, so that the header has a real layout and the
    // position inside section 0 hits it.
    f.parent.show();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 10})) << "numbers, not texts";
    f.grid.HeaderClicked(0);
    EXPECT_EQ(ids(), (std::vector<int>{10, 2, 1}));
    f.grid.HeaderClicked(1);
    EXPECT_EQ(ids(), (std::vector<int>{10, 2, 1})) << "A, b, c ignoring case";
    EXPECT_TRUE(f.grid.SortAscending());
    // A column with compare type 3 ignores the click completely: the sort column stays 1 and
    // OnSort is not called, which is why the recorded list has no entry for it.
    f.grid.HeaderClicked(2);  // compare type 3: no sort
    EXPECT_EQ(f.grid.SortColumn(), 1);
    // The click does make column 3 the sort column and is reported as ascending. As the rows
    // compare equal, the order can only stay if the sort is stable.
    f.grid.HeaderClicked(3);  // type 2 without a handler: all equal, order kept
    EXPECT_EQ(ids(), (std::vector<int>{10, 2, 1}));
    // Gives the sign of the difference. The amounts are 3 for row 10, 2 for row 1 and 1 for row 2,
    // so the descending order after the next click is 10, 1, 2.
    f.grid.Events.OnCompare = [](const QVariant& a, const QVariant& b, const QString& prop) {
        EXPECT_EQ(prop, QString("SRE"));
        const double x = VariantToDouble(a), y = VariantToDouble(b);
        return (x > y) - (x < y);
    };
    f.grid.HeaderClicked(3);  // second click on the same column: descending
    EXPECT_EQ(ids(), (std::vector<int>{10, 1, 2}));
    // Five entries for six clicks: column 0 twice, column 1 once and column 3 twice, the click on
    // column 2 being left out.
    EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{
                        {0, true}, {0, false}, {1, true}, {1, true}, {1, false}}));

    f.grid.SetCheckBoxes(true);
    f.grid.HeaderClicked(0);  // the check column does not sort while check boxes are on
    EXPECT_EQ(f.grid.SortColumn(), 3);
}

TEST(GridViewer, SortingOrdersTheViewNotTheDataListAndOutlivesARefresh) {
    GridFixture f{"NSRID", "XM"};
    f.Show({MakeRow(2, "b", 0, "0"), MakeRow(10, "a", 0, "0"), MakeRow(1, "c", 0, "0")});
    f.parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.parent));
    auto shown = [&] {
        std::vector<int> out;
        for (int r = 0; r < f.grid.Model().rowCount(); ++r) out.push_back(f.Text(r, 0).toInt());
        return out;
    };
    // Reads the ids straight from DataList, past the model. The cast holds because the rows in
    // this test all come from MakeRow, which creates TRow objects.
    auto listed = [&] {
        std::vector<int> out;
        for (const TGridRow& row : f.grid.DataList)
            out.push_back(static_cast<TRow*>(row->GetObject())->FNSRID);
        return out;
    };
    QHeaderView* header = f.grid.Frame().Main()->header();
    const QRect first(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                      header->height());
    // Taken before the first sort, as the picture to compare with. It contains section 0 alone, so
    // its coordinates start at that section's left edge.
    const QImage unsorted = header->grab(first).toImage();

    f.grid.HeaderClicked(0);
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 10}));
    EXPECT_EQ(listed(), (std::vector<int>{2, 10, 1})) << "the view's list keeps its order";
    f.grid.SelectRows({0});
    ASSERT_EQ(f.grid.GetMainList().size(), 1u);
    // Id 1 is the last entry of DataList but the first row shown. Selecting row 0 must lead to the
    // object that is on screen there.
    EXPECT_EQ(f.grid.GetMainList()[0], f.grid.DataList[2].Get()) << "the row shown first";
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    // The arrow is drawn in the bottom band, under the caption's text.
    const QRect band(first.left(), first.bottom() - 10, first.width(), 10);
    const QRect text(first.left(), 0, first.width(), first.height() - 11);
    // The unsorted picture starts at the section, so the rectangle is shifted left by the
    // section's position before the copy.
    EXPECT_NE(header->grab(band).toImage(), unsorted.copy(band.translated(-first.left(), 0)))
        << "the sort arrow is drawn";
    EXPECT_EQ(header->grab(text).toImage(), unsorted.copy(text.translated(-first.left(), 0)))
        << "and leaves the caption alone";

    // The second click makes the order 10, 2, 1. The refresh then has to sort the new id 5 between
    // 10 and 2 instead of leaving it at the end, with the sort column, direction and arrow
    // unchanged.
    f.grid.HeaderClicked(0);  // descending, then new rows come in
    f.grid.BeginUpdate();
    f.grid.DataList.push_back(MakeRow(5, "d", 0, "0"));
    f.grid.RefreshData();
    f.grid.EndUpdate();
    EXPECT_EQ(shown(), (std::vector<int>{10, 5, 2, 1}));
    EXPECT_EQ(f.grid.SortColumn(), 0);
    EXPECT_FALSE(f.grid.SortAscending());
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // A column that can no longer sort drops the order at the next refresh.
    f.grid.Columns.GetColumn(0)->SetCompareType(3);
    // With the order dropped, the sort column is -1 and the rows appear as DataList has them: 2,
    // 10, 1 and the added 5 last.
    f.grid.RefreshData();
    EXPECT_EQ(f.grid.SortColumn(), -1);
    EXPECT_EQ(shown(), (std::vector<int>{2, 10, 1, 5}));
}

TEST(GridViewer, StyleThreeMarksTheFirstSelectedRow) {
    GridFixture f{"XM", "Rate"};
    f.grid.SetStyle(3);
    f.Show({MakeRow(1, "a", 0, "0"), MakeRow(2, "b", 0, "0"), MakeRow(3, "c", 0, "0"),
            MakeRow(4, "d", 0, "0")});
    f.parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.parent));
    QTreeView* main = f.grid.Frame().Main();
    // Samples a painted pixel three lines below the top edge of the cell in the second column.
    // That tests the drawing itself and not a getter for the colour, and needs the window to be
    // exposed.
    auto colour = [&](int row) {
        const QImage shot = main->viewport()->grab().toImage();
        const QRect cell = main->visualRect(f.Cell(row, 1));
        return QColor(shot.pixel(cell.left() + 40, cell.top() + 3));
    };
    // The rows are given as 3 and 1, yet row 1 gets the mark: first means the topmost selected
    // row, not the first one named.
    f.grid.SelectRows({3, 1});
    EXPECT_EQ(f.grid.FirstSelectedRow(), 1);
    EXPECT_EQ(colour(1), QColor(208, 234, 213)) << "the first selected row";
    EXPECT_EQ(colour(3), QColor(225, 241, 221)) << "another selected row";
    EXPECT_EQ(colour(0), QColor(Qt::white));
    // Row 1 stays selected while the mark passes to row 0. It therefore has to be repainted
    // although its own selection did not change.
    f.grid.SelectRows({0, 1});
    EXPECT_EQ(colour(0), QColor(208, 234, 213));
    EXPECT_EQ(colour(1), QColor(225, 241, 221)) << "the mark moved to the new first row";
    f.grid.SetStyle(4);
    f.grid.SelectRows({0, 1});
    EXPECT_EQ(colour(0), QColor(210, 231, 251)) << "other styles do not mark it";
}

TEST(GridViewer, TheSelectAllBoxTakesTheInstallationsPictures) {
    const QString dir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/AppModules/UlvKHD/image/Tradition");
    // Builds a new grid on every call, so each one looks for the pictures afresh. Ticking is done
    // by a click on the box, and the colour is read from the centre of what the box paints.
    auto boxColour = [](bool ticked) {
        GridFixture f{"XM"};
        f.grid.SetCheckBoxes(true);
        f.grid.SetShowSelectAll(true);
        f.Show({MakeRow(1, "a", 0, "0")});
        f.parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f.parent));
        if (ticked) f.grid.Frame().SelectAll()->click();
        EXPECT_EQ(f.grid.Frame().SelectAll()->isChecked(), ticked);
        QCheckBox* box = f.grid.Frame().SelectAll();
        return QColor(box->grab().toImage().pixel(box->rect().center()));
    };
    // The box's look without any picture, taken before the files exist. The last check compares
    // with it after they are gone.
    const QColor plainOff = boxColour(false);
    ASSERT_TRUE(QDir().mkpath(dir));
    // Plain red and plain blue, so the centre pixel alone tells which of the two files was drawn.
    const std::pair<const char*, QColor> pictures[] = {{"MulSelect1.png", QColor(255, 0, 0)},
                                                       {"MulSelect2.png", QColor(0, 0, 255)}};
    for (const auto& [file, colour] : pictures) {
        QImage picture(14, 14, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(dir + "/" + file));
    }
    EXPECT_EQ(boxColour(false), QColor(255, 0, 0)) << "the first picture unticked";
    EXPECT_EQ(boxColour(true), QColor(0, 0, 255)) << "the second ticked";
    // Removes the whole AppModules folder next to the test program. Pictures left there would also
    // change the box in grids created afterwards.
    QDir(QCoreApplication::applicationDirPath() + "/AppModules").removeRecursively();
    EXPECT_EQ(boxColour(false), plainOff) << "without the files the box keeps its own look";
}

TEST(GridViewer, ChecksMirrorTheSelectionAndTheSelectAllBox) {
    GridFixture f{"XM"};
    f.grid.SetCheckBoxes(true);
    f.grid.SetShowSelectAll(true);
    int changes = 0;
    f.grid.Events.OnChange = [&](framework::IBusinessObject*) { ++changes; };
    f.Show({MakeRow(1, "a", 0, "0"), MakeRow(2, "b", 0, "0"), MakeRow(3, "c", 0, "0")});
    EXPECT_TRUE(f.grid.Frame().SelectAll()->isVisibleTo(&f.parent));
    TVSTGridModel& m = f.grid.Model();

    // Selecting rows sets their check marks too. Two of three rows are not enough for the
    // select-all box, which stays off until the third is added.
    f.grid.SelectRows({0, 2});
    EXPECT_EQ(m.data(f.Cell(0, 0), Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(m.data(f.Cell(1, 0), Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(m.data(f.Cell(2, 0), Qt::CheckStateRole), Qt::Checked);
    EXPECT_FALSE(f.grid.Frame().SelectAll()->isChecked());
    EXPECT_GT(changes, 0);

    // Ticking the third box selects that row too: all three ticks the select-all box.
    m.setData(f.Cell(1, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(f.grid.GetMainList().size(), 3u);
    EXPECT_TRUE(f.grid.Frame().SelectAll()->isChecked());

    // Ctrl+A in the tree checks every row.
    f.grid.SelectRows({});
    // The selection was cleared just before, so the three checks can only come from the key press.
    QTest::keyClick(f.grid.Frame().Main(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m.CheckedCount(), 3);

    // The box is on because every row is selected, so this click turns it off and clears the
    // selection. The next click selects the three rows again.
    f.grid.Frame().SelectAll()->click();  // untick: nothing selected
    EXPECT_TRUE(f.grid.GetMainList().empty());
    f.grid.Frame().SelectAll()->click();
    EXPECT_EQ(m.CheckedCount(), 3);

    // The bookmark selects its row again alone.
    f.grid.SelectRows({1});
    EXPECT_EQ(f.grid.GetBookmark(), QString("Bookmark"));
    f.grid.SelectRows({0, 2});
    f.grid.GotoBookmark();
    ASSERT_EQ(f.grid.GetMainList().size(), 1u);
    EXPECT_EQ(f.grid.GetMainList()[0], f.grid.DataList[1].Get());
    EXPECT_EQ(m.CheckedCount(), 1);

    f.grid.BeginUpdate();  // drops rows, checks and the bookmark
    f.grid.EndUpdate();
    f.grid.GotoBookmark();
    EXPECT_TRUE(f.grid.GetMainList().empty());
}

TEST(GridViewer, CheckedListFollowsTheBoxesInTheShownOrder) {
    GridFixture f{"NSRID", "XM"};
    f.Show({MakeRow(3, "c", 0, "0"), MakeRow(1, "a", 0, "0"), MakeRow(2, "b", 0, "0")});
    TVSTGridModel& m = f.grid.Model();
    // States set while the boxes are off do not count.
    m.SetChecked(0, true);
    EXPECT_TRUE(f.grid.GetCheckedList().empty());

    f.grid.SetCheckBoxes(true);
    f.Show({MakeRow(3, "c", 0, "0"), MakeRow(1, "a", 0, "0"), MakeRow(2, "b", 0, "0")});
    f.grid.Columns.GetColumn(1)->SetCompareType(1);
    f.grid.HeaderClicked(1);  // shown as a, b, c
    // Sorted by name, position 2 shows c, which is DataList[0], and position 0 shows a, which is
    // DataList[1]. The row c is ticked first, yet a comes first in the list, so the shown order
    // counts and not the order of ticking.
    m.setData(f.Cell(2, 0), Qt::Checked, Qt::CheckStateRole);
    m.setData(f.Cell(0, 0), Qt::Checked, Qt::CheckStateRole);
    // Holds a reference on purpose. The contents change with the next GetCheckedList call, so a
    // caller that needs the old list has to copy it.
    const auto& list = f.grid.GetCheckedList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], f.grid.DataList[1].Get());
    EXPECT_EQ(list[1], f.grid.DataList[0].Get());
    // One list per viewer, refilled by each call.
    m.setData(f.Cell(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(&f.grid.GetCheckedList(), &list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], f.grid.DataList[1].Get());
    f.grid.SetCheckBoxes(false);
    EXPECT_TRUE(f.grid.GetCheckedList().empty());
}

// XM is there twice and the lookup gives the first match, 1. The search respects case, so xm finds
// nothing, and an empty or unknown name gives -1.
TEST(GridViewer, ColumnsByFieldNameAndTheFocusedCell) {
    GridFixture f{"NSRID", "XM", "Rate", "XM"};
    struct Case {
        const char* Name;
        int Index;
    };
    for (const Case& c : {Case{"NSRID", 0}, Case{"XM", 1}, Case{"xm", -1}, Case{"", -1},
                          Case{"SRE", -1}})
        EXPECT_EQ(f.grid.Columns.IndexOfFieldName(QString::fromLatin1(c.Name)), c.Index) << c.Name;

    f.Show({MakeRow(1, "a", 0, "0"), MakeRow(2, "b", 0, "0")});
    // Before any cell is current, row and column are both null, so callers have to test them.
    // Showing rows does not by itself give a focused cell.
    EXPECT_EQ(f.grid.GetFocusedData(), nullptr);
    EXPECT_EQ(f.grid.GetFocusedColumn(), nullptr);
    f.grid.Frame().Main()->setCurrentIndex(f.Cell(1, 2));
    EXPECT_EQ(f.grid.GetFocusedData(), f.grid.DataList[1].Get());
    EXPECT_EQ(f.grid.GetFocusedColumn(), f.grid.Columns.GetColumn(2));

    // A column keeps the caller's object and lets it go with itself or a new one.
    struct TTag : rtl::TInterfacedObject<rtl::IInterface> {
        std::string ClassName() const override { return "TTag"; }
    };
    auto tag = rtl::MakeRef<TTag>();
    f.grid.Columns.GetColumn(1)->SetData(tag);
    EXPECT_EQ(f.grid.Columns.GetColumn(1)->GetData(), tag.Get());
    f.grid.Columns.GetColumn(1)->SetData({});
    EXPECT_EQ(f.grid.Columns.GetColumn(1)->GetData(), nullptr);
}

TEST(GridViewer, SetEditableSwitchesTheEditableCells) {
    GridFixture f{"XM", "Rate"};
    f.grid.Columns.GetColumn(0)->Editable = true;
    f.Show({MakeRow(1, "甲", 0, "0")});
    f.parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.parent));
    QTreeView* main = f.grid.Frame().Main();
    const QRect cell = main->visualRect(f.Cell(0, 0));
    for (bool on : {true, false}) {
        f.grid.SetEditable(on);
        EXPECT_EQ(f.grid.Editable, on);
        // Two switches have to be on: the one of the grid and the one of the column. The second
        // column's own switch stays off, so its cell is not editable whichever way the grid is
        // set.
        EXPECT_EQ(f.grid.Model().flags(f.Cell(0, 0)).testFlag(Qt::ItemIsEditable), on);
        EXPECT_FALSE(f.grid.Model().flags(f.Cell(0, 1)).testFlag(Qt::ItemIsEditable));
        QTest::mouseClick(main->viewport(), Qt::LeftButton, {}, cell.center());
        // The click only queues the opening of the editor. Without handling events here the box
        // would not be there yet in the first round.
        QCoreApplication::processEvents();
        auto* box = main->findChild<QLineEdit*>("gridReadOnlyBox");
        EXPECT_EQ(box != nullptr, on) << "the edit event opens the cell only while editable";
        if (box) {
            QTest::keyClick(box, Qt::Key_Escape);
            QCoreApplication::processEvents();
            // The closed box is deleted through a posted event. Delivering it here makes sure that
            // the next round, with editing off, does not find the old box and take it for a new
            // one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST(GridViewer, InitVstAndTheFooterSwitch) {
    try {
        InitVst(nullptr, false, false);
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "InitVst参数对象未初始化。");
    }
    struct Case {
        bool CheckBoxes, ShowFooter;
        int FooterHeight;
    };
    for (const Case& c : {Case{false, false, 0}, Case{true, true, 40}, Case{true, false, 0}}) {
        GridFixture f{"XM", "Rate"};
        f.parent.show();
        // InitVst sets style 4 and turns sorting off whatever its arguments. The select-all box
        // follows the check boxes, and the footer is 40 high, not the 44 that SetStyle(4) alone
        // gives.
        InitVst(&f.grid, c.CheckBoxes, c.ShowFooter);
        f.Show({MakeRow(1, "甲", 0, "0")});
        EXPECT_EQ(f.grid.Style(), 4);
        EXPECT_FALSE(f.grid.Options().Sortable);
        EXPECT_EQ(f.grid.Options().CheckBoxes, c.CheckBoxes);
        EXPECT_EQ(f.grid.Options().ShowSelectAll, c.CheckBoxes);
        EXPECT_EQ(f.grid.Options().ShowFooter, c.ShowFooter);
        EXPECT_EQ(f.grid.Frame().Footer()->isVisibleTo(&f.parent), c.ShowFooter);
        EXPECT_EQ(f.grid.Frame().Footer()->height(), c.FooterHeight);
        EXPECT_EQ(f.Text(0, 1), QString("0"));  // the property value object reads the row

        // Off keeps the footer height for the next on.
        f.grid.SetShowFooter(false);
        EXPECT_FALSE(f.grid.Frame().Footer()->isVisibleTo(&f.parent));
        EXPECT_EQ(f.grid.Frame().Footer()->height(), 0);
        f.grid.SetShowFooter(true);
        EXPECT_TRUE(f.grid.Frame().Footer()->isVisibleTo(&f.parent));
        // Compares with FooterHeight instead of a fixed 40, because the cases that began without a
        // footer are switched on here as well.
        EXPECT_EQ(f.grid.Frame().Footer()->height(), f.grid.FooterHeight());
    }
}

// The model and the footer are brought up to date by Refresh alone, without new rows being given.
// The sum goes from 1.00 + 2.00 to 1.00 + 5.00.
TEST(GridViewer, RefreshReadsChangedRowsAndRecomputesTheFooter) {
    GridFixture f{"XM", "SRE"};
    f.grid.Columns.GetColumn(1)->GetFooterColumn()->SetSummaryType(stSum);
    f.Show({MakeRow(1, "甲", 0, "1.00"), MakeRow(2, "乙", 0, "2.00")});
    const QString before = f.grid.SummaryValues()[1];
    f.grid.SelectRows({1});
    // The rows change behind the grid's back.
    f.grid.DataList[0]->SetPropTextByName("XM", "丙");
    f.grid.DataList[1]->SetPropTextByName("SRE", "5.00");
    f.grid.Refresh();
    EXPECT_EQ(f.Text(0, 0), QString("丙"));
    EXPECT_NE(f.grid.SummaryValues()[1], before);
    // Compares with a fresh calculation over the same rows, columns and value object, so the check
    // does not depend on how the default format writes the amount.
    EXPECT_EQ(f.grid.SummaryValues()[1],
              TVSTDataSummary(f.grid.DataList, f.grid.Columns, f.grid.ValueObject()).Calculate()[1]);
    ASSERT_EQ(f.grid.GetMainList().size(), 1u) << "the selection stays";
    EXPECT_EQ(f.grid.GetMainList()[0], f.grid.DataList[1].Get());
}

TEST(GridViewer, BusinessValueObjectReadsAndWritesPropertyTexts) {
    GridFixture f{"XM", "SRE"};
    // This value object hands out and takes property texts, where the default one works with typed
    // values. An amount therefore arrives as a QString.
    f.grid.SetValueObject(std::make_shared<TBusinessValueObject>());
    f.Show({MakeRow(1, "甲", 0, "1234.50")});
    framework::IBusinessObject* row = f.grid.DataList[0].Get();
    TBusinessValueObject values;
    EXPECT_EQ(values.GetValue(row, "SRE"), QVariant(QString::fromStdString(
                                               row->GetPropTextByName("SRE"))));
    EXPECT_EQ(values.GetValue(row, "SRE").metaType().id(), QMetaType::QString);
    values.SetValue(row, "XM", QVariant(QStringLiteral("乙")));
    // The integer is written by way of its text, so the row gives 7 back as text.
    values.SetValue(row, "NSRID", QVariant(7));
    EXPECT_EQ(row->GetPropTextByName("XM"), "乙");
    EXPECT_EQ(row->GetPropTextByName("NSRID"), "7");
    EXPECT_FALSE(values.GetValue(nullptr, "XM").isValid());
    // The call must simply return: a null row is ignored on writing, just as it gives an invalid
    // value on reading.
    values.SetValue(nullptr, "XM", QVariant(QStringLiteral("x")));  // nothing to write
}

TEST(GridViewer, ClickOnAnEditableCellOpensTheReadOnlyBox) {
    GridFixture f{"XM", "Rate"};
    f.grid.Editable = true;
    f.grid.Columns.GetColumn(0)->Editable = true;
    f.Show({MakeRow(1, "甲", 0, "0"), MakeRow(2, "乙", 0, "0")});
    f.parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.parent));
    QTreeView* main = f.grid.Frame().Main();
    int clicks = 0;
    f.grid.Events.OnClick = [&](framework::IBusinessObject*, int) { ++clicks; };

    const QRect other = main->visualRect(f.Cell(0, 1));
    // Uses the second column, whose own switch is off. The click is still reported to OnClick,
    // which makes it the first of the two counted below.
    QTest::mouseClick(main->viewport(), Qt::LeftButton, {}, other.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(main->findChild<QLineEdit*>("gridReadOnlyBox"), nullptr) << "not an editable column";

    const QRect cell = main->visualRect(f.Cell(0, 0));
    QTest::mouseClick(main->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(main->findChild<QLineEdit*>("gridReadOnlyBox"), nullptr)
        << "the editor opens after the click";
    QCoreApplication::processEvents();
    auto* box = main->findChild<QLineEdit*>("gridReadOnlyBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString("甲"));
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(clicks, 2);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(static_cast<TRow*>(f.grid.DataList[0]->GetObject())->FXM, "甲")
        << "nothing written back";
    // Delivers the pending deletion of the closed box. Until then it would still be found as a
    // child of the tree.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->findChild<QLineEdit*>("gridReadOnlyBox"), nullptr) << "Enter closed the box";

    // Down in the box moves the tree to the next row; a double click in it is the grid's.
    int doubles = 0;
    f.grid.Events.OnDblClick = [&](framework::IBusinessObject*, int) { ++doubles; };
    // Opens the box for row 0 and column 0 without a mouse click. The event has to be created with
    // new, because postEvent takes ownership and deletes it.
    QCoreApplication::postEvent(&f.grid.Frame(), new TGridEditCellEvent(0, 0));
    QCoreApplication::processEvents();
    box = main->findChild<QLineEdit*>("gridReadOnlyBox");
    ASSERT_NE(box, nullptr);
    QTest::mouseDClick(box, Qt::LeftButton);
    EXPECT_EQ(doubles, 1);
    // The key is sent to the box but acts on the grid: row 1 becomes the single selected row and
    // the box closes.
    QTest::keyClick(box, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.grid.GetMainList().size(), 1u);
    EXPECT_EQ(f.grid.GetMainList()[0], f.grid.DataList[1].Get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->findChild<QLineEdit*>("gridReadOnlyBox"), nullptr);

    // The cursor over a cell is its column's.
    f.grid.Columns.GetColumn(1)->Cursor = Qt::PointingHandCursor;
    // Moves to a cell with its own cursor and then to one without, so the change back to the arrow
    // is checked too.
    QTest::mouseMove(main->viewport(), main->visualRect(f.Cell(0, 1)).center());
    EXPECT_EQ(main->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(main->viewport(), main->visualRect(f.Cell(0, 0)).center());
    EXPECT_EQ(main->viewport()->cursor().shape(), Qt::ArrowCursor);

    // A view's own editor is used where it gives one.
    f.grid.Events.OnCreateEditor = [](framework::IBusinessObject*, int,
                                      QWidget* parent) -> QWidget* {
        // The editor is made a child of the widget passed in, which puts it inside the tree, where
        // it is then searched for by name.
        auto* e = new QLineEdit(parent);
        e->setObjectName("viewEditor");
        return e;
    };
    QCoreApplication::postEvent(&f.grid.Frame(), new TGridEditCellEvent(1, 0));
    QCoreApplication::processEvents();
    EXPECT_NE(main->findChild<QLineEdit*>("viewEditor"), nullptr);
}

// A column narrower than its caption is widened to show it whole, in the header's font and with
// the header's margins; a wide enough column and one without a caption keep their widths.
TEST(GridViewer, AColumnIsNeverNarrowerThanItsCaption) {
    GridFixture f{"NSRID", "XM", "SRE"};
    InitVst(&f.grid, true, true);
    const struct {
        const char* Caption;
        int Width;
        bool Kept;
    } cases[] = {
        {"", 60, true}, {"月工资薪金所得与减除费用的差额", 100, false}, {"收入额", 100, true}};
    for (int i = 0; i < 3; ++i) {
        f.grid.Columns.GetColumn(i)->SetCaption(QString::fromUtf8(cases[i].Caption));
        f.grid.Columns.GetColumn(i)->SetWidth(cases[i].Width);
    }
    // Captions and widths were changed after the first build, so the sections get their new sizes
    // here.
    f.grid.BuildColumns();
    QHeaderView* header = f.grid.Frame().Main()->header();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].Caption);
        if (cases[i].Kept)
            EXPECT_EQ(header->sectionSize(i), cases[i].Width);
        else
            EXPECT_GT(header->sectionSize(i), cases[i].Width);
        // The footer has to take over the widened size as well, or its cells would no longer stand
        // under their captions.
        EXPECT_EQ(f.grid.Frame().Footer()->columnWidth(i), header->sectionSize(i));
    }
    EXPECT_EQ(testsupport::CutCaptions(*header), "");
    // The widening affects the section on screen and not the column's setting, so a later build
    // starts again from 100.
    EXPECT_EQ(f.grid.Columns.GetColumn(1)->Width, 100) << "the view's own width stays";
}

TEST(GridViewer, FooterFollowsColumnWidthsAndTheSharedHorizontalBar) {
    GridFixture f{"NSRID", "XM", "Rate", "SRE", "Level", "Big", "Flag", "Code"};
    f.Show({MakeRow(1, "a", 0, "0")});
    f.parent.resize(300, 200);
    f.parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.parent));
    QTreeView* main = f.grid.Frame().Main();
    QTreeView* footer = f.grid.Frame().Footer();
    // Changes a width through the main header, as dragging would. The footer has to follow without
    // a new build.
    main->header()->resizeSection(2, 150);
    EXPECT_EQ(footer->columnWidth(2), 150);
    QScrollBar* bar = f.grid.Frame().HorzBar();
    EXPECT_TRUE(bar->isVisible()) << "eight columns of 90 do not fit 300 pixels";
    // The bar stands apart from the two trees and moves both. Equal scroll values keep the sums
    // under their columns.
    bar->setValue(bar->maximum());
    EXPECT_GT(main->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(footer->horizontalScrollBar()->value(), main->horizontalScrollBar()->value());
}

// A footer text wider than its column (a record count of four digits) widens the column, in the
// main tree, the footer and the frozen view alike; a text that fits keeps the column's width.
TEST(GridViewer, AColumnNarrowerThanItsFooterTextIsWidenedToIt) {
    const struct {
        const char* Name;
        int Rows, Width;
        bool Kept;
    } cases[] = {
        {"three rows", 3, 90, true},
        {"a thousand rows", 1000, 90, false},
        {"a thousand rows in a wide column", 1000, 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GridFixture f{"XM", "SRE", "Rate"};
        InitVst(&f.grid, true, true);
        TVSTColumn* xm = f.grid.Columns.GetColumn(0);
        // A fixed column shows up in four trees, the main and the frozen one with their two
        // footers. The checks at the end compare the width in each of them.
        xm->SetFixed(true);
        xm->SetWidth(c.Width);
        xm->GetFooterColumn()->SetSummaryType(stCount);
        xm->GetFooterColumn()->SetDisplayFormat(QStringLiteral("记录数：0"));
        f.grid.Columns.GetColumn(1)->GetFooterColumn()->SetSummaryType(stSum);
        f.grid.Columns.GetColumn(1)->GetFooterColumn()->SetAlignment(1);
        f.grid.BuildColumns();
        std::vector<TGridRow> rows;
        for (int i = 0; i < c.Rows; ++i) rows.push_back(MakeRow(i, "张三", 1, "1000000.00"));
        // The footer text depends on the number of rows, so it is known only now: 记录数：3 fits into
        // 90 while 记录数：1000 does not. The widening has to happen with the data and not only when
        // the columns are built.
        f.Show(std::move(rows));
        f.parent.resize(700, 300);
        f.parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.parent));
        EXPECT_EQ(testsupport::CutFooterTexts(f.grid), "");
        const int width = f.grid.Frame().Main()->columnWidth(0);
        if (c.Kept)
            EXPECT_EQ(width, c.Width);
        else
            EXPECT_GT(width, c.Width);
        EXPECT_EQ(f.grid.Frame().Footer()->columnWidth(0), width);
        EXPECT_EQ(f.grid.Frame().Fixed()->columnWidth(0), width);
        EXPECT_EQ(f.grid.Frame().FooterFixed()->columnWidth(0), width);
    }
}

TEST(GridViewer, StylesSetHeightsAndColours) {
    GridFixture f{"XM", "Rate"};
    f.grid.Editable = true;
    f.grid.Columns.GetColumn(0)->Editable = true;
    f.grid.Columns.GetColumn(1)->Color = QColor(1, 2, 3);
    f.grid.Editable = false;
    EXPECT_EQ(f.grid.CellBackground(0, 1), QColor(1, 2, 3))
        << "a new grid paints the columns' colours";
    // A number that is no known style falls back to style 1.
    f.grid.SetStyle(7);
    EXPECT_EQ(f.grid.Style(), 1);
    f.grid.SetStyle(4);
    EXPECT_EQ(f.grid.HeaderHeight(), 44);
    EXPECT_EQ(f.grid.GetRowHeight(), 40);
    EXPECT_EQ(f.grid.FooterHeight(), 44);
    EXPECT_EQ(f.grid.Frame().Footer()->height(), 44);
    EXPECT_EQ(f.grid.Colors.HeaderColor, QColor(244, 246, 249));
    EXPECT_EQ(f.grid.Colors.GridLineColor, QColor(209, 211, 216));
    QFont font;
    QColor color;
    f.grid.CellFont(0, 0, true, font, color);
    EXPECT_EQ(color, QColor(51, 51, 51)) << "selected rows keep their text colour in style 4";
    f.grid.Editable = true;
    // While the grid is editable, cells that cannot be edited are shaded and editable ones stay
    // white. Column 0 has its switch on and column 1 does not, and its own colour no longer shows
    // in these styles.
    for (int style : {2, 3, 4}) {
        f.grid.SetStyle(style);
        EXPECT_EQ(f.grid.CellBackground(1, 1), QColor(249, 249, 249)) << style;
        EXPECT_EQ(f.grid.CellBackground(1, 0), QColor(Qt::white)) << style;
    }
    f.grid.Editable = false;
    f.grid.SetStyle(2);
    // With editing off, style 2 shades by row: row 1 is grey and row 2 white. No rows are loaded
    // in this test, as the background depends on the row number alone.
    EXPECT_EQ(f.grid.CellBackground(1, 1), QColor(242, 242, 242));
    EXPECT_EQ(f.grid.CellBackground(2, 1), QColor(Qt::white));
}


// A grid as the list views have it: style 4, check boxes and the select-all box, 50 rows, 工号 and
// 姓名 frozen, six more columns than fit, and a footer with the record count and sums. Columns,
// rows and size are given before the grid is first shown, and nothing resizes it afterwards.
struct FrozenGrid {
    QWidget parent;
    TVSTGridViewer grid{&parent};

    FrozenGrid() {
        grid.SetStyle(4);
        // Has to follow SetStyle, since the row height comes from the style. In style 4 this makes
        // the footer 40 high, as high as a row.
        grid.SetFooterHeight(grid.GetRowHeight());
        grid.SetCheckBoxes(true);
        grid.SetShowSelectAll(true);
        const struct {
            const char* prop;
            const char* caption;
            uint8_t summary;
        } cols[] = {{"NSRID", "工号", stCount}, {"XM", "姓名", stNone},  {"SRE", "收入额", stSum},
                    {"Rate", "比例", stSum},    {"Level", "级别", stNone}, {"Big", "编号", stNone},
                    {"Flag", "标志", stNone},   {"Code", "代码", stNone}};
        for (const auto& c : cols) {
            TVSTColumn* col = grid.Columns.Add();
            col->SetPropName(c.prop);
            col->SetCaption(QString::fromUtf8(c.caption));
            // Eight columns of 110 make 880 pixels in a parent of 560. The first two are fixed, so
            // 220 pixels stay in place while the rest scrolls.
            col->SetWidth(110);
            col->GetFooterColumn()->SetSummaryType(c.summary);
        }
        grid.Columns.GetColumn(0)->SetFixed(true);
        grid.Columns.GetColumn(1)->SetFixed(true);
        grid.Columns.GetColumn(0)->GetFooterColumn()->SetDisplayFormat("记录数：0");
        grid.Columns.GetColumn(2)->SetAlignment(1);
        grid.Columns.GetColumn(2)->GetFooterColumn()->SetAlignment(1);
        grid.Columns.GetColumn(2)->GetFooterColumn()->SetDisplayFormat("#,##0.00;-#,##0.00");
        grid.BuildColumns();
        grid.BeginUpdate();
        const char* names[] = {"张三", "李四", "王五", "赵六", "钱七"};
        // Gives the ids 1001 to 1050, rates from 0.00 to 0.49 and amounts from 1000 to 1490 in
        // steps of 10, so the rows can be told apart in every one of these columns.
        for (int i = 0; i < 50; ++i)
            grid.DataList.push_back(MakeRow(1001 + i, std::string(names[i % 5]) + std::to_string(i),
                                            0.01 * i, std::to_string(1000 + i * 10).c_str()));
        grid.RefreshData();
        grid.EndUpdate();
        parent.resize(560, 420);
        parent.show();
        // A fatal ASSERT cannot be used in a constructor, as it returns from the function, so a
        // window that does not appear is reported and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    TVSTFrame& Frame() { return grid.Frame(); }
    QModelIndex Cell(int row, int col) const { return grid.Model().index(row, col); }
    // The frame's y of the middle of a row, and the frame's x of a column's middle as the main
    // header places it now.
    int RowY(int row) {
        // The height is taken from the main tree. Looking up the frozen tree at the same y then
        // also shows whether both trees have the row in the same place.
        QTreeView* main = Frame().Main();
        return main->viewport()->mapTo(&Frame(), main->visualRect(Cell(row, 0)).center()).y();
    }
    // Holds as long as the captions and footer texts of the two fixed columns fit into 110,
    // because wider ones would widen the column.
    int FrozenWidth() const { return 2 * 110; }
    void ScrollRight() {
        QScrollBar* bar = grid.Frame().HorzBar();
        bar->setValue(bar->maximum());
    }
};

// What a person sees at a point of the frame: the top-most widget there and, over a view, the
// model index under the point, over a header the column.
struct Seen {
    QWidget* widget = nullptr;
    QModelIndex index;
    // Stays -1 where the point is not over a header, just as the index stays invalid where it is
    // not over a view.
    int header = -1;
};

Seen SeenAt(QWidget& frame, QPoint p) {
    Seen s;
    s.widget = frame.childAt(p);
    // childAt usually returns a viewport, so the search climbs to the view it belongs to. Where
    // the point hits no child, the loop does not run and the defaults are returned.
    for (QWidget* w = s.widget; w && w != &frame; w = w->parentWidget()) {
        // The header has to be tested first: QHeaderView is itself a QAbstractItemView, and with
        // the order reversed a header would be treated as a view of cells.
        if (auto* h = qobject_cast<QHeaderView*>(w)) {
            s.header = h->logicalIndexAt(h->viewport()->mapFrom(&frame, p));
            break;
        }
        if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            s.index = v->indexAt(v->viewport()->mapFrom(&frame, p));
            break;
        }
    }
    return s;
}

TEST(FrozenColumns, RowsShowFromTheFirstShowing) {
    FrozenGrid f;
    QTreeView* main = f.Frame().Main();
    QTreeView* fixed = f.Frame().Fixed();
    EXPECT_EQ(fixed->viewport()->height(), main->viewport()->height());
    EXPECT_EQ(fixed->header()->height(), main->header()->height());
    EXPECT_EQ(fixed->header()->font(), main->header()->font()) << "frozen captions look the same";
    // The row two pixels above the lower edge is the last one at least partly visible, so the
    // checks reach from the top to the bottom of the view.
    const int last = main->indexAt(QPoint(5, main->viewport()->height() - 2)).row();
    ASSERT_GT(last, 3) << "several rows fit";
    for (int row : {0, 1, last / 2, last}) {
        SCOPED_TRACE(row);
        for (int col : {0, 1}) {
            // The x positions are 60 and 170, one inside each frozen column.
            const Seen s = SeenAt(f.Frame(), QPoint(110 * col + 60, f.RowY(row)));
            EXPECT_EQ(s.index, f.Cell(row, col));
        }
    }
}

TEST(FrozenColumns, ScrolledRightCaptionsCellsAndFooterStayInLine) {
    FrozenGrid f;
    f.ScrollRight();
    // Scrolled by more than 110, the main tree has moved a whole column under the frozen part. A
    // frozen cell that did not cover it would show the wrong column.
    ASSERT_GT(f.Frame().Main()->horizontalScrollBar()->value(), 110) << "scrolled past a column";
    const int headerY = f.Frame().Main()->header()->height() / 2;
    QTreeView* footer = f.Frame().Footer();
    const int footerY = footer->mapTo(&f.Frame(), QPoint(0, footer->height() / 2)).y();
    const int rows[] = {0, 3};
    // Across the whole width the caption, the cells of two rows and the footer name one column.
    for (int x = 1; x < f.Frame().Main()->viewport()->width(); x += 7) {
        SCOPED_TRACE(x);
        const Seen header = SeenAt(f.Frame(), QPoint(x, headerY));
        if (x < 30) continue;  // the select-all box sits over the first caption
        ASSERT_GE(header.header, 0);
        // Frozen captions do not move: x = 36 gives column 0 and x = 113 gives column 1, however
        // far the rest is scrolled.
        if (x < f.FrozenWidth()) EXPECT_EQ(header.header, x / 110) << "a frozen caption";
        for (int row : rows) {
            const Seen cell = SeenAt(f.Frame(), QPoint(x, f.RowY(row)));
            EXPECT_EQ(cell.index.row(), row);
            EXPECT_EQ(cell.index.column(), header.header);
        }
        const Seen sum = SeenAt(f.Frame(), QPoint(x, footerY));
        // The model is compared as well, so that a data cell reaching down to this height cannot
        // pass for a footer cell.
        EXPECT_EQ(sum.index.model(), &f.grid.FooterModel());
        EXPECT_EQ(sum.index.column(), header.header) << "the footer cell under its caption";
    }
}

TEST(FrozenColumns, SelectingRowsLeavesTheScrollAlone) {
    FrozenGrid f;
    f.ScrollRight();
    QTreeView* main = f.Frame().Main();
    const int horz = main->horizontalScrollBar()->value();
    auto unmoved = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(main->verticalScrollBar()->value(), 0);
        EXPECT_EQ(main->horizontalScrollBar()->value(), horz);
        EXPECT_EQ(SeenAt(f.Frame(), QPoint(60, f.RowY(0))).index, f.Cell(0, 0))
            << "the first row stays the first";
        EXPECT_EQ(f.Frame().Fixed()->verticalScrollBar()->value(), 0);
    };
    f.grid.SelectRows({0, 1, 2});
    unmoved("SelectRows");
    QTreeView* fixed = f.Frame().Fixed();
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {},
                      fixed->visualRect(f.Cell(4, 1)).center());
    unmoved("a click on a frozen cell");
    // The plain click on row 4 set the starting point of the range, so a shift click on row 0
    // selects rows 0 to 4, five in all.
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      fixed->visualRect(f.Cell(0, 1)).center());
    unmoved("a shift click on a frozen cell");
    EXPECT_EQ(f.grid.GetMainList().size(), 5u);
    QTest::mouseClick(main->viewport(), Qt::LeftButton, {},
                      QPoint(main->viewport()->width() - 20, main->visualRect(f.Cell(2, 7)).center().y()));
    unmoved("a click on a scrolled cell");
    EXPECT_EQ(f.grid.GetMainList().size(), 1u);
}

TEST(FrozenColumns, TheSelectAllBoxIsOnTopAndWorks) {
    FrozenGrid f;
    QCheckBox* box = f.Frame().SelectAll();
    ASSERT_TRUE(box->isVisible());
    const QPoint centre = box->mapTo(&f.Frame(), box->rect().center());
    EXPECT_EQ(SeenAt(f.Frame(), centre).widget, box);
    // Clicks whatever widget lies on top at that point and not the box directly. Something
    // covering the box would take the click and leave the rows unselected.
    QTest::mouseClick(f.Frame().childAt(centre), Qt::LeftButton);
    EXPECT_EQ(f.grid.GetMainList().size(), 50u);
    EXPECT_EQ(f.grid.Model().CheckedCount(), 50);
}

TEST(FrozenColumns, FrozenCellsAreEditedDoubleClickedAndPointedAtWhereTheyShow) {
    FrozenGrid f;
    f.grid.Editable = true;
    f.grid.Columns.GetColumn(1)->Editable = true;
    f.grid.Columns.GetColumn(1)->Cursor = Qt::PointingHandCursor;
    f.ScrollRight();
    QTreeView* fixed = f.Frame().Fixed();
    // With the main tree scrolled, its own column 1 is somewhere else. The position has to come
    // from the frozen tree.
    const QPoint cell = fixed->visualRect(f.Cell(2, 1)).center();
    QTest::mouseMove(fixed->viewport(), cell);
    EXPECT_EQ(fixed->viewport()->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, cell);
    QCoreApplication::processEvents();
    const QPoint inFrame = fixed->viewport()->mapTo(&f.Frame(), cell);
    auto* box = qobject_cast<QLineEdit*>(f.Frame().childAt(inFrame));
    ASSERT_NE(box, nullptr) << "the read-only box shows over the frozen cell";
    EXPECT_EQ(box->text(), f.grid.Model().CellText(2, 1));

    // The frozen tree's double click (as the tree reports it) is the grid's.
    int doubles = 0;
    // Counts the double click only when the row passed in is the one shown at position 4, so a
    // call with another row would leave the counter at 0.
    f.grid.Events.OnDblClick = [&](framework::IBusinessObject* row, int) {
        doubles += row == f.grid.Model().RowAt(4);
    };
    emit fixed->doubleClicked(f.Cell(4, 0));
    EXPECT_EQ(doubles, 1);
}

// Renders the grid scrolled right with rows selected into the build folder, to be looked at.
TEST(FrozenColumns, Screenshot) {
    FrozenGrid f;
    f.ScrollRight();
    f.grid.SelectRows({1, 2, 5});
    const std::filesystem::path dir = buildpaths::BuildPath("screenshots");
    std::filesystem::create_directories(dir);
    // The pictures are not compared with anything; the test checks that they can be saved.
    EXPECT_TRUE(f.parent.grab().save(
        QString::fromStdString((dir / "grid-frozen-scrolled.png").string())));
    // Half a column past the frozen ones, sorted by the amounts, descending.
    f.Frame().HorzBar()->setValue(55);
    f.grid.HeaderClicked(2);
    f.grid.HeaderClicked(2);
    EXPECT_TRUE(f.parent.grab().save(
        QString::fromStdString((dir / "grid-frozen-half.png").string())));
    const QImage header = f.Frame().Main()->header()->grab().toImage();
    EXPECT_TRUE(header.scaled(header.size() * 3).save(
        QString::fromStdString((dir / "grid-header-sorted-x3.png").string())));
}

// One wheel notch over either part of the grid scrolls the desktop's lines (three rows by
// default), and both parts stay on the same rows.
TEST(GridViewer, OneWheelNotchScrollsTheDesktopsLines) {
    FrozenGrid g;
    QTreeView* main = g.Frame().Main();
    QTreeView* fixed = g.Frame().Fixed();
    // Read from the application, so the expected row follows the setting of the machine that runs
    // the test.
    const int lines = QApplication::wheelScrollLines();
    for (QTreeView* over : {main, fixed}) {
        SCOPED_TRACE(over->objectName().toStdString());
        // The second round starts from the rows the first one scrolled to, so the view goes back
        // to the top first.
        main->scrollToTop();
        QApplication::processEvents();
        const QPointF at(20, 30);
        // An angle of 120 is one notch of an ordinary wheel, and the minus sign turns it towards
        // the user, which scrolls down.
        QWheelEvent down(at, over->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over->viewport(), &down);
        QApplication::processEvents();
        // The row at the upper edge equals the number of lines scrolled: three lines put row 3
        // there. The frozen tree is checked too, since the event went to only one of the two.
        EXPECT_EQ(main->indexAt(QPoint(200, 2)).row(), lines);
        EXPECT_EQ(fixed->indexAt(QPoint(20, 2)).row(), lines);
    }
}

}  // namespace
}  // namespace viewlib
