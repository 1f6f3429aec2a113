#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/tests/ControlsTestEnv.h"

namespace viewlib {
namespace {

QStringList Found(const TSearchChoices& c, const char* typed, int max = 1000) {
    QStringList out;
    for (int i : c.Filter(QString::fromUtf8(typed), max)) out << c.Text(i);
    return out;
}

TEST(SearchChoices, TextAndPinyinInitials) {
    TSearchChoices c;
    c.Add(QString::fromUtf8("张三[110101199001011234]"), 1);
    c.Add(QString::fromUtf8("长乐"), 2);
    c.Add(QString::fromUtf8("李四"), 3);
    c.Add(QStringLiteral("Bank of Shanghai"), 4);
    c.Add(QStringLiteral("   "), 5);
    ASSERT_EQ(c.Count(), 4) << "a blank entry is left out";

    struct Row {
        const char* typed;
        QStringList expected;
    };
    const QString zs = QString::fromUtf8("张三[110101199001011234]");
    const QString cl = QString::fromUtf8("长乐");
    const QString ls = QString::fromUtf8("李四");
    const QString bank = QStringLiteral("Bank of Shanghai");
    const Row rows[] = {
        {"zs", {zs}},
        {"ZS", {zs}},
        {"cl", {cl}},
        {"zy", {cl}},
        {"cy", {cl}},
        {"zl", {cl}},
        {"cz", {}},
        {"ls", {ls}},
        {"s", {zs, ls, bank}},
        {"19900101", {zs}},
        {"张", {zs}},
        {"乐", {cl}},
        {"shang", {bank}},
        {"SHANG", {bank}},
        {"  zs  ", {zs}},
        {"", {zs, cl, ls, bank}},
        {"   ", {zs, cl, ls, bank}},
        {"xyz", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(Found(c, r.typed), r.expected);
    }
    EXPECT_EQ(Found(c, "", 2), (QStringList{zs, cl})) << "at most the count, in the order added";

    // A caller's own pinyin text is searched as it is.
    c.AddWithPinyin(QString::fromUtf8("王五"), QStringLiteral("ww,wwu"), 6);
    EXPECT_EQ(Found(c, "WW"), (QStringList{QString::fromUtf8("王五")}));
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(SearchChoices, LongListsKeepPinyinMatching) {
    TSearchChoices c;
    for (int i = 0; i < 1200; ++i) c.Add(QStringLiteral("P%1").arg(i), i);
    c.Add(QString::fromUtf8("张三"), 1200);
    EXPECT_EQ(Found(c, "zs"), (QStringList{QString::fromUtf8("张三")}));
}

TEST(SearchPopup, Placement) {
    struct Row {
        const char* name;
        QRect control;
        QRect expected;
        QRect work = QRect(0, 0, 1920, 1040);
    };
    const Row rows[] = {
        {"over the box", QRect(100, 100, 200, 32), QRect(100, 100, 200, 164)},
        {"kept inside on the right", QRect(1800, 100, 200, 32), QRect(1720, 100, 200, 164)},
        {"above near the bottom", QRect(100, 1000, 200, 32), QRect(100, 836, 200, 164)},
        {"cut at the bottom when below has more room", QRect(100, 50, 200, 32),
         QRect(100, 50, 200, 150), QRect(0, 0, 1920, 200)},
        {"cut at the top of the work area", QRect(100, 120, 200, 32), QRect(100, 20, 200, 100),
         QRect(0, 20, 1920, 150)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PlaceSearchPopup(r.control, 164, r.work), r.expected);
    }
}

TEST(SearchPopup, KeysSelectAndEscape) {
    TestForm form;
    auto* search = new TIntelligentSearch(&form);
    form.Add(search);
    search->AddItem(QString::fromUtf8("张三"), 11);
    search->AddItem(QString::fromUtf8("长乐"), 22);
    search->AddItem(QString::fromUtf8("周勇"), 33);
    QVariant chosen;
    int calls = 0;
    search->OnCompleteSelect = [&](TIntelligentSearch*, const QVariant& d) {
        chosen = d;
        ++calls;
    };
    form.ShowActive();
    search->ShowPopup();
    auto* pop = search->Popup();
    ASSERT_TRUE(pop->isVisible());
    EXPECT_EQ(pop->List()->count(), 3);

    QTest::keyClicks(pop->Edit(), QStringLiteral("zy"));
    ASSERT_EQ(pop->List()->count(), 2) << "长乐 (zhang yue) and 周勇";
    // Enter with nothing highlighted keeps the popup open.
    QTest::keyClick(pop->Edit(), Qt::Key_Return);
    EXPECT_TRUE(pop->isVisible());
    EXPECT_EQ(calls, 0);
    // Down moves to the list, down again highlights and copies without narrowing.
    QTest::keyClick(pop->Edit(), Qt::Key_Down);
    QTest::keyClick(pop->List(), Qt::Key_Down);
    QTest::keyClick(pop->List(), Qt::Key_Down);
    EXPECT_EQ(pop->Edit()->text(), QString::fromUtf8("周勇"));
    EXPECT_EQ(pop->List()->count(), 2);
    QTest::keyClick(pop->List(), Qt::Key_Return);
    EXPECT_FALSE(pop->isVisible());
    EXPECT_EQ(search->Text(), QString::fromUtf8("周勇"));
    EXPECT_EQ(chosen.toInt(), 33);
    EXPECT_EQ(calls, 1);

    // Escape closes without changing the text.
    search->ShowPopup();
    EXPECT_EQ(pop->Edit()->text(), QString::fromUtf8("周勇")) << "the popup starts from the text";
    pop->Edit()->selectAll();
    QTest::keyClicks(pop->Edit(), QStringLiteral("zs"));
    EXPECT_EQ(pop->List()->count(), 1);
    QTest::keyClick(pop->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(pop->isVisible());
    EXPECT_EQ(search->Text(), QString::fromUtf8("周勇"));
    EXPECT_EQ(calls, 1);

    // The error state paints both frames red and shows the balloon over the popup.
    search->SetCustomedHintText(QStringLiteral("请选择人员"));
    EXPECT_EQ(search->FrameColor(), ControlFrameColors[cfcErrorLine]);
    search->ShowPopup();
    ASSERT_NE(pop->Balloon(), nullptr);
    EXPECT_TRUE(pop->Balloon()->Layout().Above);
    pop->hide();
    search->SetCustomedHintText(QString());
    EXPECT_EQ(search->FrameColor(), search->BorderColor);
}

}  // namespace
}  // namespace viewlib

namespace viewlib {
namespace {
TEST(SearchPopup, XProbeOpensOverItsControl) {
    QWidget dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.resize(600, 400);
    auto* search = new TIntelligentSearch(&dialog);
    search->setGeometry(200, 100, 125, 26);
    search->AddItem(QString::fromUtf8("李建国"), 1);
    dialog.show();
    QTest::qWaitForWindowExposed(&dialog);
    QTest::qWait(300);
    qWarning() << "dialog" << dialog.geometry() << dialog.frameGeometry() << "search global" << search->mapToGlobal(QPoint(0,0));
    QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(10, 13));
    QTest::qWait(300);
    auto* pop = search->Popup();
    qWarning() << "popup" << pop->isVisible() << pop->geometry() << pop->frameGeometry();
    std::system(("xwininfo -id " + std::to_string(dialog.winId()) + " | grep -i absolute").c_str());
    std::system(("xwininfo -id " + std::to_string(pop->winId()) + " | grep -i absolute").c_str());
    EXPECT_EQ(pop->geometry().topLeft(), search->mapToGlobal(QPoint(0, 0)));
}
}  // namespace
}  // namespace viewlib
