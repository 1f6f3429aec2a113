/*
 * Exercises the drop-down address chooser in two ways: as a control on a form, clicked through
 * with a small in-memory tree behind it, and as a bare model whose handlers are lambdas. In the
 * control test BindAddressTree links the tree to the control, a click in one level's list brings
 * up the next, and the finished path is read back from the model. The steps build on one another:
 * the path chosen first is what the reopened drop-down must show, and clearing it prepares the
 * next choice.
 */
#include <gtest/gtest.h>

#include <map>

#include <QListWidget>
#include <QTest>

#include "codedict/api/f_CodeDictIntf.h"
#include "viewlib/controls/VertList.h"
#include "viewlib/controls/tests/ControlsTestEnv.h"

namespace viewlib {
namespace {

// A small address tree: two provinces, one of them four levels deep.
class FakeAddressTree : public rtl::TInterfacedObject<codedict::IJZDZCodeDict> {
public:
    using Sv = std::string_view;
    // Nested by province, city and district, down to a list of streets. The empty street list of
    // the last district is needed for the case where a district is itself the final choice.
    std::map<std::string, std::map<std::string, std::map<std::string, std::vector<std::string>>>>
        Tree{{"上海市",
              {{"市辖区", {{"浦东新区", {"陆家嘴街道", "花木街道"}}, {"黄浦区", {"外滩街道"}}}}}},
             {"北京市", {{"市辖区", {{"东城区", {}}}}}}};

    // Ends each name with CRLF, the last one too, so two names give two terminated lines and an
    // empty vector gives an empty string.
    static std::string Join(const std::vector<std::string>& names) {
        std::string out;
        for (const auto& n : names) out += n + "\r\n";
        return out;
    }
    // Works on the map at any depth, since it reads the keys alone; they come out in the map's
    // ascending order.
    template <class M>
    static std::string Keys(const M& m) {
        std::vector<std::string> k;
        for (const auto& [name, _] : m) k.push_back(name);
        return Join(k);
    }

    std::string GetProvincesNameList() override { return Keys(Tree); }
    std::string GetCitiesNameList(Sv p) override {
        // The map has no transparent comparator, so find needs a real std::string and not the
        // view.
        auto it = Tree.find(std::string(p));
        return it == Tree.end() ? "" : Keys(it->second);
    }
    std::string GetDistrictsNameList(Sv p, Sv c) override {
        auto it = Tree.find(std::string(p));
        if (it == Tree.end()) return "";
        auto ct = it->second.find(std::string(c));
        return ct == it->second.end() ? "" : Keys(ct->second);
    }
    // An unknown name on the way and a known district without streets both give an empty string,
    // so the caller cannot tell them apart.
    std::string GetStreetsNameList(Sv p, Sv c, Sv d) override {
        auto it = Tree.find(std::string(p));
        if (it == Tree.end()) return "";
        auto ct = it->second.find(std::string(c));
        if (ct == it->second.end()) return "";
        auto dt = ct->second.find(std::string(d));
        return dt == ct->second.end() ? "" : Join(dt->second);
    }
    // Not used by the drop-down.
    std::string GetDictName() override { return "JZDZ"; }
    // The tree holds names alone, so the code lookups below answer empty; a test that needs codes
    // has to extend the fake first.
    std::string GetLxID() override { return {}; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return {}; }
    int32_t UpdateDict(int32_t) override { return 0; }
    void Clear() override {}
    std::string GetProvincesCodeList() override { return {}; }
    std::string GetProvinceNameByCode(Sv) override { return {}; }
    std::string GetProvinceCodeByName(Sv) override { return {}; }
    std::string GetCityCodeByName(Sv, Sv) override { return {}; }
    std::string GetCitiesCodeList(Sv) override { return {}; }
    std::string GetCityNameByCode(Sv, Sv) override { return {}; }
    std::string GetDistrictCodeByName(Sv, Sv, Sv) override { return {}; }
    std::string GetDistrictsCodeList(Sv, Sv) override { return {}; }
    std::string GetDistrictNameByCode(Sv, Sv, Sv) override { return {}; }
    std::string GetStreetCodeByName(Sv, Sv, Sv, Sv) override { return {}; }
    std::string GetStreetsCodeList(Sv, Sv, Sv) override { return {}; }
    std::string GetStreetNameByCode(Sv, Sv, Sv, Sv) override { return {}; }
    std::string GetProvincesCodeListWithoutGAT() override { return {}; }
    std::string GetProvincesNameListWithoutGAT() override { return {}; }
};

// Gives the row of the first exact match, or -1, so that the tests need not know the order in
// which a list shows its items.
int Row(QListWidget* box, const char* text) {
    const auto items = box->findItems(QString::fromUtf8(text), Qt::MatchExactly);
    return items.isEmpty() ? -1 : box->row(items.first());
}

TEST(AddressDropDown, WalksFourLevelsAndRestoresThePath) {
    TestForm form;
    auto* address = new TVertListControl(&form);
    form.Add(address);
    address->DefaultText = QStringLiteral("请选择地址");
    rtl::Ref<FakeAddressTree> tree(new FakeAddressTree);
    BindAddressTree(*address, tree.Get());
    form.ShowActive();

    address->HandleClick(QPoint(5, 5));
    // Fetched once and used to the end of the test, so the control must keep the same form when it
    // closes and reopens.
    auto* drop = address->DropDownForm();
    ASSERT_TRUE(drop->isVisible());
    EXPECT_EQ(address->Model().VisibleLevels(), 1);
    struct Step {
        int level;
        const char* item;
        int visibleAfter;
    };
    // The visible count is one more than the clicked level until the fourth, which has no level
    // below it and leaves four.
    const Step steps[] = {
        {1, "上海市", 2}, {2, "市辖区", 3}, {3, "浦东新区", 4}, {4, "花木街道", 4}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        const int row = Row(drop->Box(s.level), s.item);
        // Stops the test before a row of -1 could reach ClickItem.
        ASSERT_GE(row, 0);
        drop->ClickItem(s.level, row);
        EXPECT_EQ(address->Model().VisibleLevels(), s.visibleAfter);
    }
    EXPECT_FALSE(drop->isVisible()) << "a street closes the drop-down";
    EXPECT_EQ(address->Model().ShownText(), QString::fromUtf8("上海市/市辖区/浦东新区/花木街道"));
    EXPECT_EQ(address->SelText(4), QString::fromUtf8("花木街道"));
    EXPECT_TRUE(address->hasFocus());

    // Reopening restores the path with each chosen item marked.
    address->HandleClick(QPoint(5, 5));
    ASSERT_TRUE(drop->isVisible());
    EXPECT_EQ(address->Model().VisibleLevels(), 4);
    for (int k = 1; k <= 4; ++k) EXPECT_GE(address->Model().Chosen(k), 0) << k;
    EXPECT_TRUE(address->ClearButtonShown());
    // The clear button empties the path and closes.
    address->HandleClick(address->ClearButtonRect().center());
    // HandleClick also opened the list; here the position inside the clear button makes the
    // difference.
    EXPECT_FALSE(drop->isVisible());
    EXPECT_EQ(address->Model().ShownText(), QString());

    // A district without streets is itself the choice.
    address->HandleClick(QPoint(5, 5));
    drop->ClickItem(1, Row(drop->Box(1), "北京市"));
    drop->ClickItem(2, Row(drop->Box(2), "市辖区"));
    // The tree has no streets for this district, so the third click must close the drop-down,
    // where the earlier path needed a fourth.
    drop->ClickItem(3, Row(drop->Box(3), "东城区"));
    EXPECT_FALSE(drop->isVisible());
    EXPECT_EQ(address->Model().ShownText(), QString::fromUtf8("北京市/市辖区/东城区"));
    EXPECT_EQ(address->SelText(4), QString());
}

TEST(VertListModel, SortingCompletenessAndRepeatedClicks) {
    TVertListModel m;
    // The names are given out of order on purpose; the model sorts them, so row 0 is A, which the
    // clicks at the end rely on.
    m.Handlers.BlankClick = [] { return QStringList{"b", "A", "c"}; };
    ASSERT_TRUE(m.Open(false));
    EXPECT_EQ(m.Items(1), (QStringList{"A", "b", "c"}));

    // The flags l1 to l3 say which list handlers are set. The handler of one level supplies the
    // list of the next, so the first two together give three levels.
    struct Row {
        const char* name;
        bool l1, l2, l3;
        std::array<const char*, 4> names;
        bool complete;
    };
    // The names must run from level 1 without a gap: a, nothing, c fails, while a, b passes on
    // three levels although the third is empty. With the first handler missing the chain is
    // broken, and a, b is not complete.
    const Row rows[] = {
        {"one level, name 1", false, false, false, {"a", "", "", ""}, true},
        {"one level, nothing", false, false, false, {"", "", "", ""}, false},
        {"three levels with a gap", true, true, false, {"a", "", "c", ""}, false},
        {"three levels, two names", true, true, false, {"a", "b", "", ""}, true},
        {"handlers with a gap", false, true, false, {"a", "b", "", ""}, false},
        {"four levels, all", true, true, true, {"a", "b", "c", "d"}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TVertListModel x;
        x.Handlers.BlankClick = [] { return QStringList{"a"}; };
        if (r.l1) x.Handlers.ListClick1 = [](const QString&) { return QStringList(); };
        if (r.l2)
            x.Handlers.ListClick2 = [](const QString&, const QString&) { return QStringList(); };
        if (r.l3)
            x.Handlers.ListClick3 = [](const QString&, const QString&, const QString&) {
                return QStringList();
            };
        for (int k = 0; k < 4; ++k) x.SetSelText(k + 1, QString::fromUtf8(r.names[k]));
        // With false as the argument the answer must be no, even for the rows that are complete.
        EXPECT_EQ(x.IsSelectionComplete(true), r.complete);
        EXPECT_FALSE(x.IsSelectionComplete(false)) << "only while dropped";
    }

    int asked = 0;
    // Set after Open, and the next click still brings up level 2, so the model has to look at its
    // handlers when clicked and not when opened.
    m.Handlers.ListClick1 = [&](const QString&) {
        ++asked;
        return QStringList{"x"};
    };
    // False means that the choice goes on, true that it is finished: A leads to a second list, and
    // its item x has no handler after it.
    EXPECT_FALSE(m.Click(1, 0));
    EXPECT_EQ(m.VisibleLevels(), 2);
    EXPECT_FALSE(m.Click(1, 0)) << "the chosen item again does nothing more";
    EXPECT_EQ(m.Chosen(1), 0);
    EXPECT_TRUE(m.Click(2, 0)) << "no handler for level 2: chosen";
    EXPECT_EQ(m.ShownText(), QStringLiteral("A/x"));
    EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace viewlib
