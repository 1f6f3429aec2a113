// The roads' dialog watch: a box opened from within an answer, in a modal loop of its own, is
// answered when expected and dismissed and named when not, instead of waiting for ever.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QtShellApp.h"
#include "RoadDialogs.h"

namespace host::qttest {
namespace {

TEST(RoadDialogsTest, ABoxOpenedByAnAnswerIsAnsweredOrDismissedAndNamed) {
    const struct {
        const char* Name;
        bool BoxExpected;
        QMessageBox::StandardButton Result;
    } cases[] = {{"expected", true, QMessageBox::Yes}, {"unexpected", false, QMessageBox::No}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogWatch watch("roaddialogs_");
        // The editor asks whether to save when it is closed, as the deduction editors do.
        QDialog editor;
        editor.setObjectName("Editor");
        editor.setModal(true);
        auto* close = new QPushButton("关闭", &editor);
        int asked = -1;
        QObject::connect(close, &QPushButton::clicked, [&] {
            asked = QMessageBox::question(&editor, "提示", "数据已修改，是否保存？",
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            editor.reject();
        });
        watch.Expect("Editor", [&](QWidget*) { QTest::mouseClick(close, Qt::LeftButton); });
        if (c.BoxExpected)
            watch.Expect("是否保存", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
        // Should the watch leave a box open, the case ends it after a while instead of hanging.
        bool leftOpen = false;
        QTimer rescue;
        rescue.setInterval(20000);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                leftOpen = true;
                modal->reject();
            }
        });
        rescue.start();
        editor.exec();
        EXPECT_FALSE(leftOpen);
        EXPECT_EQ(asked, c.Result);
        EXPECT_EQ(watch.ExpectedLeft(), "");
        if (c.BoxExpected) {
            EXPECT_EQ(watch.Unexpected, std::vector<std::string>{});
        } else {
            ASSERT_EQ(watch.Unexpected.size(), 1u);
            EXPECT_NE(watch.Unexpected[0].find("数据已修改，是否保存？"), std::string::npos)
                << watch.Unexpected[0];
        }
    }
}

}  // namespace
}  // namespace host::qttest
