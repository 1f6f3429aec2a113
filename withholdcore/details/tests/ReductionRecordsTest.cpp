// The reduction schedule's records (fill states, totals, copies, lookups) and the check of one
// import row, with lookups of a few known texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Text.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXImportRow.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXItemImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/tests/ImportPersonTable.h"

namespace withholdcore {
namespace {

// Checks the reduction records in memory, without a database, and then the check of a single
// import row. Small builders make detail rows and summaries whose stated total is set apart from
// their rows, so that fill states, sums, lookups and copies can be tried on matching and differing
// amounts. The import check gets its cells as text and asks a lookup object for persons and codes;
// here a fixed table answers, so each refusal can be traced to one altered cell.
rtl::Currency Money(const char* text) { return rtl::Currency::Parse(text); }

rtl::Ref<IUlv_YKYJ_JMItem> Row(const char* jmsx, const char* jmxz, const char* jmje) {
    auto row = rtl::MakeRef<TUlv_YKYJ_JMItem>();
    row->SetJMSX(jmsx);
    row->SetJMXZ(jmxz);
    row->SetJMJE(Money(jmje));
    return rtl::Query<IUlv_YKYJ_JMItem>(row);
}

// The stated total is not derived from the amounts, so a test can make the two disagree. Rows
// share A01 and get the natures X1, X2 and so on: {"60", "40"} gives X1 with 60 and X2 with 40.
rtl::Ref<IUlv_YKYJ_JMSummary> Summary(const char* jmje, std::vector<const char*> amounts,
                                      const char* nsrid = "P1", const char* sdxm = "0101",
                                      int32_t jmfs = 0) {
    auto summary = rtl::Query<IUlv_YKYJ_JMSummary>(rtl::MakeRef<TUlv_YKYJ_JMSummary>());
    summary->SetNSRID(nsrid);
    summary->SetSDXM(sdxm);
    summary->SetJMFS(jmfs);
    summary->SetJMJE(Money(jmje));
    int n = 0;
    for (const char* amount : amounts) {
        const std::string code = "X" + std::to_string(++n);
        summary->GetJMItems()->Add(rtl::Query<rtl::IInterface>(Row("A01", code.c_str(), amount)));
    }
    return summary;
}

TEST(ReductionRecordsTest, SummaryFillStateFollowsItsDetailRows) {
    struct Case {
        const char* Total;
        std::vector<const char*> Rows;
        int32_t State;
    };
    // The comparison is exact to the fourth decimal: 60 + 40 equals 100.0000 but not 100.0001. The
    // state depends first on whether there are rows and only then on the amounts.
    const Case cases[] = {
        {"0", {}, JMFillStateEmpty},  // no rows: state 1 even with a total of 0
        {"100", {}, JMFillStateEmpty},
        {"100.0000", {"60", "40"}, JMFillStateFilled},
        {"100.0001", {"60", "40"}, JMFillStateDiffers},
        {"100", {"60", "39.99"}, JMFillStateDiffers},
    };
    for (const auto& c : cases) {
        auto summary = Summary(c.Total, c.Rows);
        EXPECT_EQ(summary->GetFillState(), c.State) << c.Total << " " << c.Rows.size();
    }
    // The detail total is the sum of the rows and ignores the stated total, which is 0 here.
    EXPECT_EQ(Summary("0", {"60", "39.99"})->GetDetailTotal(), Money("99.99"));
}

TEST(ReductionRecordsTest, ListFillStateCountAndTotal) {
    struct Case {
        std::vector<rtl::Ref<IUlv_YKYJ_JMSummary>> Summaries;
        int32_t State;
        int32_t Filled;
        const char* Total;
    };
    // The filled count takes in every summary that has rows, even one whose total differs: the
    // last case counts 2. Its total is 9 + 5 = 14, the sum of the rows, not the stated 10 + 5.
    const Case cases[] = {
        {{}, JMFillStateNoSummary, 0, "0"},
        {{Summary("10", {}), Summary("20", {})}, 1, 0, "0"},
        {{Summary("10", {"10"}), Summary("5", {"2", "3"})}, 2, 2, "15"},
        // A mix of 1 and 2 is 3 although no summary is in state 3.
        {{Summary("10", {}), Summary("5", {"5"})}, 3, 1, "5"},
        {{Summary("10", {"9"}), Summary("5", {"5"})}, 3, 2, "14"},
    };
    for (const auto& c : cases) {
        auto list = rtl::MakeRef<TUlv_YKYJ_JMSummarys>();
        for (const auto& s : c.Summaries) list->Add(rtl::Query<rtl::IInterface>(s));
        EXPECT_EQ(list->GetFillState(), c.State);
        EXPECT_EQ(list->GetFilledCount(), c.Filled);
        EXPECT_EQ(list->GetDetailTotal(), Money(c.Total));
    }
}

TEST(ReductionRecordsTest, FindSummaryMatchesPersonItemAndManner) {
    auto list = rtl::MakeRef<TUlv_YKYJ_JMSummarys>();
    auto first = Summary("1", {}, "P1", "0101", 0);
    // Differs from the first summary in the manner alone, so a search that ignored the manner
    // would return the wrong one.
    auto exempt = Summary("2", {}, "P1", "0101", 1);
    list->Add(rtl::Query<rtl::IInterface>(first));
    list->Add(rtl::Query<rtl::IInterface>(exempt));
    // Same person, item and manner as the first entry. The list accepts such a duplicate, and
    // FindSummary has to settle which one it returns.
    list->Add(rtl::Query<rtl::IInterface>(Summary("3", {}, "P1", "0101", 0)));
    rtl::Ref<IUlv_YKYJ_JMSummary> found;
    list->FindSummary("P1", "0101", found, 0);
    EXPECT_EQ(found.Get(), first.Get());  // the first in list order
    list->FindSummary("P1", "0101", found, 1);
    EXPECT_EQ(found.Get(), exempt.Get());
    // The variable still holds the summary of the search before, so a miss must reset it to null;
    // a caller can therefore test it without clearing it first.
    list->FindSummary("P1", "0101", found, 2);
    EXPECT_FALSE(found);
    list->FindSummary("p1", "0101", found, 0);  // texts compare exactly
    EXPECT_FALSE(found);
    // The list has three entries, so 3 is the first index past the end. An index out of range on
    // either side gives null rather than an error.
    EXPECT_FALSE(list->GetSummaryItem(3));
    EXPECT_FALSE(list->GetSummaryItem(-1));
}

TEST(ReductionRecordsTest, AssignCopiesTheDetailRowsAsNewObjects) {
    auto source = Summary("100", {"60", "40"});
    // The tag is set on the row to show that Assign carries it along with the other values.
    source->GetJMItems()->GetJMItem(0)->SetTag("RowId=2;");
    auto copy = rtl::Query<IUlv_YKYJ_JMSummary>(rtl::MakeRef<TUlv_YKYJ_JMSummary>());
    copy->Assign(source.Get());
    EXPECT_EQ(copy->GetNSRID(), "P1");
    EXPECT_EQ(copy->GetJMJE(), Money("100"));
    ASSERT_EQ(copy->GetJMItems()->GetCount(), 2);
    // Both levels have to be new, the list of rows and each row in it. If either were shared,
    // editing a copy would change its source, as the change to 1 below would show.
    EXPECT_NE(copy->GetJMItems().Get(), source->GetJMItems().Get());
    auto copied = copy->GetJMItems()->GetJMItem(0);
    EXPECT_NE(copied.Get(), source->GetJMItems()->GetJMItem(0).Get());
    EXPECT_EQ(copied->GetTag(), "RowId=2;");
    copied->SetJMJE(Money("1"));
    EXPECT_EQ(source->GetJMItems()->GetJMItem(0)->GetJMJE(), Money("60"));

    auto items = rtl::MakeRef<TUlv_YKYJ_JMItems>();
    items->Add(rtl::Query<rtl::IInterface>(Row("A", "B", "1")));
    // Assigning null counts as assigning an empty list: the row added before is removed.
    items->AssignItems(nullptr);
    EXPECT_EQ(items->GetCount(), 0);
    EXPECT_FALSE(items->GetJMItem(0));
}

TEST(ReductionRecordsTest, PublishedPropertiesInTheirOrder) {
    auto row = rtl::MakeRef<TUlv_YKYJ_JMItem>();
    std::vector<std::string> names;
    // Names are collected by index and compared as a whole, so adding, removing or moving a
    // published property fails the test even when access by name would still work.
    for (int32_t i = 0; i < row->PropCount(); ++i) names.push_back(row->PropName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"KJYWRID", "NSRID", "SDYF", "SDXM", "JMSX", "JMXZ",
                                               "JMJE", "SJLY", "JMFS", "Tag"}));
    auto summary = rtl::MakeRef<TUlv_YKYJ_JMSummary>();
    names.clear();
    for (int32_t i = 0; i < summary->PropCount(); ++i) names.push_back(summary->PropName(i));
    EXPECT_EQ(names,
              (std::vector<std::string>{"KJYWRID", "NSRID", "SDYF", "SDXM", "JMJE", "JMFS"}));
    auto condition = rtl::MakeRef<TUlv_YKYJ_JMQueryCondition>();
    EXPECT_EQ(condition->GetJMFS(), 0);
    EXPECT_EQ(condition->GetTXZT(), 0);
    // Setting by name takes text, which has to arrive in the integer property as a number.
    condition->SetPropTextByName("TXZT", "3");
    EXPECT_EQ(condition->GetTXZT(), 3);
}

// --- one import row

class TTableLookup : public details::IJMImportLookup {
public:
    std::string ZZLXCodeByName(std::string_view name) override {
        return FPersons.ZZLXCodeByName(name);
    }
    details::TJMImportPerson PersonByDocument(std::string_view zzlx,
                                              std::string_view zzhm) override {
        return FPersons.PersonByDocument(zzlx, zzhm);
    }
    // An empty code is the answer for an unknown text; the import check turns it into its message
    // about invalid data.
    std::string SDXMCodeByName(std::string_view name) override {
        return name == "正常工资薪金" ? "0101" : "";
    }
    // A cell may hold either the name or the code, and both lead to the code. Anything else is
    // unknown, such as A02 in the cases below.
    std::string JMSXCode(std::string_view text) override {
        return text == "残疾减征" || text == "A01" ? "A01" : "";
    }
    std::string JMXZCode(int32_t jmfs, std::string_view sdxm, std::string_view jmsx,
                         std::string_view text) override {
        // A nature is valid only in combination with manner 0, item 0101 and A01. A cell that is
        // right by itself can thus be refused because of an earlier column.
        return jmfs == 0 && sdxm == "0101" && jmsx == "A01" && (text == "性质一" || text == "X1")
                   ? "X1"
                   : "";
    }

private:
    TImportPersonTable FPersons;
};

TEST(ReductionRecordsTest, ImportRowChecksInTheirOrder) {
    // Cells are reached by position, 0 for the name up to 7 for the amount. The certificate type
    // has spaces around it on purpose: the row must still pass, so the check has to trim.
    const details::TJMImportCells good = {"张三",     " 居民身份证 ", "N1",     "正常工资薪金",
                                          "减免税额", "残疾减征",     "性质一", "12.345"};
    // Every refusal but the lookup's own names the person as the row writes it.
    struct Case {
        size_t Col;
        const char* Text;
        const char* Message;
        // False where no person stands before the message: for the lookup's own refusals, which
        // carry name and number already, and for accepted rows, whose message is empty.
        bool Named = true;
    };
    // Each case replaces one cell of the valid row. Where the manner becomes 免税收入, that cell is
    // itself accepted, and the refusal comes from the nature, which the lookup knows for manner 0
    // only. The case with x1 shows that codes are compared with their letter case.
    const Case cases[] = {
        {1, " ", "【证照类型】项为空，无法导入，请检查。"},
        {1, "护照", "【证照类型】项数据不合法，无法导入，请检查。[护照]"},
        {2, "", "【证照号码】项为空，无法导入，请检查。"},
        {2, "N9", "【张三：N9】在系统中不存在，无法导入", false},
        {2, "BAD", "【张三：BAD】为【非正常】状态，无法导入", false},
        {2, "NEW", "【张三：NEW】未完成登记，无法导入", false},
        {3, "", "【所得项目】项为空，无法导入，请检查。"},
        {3, "劳务", "【所得项目】项数据不合法，无法导入，请检查。[劳务]"},
        {4, "", "【减免方式】项为空，无法导入，请检查。"},
        {4, "减免", "【减免方式】项数据不合法，无法导入，请检查。[减免]"},
        {5, "", "【减免事项】项为空，无法导入，请检查。"},
        {5, "A02", "【减免事项】项数据不合法，无法导入，请检查。[A02]"},
        {6, "", "【减免性质】项为空，无法导入，请检查。"},
        {6, "X2", "【减免性质】项数据不合法，无法导入，请检查。[X2]"},
        {7, "", "【减免税额】项为空，无法导入，请检查。"},
        {7, "12a", "【减免税额】必须是数字。"},
        {7, "99999999999999999999", "【减免税额】必须是数字。"},  // no wrap-around
        {7, "-0.01", "【减免税额】不能小于零。"},
        {7, "-0.004", "", false},  // rounds to 0.00, which is allowed
        {4, "免税收入", "【减免性质】项数据不合法，无法导入，请检查。[性质一]"},
        {5, "A01", "", false},
        {6, "x1", "【减免性质】项数据不合法，无法导入，请检查。[x1]"},
    };
    TTableLookup lookup;
    for (const auto& c : cases) {
        // A fresh copy for each case, so the alterations do not add up.
        auto cells = good;
        cells[c.Col] = c.Text;
        // Built from the altered cells, trimmed: a blank certificate type appears as empty
        // brackets, and the padded one without its spaces.
        const std::string person = "姓名【" + rtl::Trim(cells[0]) + "】证照类型【" +
                                   rtl::Trim(cells[1]) + "】证照号码【" + rtl::Trim(cells[2]) +
                                   "】";
        EXPECT_EQ(details::CheckJMImportRow(cells, lookup).Message,
                  (c.Named ? person : std::string()) + c.Message)
            << c.Col << " " << c.Text;
    }
    // The unaltered row passes and returns codes in place of the texts of its cells: 正常工资薪金
    // becomes 0101, 残疾减征 becomes A01 and 性质一 becomes X1.
    const auto row = details::CheckJMImportRow(good, lookup);
    EXPECT_EQ(row.Message, "");
    EXPECT_EQ(row.SDXM, "0101");
    EXPECT_EQ(row.JMFS, 0);
    EXPECT_EQ(row.JMSX, "A01");
    EXPECT_EQ(row.JMXZ, "X1");
    EXPECT_EQ(row.JMJE, Money("12.35"));  // rounded half away from zero
    EXPECT_EQ(row.Person.NSRID, "N1");
}

}  // namespace
}  // namespace withholdcore
