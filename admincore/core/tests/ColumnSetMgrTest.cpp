/*
 * Checks how a TColumnSetManager builds column set items from column descriptions and a stored
 * text, writes them back as text, and applies them to the caller's columns. Each test fills an
 * in-memory configuration, gets a manager over it from Make, loads or applies under a key and
 * compares the outcome, mostly as one line from Describe. Defaults come from the descriptions, and
 * stored entries then replace them by field name. The manager reads and writes the fixture's own
 * Config, so a test can plant stored text beforehand and inspect it afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "admincore/core/f_ColumnSetMgrImpl.h"
#include "framework/f_ColumnInfoImpl.h"

namespace admincore {
namespace {

// A user configuration in memory, section -> key -> value.
struct TColumnSetFixture {
    std::map<std::string, std::map<std::string, std::string>> Config;
    std::string Section = "DUDI12";

    rtl::Ref<TColumnSetManager> Make() {
        TColumnSetEnv env;
        // The callbacks hold the fixture's address, so the fixture must stay in place and outlive
        // the manager's use of them.
        env.Read = [this](std::string_view section, std::string_view key) {
            // operator[] creates what is not there, so an unknown section or key reads as an empty
            // string instead of failing.
            return Config[std::string(section)][std::string(key)];
        };
        env.Write = [this](std::string_view section, std::string_view key, std::string_view value) {
            Config[std::string(section)][std::string(key)] = value;
        };
        // The section is asked for through a callback, so changing Section after Make moves the
        // same manager to another section.
        env.Section = [this] { return Section; };
        return rtl::MakeRef<TColumnSetManager>(std::move(env));
    }
};

struct TCol {
    const char* Prop;
    bool Visible;
    int32_t FieldType;  // 2 and 3 are numbers
    bool Export = true;
    bool Fix = false;
};

rtl::Ref<framework::TColumnInfos> Columns(const std::vector<TCol>& cols) {
    auto list = rtl::MakeRef<framework::TColumnInfos>();
    for (const auto& c : cols) {
        rtl::Ref<framework::IColumnInfo> col = rtl::MakeRef<framework::TColumnInfo>();
        col->SetPropName(c.Prop);
        // The stored text has no caption field, so this prefix shows that an item's caption was
        // taken from its description.
        col->SetCaption(std::string("caption ") + c.Prop);
        col->SetVisible(c.Visible);
        col->SetFieldType(c.FieldType);
        col->SetIsExport(c.Export);
        col->SetFix(c.Fix);
        list->Add(col);
    }
    return list;
}

// "name:XH:visible:sum:sort" per item, to compare lists in one line.
std::string Describe(IColumnSetItems* items) {
    // Every item ends with a space, the last one too, which is why the expected strings end with
    // one.
    std::string out;
    for (int32_t i = 0; i < items->GetCount(); ++i) {
        auto it = items->GetColumnSetItem(i);
        out += it->GetFieldName() + ":" + std::to_string(it->GetXH()) + ":" +
               (it->GetIsVisible() ? "v" : "h") + ":" + std::to_string(it->GetIsSum()) + ":" +
               std::to_string(it->GetSortDirection()) + " ";
    }
    return out;
}

TEST(ColumnSetManagerTest, StoredFormRoundTrip) {
    // The fields are name, XH, visible, sum, export, fix and sort. SRE,1,1,1,1,0,2 is thus
    // position 1, visible, summed, exported, not fixed, sort 2, which Describe shows as
    // SRE:1:v:1:2.
    const std::string stored = "XM,0,1,-1,1,1,0|SRE,1,1,1,1,0,2";
    TColumnSetFixture f;
    f.Config["DUDI12"]["GRID"] = stored;
    auto m = f.Make();
    // The descriptions contradict the stored text on purpose: both columns are hidden and SRE is
    // not exported, so the values expected below can only come from the configuration.
    auto cols = Columns({{"XM", false, 1}, {"SRE", false, 2, false}});
    auto items = m->LoadColumnSetItems("GRID", cols.Get());
    EXPECT_EQ(Describe(items.Get()), "XM:0:v:-1:0 SRE:1:v:1:2 ");
    EXPECT_TRUE(items->GetColumnSetItem(0)->GetIsFix());
    EXPECT_TRUE(items->GetColumnSetItem(1)->GetIsExport());
    EXPECT_EQ(items->GetColumnSetItem(1)->GetCaption(), "caption SRE");
    EXPECT_EQ(TColumnSetManager::ConvertItemsToStr(items.Get()), stored);

    // Saved under the company's section; read back the same.
    ASSERT_EQ(m->SaveColumnSetItems("OTHER", items.Get()), 0);
    EXPECT_EQ(f.Config["DUDI12"]["OTHER"], stored);
    // Nothing is stored under this section, so the same key now gives the defaults: position by
    // order, visibility from the description, sum -1 for text and 0 for a hidden number.
    f.Section = "DUDI13";
    auto other = m->LoadColumnSetItems("OTHER", cols.Get());
    EXPECT_EQ(Describe(other.Get()), "XM:0:h:-1:0 SRE:1:h:0:0 ");

    // An empty list saves an empty value, and an empty value changes nothing.
    auto empty = m->NewColumnSetItems();
    ASSERT_EQ(m->SaveColumnSetItems("E", empty.Get()), 0);
    EXPECT_EQ(f.Config["DUDI13"]["E"], "");
    EXPECT_EQ(Describe(m->LoadColumnSetItems("E", cols.Get()).Get()), "XM:0:h:-1:0 SRE:1:h:0:0 ");

    // A name that would split the stored text is refused and nothing is written.
    auto bad = m->NewColumnSetItems();
    auto item = m->NewColumnSetItem();
    item->SetFieldName("A|B");
    bad->Add(rtl::Ref<rtl::IInterface>(item.Get()));
    EXPECT_EQ(m->SaveColumnSetItems("E", bad.Get()), -1);
    EXPECT_EQ(m->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(f.Config["DUDI13"]["E"], "");
}

// A sort that is no number costs only the sort. A short entry or an XH that is no number ends the
// reading with error 1000001, but entries before it stay applied: in the short row SRE has become
// 5:h:0:1, while JE, which follows the bad entry, keeps 2:v:1:0.
TEST(ColumnSetManagerTest, StoredValuesOverlayTheDescriptions) {
    struct TCase {
        const char* Name;
        const char* Stored;
        const char* Expected;
        int32_t ErrorCode;  // 0: no error recorded
    };
    // Loading changes XH but not the order of the list: in the first row XM gets position 3 and
    // still comes first. Its six fields leave the sort at 0, and JE, which is not stored, keeps
    // its default.
    const TCase cases[] = {
        {"six and seven fields", "XM,3,0,-1,1,0|SRE,1,1,1,1,0,2",
         "XM:3:h:-1:0 SRE:1:v:1:2 JE:2:v:1:0 ", 0},
        {"unknown field ignored", "NOPE,9,1,1,1,1,1|JE,0,0,0,1,0,1",
         "XM:0:v:-1:0 SRE:1:v:1:0 JE:0:h:0:1 ", 0},
        {"sort not a number", "SRE,4,1,1,1,0,x", "XM:0:v:-1:0 SRE:4:v:1:0 JE:2:v:1:0 ", 0},
        {"short entry stops", "SRE,5,0,0,1,0,1|XM,2,1|JE,7,0,0,0,0,0",
         "XM:0:v:-1:0 SRE:5:h:0:1 JE:2:v:1:0 ", 1000001},
        {"XH not a number stops", "XM,a,0,-1,1,0,0|SRE,3,1,1,1,0,0",
         "XM:0:v:-1:0 SRE:1:v:1:0 JE:2:v:1:0 ", 1000001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TColumnSetFixture f;
        f.Config["DUDI12"]["GRID"] = c.Stored;
        auto m = f.Make();
        // Starts from an empty error, so that a code found below was set by this load.
        m->GetErrorInfo()->Clear();
        auto cols = Columns({{"XM", true, 1}, {"SRE", true, 2}, {"JE", true, 3}});
        EXPECT_EQ(Describe(m->LoadColumnSetItems("GRID", cols.Get()).Get()), c.Expected);
        if (c.ErrorCode)
            EXPECT_EQ(m->GetErrorInfo()->GetErrorCode(), c.ErrorCode);
        else
            EXPECT_NE(m->GetErrorInfo()->GetErrorCode(), 1000001);
    }
}

// With nothing stored, the sum shows the default rule: -1 for text, 1 for a visible number, 0 for
// a hidden one. The two RYTZ keys turn every sum into -1, and KXPZ sums ZY although it is text,
// but not BZ.
TEST(ColumnSetManagerTest, SummingRulesByModuleKey) {
    struct TCase {
        const char* Key;
        const char* Expected;
    };
    // XM text, SRE number visible, JE number hidden, ZY text visible, BZ text visible.
    const TCase cases[] = {
        {"GRID", "XM:0:v:-1:0 SRE:1:v:1:0 JE:2:h:0:0 ZY:3:v:-1:0 BZ:4:v:-1:0 "},
        {"RYTZ_foreign", "XM:0:v:-1:0 SRE:1:v:-1:0 JE:2:h:-1:0 ZY:3:v:-1:0 BZ:4:v:-1:0 "},
        {"RYTZ_Chinese", "XM:0:v:-1:0 SRE:1:v:-1:0 JE:2:h:-1:0 ZY:3:v:-1:0 BZ:4:v:-1:0 "},
        {"KXPZ", "XM:0:v:-1:0 SRE:1:v:1:0 JE:2:h:0:0 ZY:3:v:1:0 BZ:4:v:-1:0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        TColumnSetFixture f;
        auto m = f.Make();
        // The last description has no property name and gets no item, so six columns give five
        // items.
        auto cols = Columns({{"XM", true, 1},
                             {"SRE", true, 2},
                             {"JE", false, 3},
                             {"ZY", true, 1},
                             {"BZ", true, 1},
                             {"", true, 2}});
        EXPECT_EQ(Describe(m->LoadColumnSetItems(c.Key, cols.Get()).Get()), c.Expected);
    }
}

TEST(ColumnSetManagerTest, ApplyRearrangesTheCallersColumns) {
    TColumnSetFixture f;
    // XM and JE share position 1: JE, the later in the list, ends first.
    f.Config["DUDI12"]["GRID"] = "XM,1,1,-1,1,0,0|SRE,0,0,1,1,0,1|JE,1,1,1,1,0,0";
    auto m = f.Make();
    auto cols = Columns({{"XM", true, 1}, {"SRE", true, 2}, {"JE", true, 3}, {"", true, 1}});
    // Apply changes the list passed in: it orders the columns by XH, sets visibility, writes the
    // sum into the tag as text and drops the column without a name.
    m->ApplyColumnSetItems("GRID", cols.Get());
    ASSERT_EQ(cols->GetCount(), 3);
    EXPECT_EQ(cols->GetItem(0)->GetPropName(), "SRE");
    EXPECT_FALSE(cols->GetItem(0)->GetVisible());
    EXPECT_EQ(cols->GetItem(0)->GetTag(), "1");
    EXPECT_EQ(cols->GetItem(1)->GetPropName(), "JE");
    EXPECT_EQ(cols->GetItem(1)->GetTag(), "1");
    EXPECT_EQ(cols->GetItem(2)->GetPropName(), "XM");
    EXPECT_EQ(cols->GetItem(2)->GetTag(), "-1");

    TColSortDirection dir = sdNull;
    std::string field = "kept";
    m->GetSortColumn(dir, field);
    EXPECT_EQ(dir, sdAsc);
    EXPECT_EQ(field, "SRE");
    // These are the items the last Apply left in the manager, so clearing them changes what
    // GetSortColumn answers.
    m->GetColumnSetItems()->ClearSortDirection();
    field = "kept";
    // dir still holds sdAsc here, so sdNull shows that it is written even when no column sorts,
    // while field is left alone.
    m->GetSortColumn(dir, field);
    EXPECT_EQ(dir, sdNull);
    EXPECT_EQ(field, "kept");

    // Two descriptions of one property: the first is taken for both, the second is gone.
    auto twice = Columns({{"XM", true, 1}, {"XM", false, 2}});
    m->ApplyColumnSetItems("NONE", twice.Get());
    ASSERT_EQ(twice->GetCount(), 2);
    EXPECT_EQ(twice->GetItem(0)->GetFieldType(), 1);
    EXPECT_EQ(twice->GetItem(1)->GetFieldType(), 1);
}

TEST(ColumnSetManagerTest, DefaultsIgnoreStoredChoicesAndItemLookups) {
    TColumnSetFixture f;
    f.Config["DUDI12"]["GRID"] = "XM,5,0,-1,0,0,2";
    auto m = f.Make();
    auto cols = Columns({{"XM", true, 1}});
    m->LoadColumnSetItems("GRID", cols.Get());
    // Built from the descriptions alone: position 5, hidden and sort 2 are stored, yet the item is
    // 0, visible and unsorted. The stored text also stays as it was.
    auto defaults = m->GetDefaultColumnSetItems(cols.Get());
    EXPECT_EQ(Describe(defaults.Get()), "XM:0:v:-1:0 ");
    EXPECT_EQ(f.Config["DUDI12"]["GRID"], "XM,5,0,-1,0,0,2");
    // The lookup is case-sensitive and gives an empty reference when nothing matches, as does an
    // index past the end.
    EXPECT_FALSE(defaults->FindByFieldName("xm"));
    EXPECT_TRUE(defaults->FindByFieldName("XM"));
    EXPECT_FALSE(defaults->GetColumnSetItem(1));
    // Properties by name through the field table.
    auto item = m->NewColumnSetItem();
    item->SetFieldName("A");
    EXPECT_EQ(item->GetSortDirection(), sdNull);
}

}  // namespace
}  // namespace admincore
