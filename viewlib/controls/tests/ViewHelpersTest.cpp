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
#include "viewlib/controls/ViewHelpers.h"

namespace viewlib {
namespace {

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
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.header()->height(), 44);
    EXPECT_EQ(tree.sizeHintForRow(0), 40);
    EXPECT_EQ(tree.font().pixelSize(), 14);
}

// A view's own text painting: paints in the colour the tree's palette gives it, and says which.
class TOwnTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        Seen = o.palette.color(QPalette::Text);
        QStyledItemDelegate::paint(p, o, i);
    }
    mutable QColor Seen;
};

TEST(ViewHelpers, TheHouseTextColourOnlyWithoutTheViewsOwnTextPainting) {
    QStandardItemModel model;
    model.appendRow(new QStandardItem("a"));
    for (bool own : {false, true}) {
        SCOPED_TRACE(own);
        QTreeView tree;
        tree.setModel(&model);
        QPalette red = tree.palette();
        red.setColor(QPalette::Text, Qt::red);
        tree.setPalette(red);
        auto* delegate = new TOwnTextDelegate(&tree);
        if (own) tree.setItemDelegate(delegate);
        SetVSTStyle(tree);
        tree.resize(200, 120);
        (void)tree.grab();
        EXPECT_EQ(tree.palette().color(QPalette::Text), own ? QColor(Qt::red) : QColor(51, 51, 51));
        if (own) EXPECT_EQ(delegate->Seen, QColor(Qt::red)) << "the view's colour reaches its painting";
    }
}

TEST(ViewHelpers, ResultInfoShowsTheFileOrTheMessage) {
    QStringList boxes, views;
    auto& ui = ResultInfoUi();
    const TResultInfoUi saved = ui;
    ui.MessageBox = [&](const QString& t) { boxes << t; };
    ui.ResultView = [&](const QString& title, const QString& text, const QString& button) {
        views << title + "|" + text + "|" + button;
    };
    const std::string file = ::testing::TempDir() + "ulv-result-info.txt";
    std::ofstream(file) << "第1行出错";
    rtl::Ref<framework::TErrorInfo> info(new framework::TErrorInfo);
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
    info->SetErrorMsg("");
    ShowResultInfo(QString(), info.Get(), QString());
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("网络连接失败")});
    ui = saved;
}

TEST(ViewHelpers, DownloadQuestionByPersonState) {
    struct Row {
        int mode, state;
        bool confirm;
        bool answer;
        int boxes, questions;
    };
    const Row rows[] = {
        {1, 1, false, true, 0, 0},  {2, 1, true, false, 1, 0}, {2, 2, true, false, 1, 0},
        {2, 3, false, false, 0, 1}, {2, 3, true, true, 1, 1},  {2, 0, true, true, 0, 1},
        {2, 0, false, false, 0, 1},
    };
    for (const auto& r : rows) {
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
