// The workbook's course: the template check, the front page, the sheets walked by name, the
// shared course of a kind (preparation, spouse, matching details, check before save) and the
// outcome with its list text.
#include <gtest/gtest.h>

#include "deductcore/sheets/f_ZXFJKCWorkbookSheets.h"
#include "deductcore/sheets/tests/SheetFixtures.h"

namespace deductview {
namespace {

using namespace deductcore;
using namespace testing;

using TSheets = std::vector<std::pair<std::string, TCells>>;

// The instructions, the front page and the given sheets, padded to the template's seven.
xlsreader::TMyExcel Workbook(TSheets kinds, TCells front = FrontPage()) {
    // The front page has to be at index 1, so the kinds begin at index 2. Padding names carry the
    // current size: one kind gives three sheets, and 其他3 to 其他6 make up the seven. None of these
    // names is a kind's sheet.
    TSheets sheets = {{"填表说明", {}}, {"首页", std::move(front)}};
    for (auto& sheet : kinds) sheets.push_back(std::move(sheet));
    while (sheets.size() < 7) sheets.push_back({"其他" + std::to_string(sheets.size()), {}});
    return Book(sheets);
}

TCells WithSpouse(TCells front) {
    // The three spouse cells are appended, but D6 is only rewritten where it is found, so the
    // front page passed in must already have that cell.
    front.push_back({"D7", "居民身份证"});
    front.push_back({"J6", "李梅"});
    front.push_back({"J7", "110101198601010027"});
    for (auto& [cell, text] : front)
        if (cell == "D6") text = "有配偶";
    return front;
}

class WorkbookSheets : public ::testing::Test {
protected:
    // Run is shared by all calls in a test, so its counts add up from workbook to workbook. A test
    // that needs a clean result clears Run.Accepted or uses a TRecordingRun of its own.
    void Process(const xlsreader::TMyExcel& book) { Sheets.ProcessSingleMemoryExcel(book, Run); }
    std::string Failure() { return Run.Failed.empty() ? "" : Run.Failed.back().second; }
    // Gives the first record of the kind. After a second workbook that would still be the old one
    // unless Run.Accepted was cleared in between. Null means that no record of the kind was
    // accepted, so callers assert on it first.
    rtl::Ref<IUlv_ZXFJKC_SBZB> Accepted(TZXFJKCKind kind) {
        for (auto& [k, record] : Run.Accepted)
            if (k == kind) return record;
        return nullptr;
    }
    // The index counts from 0 in the record's own order, where stored details come before new
    // ones. With two stored children, a child added by the sheet is at index 2.
    template <class Row>
    rtl::Ref<Row> Detail(IUlv_ZXFJKC_SBZB& record, int index) {
        return rtl::Query<Row>(record.GetSBMXBs()->GetSBMXB(index));
    }

    TPersonEnv Env;
    TFixtureLookups Lookups;
    TFixtureRecords Records;
    TRecordingRun Run;
    // Built from the two fixtures above it, so it has to stay below them. It also lives through
    // the whole test, which lets the tests see whether state from one workbook reaches the next.
    TZXFJKCWorkbookSheets Sheets{Lookups, Records};
};

TEST_F(WorkbookSheets, TemplateAndFrontPageFailTheWorkbook) {
    auto renamed = Workbook({});
    // One trailing blank is enough to fail the template check: the sheet name is compared exactly,
    // not trimmed.
    renamed.SheetNames[1] = "首页 ";
    auto six = Workbook({});
    // Only the count is lowered and the seven sheets remain, so the refusal shows that the check
    // goes by SheetCount.
    six.SheetCount = 6;
    xlsreader::TMyExcel unread;
    unread.FileName = "/d/a.xls";
    // The change is appended after the original cells, so D2 is listed twice. The unknown kind
    // case relies on the later text winning.
    auto front = [](TCells changes) {
        TCells cells = FrontPage();
        for (const auto& [cell, text] : changes) cells.push_back({cell, text});
        return Workbook({}, cells);
    };
    // Drops the cell altogether, whereas the spouse cases below keep the cell and give it an empty
    // text.
    auto without = [](const std::string& gone) {
        TCells cells;
        for (const auto& c : FrontPage())
            if (c.first != gone) cells.push_back(c);
        return cells;
    };
    struct Case {
        const char* Name;
        xlsreader::TMyExcel Book;
        std::string Message;
    };
    // Messages are compared whole, line breaks included. Those of the template and taxpayer checks
    // begin with their text, while those of the walk and the spouse begin with a line break. The
    // case of seven sheets gets past the template check and fails later, because none of its
    // sheets is a kind's.
    const Case cases[] = {
        {"not read", unread, "文件读取失败。\r\n"},
        {"front page with a blank", renamed, "Excel文件不是标准模板文件，导入失败。\r\n"},
        {"six sheets", six, "Excel文件不是标准模板文件，导入失败。\r\n"},
        {"seven sheets pass to the walk", Workbook({}),
         "\r\nExcel文件不符合导入规则，无法导入。\r\n"},
        {"other year", Workbook({}, FrontPage("2023")),
         "扣除年度与系统当前选择的扣除年度不同。\r\n"},
        {"no taxpayer", Workbook({}, {{"D1", "2024"}}), "无纳税人数据。\r\n"},
        {"no kind", Workbook({}, without("D2")), "纳税人证件类型未填写。\r\n"},
        {"unknown kind", front({{"D2", "军官证"}}),
         "纳税人证件类型【军官证】不是有效的证件类型。\r\n"},
        {"no number", Workbook({}, without("J2")), "纳税人证件号码未填写。\r\n"},
        {"unknown person", Workbook({}, FrontPage("2024", "110101199901010099")),
         "【居民身份证：110101199901010099】纳税人信息在系统中不存在，无法导入\r\n"},
        {"person not normal", Workbook({}, FrontPage("2024", P3Number)),
         "【王五：110101198501010054】人员状态为非正常，无法导入\r\n"},
        {"spouse kind", Workbook({}, With(WithSpouse(FrontPage()), {{"D7", ""}})),
         "\r\n纳税人配偶证件类型【】不是有效的证件类型。\r\n"},
        {"spouse number", Workbook({}, With(WithSpouse(FrontPage()), {{"J7", ""}})),
         "\r\n纳税人配偶证件号码【】不正确。\r\n"},
        {"spouse name", Workbook({}, With(WithSpouse(FrontPage()), {{"J6", ""}})),
         "\r\n纳税人配偶姓名不能为空。\r\n"},
    };
    for (const auto& c : cases) {
        TRecordingRun run;
        // One Sheets object takes all the cases in turn with a fresh run for each, so a result
        // left over from an earlier case would show up as a wrong message.
        Sheets.ProcessSingleMemoryExcel(c.Book, run);
        // Exactly one entry is expected per workbook, and the assertion also protects the access
        // to Failed[0] below.
        ASSERT_EQ(run.Failed.size(), 1u) << c.Name;
        EXPECT_EQ(run.Failed[0].first, "/d/a.xls") << c.Name;
        EXPECT_EQ(run.Failed[0].second, c.Message) << c.Name;
        EXPECT_TRUE(run.Accepted.empty()) << c.Name;
    }
    // The kind sheets of a failed front page are not read.
    TRecordingRun run;
    // The illness sheet is valid by itself, so an empty list can only come from the front page's
    // wrong year.
    Sheets.ProcessSingleMemoryExcel(Workbook({{DBYLSheet, IllnessBase}}, FrontPage("2023")), run);
    EXPECT_TRUE(run.Accepted.empty());
}

TEST_F(WorkbookSheets, SpouseIsTakenOrRemovedByEachFrontPage) {
    Process(Workbook({{ZNJYSheet, ChildBase}}, WithSpouse(FrontPage())));
    ASSERT_TRUE(Sheets.SpouseInfo);
    // The kind's text in D7, 居民身份证, is held as its code 201.
    EXPECT_EQ(Sheets.SpouseInfo->POZZLX, "201");
    auto child = Accepted(TZXFJKCKind::ZNJY);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetPOXM(), "李梅");
    EXPECT_EQ(child->GetPOZZHM(), "110101198601010027");
    EXPECT_EQ(child->GetSFYPO(), 1);

    // "无" names no spouse, whatever the spouse's cells hold.
    Run.Accepted.clear();
    auto front = WithSpouse(FrontPage());
    front = With(front, {{"D6", "无"}});
    Process(Workbook({{ZNJYSheet, ChildBase}}, front));
    // Sheets still held 李梅 from the first workbook. If the second front page did not remove her,
    // she would be written into another taxpayer's record.
    EXPECT_FALSE(Sheets.SpouseInfo);
    child = Accepted(TZXFJKCKind::ZNJY);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetPOXM(), "");
    // The one check belongs to the first workbook; without a spouse the second adds none.
    EXPECT_EQ(Records.SpouseChecks.size(), 1u);
}

TEST_F(WorkbookSheets, RefusedSpouseStopsLaterKindsButContinuingEducation) {
    // The front page itself passes here. The refusal comes from the spouse check made while a
    // kind's record is prepared.
    Records.SpouseError = "配偶证件号码不正确。";
    Process(Workbook({{ZNJYSheet, ChildBase}, {JXJYSheet, EducationBase}, {DBYLSheet, IllnessBase}},
                     WithSpouse(FrontPage())));
    EXPECT_FALSE(Sheets.FrontPageOK);
    // The child sheet is refused first and clears FrontPageOK. The illness sheet after it is then
    // passed over without a spouse check of its own, while continuing education, which uses no
    // spouse, is still accepted. One record together with a message makes the workbook partial.
    EXPECT_EQ(Records.SpouseChecks, std::vector<TZXFJKCKind>{TZXFJKCKind::ZNJY});
    ASSERT_EQ(Run.Accepted.size(), 1u);
    EXPECT_EQ(Run.Accepted[0].first, TZXFJKCKind::JXJY);
    EXPECT_EQ(Run.Outcomes().PartialCount, 1);
    EXPECT_EQ(Run.Outcomes().PartialList,
              "[/d/a.xls]文件部分导入成功:\r\n【首页】页签:[配偶信息]配偶证件号码不正确。\r\n");

    // Messages gathered after the refusal are labelled with the front page too.
    TRecordingRun run;
    Sheets.ProcessSingleMemoryExcel(
        Workbook({{ZNJYSheet, ChildBase}, {JXJYSheet, With(EducationBase, {{"D4", ""}})}},
                 WithSpouse(FrontPage())),
        run);
    // With D4 empty the education sheet fails as well, so nothing is accepted and the outcome is a
    // failure instead of a partial import. Its intact second section does not save the record,
    // since one bad detail holds back the whole sheet.
    ASSERT_EQ(run.Failed.size(), 1u);
    EXPECT_EQ(
        run.Failed[0].second,
        "\r\n【首页】页签:[配偶信息]配偶证件号码不正确。\r\n【首页】页签:【学历(学位)继续教育情况】"
        "【明细行1】的【教育阶段】未填写，请检查\r\n");
}

TEST(WorkbookOutcome, ClassifiesByKindsAcceptedAndText) {
    struct Case {
        // Kinds is the number of kind sheets found and Imported the number of records accepted
        // from them.
        int Kinds, Imported;
        std::string Text;
        TWorkbookOutcome Outcome;
        std::string After;
    };
    // No kind sheet at all outweighs a message already gathered: "m" is replaced. Otherwise
    // records and text decide together: a record without text is a success, a record with text is
    // partial, text alone is a failure that keeps its text, and neither is no data, which gets a
    // message of its own.
    const Case cases[] = {
        {0, 0, "m", TWorkbookOutcome::Failed, "\r\nExcel文件不符合导入规则，无法导入。\r\n"},
        {2, 1, "", TWorkbookOutcome::Success, ""},
        {2, 1, "m", TWorkbookOutcome::Partial, "m"},
        {2, 0, "", TWorkbookOutcome::NoData, "\r\nExcel文件中无可导数据。\r\n"},
        {2, 0, "m", TWorkbookOutcome::Failed, "m"},
    };
    // Taken by copy because the call may rewrite the text it is given, and the table is const.
    for (auto c : cases) {
        EXPECT_EQ(ClassifyWorkbookResult(c.Kinds, c.Imported, c.Text), c.Outcome);
        EXPECT_EQ(c.Text, c.After);
    }
}

TEST_F(WorkbookSheets, OutcomesReachTheirLists) {
    // A lone text in C3 does not make a detail row. Both sheets are recognised as kinds but give
    // neither a record nor a message, hence no data and not a failure.
    Process(Workbook({{ZNJYSheet, {{"C3", "no number"}}}, {DBYLSheet, {}}}));
    EXPECT_EQ(Run.Outcomes().NoDataCount, 1);
    EXPECT_EQ(Run.Outcomes().NoDataList, "[/d/a.xls]文件无法导入:\r\nExcel文件中无可导数据。\r\n");

    // The illness record is accepted before the child sheet fails on its missing name, and the
    // later failure does not take it back.
    Process(Workbook({{DBYLSheet, IllnessBase}, {ZNJYSheet, With(ChildBase, {{"C3", ""}})}}));
    EXPECT_EQ(Run.Outcomes().PartialCount, 1);
    EXPECT_EQ(Run.Outcomes().PartialList,
              "[/d/"
              "a.xls]文件部分导入成功:\r\n【子女教育支出】页签:"
              "【明细行1】的【子女姓名】未填写，请检查\r\n");

    Process(Workbook({{DBYLSheet, IllnessBase}}));
    Process(Workbook({{DBYLSheet, IllnessBase}}));
    EXPECT_EQ(Run.Outcomes().SuccessCount, 2);
    EXPECT_EQ(Run.Outcomes().AnomalyList, "");

    // A last sheet whose message is only blanks leaves the workbook a success with an anomaly.
    Records.PrepareErrors[TZXFJKCKind::ZFZJ] = " ";
    // Built directly, not through Workbook, because padding would be added behind the rent sheet
    // and it would no longer be the last.
    Process(Book({{"填表说明", {}},
                  {"首页", FrontPage()},
                  {"a", {}},
                  {"b", {}},
                  {"c", {}},
                  {DBYLSheet, IllnessBase},
                  {ZFZJSheet, RentBase}}));
    EXPECT_EQ(Run.Outcomes().SuccessCount, 3);
    // The blank message is trimmed away, so nothing stands between the colon and the full stop.
    EXPECT_EQ(Run.Outcomes().AnomalyList, "[/d/a.xls]文件存在异常数据：。");
    // This covers all five workbooks of the test: no data, partial and anomaly outcomes have their
    // own lists and leave Failed empty.
    EXPECT_TRUE(Run.Failed.empty());
}

TEST_F(WorkbookSheets, OnlyTheFirstTenSheetsAreExamined) {
    TSheets sheets = {{"填表说明", {}}, {"首页", FrontPage()}};
    // Seven fillers after the first two sheets put the illness sheet at index 9, the tenth and
    // last place that is examined.
    for (int i = 2; i < 9; ++i) sheets.push_back({"其他" + std::to_string(i), {}});
    sheets.push_back({DBYLSheet, IllnessBase});
    auto book = Book(sheets);
    // The count claims twelve sheets while the book holds ten. A walk that trusted SheetCount
    // alone would read past the end.
    book.SheetCount = 12;
    Process(book);
    EXPECT_EQ(Run.Outcomes().SuccessCount, 1);
    ASSERT_EQ(Run.Accepted.size(), 1u);
}

TEST_F(WorkbookSheets, AFailureOutsideTheSheetsFailsTheWorkbook) {
    // The failure arises in the year lookup, before a kind sheet is reached. Its message has
    // neither full stop nor line break, unlike that of a book that was not read.
    Lookups.FailYear = true;
    Process(Workbook({{DBYLSheet, IllnessBase}}));
    ASSERT_EQ(Run.Failed.size(), 1u);
    EXPECT_EQ(Run.Failed[0].second, "文件读取失败");
}

TEST_F(WorkbookSheets, CheckBeforeSaveAndPreparationByKind) {
    struct Case {
        const char* Sheet;
        TZXFJKCKind Kind;
        TCells Cells;
        // Whether a record is still accepted when the check before save answers 1. Rent and
        // elderly support are refused in that case.
        bool QuestionAccepted;
    };
    const Case cases[] = {
        {ZNJYSheet, TZXFJKCKind::ZNJY, ChildBase, true},
        {JXJYSheet, TZXFJKCKind::JXJY, EducationBase, true},
        {ZFDKSheet, TZXFJKCKind::ZFDK, LoanBase, true},
        {ZFZJSheet, TZXFJKCKind::ZFZJ, RentBase, false},
        {SYLRSheet, TZXFJKCKind::SYLR, ElderBase, false},
        {DBYLSheet, TZXFJKCKind::DBYL, IllnessBase, true},
    };
    for (const auto& c : cases) {
        // Each kind gets its own records and sheets, so the check result and preparation errors
        // set for one do not carry over to the next.
        TFixtureRecords records;
        TZXFJKCWorkbookSheets sheets(Lookups, records);
        // Every call processes a new workbook into a new recording and returns whether a record
        // was accepted, with the first failure text or an empty one. The result therefore depends
        // only on what was last set in records.
        auto run = [&] {
            TRecordingRun recording;
            sheets.ProcessSingleMemoryExcel(Workbook({{c.Sheet, c.Cells}}), recording);
            EXPECT_LE(recording.Accepted.size(), 1u);
            if (!recording.Accepted.empty()) EXPECT_EQ(recording.Accepted[0].first, c.Kind);
            return std::pair(!recording.Accepted.empty(),
                             recording.Failed.empty() ? "" : recording.Failed[0].second);
        };
        EXPECT_TRUE(run().first) << c.Sheet << run().second;
        records.Check = 1;
        EXPECT_EQ(run().first, c.QuestionAccepted) << c.Sheet;
        records.Check = -1;
        EXPECT_EQ(run(),
                  std::pair(false, std::string("\r\n【") + c.Sheet + "】页签:检查未通过。\r\n"))
            << c.Sheet;
        // The check is set back to pass, so that the refusal below can come only from the
        // preparation error.
        records.Check = 0;
        records.PrepareErrors[c.Kind] = "人员不存在。";
        EXPECT_EQ(run(),
                  std::pair(false, std::string("\r\n【") + c.Sheet + "】页签:人员不存在。\r\n"))
            << c.Sheet;
    }
}

TEST_F(WorkbookSheets, ChildrenMatchTheirStoredDetails) {
    // Stored: the same child reported, and another child.
    auto same = rtl::MakeRef<TZNJYMXB>();
    same->SetZNXM("小明");
    same->SetZNZZLX("201");
    same->SetZNZZHM("110101201501010019");
    same->SetZNGJDQ("156");
    same->SetSJYJD("20");
    same->SetSBZT(SBZTReported);
    auto other = rtl::MakeRef<TZNJYMXB>();
    other->SetZNXM("小华");
    other->SetSBZT(SBZTReported);
    Records.Stored[TZXFJKCKind::ZNJY] = {same, other};

    Process(Workbook({{ZNJYSheet, With(ChildBase, {{"C4", "小红"},
                                                   {"D4", "居民身份证"},
                                                   {"E4", "110101201701010012"},
                                                   {"G4", "中国"},
                                                   {"H4", "学前教育阶段"},
                                                   {"I4", "2020-01"},
                                                   {"L4", "中国"},
                                                   {"M4", "幼儿园"},
                                                   {"N4", "1"}})}}));
    auto record = Accepted(TZXFJKCKind::ZNJY);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetKJYWRID(), 7);
    EXPECT_EQ(record->GetNSRID(), "P1");
    // Two stored and one new make three: the matched child is not added again, and the unmatched
    // one is not dropped.
    ASSERT_EQ(record->GetSBMXBs()->GetCount(), 3);
    // The match is seen on the stored object itself, which was reported before and is now marked
    // modified. The other child was reported too, but keeps 0 below because the sheet does not
    // touch it.
    EXPECT_EQ(same->GetBGLX(), BGLXModified);
    EXPECT_EQ(same->GetCJLY(), "1");
    EXPECT_EQ(same->GetFPBL(), 50);
    EXPECT_EQ(other->GetBGLX(), 0);
    auto added = Detail<IUlv_ZXFJKC_ZNJYMXB>(*record, 2);
    EXPECT_EQ(added->GetZNXM(), "小红");
    EXPECT_EQ(added->GetNSRID(), "P1");
    EXPECT_EQ(added->GetCJLY(), "1");
    EXPECT_EQ(added->GetFPBL(), 100);
    // The birth date stands in digits 7 to 14 of the number in E4, 20170101.
    EXPECT_EQ(Day(added->GetSJYRQQ()), "2020-01-01");  // three years after 2017-01-01
    EXPECT_EQ(added->GetBGLX(), 0);
    // Two completions for three details: one for each row of the sheet.
    EXPECT_EQ(Records.Completed, 2);
    // The check is handed the sheet's two details under the sheet's numbers, not the record's
    // (小红 is the record's third).
    ASSERT_EQ(Records.Sent.size(), 2u);
    // Both sides are brought to the same interface before their addresses are compared, so
    // equality means the same object and not just equal contents.
    EXPECT_EQ(Records.Sent[0].Row.Get(), rtl::Query<IUlv_ZXFJKC_SBMXB>(same.Get()).Get());
    EXPECT_EQ(Records.Sent[0].Label, "【明细行1】");
    EXPECT_EQ(Records.Sent[1].Row.Get(), rtl::Query<IUlv_ZXFJKC_SBMXB>(added.Get()).Get());
    EXPECT_EQ(Records.Sent[1].Label, "【明细行2】");
}

// Continuing education numbers the details of each of its two sections from 1, under the
// section's name.
TEST_F(WorkbookSheets, ContinuingEducationDetailsAreLabelledBySection) {
    Process(Workbook({{JXJYSheet, EducationBase}}));
    ASSERT_TRUE(Accepted(TZXFJKCKind::JXJY));
    std::vector<std::string> labels;
    for (const TSentDetail& detail : Records.Sent) labels.push_back(detail.Label);
    EXPECT_EQ(labels, (std::vector<std::string>{"【学历(学位)继续教育情况】【明细行1】",
                                                "【职业资格继续教育情况】【明细行1】"}));
}

TEST_F(WorkbookSheets, RentAndLoanOrderWithinAWorkbook) {
    // Rent comes first here, so the loan sheet after it is refused and the rent record stays
    // accepted, which makes the workbook partial.
    Process(Workbook({{ZFZJSheet, RentBase}, {ZFDKSheet, LoanBase}}));
    EXPECT_EQ(Run.Accepted.size(), 1u);
    EXPECT_EQ(
        Run.Outcomes().PartialList,
        "[/d/a.xls]文件部分导入成功:\r\n【住房贷款利息支出】页签:纳税人已经采集了住房租金扣除信息，"
        "不能再采集住房贷款扣除信息。\r\n");

    Run.Accepted.clear();
    // The same Sheets object took rent in the workbook before. The loan is accepted now, so the
    // memory of a collected rent must end with its workbook.
    Process(Workbook({{ZFDKSheet, LoanBase}, {ZFZJSheet, RentBase}}));
    EXPECT_EQ(Run.Accepted.size(), 2u);
    EXPECT_EQ(Run.Outcomes().SuccessCount, 1);
}

TEST_F(WorkbookSheets, HouseLoansAndLeaseFields) {
    // Has to agree with the year on the front page passed below, or the workbook would fail before
    // its sheets are read.
    Lookups.Year = "2019";
    auto stored = rtl::MakeRef<TZFDKZCMXB>();
    stored->SetSBZT(SBZTReported);
    stored->SetFWZLDZ_SHENG("110000");
    stored->SetFWZLDZ_JD("110101001");
    Records.Stored[TZXFJKCKind::ZFDK] = {stored};
    Process(Workbook(
        {{ZFDKSheet,
          With(LoanBase,
               {{"B6", "公积金贷款"}, {"E6", "GJ01"}, {"F6", "2019-06-01"}, {"H6", "120"}})},
         {"其他", {}},
         {ZFZJSheet, With(RentBase, {{"D4", "组织"}, {"F4", ""}})}},
        FrontPage("2019")));
    auto loan = Accepted(TZXFJKCKind::ZFDK);
    ASSERT_TRUE(loan);
    // The house is matched with the stored one instead of being added, and both its loans,
    // commercial and provident fund, hang on this single detail.
    ASSERT_EQ(loan->GetSBMXBs()->GetCount(), 1);
    EXPECT_EQ(stored->GetBGLX(), BGLXModified);
    // The address parts stored earlier are emptied, so old codes do not remain beside the address
    // taken from the sheet.
    EXPECT_EQ(stored->GetFWZLDZ_SHENG(), "");
    EXPECT_EQ(stored->GetFWZLDZ_JD(), "");
    EXPECT_EQ(stored->GetFWZSBH(), "京(2019)0001");
    EXPECT_EQ(stored->GetSYDKItem()->GetDKHTBH(), "HT001");
    EXPECT_EQ(stored->GetSYDKItem()->GetDKQX(), 240);
    // The term is 240 months, or 20 years: with May 2019 as the first month, the last one ends on
    // 2039-04-30.
    EXPECT_EQ(Day(stored->GetSYDKItem()->GetKCYXQZ()), "2039-04-30");
    EXPECT_EQ(stored->GetGJJDKItem()->GetDKFS(), "1");
    EXPECT_EQ(Day(stored->GetGJJDKItem()->GetSCHKRQ()), "2019-06-01");

    auto rent = Accepted(TZXFJKCKind::ZFZJ);
    ASSERT_TRUE(rent);
    auto lease = Detail<IUlv_ZXFJKC_ZFZJZCMXB>(*rent, 0);
    // An organisation as lessor gives type 2. With F4 empty its certificate kind stays empty, and
    // the sheet is still accepted.
    EXPECT_EQ(lease->GetCZFLX(), "2");
    EXPECT_EQ(lease->GetCZFZZLX(), "");
    EXPECT_EQ(lease->GetKJYWRID(), 7);
    EXPECT_EQ(lease->GetNSRID(), "P1");
    EXPECT_EQ(lease->GetCJLY(), "");  // the rent sheet leaves the source to the services
    EXPECT_EQ(Day(lease->GetKCYXQQ()), "2019-01-01");
    EXPECT_EQ(Day(lease->GetKCYXQZ()), "2019-12-31");
}

TEST_F(WorkbookSheets, ElderlySupportEducationAndIllnessRecords) {
    Process(Workbook({{SYLRSheet, ElderBase}, {JXJYSheet, EducationBase}, {DBYLSheet, IllnessBase}},
                     WithSpouse(FrontPage())));
    ASSERT_EQ(Run.Accepted.size(), 3u);
    auto elder = rtl::Query<IUlv_ZXFJKC_SYLRZB>(Accepted(TZXFJKCKind::SYLR));
    ASSERT_TRUE(elder);
    EXPECT_EQ(elder->GetDSZN(), "20");
    EXPECT_EQ(elder->GetFTFS(), "1");
    EXPECT_EQ(elder->GetBNDYKCJE(), rtl::Currency::FromInt(1000));
    EXPECT_EQ(elder->GetPOXM(), "李梅");
    // The spouse's name is copied into the record, yet the flag stays 0, while a child's record
    // with the same spouse has 1.
    EXPECT_EQ(elder->GetSFYPO(), 0);
    auto parent = Detail<IUlv_ZXFJKC_SYLRMXB>(*elder, 0);
    EXPECT_EQ(Day(parent->GetKCYXQQ()), "2024-01-01");
    EXPECT_EQ(Day(parent->GetKCYXQZ()), "2024-12-31");
    ASSERT_EQ(elder->GetGTSYRs()->GetCount(), 1);
    EXPECT_EQ(elder->GetGTSYRs()->GetGTSYR(0)->GetXM(), "张弟");

    auto education = Accepted(TZXFJKCKind::JXJY);
    ASSERT_EQ(education->GetSBMXBs()->GetCount(), 2);
    EXPECT_EQ(education->GetPOXM(), "");  // continuing education names no spouse
    // The details follow the order of the sheet's sections, and each section has its own type: the
    // degree at index 0, the professional certificate at index 1.
    EXPECT_TRUE(Detail<IUlv_ZXFJKC_XLJYMXB>(*education, 0));
    EXPECT_EQ(Detail<IUlv_ZXFJKC_FXLJYMXB>(*education, 1)->GetZSMC(), "J001");

    auto illness = Accepted(TZXFJKCKind::DBYL);
    auto patient = Detail<IUlv_ZXFJKC_DBYLMXB>(*illness, 0);
    EXPECT_EQ(patient->GetGX(), "1");
    // Compared as a raw currency value, so that rounding while the cell is read would be noticed.
    EXPECT_EQ(patient->GetGRFDJE(), rtl::Currency::FromRaw(120005678));
    EXPECT_EQ(illness->GetSFYPO(), 0);
    // Three kinds are accepted but two checks are made, for elderly support and illness.
    EXPECT_EQ(Records.SpouseChecks.size(), 2u);
}

}  // namespace
}  // namespace deductview
