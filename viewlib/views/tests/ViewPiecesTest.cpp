// The pieces of edit forms and grids the view plug-ins share: the hint keys and the label hints,
// the error texts of a check result, the input fingerprint and the grid row iterator.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>

#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/tests/QtTestApp.h"
#include "viewlib/views/f_KTDKDJHintMgr.h"
#include "viewlib/views/f_VSTIterator.h"
#include "viewlib/views/f_YKYJViewPublic.h"

namespace withholdview {
namespace {

// The area-and-position code of a character, for the table's ends.
std::pair<unsigned char, unsigned char> Bytes(int code) {
    // Splits a four-digit code into two bytes, each offset by 160: 1637 gives 16 + 160 = 176 and
    // 37 + 160 = 197.
    return {static_cast<unsigned char>(code / 100 + 160), static_cast<unsigned char>(code % 100 + 160)};
}

TEST(HintKeys, InitialsFromTheAreaAndPositionTable) {
    // Pairs on both sides of a boundary catch an entry shifted by one: 1636 is still A and 1637
    // already B. H is followed directly by J, as the table has no I. The last two codes lie just
    // outside the table and give 0.
    const std::pair<int, char> ends[] = {{1601, 'A'}, {1636, 'A'}, {1637, 'B'}, {2786, 'H'},
                                         {2787, 'J'}, {3729, 'O'}, {5589, 'Z'}, {5590, 0},
                                         {1600, 0}};
    for (const auto& [code, letter] : ends) {
        const auto [a, b] = Bytes(code);
        EXPECT_EQ(GB2312Initial(a, b), letter) << code;
    }
    EXPECT_EQ(GB2312Initial(0x41, 0xA1), 0) << "a byte below 160 is no Chinese character";

    // Chinese characters become initials, while Latin letters, digits and "|" pass through; the
    // hyphen and the full-width colon are dropped.
    const std::pair<const char*, const char*> keys[] = {
        {"姓名", "XM"}, {"起始日期", "QSRQ"}, {"SRE", "SRE"}, {"a|b-1", "a|b1"},
        {"备注：", "BZ"}, {"", ""},
    };
    for (const auto& [text, key] : keys) EXPECT_EQ(InitialsKey(QString::fromUtf8(text)), key);
}

// A name containing the prefix, in any case, decides and the caption is ignored; otherwise the
// caption does. Some captions have a fixed name instead of their initials, such as YLBX, and "备注"
// stays as it is. In "xLBL_gh" the prefix is not at the start, yet its length of four is cut from
// the front, which leaves "_GH".
TEST(HintKeys, PropertyNameFromNameOrCaption) {
    struct {
        const char* Name;
        const char* Caption;
        const char* Prefix;
        const char* Prop;
    } cases[] = {
        {"lbl_sre", "应发工资", "lbl_", "SRE"},
        {"Label3", "起始日期：", "lbl_", "QSRQ"},
        {"Label4", "本期基本养老保险费", "lbl_", "YLBX"},
        {"Label5", "适用协定税率", "lbl_", "CanUseXdsl"},
        {"Label6", "备注", "lbl_", "备注"},
        {"btn_Save", "保存", "btn_", "SAVE"},
        {"xLBL_gh", "", "lbl_", "_GH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HintPropName(c.Name, QString::fromUtf8(c.Caption), c.Prefix),
                  QString::fromUtf8(c.Prop))
            << c.Name;
}

TEST(HintKeys, LabelsTakeTheirDictionaryHintsWithTheNsglryRetry) {
    // Records each lookup in order, so the test can check which keys were tried as well as the
    // hints that resulted.
    std::vector<std::pair<std::string, std::string>> asked;
    TKTDKDJHintMgr mgr(true, [&](const std::string& key, const std::string& section) {
        asked.emplace_back(key, section);
        if (key == "QSRQ") return std::string("所属期起");
        // Answers only the key with the section in front, so the plain "BZ" has to fail first and
        // the retry has to supply the hint.
        if (key == "NSGLRY_BZ") return std::string("备注说明");
        return std::string();
    });
    QWidget form;
    auto* byName = new QLabel(QStringLiteral("任意"), &form);
    byName->setObjectName("lbl_qsrq");
    auto* byCaption = new QLabel(QStringLiteral("备注"), &form);
    byCaption->setObjectName("Label1");
    auto* skipped = new QLabel(QStringLiteral("起始日期"), &form);
    skipped->setObjectName("Label2");
    skipped->setProperty("Tag", 1);
    // With false as the last argument the label with Tag 1 is passed over without any lookup,
    // which is why only three requests are expected.
    mgr.ExchangeLabels("NSGLRY", &form, false);
    EXPECT_EQ(byName->toolTip(), QStringLiteral("所属期起"));
    EXPECT_EQ(byCaption->toolTip(), QStringLiteral("备注说明"));
    EXPECT_EQ(byCaption->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(skipped->toolTip().isEmpty()) << "Tag 1 is left out";
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{
                         {"QSRQ", "NSGLRY"}, {"BZ", "NSGLRY"}, {"NSGLRY_BZ", "NSGLRY"}}));

    asked.clear();
    // With true the tagged label takes part as well.
    mgr.ExchangeLabels("GZXJ", &form, true);
    EXPECT_EQ(skipped->toolTip(), QStringLiteral("所属期起"));
    // One request for each of the three labels; a retry for "BZ" would have made it four.
    EXPECT_EQ(asked.size(), 3u) << "no retry outside NSGLRY";
}

TEST(ErrorTexts, FormatErrorMsgJoinsErrorsAndLeavesHintsOut) {
    // Knows a single property, so ZZHM has to appear under its own name.
    auto caption = [](const std::string& prop) {
        return prop == "SRE" ? std::string("收入额") : std::string();
    };
    struct {
        const char* Json;
        const char* Text;
    } cases[] = {
        {R"([{"PropName":"SRE","ErrorMsg":"不能为负","Type":"Error"},
             {"PropName":"ZZHM","ErrorMsg":"格式不对","Type":""},
             {"PropName":"SRE","ErrorMsg":"偏高","Type":"Hint"}])",
         "[收入额]错误：不能为负[ZZHM]错误：格式不对"},
        {"", ""},
        {"[]", ""},
        {R"([{"PropName":"SRE","ErrorMsg":"x","Type":"Hint"}])", ""},
        {"not json", ""},
    };
    // The unparsable text gives an empty result here, since the exception is caught and logged
    // inside.
    for (const auto& c : cases) EXPECT_EQ(FormatErrorMsg(c.Json, caption), c.Text) << c.Json;
}

TEST(FormInput, FingerprintChangesWithAnyVisibleInput) {
    // The form is never shown, so the expected text also proves that visibility is taken relative
    // to the form.
    QWidget form;
    auto* edit = new viewlib::TUlvEdit(&form);
    edit->setText("张三");
    auto* check = new viewlib::TUlvCheckBox(&form);
    auto* shown = new QLabel(QStringLiteral("lbTotal 100.00"), &form);
    // Its text does not begin with "lb", so it adds nothing to the fingerprint.
    new QLabel(QStringLiteral("姓名"), &form);
    auto* hidden = new viewlib::TUlvEdit(&form);
    hidden->setText("不计");
    // Hidden explicitly, so its text must stay out although it is set.
    hidden->setVisible(false);
    (void)shown;
    const QString before = GetFormInputText(&form);
    // Follows the order in which the controls were created: the edit's text, "否" for the unchecked
    // box, then the label.
    EXPECT_EQ(before, QStringLiteral("张三否lbTotal 100.00"));
    check->setChecked(true);
    EXPECT_NE(GetFormInputText(&form), before);
    EXPECT_EQ(GetFormInputText(&form), QStringLiteral("张三是lbTotal 100.00"));
    EXPECT_EQ(BoundsRect(10, 20, 30, 40), QRect(QPoint(10, 20), QPoint(40, 60)));
}

TEST(GridIterator, StepsThroughTheRowsAndStopsAtTheEnds) {
    QStandardItemModel model(4, 2);
    QTreeView tree;
    tree.setModel(&model);
    viewlib::TVSTIteator it(tree);
    // Setting a model focuses no row, so there is no current index before the first step.
    EXPECT_FALSE(it.GetCurrent().isValid());
    // Four rows 0..3: the answer tells whether a row lies beyond the new one.
    const struct {
        const char* Step;
        bool Result;
        int Row;
    } steps[] = {
        {"Next", true, 0},  // no focused row: the first
        {"Next", true, 1},   {"Next", true, 2},   {"Next", false, 3}, {"Next", false, 3},
        {"Prior", true, 2},  {"Prior", true, 1},  {"Prior", false, 0}, {"Prior", false, 0},
    };
    int i = 0;
    for (const auto& s : steps) {
        const bool result = std::string(s.Step) == "Next" ? it.Next() : it.Prior();
        EXPECT_EQ(result, s.Result) << i;
        EXPECT_EQ(it.GetCurrent().row(), s.Row) << i;
        // The selection moves along with the focus, so earlier rows must not stay selected.
        EXPECT_EQ(tree.selectionModel()->selectedRows().size(), 1) << i;
        ++i;
    }
    QStandardItemModel empty;
    tree.setModel(&empty);
    // A model without rows leaves nothing to step to, and both directions must answer false.
    viewlib::TVSTIteator none(tree);
    EXPECT_FALSE(none.Next());
    EXPECT_FALSE(none.Prior());
}

}  // namespace
}  // namespace withholdview
