#pragma once

// The gestures of a clerk's workbook imports through the real host: a shipped template filled
// with rows, the file dialog answered, a drop-down entry picked, the import's result submitted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "RoadDialogs.h"
#include "RoadFigures.h"
#include "StageHost.h"
#include "host/InstallLayout.h"
#include "testing/ViewFixture.h"
#include "workbook/Cell.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/TemplateEditor.h"

namespace host::qttest {

// A resident id: its first 17 digits and the check character.
inline std::string Id(const std::string& first17) {
    return first17 + testsupport::IdCheckChar(first17);
}

// The texts of a workbook's row by caption, or of a sheet by cell.
using TCells = std::vector<std::pair<std::string, std::string>>;

// The client's income month: the month before today's; its year is the deduction year.
inline std::string Year() {
    return QDate::currentDate().addMonths(-1).toString("yyyy").toStdString();
}

// The workbook `templ` (a template as shipped or as the clerk downloaded it) with `rows` below its
// heading, each text under its caption (a must-have caption's "*" left out), saved as `target`.
// The heading stays as it was, so the import takes the workbook as its standard template.
inline void FillTemplate(const std::filesystem::path& templ, const std::vector<TCells>& rows,
                         const std::filesystem::path& target) {
    std::vector<std::string> heading;
    {
        auto reader = workbook::OpenWorkbook(templ);
        auto sheet = reader->OpenSheet(0);
        workbook::Row first;
        EXPECT_TRUE(sheet->NextRow(first)) << templ;
        for (const auto& cell : first.Cells) heading.push_back(workbook::DisplayText(cell));
    }
    workbook::TemplateEditor editor(templ);
    for (size_t r = 0; r < rows.size(); ++r)
        for (const auto& [caption, text] : rows[r]) {
            uint32_t c = 0;
            while (c < heading.size() && heading[c] != caption && heading[c] != "*" + caption) ++c;
            EXPECT_LT(c, heading.size()) << templ << ": " << caption;
            editor.SetText(0, c, static_cast<uint32_t>(r + 1), text);
        }
    editor.SaveAs(target);
}

// The shipped template `templ` of the installation with `rows`, saved as `name` in `root`.
inline std::filesystem::path FromTemplate(const std::filesystem::path& root, const char* templ,
                                          const std::vector<TCells>& rows,
                                          const std::string& name) {
    const std::filesystem::path target = root / name;
    FillTemplate(root / ClientEntry / "Help/zy" / templ, rows, target);
    return target;
}

// The same with one row, saved as "导入-<templ>".
inline std::filesystem::path FromTemplate(const std::filesystem::path& root, const char* templ,
                                          const TCells& row) {
    return FromTemplate(root, templ, std::vector<TCells>{row}, std::string("导入-") + templ);
}

// `count` employees for the person template, numbered from `first` (a number gives one
// person: keep the ranges of a run apart), employed since 2020; born in 1985, so that no id
// meets a hand-made one.
inline std::vector<TCells> Employees(int first, int count) {
    static constexpr const char* Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵"};
    static constexpr const char* Given[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "洋", "艳"};
    std::vector<TCells> rows;
    for (int k = first; k < first + count; ++k) {
        char first17[18];
        std::snprintf(first17, sizeof first17, "1101051985%02d%02d%03d", 1 + k / 25200 % 12,
                      1 + k / 900 % 28, 100 + k % 900);
        char phone[12];
        std::snprintf(phone, sizeof phone, "139%08d", k);
        rows.push_back({{"姓名", std::string(Surnames[k % 8]) + Given[k / 8 % 9] + Given[k % 9]},
                        {"证照类型", "居民身份证"},
                        {"证照号码", Id(first17)},
                        {"国籍(地区)", "中国"},
                        {"手机号码", phone},
                        {"是否雇员", "是"},
                        {"任职受雇从业日期", "2020-01-02"}});
    }
    return rows;
}

// Who each row of `persons` is, as an income workbook names a person, with `more`.
inline std::vector<TCells> IncomeRows(const std::vector<TCells>& persons, const TCells& more) {
    std::vector<TCells> rows;
    for (const TCells& person : persons) {
        TCells row(person.begin(), person.begin() + 3);
        row.insert(row.end(), more.begin(), more.end());
        rows.push_back(std::move(row));
    }
    return rows;
}

// A file or folder dialog of the host answered with `path`, as a user types it and accepts.
inline std::function<void(QWidget*)> Choose(const std::filesystem::path& path) {
    return [path](QWidget* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(files, nullptr) << TDialogWatch::Describe(d);
        const QString text = QString::fromStdString(path.string());
        files->selectFile(text);
        if (auto* name = files->findChild<QLineEdit*>("fileNameEdit")) name->setText(text);
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    };
}

// A drop-down button's entry clicked as a user does: the button, then the entry of its list.
inline void Pick(QWidget* button, int entry) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    auto* entries = button->findChild<QWidget*>("FrmPopMenuControl");
    ASSERT_TRUE(entries && entries->isVisible());
    ASSERT_GE(entries->height(), 2 + 26 * (entry + 1)) << "the list holds no entry " << entry;
    QTest::mouseClick(entries, Qt::LeftButton, {}, QPoint(20, 14 + 26 * entry));
}

// What the screen shows: every visible top-level window, with the popups.
inline std::string ShownWindows() {
    std::string shown = " shown:";
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown += " [" + w->objectName().toStdString() + " " +
                     w->metaObject()->className() + "]";
    return shown;
}

// The import's result over `page` once it shows, with `rows` correct rows; null when it did not
// show.
inline QWidget* ImportResult(QWidget* page, const TStageHost& host, int rows) {
    QWidget* result = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        result = page->findChild<QWidget*>("frmYKYJShowExcelContent");
        return result && result->isVisible();
    }, 60000)) << host.Dialogs.ExpectedLeft() << ::testing::PrintToString(host.Boxes)
               << ::testing::PrintToString(host.Dialogs.Unexpected) << ShownWindows();
    if (!result || !result->isVisible()) return nullptr;
    // Refused rows say why in the result's grid.
    std::string refused;
    for (auto* grid : result->findChildren<QTreeView*>())
        for (int r = 0; r < grid->model()->rowCount() && r < 5; ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                refused += grid->model()->index(r, c).data().toString().toStdString() + "|";
    const std::string correct = "其中【" + std::to_string(rows) + "】信息正确";
    EXPECT_NE(TDialogWatch::Describe(result).find(correct), std::string::npos)
        << TDialogWatch::Describe(result) << refused;
    return result;
}

// The result's rows submitted ("提交数据"), then "完成".
inline void SubmitRows(QWidget* page, const TStageHost& host, int rows) {
    QWidget* result = ImportResult(page, host, rows);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(figures::ClickCaption(result, QStringLiteral("提交数据")));
    QPushButton* finish = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        finish = nullptr;
        for (auto* b : result->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("完成") && b->isVisible()) finish = b;
        return finish != nullptr;
    }, 60000)) << ::testing::PrintToString(host.Boxes);
    QTest::mouseClick(finish, Qt::LeftButton);
}

// Wages first ask where the month's rows come from: the standard template.
inline void ExpectStandardWageImport(TDialogWatch& dialogs) {
    dialogs.Expect("|正常工资薪金所得|", [](QWidget* d) {
        for (auto* b : d->findChildren<QRadioButton*>())
            if (b->text().contains(QStringLiteral("标准模板导入"))) b->setChecked(true);
        if (!figures::ClickCaption(d, QStringLiteral("导入"))) Reject(d);
    });
}

// The income item of the main view's row `row` imported from `book` with `rows` correct rows:
// the item's report fill opened by its row ("填写"), its "导入" → "导入数据", the result submitted.
// The main view is reached from the persons view.
inline void ImportIncomeBook(TStageHost& host, int row, const std::filesystem::path& book,
                             int rows) {
    QWidget* main = host.MainView();
    ASSERT_NE(main, nullptr);
    QTreeWidget* items = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        items = figures::VisibleChild<QTreeWidget>(main, "VSTMain");
        return items && items->topLevelItemCount() > row;
    }));
    const bool wages = row == 0;
    // The month has no wages yet: the clerk brings them from the workbook, not as zeros.
    if (wages)
        host.Dialogs.Expect("还没有生成过正常工资薪金明细数据",
                            [](QWidget* w) { Answer(w, QMessageBox::No); });
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->visualRect(items->model()->index(row, 4)).center());
    QWidget* report = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        report = host.Shown();
        return report && report->objectName() == "frm_YKYJView_ReportFill";
    }));
    WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 3000);
    // The menu takes clicks once the month's rows are loaded. Its entries come with the load,
    // which a timer starts just after the grid shows.
    auto* import = Child<QWidget>(report, "pc_Import");
    auto* start = report->findChild<QTimer*>("tmrInitSystem");
    ASSERT_TRUE(WaitFor([&] {
        auto* grid = figures::VisibleChild<QTreeView>(report, "vstMain");
        return grid && import && start && !start->isActive() && import->isEnabled();
    }, 30000));
    if (wages) ExpectStandardWageImport(host.Dialogs);
    host.Dialogs.Expect("导入Excel文件", Choose(book));
    Pick(import, 0);
    ASSERT_NO_FATAL_FAILURE(SubmitRows(report, host, rows));
}

}  // namespace host::qttest
