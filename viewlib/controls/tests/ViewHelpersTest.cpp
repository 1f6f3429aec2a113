/*
 * Tests the small view helpers and the result window: list texts, row navigation, the common tree
 * look, the display of an outcome, saving it, and the download question. An outcome runs from a
 * TErrorInfo through ShowResultInfo, which shows either the message itself or the contents of the
 * file that the message names. Dialogs are kept from blocking by replaceable hooks, a modal runner
 * and a scripted UI service. The hooks and the runner are shared by the whole process, so a test
 * that sets them has to put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "framework/f_CommonImpl.h"
#include "rtl/Text.h"
#include "svclib/ScriptedUIService.h"
#include "viewlib/controls/ResultWindow.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/panel/VornPanel.h"

namespace viewlib {
namespace {

// A text of blanks counts as empty and gives the prompt alone, without a line break after it;
// otherwise the prompt becomes the first line above the list.
TEST(ViewHelpers, PleaseSelectItem) {
    EXPECT_EQ(AddPleaseSelectItem(QStringLiteral("   ")), QString::fromUtf8("－请选择－"));
    EXPECT_EQ(AddPleaseSelectItem(QString::fromUtf8("男\r\n女")),
              QString::fromUtf8("－请选择－\r\n男\r\n女"));
}

TEST(ViewHelpers, RowNavigation) {
    QStandardItemModel model;
    for (const char* t : {"a", "b", "c"}) model.appendRow(new QStandardItem(t));
    QTreeView view;
    view.setModel(&model);
    struct Step {
        bool next;
        bool answer;
        int row;
    };
    // From no current row the first is taken; onto the last answers false, again moves nowhere.
    const Step steps[] = {{true, true, 0},  {true, true, 1},   {true, false, 2}, {true, false, 2},
                          {false, true, 1}, {false, false, 0}, {false, false, 0}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const bool got = steps[i].next ? VSTSelectNextNode(view) : VSTSelectPrevNode(view);
        EXPECT_EQ(got, steps[i].answer);
        EXPECT_EQ(view.currentIndex().row(), steps[i].row);
    }
    QStandardItemModel empty;
    view.setModel(&empty);
    EXPECT_FALSE(VSTHasFirstNode(view));
}

TEST(ViewHelpers, HouseLookOfAPlainList) {
    QStandardItemModel model;
    model.appendRow(new QStandardItem("a"));
    model.setHorizontalHeaderLabels({QString::fromUtf8("姓名")});
    QTreeView tree;
    tree.setModel(&model);
    SetVSTStyle(tree);
    tree.show();
    // Lets the pending layout and style work run, so that the heights measured next are the final
    // ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.header()->height(), 44);
    EXPECT_EQ(tree.sizeHintForRow(0), 40);
    EXPECT_EQ(tree.font().pixelSize(), 14);
}

// A view's own text painting: paints in the colour the tree's palette gives it, and says which.
class TOwnTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Notes the colour before handing on to the normal painting, so the test learns what a
    // delegate of the view's own would be given.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        Seen = o.palette.color(QPalette::Text);
        QStyledItemDelegate::paint(p, o, i);
    }
    // Mutable because paint is const.
    mutable QColor Seen;
};

TEST(ViewHelpers, TheHouseTextColourOnlyWithoutTheViewsOwnTextPainting) {
    QStandardItemModel model;
    model.appendRow(new QStandardItem("a"));
    for (bool own : {false, true}) {
        SCOPED_TRACE(own);
        QTreeView tree;
        tree.setModel(&model);
        // Red is set before SetVSTStyle runs, so that the test can tell a colour left alone from
        // one replaced.
        QPalette red = tree.palette();
        red.setColor(QPalette::Text, Qt::red);
        tree.setPalette(red);
        // Made in both runs but installed in one. The tree is its parent and frees it either way.
        auto* delegate = new TOwnTextDelegate(&tree);
        if (own) tree.setItemDelegate(delegate);
        // The delegate has to be in place by now, since its presence decides whether the text
        // colour is replaced.
        SetVSTStyle(tree);
        // Grabbing the tree paints it without showing it, which makes the delegate run; the size
        // leaves room for the row.
        tree.resize(200, 120);
        (void)tree.grab();
        EXPECT_EQ(tree.palette().color(QPalette::Text), own ? QColor(Qt::red) : QColor(51, 51, 51));
        if (own) EXPECT_EQ(delegate->Seen, QColor(Qt::red)) << "the view's colour reaches its painting";
    }
}

TEST(ViewHelpers, ResultInfoShowsTheFileOrTheMessage) {
    QStringList boxes, views;
    auto& ui = ResultInfoUi();
    // The hooks are reached by reference and are put back on the last line. The lambdas set here
    // capture local lists, so they must not stay behind after the test.
    const TResultInfoUi saved = ui;
    ui.MessageBox = [&](const QString& t) { boxes << t; };
    ui.ResultView = [&](const QString& title, const QString& text, const QString& button) {
        views << title + "|" + text + "|" + button;
    };
    const std::string file = ::testing::TempDir() + "ulv-result-info.txt";
    std::ofstream(file) << "第1行出错";
    rtl::Ref<framework::TErrorInfo> info(new framework::TErrorInfo);
    // Code 2 makes the message count as the name of a file to show; with code 1 further down the
    // message is itself the text.
    info->SetErrorCode(2);
    info->SetErrorMsg(file);
    ShowResultInfo(QString::fromUtf8("验证失败"), info.Get(), QString::fromUtf8("关闭"));
    EXPECT_EQ(views, QStringList{QString::fromUtf8("验证失败|第1行出错|关闭")});
    EXPECT_FALSE(std::filesystem::exists(file)) << "the result file is deleted";
    // The managers write their reports in the 8-bit encoding.
    std::ofstream(file, std::ios::binary) << rtl::ToGbk("张三：保存失败");
    ShowResultInfo(QString::fromUtf8("删除结果"), info.Get(), QString::fromUtf8("关闭"));
    EXPECT_EQ(views.value(1), QString::fromUtf8("删除结果|张三：保存失败|关闭"));
    info->SetErrorCode(1);
    info->SetErrorMsg("网络连接失败");
    ShowResultInfo(QString(), info.Get(), QString());
    // An empty message must open no box, which is why one entry is expected after two calls.
    info->SetErrorMsg("");
    ShowResultInfo(QString(), info.Get(), QString());
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("网络连接失败")});
    ui = saved;
}

// Lists the button texts in the order in which the window holds its buttons.
QStringList Captions(const TResultWindow& w) {
    QStringList out;
    for (const TUlvSpeedButton* b : w.Buttons()) out << b->text();
    return out;
}

// Records the captions of the result windows that ShowResultInfo opens.
class TResultWindowRunner : public IModalRunner {
public:
    // Returns at once instead of waiting for a user. Dialogs of another kind are accepted too but
    // leave no entry.
    int Exec(QDialog& dialog) override {
        if (auto* w = dynamic_cast<TResultWindow*>(&dialog)) Seen << Captions(*w).join("|");
        return QDialog::Accepted;
    }
    QStringList Seen;
};

TEST(ResultWindow, OneButtonPerCaption) {
    struct Case {
        const char* Captions;
        QStringList Buttons;
    };
    // Captions are split at the semicolon, and an empty text still yields a closing button, so no
    // window is left without one.
    const Case cases[] = {
        {"保存;关闭", {QString::fromUtf8("保存"), QString::fromUtf8("关闭")}},
        {"关闭", {QString::fromUtf8("关闭")}},
        {"", {QString::fromUtf8("关闭")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Captions);
        TResultWindow w(QString::fromUtf8("人员信息报送结果"), "text", QString::fromUtf8(c.Captions),
                        rtl::MakeRef<svclib::TScriptedUIService>());
        // The buttons get their final places when the shown window is laid out, so this must come
        // before the geometry checks.
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(Captions(w), c.Buttons);
        // Side by side in the bottom bar, none over another.
        for (size_t i = 0; i < w.Buttons().size(); ++i) {
            const QRect r = w.Buttons()[i]->geometry();
            EXPECT_TRUE(w.pnl_Bottom->rect().contains(r)) << i;
            // QRect::right is the last column inside, so touching buttons pass: one at 10 with
            // width 20 ends at 29, and the next may start at 30.
            if (i > 0) EXPECT_GT(r.left(), w.Buttons()[i - 1]->geometry().right()) << i;
        }
        // The last button closes.
        w.Buttons().back()->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_FALSE(w.isVisible());
    }
    // Through the outcome routine: the captions reach the window split.
    TResultWindowRunner runner;
    // The runner is a local object, so the pointer to it is taken back below before it goes out of
    // scope.
    SetModalRunner(&runner);
    const std::string file = ::testing::TempDir() + "ulv-result-window.txt";
    std::ofstream(file) << "第1批：张三 身份证件号码有误";
    rtl::Ref<framework::TErrorInfo> info(new framework::TErrorInfo);
    info->SetErrorCode(2);
    info->SetErrorMsg(file);
    ShowResultInfo(QString::fromUtf8("第1批人员信息报送结果"), info.Get(),
                   QString::fromUtf8("保存;关闭"));
    SetModalRunner(nullptr);
    EXPECT_EQ(runner.Seen, QStringList{QString::fromUtf8("保存|关闭")});
}

TEST(ResultWindow, SaveWritesTheTextForTheOwnerOnly) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "ulv-result-save";
    // Clears what an aborted run may have left, which could otherwise turn the new-file case into
    // an overwrite.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const QString text = QString::fromUtf8("第3批人员信息报送结果\n张三 110105198501010011 报送失败");
    // Reads in binary, so that line breaks are compared exactly as they were written.
    auto read = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // An existing file that group and others may read. After the save it must be readable and
    // writable by its owner alone, so writing new contents into it is not enough.
    std::ofstream(folder / "旧结果.txt") << "old";
    fs::permissions(folder / "旧结果.txt", fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::others_read);
    struct Case {
        const char* Name;
        std::string Chosen;    // answer of the save dialog
        fs::path Written;      // the file that then holds the text, or none
        const char* Message;   // shown afterwards, or none
    };
    // A name without an extension gets .txt added. An empty answer stands for a cancelled dialog
    // and shows no message, while a missing folder gives the failure message.
    const Case cases[] = {
        {"new file, extension added", (folder / "结果").string(), folder / "结果.txt", "保存成功。"},
        {"over a readable file", (folder / "旧结果.txt").string(), folder / "旧结果.txt", "保存成功。"},
        {"cancelled", "", {}, nullptr},
        {"no such folder", (folder / "无" / "结果.txt").string(), {}, "保存失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto ui = rtl::MakeRef<svclib::TScriptedUIService>();
        TResultWindow w(QString::fromUtf8("第3批人员信息报送结果"), text,
                        QString::fromUtf8("保存;关闭"), ui);
        w.show();
        // Counted per case, because files saved by earlier cases stay in the folder.
        const auto before = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
        ui->QueueText(c.Chosen);
        // The first button is the saving one, after the order of the captions given above.
        w.Buttons().front()->click();
        ASSERT_FALSE(ui->Records().empty());
        // The save dialog must come first, offering the window's title plus .txt as the file name.
        const auto& ask = ui->Records().front();
        EXPECT_EQ(ask.What, svclib::TScriptedUIService::Call::SelectSaveFile);
        EXPECT_EQ(ask.Text, "第3批人员信息报送结果.txt");
        EXPECT_EQ(ask.Filter, "文本文件（*.txt）|*.txt");
        // Saving leaves the window open.
        EXPECT_TRUE(w.isVisible());
        if (c.Written.empty()) {
            // An unchanged count shows that a cancelled or failed save left no new entry behind.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), before);
        } else {
            EXPECT_EQ(read(c.Written), text.toStdString());
            EXPECT_EQ(fs::status(c.Written).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        }
        std::vector<std::string> shown;
        for (const auto& r : ui->Records())
            if (r.What == svclib::TScriptedUIService::Call::ShowMessage) shown.push_back(r.Text);
        EXPECT_EQ(shown, c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
    }
    fs::remove_all(folder);
}

TEST(ViewHelpers, DownloadQuestionByPersonState) {
    struct Row {
        int mode, state;
        bool confirm;
        bool answer;
        int boxes, questions;
    };
    // Mode 1 answers yes without a dialog. In mode 2, states 1 and 2 show a box and refuse
    // whatever confirm says; state 3 asks and shows a box after a yes; state 0 asks and shows
    // none.
    const Row rows[] = {
        {1, 1, false, true, 0, 0},  {2, 1, true, false, 1, 0}, {2, 2, true, false, 1, 0},
        {2, 3, false, false, 0, 1}, {2, 3, true, true, 1, 1},  {2, 0, true, true, 0, 1},
        {2, 0, false, false, 0, 1},
    };
    for (const auto& r : rows) {
        // Packs the row into one number for the trace: mode 2, state 3, confirmed reads 231.
        SCOPED_TRACE(r.mode * 100 + r.state * 10 + r.confirm);
        int boxes = 0, questions = 0;
        TDownloadHintEnv env{[&] { return r.mode; }, [&] { return r.state; },
                             [&](const QString&) { ++boxes; },
                             [&](const QString&) {
                                 ++questions;
                                 return r.confirm;
                             }};
        EXPECT_EQ(ShowXiaZZXFJKCHint(env), r.answer);
        EXPECT_EQ(boxes, r.boxes);
        EXPECT_EQ(questions, r.questions);
    }
}

}  // namespace
}  // namespace viewlib
