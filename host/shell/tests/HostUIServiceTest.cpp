#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <vector>
#include <string>
#include <thread>

#include "QtShellApp.h"
#include "XDesktop.h"
#include "../HostProgressView.h"
#include "../HostUIService.h"
#include "framework/f_Accessors.h"
#include "framework/f_FileText.h"
#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "testing/FakeServiceFactory.h"
#include "testing/Screenshot.h"
#include "winapi/TempDir.h"

namespace host {
namespace {

// Once the modal dialog opened next is up, `act` gets it (and, after it, closes it unless it did).
void WhenDialogOpens(std::function<void(QDialog*)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
        if (dialog->isVisible()) dialog->reject();
    });
}

void ClickButton(QDialog* dialog, const QString& caption) {
    for (auto* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

QStringList ButtonTexts(QDialog* dialog) {
    QStringList out;
    for (auto* button : dialog->findChildren<QPushButton*>()) out << button->text();
    return out;
}

struct ButtonCase {
    const char* Click;  // nullptr closes the dialog
    int32_t Answer;
};

TEST(HostUIServiceDialogs, ThreeButtonQuestionAnswersTheButtonsNumber) {
    THostUIService ui([](const std::string&) {});
    for (const ButtonCase& c :
         {ButtonCase{"保存", 1}, ButtonCase{"不保存", 2}, ButtonCase{"取消", 3},
          ButtonCase{nullptr, 3}}) {
        QString text;
        QStringList buttons;
        WhenDialogOpens([&](QDialog* dialog) {
            text = qobject_cast<QMessageBox*>(dialog)->text();
            buttons = ButtonTexts(dialog);
            if (c.Click) ClickButton(dialog, QString::fromUtf8(c.Click));
        });
        EXPECT_EQ(ui.AskThree("提示", "数据已修改，是否保存？", "保存;不保存;取消"), c.Answer)
            << (c.Click ? c.Click : "closed");
        EXPECT_EQ(text, QStringLiteral("数据已修改，是否保存？"));
        EXPECT_TRUE(buttons.contains(QStringLiteral("不保存")));
    }
}

// A question's buttons read "是" and "否", as on a Chinese desktop, and answer by which was clicked.
TEST(HostUIServiceDialogs, QuestionsAnswerByTheChineseButtons) {
    THostUIService ui([](const std::string&) {});
    for (const ButtonCase& c :
         {ButtonCase{"是", svclib::mrYes}, ButtonCase{"否", svclib::mrNo},
          ButtonCase{nullptr, svclib::mrNo}}) {
        QStringList buttons;
        WhenDialogOpens([&](QDialog* dialog) {
            buttons = ButtonTexts(dialog);
            if (c.Click) ClickButton(dialog, QString::fromUtf8(c.Click));
        });
        EXPECT_EQ(ui.Confirm("是否现在报送？", ""), c.Answer) << (c.Click ? c.Click : "closed");
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));

        bool checked = false;
        WhenDialogOpens([&](QDialog* dialog) {
            buttons = ButtonTexts(dialog);
            if (c.Click) ClickButton(dialog, QString::fromUtf8(c.Click));
        });
        EXPECT_EQ(ui.ConfirmWithCheck("是否继续？", "不再提示", checked),
                  c.Answer == svclib::mrYes ? 1 : 0);
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    }
}

TEST(HostUIServiceDialogs, ResultWindowShowsTextOrFileAndAnswersTheButton) {
    THostUIService ui([](const std::string&) {});
    const std::string file = (winapi::NewTempFolder("uiresult") / "result.txt").string();
    std::ofstream(file) << "第3行：证照号码不正确";
    struct Case {
        std::string Input;
        const char* Click;
        int32_t Answer;
        const char* Shown;
    };
    for (const Case& c : {Case{"共20人，失败2人", "继续导入", 1, "共20人，失败2人"},
                          Case{"共20人，失败2人", "取消", 2, "共20人，失败2人"},
                          Case{file, nullptr, 2, "第3行：证照号码不正确"}}) {
        QString shown, title;
        WhenDialogOpens([&](QDialog* dialog) {
            shown = dialog->findChild<QPlainTextEdit*>()->toPlainText();
            title = dialog->windowTitle();
            if (c.Click) ClickButton(dialog, QString::fromUtf8(c.Click));
        });
        EXPECT_EQ(ui.ShowResultWindow(c.Input, "继续导入;取消", "导入结果"), c.Answer) << c.Input;
        EXPECT_EQ(shown, QString::fromUtf8(c.Shown));
        EXPECT_EQ(title, QStringLiteral("导入结果"));
    }

    QStringList buttons;
    WhenDialogOpens([&](QDialog* dialog) {
        buttons = ButtonTexts(dialog);
        ClickButton(dialog, QStringLiteral("关闭"));
    });
    ui.ShowResultText("共导入20人", "导入结果", "关闭");
    EXPECT_EQ(buttons, QStringList{QStringLiteral("关闭")});
}

// The reports' own writer in reach: the common functions of a fake factory.
class ResultReports : public ::testing::Test {
protected:
    void SetUp() override {
        FScope.Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
    }
    // The text as the window's text box holds it: one line break.
    static QString Shown(const std::string& text) {
        return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    // The health schedule import's report as its manager writes it.
    const std::string FReport =
        framework::ReportBanner("共读取[2]条信息，其中[1]条信息正确，可以导入。") +
        framework::ReportBanner("导入信息") +
        "\r\n行:2 姓名【张三】证照类型【居民身份证】证照号码【110101199001010011】\r\n"
        "税优识别码不符合规则，请修改。\r\n";
    testsupport::TFakeFactoryScope FScope;
    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("uireports")};
};

// Every report reaches the clerk as written: the imports' and the earlier layout's feedback
// files, which the reports' writer keeps in the 8-bit encoding, a UTF-8 file, and a text.
TEST_F(ResultReports, TheResultWindowShowsEveryReportAsWritten) {
    const std::string written = framework::SaveReportToTempFile(FReport);
    // The file keeps the writer's encoding; only the window reads it.
    EXPECT_EQ(framework::LoadStringFromFile(written), rtl::ToGbk(FReport));
    const std::string utf8 = (FFolder.Path() / "result.txt").string();
    framework::SaveStringToFile(FReport, utf8);
    const struct {
        const char* What;
        std::string Input;
        const char* Screen;
    } cases[] = {{"the reports' writer", written, "host_result_window_report.png"},
                 {"a UTF-8 file", utf8, nullptr},
                 {"a text", FReport, nullptr}};
    for (const auto& c : cases) {
        QString shown;
        WhenDialogOpens([&](QDialog* dialog) {
            shown = dialog->findChild<QPlainTextEdit*>()->toPlainText();
            if (c.Screen) testsupport::SaveScreenshot(*dialog, c.Screen);
            ClickButton(dialog, QStringLiteral("继续导入"));
        });
        THostUIService ui([](const std::string&) {});
        EXPECT_EQ(ui.ShowResultWindow(c.Input, "继续导入;取消", "结果"), 1) << c.What;
        EXPECT_EQ(shown, Shown(FReport)) << c.What;
    }
    std::filesystem::remove(written);
}

// "保存" writes the text shown (UTF-8, for the clerk's only) where the clerk chooses and leaves the
// window open; a cancelled choice writes nothing.
TEST_F(ResultReports, SaveWritesTheTextWhereTheClerkChooses) {
    const std::string written = framework::SaveReportToTempFile(FReport);
    const std::filesystem::path target = FFolder.Path() / "导入结果";
    struct Case {
        const char* What;
        std::function<int32_t(THostUIService&)> Show;
        int32_t Answer;
    };
    const Case cases[] = {
        {"result window",
         [&](THostUIService& ui) { return ui.ShowResultWindow(written, "保存;确定", "导入"); }, 2},
        {"result text",
         [&](THostUIService& ui) {
             ui.ShowResultText(FReport, "导入", "保存;关闭");
             return 0;
         },
         0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove(target.string() + ".txt");
        std::vector<std::string> messages;
        THostUIService ui([&](const std::string& text) { messages.push_back(text); });
        bool stayedOpen = false;
        QString proposed;
        WhenDialogOpens([&](QDialog* window) {
            // First the clerk cancels the choice, then chooses a name without its extension.
            WhenDialogOpens([](QDialog* chooser) { chooser->reject(); });
            ClickButton(window, QStringLiteral("保存"));
            WhenDialogOpens([&](QDialog* chooser) {
                auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(edit, nullptr);
                proposed = edit->text();
                edit->setText(QString::fromStdString(target.string()));
                QTest::keyClick(edit, Qt::Key_Return);
            });
            ClickButton(window, QStringLiteral("保存"));
            stayedOpen = window->isVisible();
            ClickButton(window, window->findChildren<QPushButton*>().back()->text());
        });
        EXPECT_EQ(c.Show(ui), c.Answer);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(proposed, QStringLiteral("导入.txt"));
        EXPECT_EQ(framework::LoadStringFromFile(target.string() + ".txt"), FReport);
        struct stat info {};
        ASSERT_EQ(::stat((target.string() + ".txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(messages, std::vector<std::string>{"保存成功。"});
    }
    std::filesystem::remove(written);
}

// The names the open or save dialog lists in its folder, once it has read them.
QStringList ListedNames(QDialog* dialog, int expected) {
    QStringList names;
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (!list) return names;
    (void)QTest::qWaitFor(
        [&] { return list->model()->rowCount(list->rootIndex()) >= expected; }, 3000);
    QTest::qWait(100);
    for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
        names << list->model()->index(r, 0, list->rootIndex()).data().toString();
    names.sort();
    return names;
}

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"工资表.xls", "工资表.xlsx", "说明.txt"})
            std::ofstream(FFolder.Path() / name) << "x";
    }
    QString Folder() const { return QString::fromStdString(FFolder.Path().string()); }
    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("filedialogs")};
    THostUIService FUi{[](const std::string&) {}};
};

// "*.xls;*.xlsx" is one filter of two patterns: both kinds of workbook are listed.
TEST_F(FileDialogs, AWorkbookFilterListsBothKinds) {
    // Qt's own texts read Chinese, as the host loads them.
    ASSERT_TRUE(InstallChineseQtTexts());
    QStringList names, buttons;
    WhenDialogOpens([&](QDialog* dialog) {
        names = ListedNames(dialog, 2);
        buttons = ButtonTexts(dialog);
        testsupport::SaveScreenshot(*dialog, "host_filedialog_workbooks.png");
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            edit->setText(QStringLiteral("工资表.xlsx"));
            QTest::keyClick(edit, Qt::Key_Return);
        }
    });
    const std::string chosen =
        FUi.SelectOpenFile("导入Excel文件", "Excel文件|*.xls;*.xlsx", Folder().toStdString());
    EXPECT_EQ(names, (QStringList{QStringLiteral("工资表.xls"), QStringLiteral("工资表.xlsx")}));
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join('|').toStdString();
    EXPECT_EQ(chosen, (FFolder.Path() / "工资表.xlsx").string());
}

// A name typed without its extension takes the one of the filter chosen.
TEST_F(FileDialogs, TheChosenFilterGivesTheExtension) {
    const char* filter = "导出EXCEL文件（*.xls）|*.xls|导出文本文件（*.txt）|*.txt";
    const struct {
        int Filter;
        const char* Typed;
        const char* Result;
    } cases[] = {{1, "名单", "名单.txt"}, {0, "名单", "名单.xls"}, {1, "名单.txt", "名单.txt"},
                 {0, "旧名单.xls", "旧名单.xls"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        WhenDialogOpens([&](QDialog* dialog) {
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(types && edit);
            ListedNames(dialog, 1);
            types->setFocus();
            types->setCurrentIndex(c.Filter);
            emit types->activated(c.Filter);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            for (const QChar ch : QString::fromUtf8(c.Typed))
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            EXPECT_EQ(edit->text().toStdString(), c.Typed);
            auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(box);
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                    EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            EXPECT_FALSE(dialog->isVisible()) << dialog->result();
        });
        const std::string chosen = FUi.SelectSaveFile(
            "导出纳税人信息", filter, (FFolder.Path() / "人员信息.xls").string());
        EXPECT_EQ(chosen, (FFolder.Path() / c.Result).string());
    }
}

// A box with a short text is still wide enough for a window manager to draw its title beside
// its buttons: a narrow one showed "…" instead of "提示".
TEST(HostUIServiceDialogs, ABoxWithAShortTextLeavesRoomForItsTitle) {
    THostUIService ui([](const std::string&) {});
    const std::vector<std::pair<const char*, std::function<void()>>> boxes = {
        {"information", [&] { ShowInfoBox(QStringLiteral("修改成功")); }},
        {"question", [&] { ui.Confirm("修改成功", ""); }},
        {"three buttons", [&] { ui.AskThree("", "导出成功!", "确定"); }},
        {"with a check", [&] {
             bool checked = false;
             ui.ConfirmWithCheck("导出成功!", "不再提示", checked);
         }}};
    for (const auto& [what, open] : boxes) {
        int width = 0;
        WhenDialogOpens([&](QDialog* dialog) { width = dialog->width(); });
        open();
        EXPECT_GE(width, 300) << what;
    }
}

// Whether the box's text is drawn whole and clear of the box's edges: the label within the
// layout's margins and the text, wrapped as the label wraps it, within the label.
void ExpectTextWholeInsideTheMargins(QDialog* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QRect inside = box->rect().marginsRemoved(box->layout()->contentsMargins());
    EXPECT_TRUE(inside.contains(label->geometry()))
        << "label " << label->geometry().x() << "+" << label->width() << " in a box of "
        << box->width();
    const QRect room = label->contentsRect();
    const QRect text = label->fontMetrics().boundingRect(
        QRect(0, 0, room.width(), 100000),
        Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0), label->text());
    EXPECT_LE(text.width(), room.width()) << "the text runs past its label";
    EXPECT_LE(text.height(), room.height()) << "the wrapped text is taller than its label";
}

// The information box of the earlier layout's messages and the questions: short, long and
// wrapped texts, at the desktop's font and at a large one.
TEST(HostUIServiceDialogs, EveryBoxShowsItsTextWholeInsideItsMargins) {
    THostUIService ui([](const std::string&) {});
    const QFont desktop = QApplication::font();
    const char* texts[] = {
        "网上报税账号不能为空", "修改成功",
        "当前有[3]位人员信息需要报送，其中有[3]位人员信息尚未报送成功，是否现在报送？",
        "您本月[2026年11月]"
        "还没有生成过正常工资薪金所得数据，需要使用自动导入正常工资薪金数据向导吗？"
        "导入后可在【收入及减除填写】中逐条修改，也可以删除后重新导入。"};
    for (int pixels : {0, 26}) {
        QFont font = desktop;
        if (pixels > 0) font.setPixelSize(pixels);
        QApplication::setFont(font);
        int shot = 0;
        for (const char* text : texts) {
            const std::string picture =
                "host_info_box_" + std::to_string(pixels) + "_" + std::to_string(shot++) + ".png";
            const std::vector<std::pair<const char*, std::function<void()>>> boxes = {
                {"information", [&] { ShowInfoBox(QString::fromUtf8(text)); }},
                {"question", [&] { ui.Confirm(text, ""); }},
                {"three buttons", [&] { ui.AskThree("", text, "保存;不保存;取消"); }},
                {"with a check", [&] {
                     bool checked = false;
                     ui.ConfirmWithCheck(text, "不再提示", checked);
                 }}};
            for (const auto& [what, open] : boxes) {
                SCOPED_TRACE(std::string(what) + ", " + text + ", font " + std::to_string(pixels));
                const bool save = std::string(what) == "information";
                WhenDialogOpens([&](QDialog* dialog) {
                    ExpectTextWholeInsideTheMargins(dialog);
                    if (save) testsupport::SaveScreenshot(*dialog, picture.c_str());
                });
                open();
            }
        }
    }
    QApplication::setFont(desktop);
}

TEST(HostUIServiceDialogs, ErrorBoxGoesThroughTheHostsMessageBox) {
    std::string shown;
    THostUIService ui([&](const std::string& text) { shown = text; });
    EXPECT_EQ(ui.ShowError("文件格式不正确"), svclib::mrOk);
    EXPECT_EQ(shown, "文件格式不正确");
}

TEST(HostProgressViewTest, CountsAndHearsTheCancelButton) {
    THostUIService ui([](const std::string&) {});
    auto shared = ui.GetProgressView();
    auto view = ui.NewProgressView();
    EXPECT_NE(shared.Get(), view.Get());
    view->Start("导入[%d/%d]", 10, "进度");
    EXPECT_TRUE(view->GetVisible());
    view->StepIt();
    view->StepIt();
    auto* window = static_cast<THostProgressView*>(view.Get())->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("进度"));
    EXPECT_EQ(window->findChild<QLabel*>()->text(), QStringLiteral("导入[2/10]"));
    EXPECT_EQ(window->findChild<QProgressBar*>()->value(), 2);
    EXPECT_FALSE(view->GetCancelled());

    // The button is only queued: the manager hears it when it polls.
    QTimer::singleShot(0, [window] { ClickButton(window, QStringLiteral("取消")); });
    EXPECT_TRUE(view->GetCancelled());
    view->Finish();
    EXPECT_FALSE(view->GetVisible());
    EXPECT_EQ(view->GetPosition(), 10);
    // A new start forgets the old cancel.
    view->Start("计算", 5, "");
    EXPECT_FALSE(view->GetCancelled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("进度"));
    view->Finish();
}

TEST(HostProgressViewTest, RunsOnItsOwnUntilStoppedOrAtItsEnd) {
    THostProgressView view(1);
    view.Start("上传", 100, "进度");
    view.RunTo(10, 20);
    EXPECT_EQ(view.GetPosition(), 10);
    QTRY_COMPARE_WITH_TIMEOUT(view.GetPosition(), 20, 10000);
    QTest::qWait(20);
    EXPECT_EQ(view.GetPosition(), 20);  // stops at its end

    view.RunTo(30, 100);
    QTRY_VERIFY_WITH_TIMEOUT(view.GetPosition() > 30, 10000);
    view.StopRun();
    const int32_t stopped = view.GetPosition();
    QTest::qWait(20);
    EXPECT_EQ(view.GetPosition(), stopped);
    EXPECT_LT(stopped, 100);

    // A sub-range maps the positions onto its part of 0-100.
    view.SetPosition(50);
    view.BeginSubRange(20, 40);
    EXPECT_EQ(view.Window()->findChild<QProgressBar*>()->value(), 30);
    view.EndSubRange();
    view.Finish();
}

// While the work shows its progress, the window behind takes no click: a second click on the
// action button starts nothing; 取消 still stops the work. The clicks go through the windows,
// as the clerk's do.
TEST(HostProgressViewTest, TheWindowsBehindTakeNoInputWhileShown) {
    THostUIService ui([](const std::string&) {});
    QWidget behind;
    behind.resize(300, 120);
    auto* action = new QPushButton(QStringLiteral("导入"), &behind);
    action->setGeometry(20, 20, 120, 32);
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));
    auto click = [](QWidget* widget) {
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(top, widget->rect().center()));
    };
    int started = 0;
    bool cancelled = false;
    rtl::Ref<svclib::IProgressView> view = ui.NewProgressView();
    QObject::connect(action, &QPushButton::clicked, [&] {
        ++started;
        view->Start("导入[%d/%d]", 100, "进度");
        for (int32_t i = 0; i < 100; ++i) {
            if (i == 1) {
                QDialog* window = static_cast<THostProgressView*>(view.Get())->Window();
                EXPECT_EQ(QApplication::activeModalWidget(), window);
                click(action);
                click(window->findChild<QPushButton*>());
            }
            if (view->GetCancelled()) {
                cancelled = true;
                break;
            }
            view->StepIt();
        }
        view->Finish();
    });
    click(action);
    EXPECT_EQ(started, 1) << "the click behind the progress started a second import";
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(view->GetVisible());
    // Once it is gone, the window behind is the clerk's again.
    click(action);
    EXPECT_EQ(started, 2);
}

// The shared view hidden by one step of a request and shown again by the next a few
// milliseconds later (a token check before a declaration) is on the screen each time, under a
// real window manager: mapped again so soon, the same window raced the manager's withdrawal of
// it and now and then stayed unmapped while it counted as shown.
TEST(HostProgressViewTest, ShownAgainAtOnceItIsOnTheScreen) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "runs under scripts/with-x11";
    QWidget frame;
    frame.resize(600, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    THostUIService ui([](const std::string&) {});
    auto view = ui.GetProgressView();
    const auto pump = [](int ms) {
        QElapsedTimer t;
        t.start();
        do QCoreApplication::processEvents();
        while (t.elapsed() < ms);
    };
    int unmapped = 0;
    constexpr int Rounds = 60;
    for (int round = 0; round < Rounds; ++round) {
        view->Start("正在进行安全验证，请稍候...", 100, "进度");
        pump(round % 4);
        view->Finish();
        pump(round / 4 % 4);
        view->Start("正在生成申报信息，请稍候...", 100, "进度");
        QWidget* window = static_cast<THostProgressView*>(view.Get())->Window();
        ASSERT_NE(window, nullptr);
        if (!QTest::qWaitFor([&] { return qttest::MappedOnScreen(window); }, 2000)) ++unmapped;
        view->Finish();
        pump(50);
    }
    EXPECT_EQ(unmapped, 0) << "of " << Rounds << " shows";
}

// Managers working in a thread of their own move the view without touching widgets.
TEST(HostProgressViewTest, AWorkerThreadOnlyKeepsTheNumbers) {
    auto view = rtl::MakeRef<THostProgressView>();
    std::thread worker([&] {
        view->Start("导入[%d/%d]", 4, "进度");
        view->StepIt();
        view->RunTo(2, 4);
        EXPECT_FALSE(view->GetCancelled());
    });
    worker.join();
    EXPECT_EQ(view->Window(), nullptr);
    EXPECT_EQ(view->GetPosition(), 2);
    EXPECT_EQ(view->GetMax(), 4);
    EXPECT_FALSE(view->GetVisible());
    view->Show();  // back in the application's thread the window appears
    ASSERT_NE(view->Window(), nullptr);
    EXPECT_EQ(view->Window()->findChild<QLabel*>()->text(), QStringLiteral("导入[2/4]"));
    view->Finish();
}

}  // namespace
}  // namespace host
