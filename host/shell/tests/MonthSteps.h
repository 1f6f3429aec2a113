#pragma once

// The steps of a month on the real host and the demo server that several roads take: the
// feedback of the person submitted before, a wage row, the calculation, the declaration page.
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "RoadDialogs.h"
#include "StageHost.h"
#include "testing/Screenshot.h"

namespace host::qttest {

// A step of a road that may first set what a later request asks (a password, a token).
using TBeforeStep = std::function<void(TStageHost&, QWidget*)>;

// The feedback of the person `personName` submitted before, a wage row filled for the person,
// the tax calculated and the declaration page opened (`declare`), its action "发送申报";
// `beforeCalc` sets what the calculation asks (it fetches the earlier months of the year with a
// token).
inline void OpenTheMonthToDeclare(TStageHost* Host, const QString& personName,
                                  const TBeforeStep& beforeCalc, QWidget*& declare) {
    // The feedback of the submission made before.
    QWidget* persons = Host->Open("M9300-02-01-00-00", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    std::string feedback;
    Host->Dialogs.Expect("人员信息反馈结果", [&](QWidget* w) {
        feedback = TDialogWatch::Describe(w);
        Reject(w);
    });
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    Click(persons, "btnHQFK");
    EXPECT_NE(feedback.find("其中报送成功[1]位"), std::string::npos)
        << feedback << ::testing::PrintToString(Host->Boxes)
        << ::testing::PrintToString(Host->Dialogs.Unexpected);

    Click(persons, "btnSBBBS");
    QWidget* main = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        main = Host->Shown();
        return main && main->objectName() == "frm_YKYJView_Main";
    }));
    auto* items = Child<QTreeWidget>(main, "VSTMain");
    ASSERT_TRUE(items && items->topLevelItemCount() > 0);
    Host->Dialogs.Expect("还没有生成过正常工资薪金明细数据",
                         [](QWidget* w) { Answer(w, QMessageBox::No); });
    const QRect fill = items->visualRect(items->model()->index(0, 4));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, fill.center());
    QWidget* report = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        report = Host->Shown();
        return report && report->objectName() == "frm_YKYJView_ReportFill";
    }));
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 1000);
    // A wage row with housing fund: the assessed limit of the demo region lets it pass.
    Host->Boxes.clear();
    Host->Dialogs.Expect("Frm_YJYKReportEdit", [&](QWidget* d) {
        QTest::qWait(200);
        auto* search = Child<QWidget>(d, "edtXM");
        if (!search) return Reject(d);
        ChooseFirst(search, personName);
        TypeAndLeave(Child<QLineEdit>(d, "edtSRE"), QStringLiteral("12000.00"));
        TypeAndLeave(Child<QLineEdit>(d, "edtZFGJJ"), QStringLiteral("1200.00"));
        Click(d, "btnSave");
        testsupport::SaveScreenshot(*d, "restartroad_row_saved.png");
        // A row refused leaves the editor asking whether to save on the way out.
        if (std::find(Host->Boxes.begin(), Host->Boxes.end(), "新增成功！") == Host->Boxes.end())
            Host->Dialogs.Expect("尚未保存", [](QWidget* w) {
                for (auto* b : w->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("不保存"))
                        return QTest::mouseClick(b, Qt::LeftButton);
            });
        // Closed from its own loop once this answer has returned, so that a question it asks
        // is seen.
        QTimer::singleShot(0, d, [d] { Click(d, "btnCancel"); });
    });
    Click(report, "btn_Add");
    ASSERT_TRUE(WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000));
    EXPECT_NE(std::find(Host->Boxes.begin(), Host->Boxes.end(), "新增成功！"), Host->Boxes.end())
        << ::testing::PrintToString(Host->Boxes);
    Click(report, "btnBack");
    ASSERT_TRUE(WaitFor([&] {
        main = Host->Shown();
        return main && main->objectName() == "frm_YKYJView_Main";
    }));

    if (beforeCalc) beforeCalc(*Host, main);
    Click(main, "btnTaxCalc");
    QWidget* calc = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            calc = main->findChild<QWidget*>("frm_YKYJCalcTax");
            return calc && calc->isVisible();
        },
        20000))
        << ::testing::PrintToString(Host->Boxes);
    QTest::qWait(500);

    declare = Host->DeclareView(main);
    ASSERT_NE(declare, nullptr);
    auto* action = Child<QPushButton>(declare, "btnTwo");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("发送申报"));
}

}  // namespace host::qttest
