// The reminders of a month's undeclared or unpaid data over the layout's stand-in database.
#include <gtest/gtest.h>

#include <functional>

#include "FakeMainViewWorld.h"
#include "adminview/mainview/Reminders.h"

namespace adminview {
namespace {

// Income tables by name: the stand-in keeps every item in one table.
class TTableManager : public rtl::TInterfacedObject<zedur::IIncomeItemManager> {
public:
    explicit TTableManager(std::string table) : FTable(std::move(table)) {}
    std::string ClassName() const override { return "TTableManager"; }
    std::string TableName() override { return FTable; }
    std::string ItemCode() override { return "0101"; }
    int32_t Load(std::string_view) override { return 0; }
    std::vector<rtl::Ref<zedur::IIncomeRow>> Rows() override { return {}; }
    int32_t Save(std::string_view) override { return 0; }
    std::string ErrorText() override { return {}; }

private:
    std::string FTable;
};

// Hands the reminder code one income manager for each name in Tables, built anew at every call, so
// a case can swap the list in its setup and the next ItemManagers call follows it.
class TTables : public rtl::TInterfacedObject<zedur::IReportManageService> {
public:
    std::string ClassName() const override { return "TTables"; }
    std::vector<rtl::Ref<zedur::IIncomeItemManager>> ItemManagers() override {
        std::vector<rtl::Ref<zedur::IIncomeItemManager>> out;
        for (const auto& t : Tables)
            out.push_back(rtl::Query<zedur::IIncomeItemManager>(rtl::MakeRef<TTableManager>(t).Get()));
        return out;
    }
    // The assignment does two jobs: it sets the caller's count to 0 and returns 0.
    int32_t OldRuleCount(std::string_view, int32_t& count) override { return count = 0; }
    void Reset() override {}
    std::vector<std::string> Tables = {"SRMXA", "SRMXB"};
};

// Adds the two income tables to the base world's database and serves them through TTables. The
// helpers insert rows for the world's own Company, so a case differs from its neighbours only in
// month, table and state.
class TReminderWorld : public testworld::TFakeMainViewWorld {
public:
    TReminderWorld() {
        for (const char* t : {"SRMXA", "SRMXB"})
            Exec(std::string("CREATE TABLE ") + t + " (KJYWRID INTEGER, SDYF TEXT, SDXM TEXT)");
    }
    rtl::Ref<zedur::IReportManageService> ReportManage() override {
        return rtl::Query<zedur::IReportManageService>(Tables.Get());
    }
    void Income(const char* table, const std::string& month) {
        Exec(std::string("INSERT INTO ") + table + " VALUES (" + std::to_string(Company) + ", '" +
             month + "', '0101')");
    }
    // One row in XSGZRSDB is enough to make SB0636 the declaration that decides the month.
    void Restricted(const std::string& month) {
        Exec("INSERT INTO XSGZRSDB (KJYWRID, SDYF, RS) VALUES (" + std::to_string(Company) +
             ", '" + month + "', 1)");
    }
    void Voucher(const std::string& month, const std::string& wysbh, int prints) {
        Exec("INSERT INTO YHDJKPZXXB (KJYWRID, SDYF, WYSBH, DYCS) VALUES (" +
             std::to_string(Company) + ", '" + month + "', '" + wysbh + "', " +
             std::to_string(prints) + ")");
    }
    // Counts the rows flagged '1' under one reminder code. Such a row is what keeps a reminder
    // from being shown a second time.
    int Rows(const std::string& code) {
        auto q = Store->DB()->NewQuery();
        q->SetSQL("SELECT count(*) FROM YWTX WHERE YWTXM = ? AND YWTXZ = '1'");
        q->SetParam(0, code);
        EXPECT_TRUE(q->Open());
        return q->GetRecord()->Field(0)->AsInteger();
    }
    rtl::Ref<TTables> Tables = rtl::MakeRef<TTables>();
};

// Both texts carry the month spelled out, 2018年08月, and so fit only calls made with "201808".
const std::string Unpaid = std::string("系统检测到2018年08月") + TextUnpaidAfter;
const std::string Undeclared = std::string("系统检测到2018年08月") + TextUndeclaredAfter;

// Setup fills a fresh world and Messages lists exactly what the user should see; an empty list
// means the month stays silent.
struct TCase {
    const char* Name;
    std::function<void(TReminderWorld&)> Setup;
    std::vector<std::string> Messages;
};

TEST(RemindersTest, WhichReminderAMonthGets) {
    const TCase cases[] = {
        {"no data", [](TReminderWorld&) {}, {}},
        {"income filled, not declared",
         [](TReminderWorld& w) { w.Income("SRMXA", "201808"); }, {Undeclared}},
        {"income only in the second table is found",
         [](TReminderWorld& w) { w.Income("SRMXB", "201808"); }, {Undeclared}},
        {"income of another month",
         [](TReminderWorld& w) { w.Income("SRMXA", "201807"); }, {}},
        {"declared and paid",
         [](TReminderWorld& w) {
             w.Income("SRMXA", "201808");
             // In this table 2 and 3 stand for a filed declaration, and the last argument is the
             // payment state: 1 here silences the reminder, 0 in the next case brings it up.
             w.Declare("201808", "SB0603", 2, 3, 1);
         },
         {}},
        {"declared, unpaid",
         [](TReminderWorld& w) {
             w.Income("SRMXA", "201808");
             w.Declare("201808", "SB0603", 2, 3, 0);
         },
         {Unpaid}},
        {"declared, unpaid but its voucher printed",
         [](TReminderWorld& w) {
             w.Income("SRMXA", "201808");
             w.Declare("201808", "SB0603", 2, 3, 0);
             // The payment state is still 0; the voucher with a print count of 1 is what silences
             // the reminder. Its key is built from the same month and kind as the declaration
             // above.
             w.Voucher("201808", "W201808SB0603", 1);
         },
         {}},
        {"an unpaid SB0603 followed by a paid SB0611 still reminds",
         [](TReminderWorld& w) {
             w.Income("SRMXA", "201808");
             w.Declare("201808", "SB0603", 2, 3, 0);
             // The later paid row must not overwrite the verdict of the earlier unpaid one, so a
             // check that kept only the last row's state would fail here.
             w.Declare("201808", "SB0611", 2, 3, 3);
         },
         {Unpaid}},
        {"a paid SB0603 with an unpaid SB0611 reminds",
         [](TReminderWorld& w) {
             w.Income("SRMXA", "201808");
             w.Declare("201808", "SB0603", 2, 3, 1);
             w.Declare("201808", "SB0611", 2, 3, 0);
         },
         {Unpaid}},
        {"restricted shares only: SB0636 decides though SB0603 is missing",
         [](TReminderWorld& w) {
             w.Income("SRMXA", "201808");
             w.Restricted("201808");
             // SB0603 has no row at all, yet nothing is shown, because with restricted shares
             // present the paid SB0636 settles the month.
             w.Declare("201808", "SB0636", 2, 3, 1);
         },
         {}},
        {"restricted shares undeclared",
         [](TReminderWorld& w) {
             w.Restricted("201808");
             // The reverse of the case before: SB0603 is filed and paid, but the restricted shares
             // need SB0636, which is missing, so the month counts as undeclared.
             w.Declare("201808", "SB0603", 2, 3, 1);
         },
         {Undeclared}},
        {"a bad income table name stops the count",
         [](TReminderWorld& w) {
             // The first name is not a plain table name. SRMXB does hold income for the month, so
             // the empty result shows that the count ends at the bad name instead of skipping to
             // the next table.
             w.Tables->Tables = {"SRMXA; DROP TABLE SBZB", "SRMXB"};
             w.Income("SRMXB", "201808");
         },
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new world for each case keeps remembered reminders and collected messages from leaking
        // into the next one.
        TReminderWorld world;
        c.Setup(world);
        ShowWSBCGWJKCGTX(world, "201808");
        EXPECT_EQ(world.Messages, c.Messages);
        // Shown once: the second time the row remembers it.
        ShowWSBCGWJKCGTX(world, "201808");
        // Messages keeps growing over both calls, so an unchanged list proves that the second call
        // added nothing.
        EXPECT_EQ(world.Messages, c.Messages);
        // One remembered row for each message shown, over both codes together: a silent month must
        // leave no row, or a reminder that becomes due later would be held back.
        EXPECT_EQ(world.Rows(ReminderUnpaid) + world.Rows(ReminderUndeclared),
                  static_cast<int>(c.Messages.size()));
    }
}

}  // namespace
}  // namespace adminview
