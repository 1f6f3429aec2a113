/*
 * Tests how the totals of earlier months are downloaded, checked, stored, loaded, looked up and
 * summed. A download sends a request to the local tax server, unpacks and reads the answer,
 * matches its rows to the company's persons and replaces the stored rows of the current company
 * and month. Most tests prepare the server, either with declared figures from which it builds its
 * answer or with one queued answer, then call the manager and compare the table through Stored.
 * The fixture ties environment, server and manager together, and the current agent and income
 * month decide which rows a call concerns. The last tests need no database: they call the answer
 * readers and the grouping by person directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "svclib/SilentProgressView.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/PreviousPeriod.h"
#include "taxsim/TaxServer.h"
#include "withholdcore/calc/f_YKYJPreviousTaxAnswer.h"
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"
#include "withholdcore/calc/tests/TaxSimLink.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"

namespace withholdcore::testenv {
namespace {

using taxsim::TDeclaredFigures;
using taxsim::TPreviousPeriod;

// Figures declared under this number belong to the company under test; a case that needs another
// company passes its own.
constexpr const char* Djxh = TTaxSimLink::Djxh;
// The stored persons' document numbers (type "201" both here and at the tax authority).
constexpr const char* P1Number = "110101198501010011";
constexpr const char* P2Number = "110101198501010012";
constexpr const char* P3Number = "110101198501010013";

// Builds one month's figures of one person and income item. Amounts are given as text and parsed,
// which keeps them exact to the cent, where a double could not hold 210.02.
TDeclaredFigures Declared(const char* number, const char* sdxm, const char* month, const char* sre,
                          const char* yjse, const char* djxh = Djxh) {
    TDeclaredFigures f;
    f.Djxh = djxh;
    f.Sfzjlxdm = "201";
    f.Sfzjhm = number;
    f.Sdxm = sdxm;
    f.Month = month;
    f.Sre = rtl::Currency::Parse(sre);
    f.Yjse = rtl::Currency::Parse(yjse);
    return f;
}

// The item managers' environment (agent 7, income month 201903, persons P1 to P4) with the
// agent's registration number, the JSON manager of the global variables sending to the local
// tax server, and that server's memory of declarations.
class PreviousTaxTest : public ::testing::Test {
protected:
    TNsrDBEnv& Env() { return items.Env; }

    // Downloads for the current company and month; the rows it gave.
    rtl::Ref<IYKYJPreviousTaxItems> Download(int32_t expected = 0) {
        // The result code is checked with EXPECT, so a wrong code is reported together with the
        // manager's message and the test goes on. The rows may then be null, so callers that
        // expect a failure do not use them.
        rtl::Ref<IYKYJPreviousTaxItems> rows;
        EXPECT_EQ(manager->Download("", rows, nullptr), expected)
            << manager->GetErrorInfo()->GetErrorMsg();
        return rows;
    }

    // The stored rows of a company and month as "NSRID/SDXM SRE YKJSE GXBZ", in key order.
    std::vector<std::string> Stored(int32_t agent = 7, const char* month = "201903") {
        // Amounts appear as the database gives them, without padding: 22000.50 is expected as
        // "22000.5" and 400.00 as "400".
        std::vector<std::string> out;
        for (const auto& row : StoredRows(Env().DB(),
                                          "SELECT NSRID, SDXM, SRE, YKJSE, GXBZ FROM "
                                          "Ulv_YKYJ_WYLJB WHERE KJYWRID = ? AND SDYF = ? "
                                          "ORDER BY NSRID, SDXM",
                                          {agent, month})) {
            out.push_back(row.at("NSRID") + "/" + row.at("SDXM") + " " + row.at("SRE") + " " +
                          row.at("YKJSE") + " " + row.at("GXBZ"));
        }
        return out;
    }

    // Stores a row directly.
    void Store(int32_t agent, const char* month, const char* nsrid, const char* sdxm,
               const char* sre, const char* mssr = "0") {
        // YKJSE is not among the columns, so it takes the table's default, which Stored shows as
        // 0. GXBZ is 0, which lets a test tell these rows from freshly downloaded ones with 1.
        auto cmd = Env().DB().NewCommand();
        cmd->SetSQL(
            "INSERT INTO Ulv_YKYJ_WYLJB (KJYWRID, SDYF, NSRID, SDXM, SRE, MSSR, GXBZ) "
            "VALUES (?, ?, ?, ?, ?, ?, 0)");
        const dbgate::DBParam values[] = {
            agent, month, nsrid, sdxm, rtl::Currency::Parse(sre), rtl::Currency::Parse(mssr)};
        // Parameters count from zero and must follow the order of the question marks.
        for (int32_t i = 0; i < 6; ++i) cmd->SetParam(i, values[i]);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // The next answer to "J078" carries `document` as its data.
    void QueueDocument(const std::string& document) {
        // A queued answer is used in place of the one the server would build from the declared
        // figures.
        server.QueueAnswer(taxsim::TRouteKey::ByAction("J078"), previous.JsonAnswer(document));
    }
    // An answer document that succeeds with `ywbw` as the archive's "ywbw.xml".
    static std::string Succeeding(const std::string& ywbw, const char* flag = "1") {
        // The document carries the flag and, as Base64 text, a zip with the one named entry.
        // Passing another flag tests how the flag is read while the archive stays valid.
        return TPreviousPeriod::AnswerDocument(flag, TPreviousPeriod::Base64Zip("ywbw.xml", ywbw));
    }

    std::string ErrorText() { return manager->GetErrorInfo()->GetErrorMsg(); }
    int32_t ErrorCode() { return manager->GetErrorInfo()->GetErrorCode(); }

    // Members are made in the order written and destroyed in reverse. The link is built from
    // items.Env and the three references point into the link, so this order must stay.
    TItemMgrEnv items;
    TTaxSimLink sim{items.Env};
    taxsim::TJsonProtocol& json = sim.Json;
    TPreviousPeriod& previous = sim.Previous;
    taxsim::TTaxServer& server = sim.Server;
    // Made last, when the environment and the server link are in place, and released first.
    rtl::Ref<TYKYJPreviousTaxManager> manager = rtl::MakeRef<TYKYJPreviousTaxManager>();
};

// --- download and matching

TEST_F(PreviousTaxTest, DownloadStoresTheEarlierMonthsOfTheCompanysKnownPersons) {
    // January and February add up for P1: 10000.00 + 12000.50 = 22000.50 and 150.00 + 210.02 =
    // 360.02.
    previous.AddDeclared(Declared(P1Number, "0101", "201901", "10000.00", "150.00"));
    previous.AddDeclared(Declared(P1Number, "0101", "201902", "12000.50", "210.02"));
    // March is the income month itself and not an earlier one, so these figures must not enter the
    // total.
    previous.AddDeclared(Declared(P1Number, "0101", "201903", "11000.00", "180.00"));
    previous.AddDeclared(Declared(P2Number, "0401", "201902", "3000.00", "400.00"));
    // A person the company does not have, and P1 at another company.
    previous.AddDeclared(Declared("110101199001010099", "0101", "201901", "5000.00", "0.00"));
    // The same document number under another registration number; if the company were ignored, P1
    // would show 7000.00 more.
    previous.AddDeclared(Declared(P1Number, "0101", "201901", "7000.00", "30.00", "999"));
    EXPECT_FALSE(manager->HasCurrentDataDownloaded());

    auto rows = Download();
    ASSERT_EQ(rows->GetCount(), 2);
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"P1/0101 22000.5 360.02 1", "P2/0401 3000 400 1"}));
    EXPECT_TRUE(manager->HasCurrentDataDownloaded());
    // The lower-case "p1" finds "P1", so the lookup ignores case.
    auto p1 = rows->GetItemByNsrIDSDXM("p1", "0101");
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->GetKJYWRID(), 7);
    EXPECT_EQ(p1->GetSDYF(), "201903");
    EXPECT_EQ(p1->GetXM(), "人员P1");
    EXPECT_EQ(p1->GetSRE(), rtl::Currency::Parse("22000.50"));
    EXPECT_EQ(p1->GetGXBZ(), 1);

    // The request named the company and the month; the figures went into its business document.
    const auto requests = previous.Requests();
    // Exactly one request is needed, both as a result and because requests[0] is read below.
    ASSERT_EQ(requests.size(), 1u);
    svclib::TBaseFuncs funcs;
    // The business document travels as Base64 text in "data", so it has to be decoded before it
    // can be searched. The month 201903 is written there as 2019-03.
    const std::string document = funcs.Base64Decode(requests[0].Member("data"));
    EXPECT_NE(document.find("<kjywrdjxh>10013101000000012345</kjywrdjxh>"), std::string::npos);
    EXPECT_NE(document.find("<skssyf>2019-03</skssyf>"), std::string::npos);
    EXPECT_NE(document.find("<bmbh>B01</bmbh>"), std::string::npos);
    EXPECT_NE(document.find("xsi:type=\"cxZhsdYkyjWqsbsjRequest\""), std::string::npos);
    EXPECT_EQ(requests[0].Member("djxh"), Djxh);
}

TEST_F(PreviousTaxTest, DownloadingAgainKeepsTheFlagOfUnchangedFiguresOnly) {
    previous.AddDeclared(Declared(P1Number, "0101", "201901", "10000.00", "150.00"));
    previous.AddDeclared(Declared(P2Number, "0401", "201902", "3000.00", "400.00"));
    Download();
    // The run calculated both persons.
    Env().Exec("UPDATE Ulv_YKYJ_WYLJB SET GXBZ = 0");
    // The server answers with the same figures, so the flags set to 0 must stay 0 although the
    // rows are written anew.
    Download();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"P1/0101 10000 150 0", "P2/0401 3000 400 0"}));

    // P2's February was corrected, P1 got a new item.
    previous.AddDeclared(Declared(P2Number, "0401", "201902", "3000.00", "380.00"));
    // P1/0104 had no stored row to compare with, so it comes in with flag 1, while the unchanged
    // P1/0101 keeps its 0. P2's tax changed from 400 to 380, which is enough to raise the flag
    // again.
    previous.AddDeclared(Declared(P1Number, "0104", "201902", "800.00", "0.00"));
    Download();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"P1/0101 10000 150 0", "P1/0104 800 0 1",
                                                  "P2/0401 3000 380 1"}));
}

TEST_F(PreviousTaxTest, ADownloadReplacesOnlyTheRowsOfTheCompanyAndMonth) {
    Store(7, "201903", "P3", "0101", "100.00");  // no longer in the answer
    Store(7, "201902", "P1", "0101", "200.00");  // another month
    Store(8, "201903", "P1", "0101", "300.00");  // another company
    previous.AddDeclared(Declared(P1Number, "0101", "201901", "10000.00", "150.00"));
    Download();
    // P3 had a row for this month but is not in the answer, so its row is gone and not merely left
    // as it was.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"P1/0101 10000 150 1"}));
    EXPECT_EQ(Stored(7, "201902"), (std::vector<std::string>{"P1/0101 200 0 0"}));
    EXPECT_EQ(Stored(8, "201903"), (std::vector<std::string>{"P1/0101 300 0 0"}));

    // An answer without rows empties the company's month, and nothing counts as downloaded.
    QueueDocument(Succeeding("<taxML><wqsbsjLb></wqsbsjLb></taxML>"));
    // No rows is a success: the call returns 0 and a list that is empty but not null.
    EXPECT_EQ(Download()->GetCount(), 0);
    EXPECT_EQ(Stored(), std::vector<std::string>{});
    EXPECT_FALSE(manager->HasCurrentDataDownloaded());
    EXPECT_EQ(Stored(8, "201903").size(), 1u);
}

TEST_F(PreviousTaxTest, AnswerRowsAreReadElementByElement) {
    // Leading zeros of the flag still mean success; a missing or damaged amount counts 0; rows
    // of unknown document types or numbers are dropped; comments are skipped.
    QueueDocument(Succeeding(
        "<taxML><wqsbsjLb><!-- rows -->"
        "<wqsbsj><sfzjlxdm>201</sfzjlxdm><sfzjhm>" +
            std::string(P1Number) +
            "</sfzjhm><sdxmDm>0101</sdxmDm><ljsre>5000.00</ljsre><ljmssr>abc</ljmssr>"
            "<ljzxkcHj>900.5</ljzxkcHj><ljzxfjkcHj>2000</ljzxfjkcHj><ljqtkcHj>1.00</ljqtkcHj>"
            "<ljjmse>2.00</ljjmse><ljyiyujse>30.00</ljyiyujse><ljjxjyzc>400</ljjxjyzc>"
            "<ljsylrzc>2000</ljsylrzc><ljzfdklxzc>1000</ljzfdklxzc><ljzfzjzc>1500</ljzfzjzc>"
            "<ljznjyzc>1000</ljznjyzc><ljzykcdjze>12.34</ljzykcdjze></wqsbsj>"
            "<wqsbsj><sfzjlxdm>999</sfzjlxdm><sfzjhm>" +
            std::string(P2Number) +
            "</sfzjhm><sdxmDm>0101</sdxmDm><ljsre>1.00</ljsre></wqsbsj>"
            "<wqsbsj><sfzjlxdm>201</sfzjlxdm><sfzjhm>" +
            std::string(P3Number) +
            "</sfzjhm><sdxmDm>0101</sdxmDm></wqsbsj>"
            "</wqsbsjLb></taxML>",
        "01"));
    // P2's row has document type 999, which matches no person, so of the three rows two remain and
    // P3 follows P1.
    auto rows = Download();
    ASSERT_EQ(rows->GetCount(), 2);
    auto p1 = rows->GetPreviousTaxItem(0);
    // Values are read by property name as text, with two decimals: "900.5" becomes "900.50", and
    // the damaged "abc" becomes "0.00" without refusing the row.
    const std::pair<const char*, const char*> expected[] = {
        {"NSRID", "P1"},         {"SDXM", "0101"},      {"SRE", "5000.00"},
        {"MSSR", "0.00"},        {"ZXKC", "900.50"},    {"ZXFJKC", "2000.00"},
        {"QTKC", "1.00"},        {"JMSE", "2.00"},      {"YKJSE", "30.00"},
        {"GXBZ", "1"},           {"ZNJYZC", "1000.00"}, {"SYLRZC", "2000.00"},
        {"ZFDKLXZC", "1000.00"}, {"ZFZJZC", "1500.00"}, {"JXJYZC", "400.00"},
        {"ZYKCDJZE", "12.34"},
    };
    for (const auto& [name, text] : expected) EXPECT_EQ(p1->GetPropTextByName(name), text) << name;
    auto p3 = rows->GetPreviousTaxItem(1);
    EXPECT_EQ(p3->GetNSRID(), "P3");
    // P3's row has no amount elements at all and is still kept, with zero.
    EXPECT_EQ(p3->GetSRE(), rtl::Currency());

    // What was stored reads back the same.
    rtl::Ref<IYKYJPreviousTaxItems> loaded;
    ASSERT_EQ(manager->LoadData(loaded, nullptr), 0) << ErrorText();
    ASSERT_EQ(loaded->GetCount(), 2);
    // The record is found by its key, so the order in which LoadData returns the rows does not
    // matter.
    EXPECT_TRUE(loaded->GetItemByNsrIDSDXM("P1", "0101")->Equals(p1.Get()));
}

// A view that records how it is started, moved and finished.
class TRecordingProgressView : public svclib::TSilentProgressView {
public:
    // Keeps the three arguments as one text "caption|max|title", so a single comparison covers
    // them all, and then lets the base class do its part.
    void Start(std::string_view caption, int32_t max, std::string_view title) override {
        Starts.push_back(std::string(caption) + "|" + rtl::IntToStr(max) + "|" +
                         std::string(title));
        TSilentProgressView::Start(caption, max, title);
    }
    void SetPosition(int32_t pos) override {
        Positions.push_back(pos);
        TSilentProgressView::SetPosition(pos);
    }
    void Finish() override {
        ++Finishes;
        TSilentProgressView::Finish();
    }
    std::vector<std::string> Starts;
    std::vector<int32_t> Positions;
    // A counter and not a yes or no, so that a second Finish would show.
    int32_t Finishes = 0;
};

TEST_F(PreviousTaxTest, TheProgressViewIsStartedOnceAndFinishedOnEveryWayOut) {
    // Several persons give the succeeding download more than one row to work through.
    for (const char* number : {P1Number, P2Number, P3Number}) {
        previous.AddDeclared(Declared(number, "0101", "201901", "100.00", "0.00"));
    }
    // One manager serves both rounds. The second round queues an answer with flag "0", so the
    // download fails after the view was started and must still finish it.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        if (fails) {
            server.QueueAnswer(taxsim::TRouteKey::ByAction("J078"),
                               previous.JsonAnswer(TPreviousPeriod::AnswerDocument("0", "")));
        }
        auto view = rtl::MakeRef<TRecordingProgressView>();
        rtl::Ref<IYKYJPreviousTaxItems> rows;
        EXPECT_EQ(manager->Download("", rows, view.Get()), fails ? -1 : 0) << ErrorText();
        EXPECT_EQ(view->Starts, std::vector<std::string>{"正在下载累计数据，请稍候...|100|进度"});
        EXPECT_EQ(view->Finishes, 1);
        // Without this check a view that was never moved would pass the loop below.
        ASSERT_FALSE(view->Positions.empty());
        // Positions must stay within the maximum of 100 that Start was given.
        for (int32_t position : view->Positions) {
            EXPECT_GE(position, 0);
            EXPECT_LE(position, 100);
        }
    }
}

// --- damaged answers

TEST_F(PreviousTaxTest, ADamagedAnswerIsRefusedWithAClearErrorAndNothingIsLost) {
    const std::string parseFailed = "往月累计数据报文解析失败，请联系服务提供商。";
    const std::string row = "<wqsbsj><sfzjlxdm>201</sfzjlxdm><sfzjhm>" + std::string(P1Number) +
                            "</sfzjhm><sdxmDm>0101</sdxmDm><ljsre>1.00</ljsre></wqsbsj>";
    // Forty opening tags that are never closed. The expected text is the one about depth and not
    // the one about parsing, so the depth is judged before the parser gets the document.
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "<a>";
    // Code 1 goes with the refusals of the answer as a whole; the row without a number gives
    // 1000001 and a text that names the place and the missing node. That row follows a valid one
    // and is reported as row 2, so rows count from one.
    struct TCase {
        const char* Name;
        taxsim::TAnswer Answer;
        int32_t Code;
        std::string Text;
    } cases[] = {
        {"no data", taxsim::TAnswer::Json(R"({"type":"SUCCESS"})"), 1, parseFailed},
        {"data not Base64", taxsim::TAnswer::Json(R"({"type":"SUCCESS","data":"@@@@"})"), 1,
         parseFailed},
        {"no XML", previous.JsonAnswer("not xml"), 1, parseFailed},
        {"no flag", previous.JsonAnswer("<taxML><ywbw>AAAA</ywbw></taxML>"), 1, parseFailed},
        {"refused with message",
         previous.JsonAnswer(TPreviousPeriod::AnswerDocument("0", "", "月份错误")), 1,
         "解析数据失败：月份错误，请联系服务提供商。"},
        {"empty flag", previous.JsonAnswer("<taxML><xzjgbz></xzjgbz></taxML>"), 1, parseFailed},
        {"flag 2", previous.JsonAnswer(TPreviousPeriod::AnswerDocument("2", "")), 1, parseFailed},
        {"no archive", previous.JsonAnswer(TPreviousPeriod::AnswerDocument("1", "")), 1,
         parseFailed},
        {"archive not a zip", previous.JsonAnswer(TPreviousPeriod::AnswerDocument("1", "QUJDRA==")),
         1, "解析反馈文件失败。原因：解压缩失败。"},
        {"no ywbw.xml",
         previous.JsonAnswer(TPreviousPeriod::AnswerDocument(
             "1", TPreviousPeriod::Base64Zip("other.xml", "<taxML/>"))),
         1, "下载累计数据异常：未找到正确的反馈文件。"},
        {"ywbw.xml without taxML", previous.JsonAnswer(Succeeding("<root/>")), 1,
         "下载累计数据异常，报文格式错误。"},
        {"no row list", previous.JsonAnswer(Succeeding("<taxML><x/></taxML>")), 1, parseFailed},
        {"row without number",
         previous.JsonAnswer(Succeeding("<taxML><wqsbsjLb>" + row +
                                        "<wqsbsj><sfzjlxdm>201</sfzjlxdm><sdxmDm>0101</sdxmDm>"
                                        "</wqsbsj></wqsbsjLb></taxML>")),
         1000001, "[TYKYJPreviousTaxManager.Download]往月累计数据第2行缺少sfzjhm节点。"},
        {"nested too deep", previous.JsonAnswer(Succeeding("<taxML><wqsbsjLb>" + deep)), 1,
         "往月累计数据报文层次过深，请联系服务提供商。"},
        {"refused by the server",
         json.BuildAnswer(taxsim::TJsonAnswer::Failure("10040", "未找到该纳税人的登记信息。")), 1,
         "未找到该纳税人的登记信息。"},
    };
    // This row is the one that must survive. It is stored once for all cases, so a loss in one of
    // them also shows in those after it.
    Store(7, "201903", "P1", "0101", "100.00");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One answer is queued for each download; a case that did not use its answer would leave
        // it for the next one.
        server.QueueAnswer(taxsim::TRouteKey::ByAction("J078"), c.Answer);
        Download(-1);
        EXPECT_EQ(ErrorCode(), c.Code);
        EXPECT_EQ(ErrorText(), c.Text);
        // In the case of the row without a number this also shows that the valid first row was not
        // saved on its own.
        EXPECT_EQ(Stored(), (std::vector<std::string>{"P1/0101 100 0 0"}));
    }
}

TEST_F(PreviousTaxTest, AFailedSaveRollsTheCompanysMonthBack) {
    // The old row is what a download removes, so its return proves that the deletion is undone
    // too.
    Store(7, "201903", "P3", "0101", "100.00");
    previous.AddDeclared(Declared(P1Number, "0101", "201901", "10000.00", "150.00"));
    previous.AddDeclared(Declared(P2Number, "0401", "201902", "3000.00", "400.00"));
    // The trigger refuses only the labour row. P1's row can be inserted, so the table would be
    // left half changed if deletion and insertions were not one transaction.
    Env().Exec(
        "CREATE TRIGGER refuse_labour BEFORE INSERT ON Ulv_YKYJ_WYLJB WHEN NEW.SDXM = '0401' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Download(-1);
    EXPECT_EQ(ErrorCode(), 1);
    EXPECT_EQ(ErrorText(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"P3/0101 100 0 0"}));
    // The caller gets a general text; the place of the failure goes to the log.
    EXPECT_TRUE(Env().Logged("TYKYJPreviousTaxManager.SaveObject 执行SQL"));
}

// --- the stored rows

TEST_F(PreviousTaxTest, LoadDataGivesTheCompanysMonthIntoAClearedList) {
    Store(7, "201903", "P1", "0101", "100.00");
    Store(7, "201903", "GONE", "0101", "50.00");
    Store(7, "201902", "P2", "0101", "70.00");
    Store(8, "201903", "P2", "0101", "80.00");
    rtl::Ref<IYKYJPreviousTaxItems> list = rtl::MakeRef<TYKYJPreviousTaxItems>();
    // The list already holds a record, so a load that only added would end with three entries.
    list->Add(rtl::Query<rtl::IInterface>(rtl::MakeRef<TYKYJPreviousTaxItem>().Get()));
    // The list is passed in filled and must be reused after clearing.
    ASSERT_EQ(manager->LoadData(list, nullptr), 0) << ErrorText();
    ASSERT_EQ(list->GetCount(), 2);
    std::vector<std::string> got;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        auto item = list->GetPreviousTaxItem(i);
        got.push_back(item->GetNSRID() + "/" + rtl::IntToStr(item->GetKJYWRID()) + "/" +
                      item->GetSDYF() + "/" + item->GetPropTextByName("SRE"));
    }
    // The load order is not part of what is tested. After sorting, the text with the empty NSRID
    // comes first, since "/" sorts before "P".
    std::sort(got.begin(), got.end());
    // The person who is gone leaves the row without one.
    EXPECT_EQ(got, (std::vector<std::string>{"/7/201903/50.00", "P1/7/201903/100.00"}));
}

// Every kind of stored amount loads as the record's text setter takes the field's text: the
// amount, or the setter's error for the whole load. Both loads agree. (The column takes no NULL.)
TEST_F(PreviousTaxTest, StoredAmountsLoadAsTheirTextGivesThem) {
    // Integers, floating-point numbers and texts, because SQLite can keep any of them in a column.
    // Amounts count in ten-thousandths: 922337203685477 times 10000 still fits a signed 64-bit
    // integer, 922337203685478 times 10000 does not. Values such as 1.00005 lie halfway between
    // two ten-thousandths and test the rounding. No results are listed; the text setter supplies
    // them.
    const dbgate::DBParam cases[] = {
        int64_t{0}, int64_t{123}, int64_t{-45}, int64_t{922337203685477},
        int64_t{922337203685478}, int64_t{9223372036854775807LL}, int64_t{-9223372036854775807LL},
        1.0, 12.5, 0.1, 1234.56, -0.07, 0.123, 0.1234, 98765.4321, -1234567.89,
        10000000000.01, 1.00005, 2.345678, 0.00005, -0.00015, 123456789012.34,
        12345678901234.5, 922337203685477.0, 1e15, 1e300, -1e300, 1e-300,
        int64_t{99999999999999}, int64_t{100000000000000}, int64_t{-100000000000000},
        9999999999999.99, -9999999999999.99, 10000000000000.01, -0.0, 0.1 + 0.2, 0.29,
        1234.5600000000002, 5e-324,
        "12.34", "1,234.50", " 7 ", "1e3", "0.00005", "12x", "", "NaN"};
    for (const auto& value : cases) {
        // The table is emptied for each value, so the loads below find exactly one row.
        auto cmd = Env().DB().NewCommand();
        cmd->SetSQL("DELETE FROM Ulv_YKYJ_WYLJB");
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
        // SRE is a fixed 5, which shows that the value under test does not disturb the field
        // beside it.
        cmd->SetSQL(
            "INSERT INTO Ulv_YKYJ_WYLJB (KJYWRID, SDYF, NSRID, SDXM, SRE, MSSR, GXBZ) "
            "VALUES (7, '201903', 'P1', '0101', 5, ?, 0)");
        cmd->SetParam(0, value);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();

        // What the text setter makes of the stored field's text.
        auto query = Env().DB().NewQuery();
        ASSERT_TRUE(query->OpenSQL("SELECT MSSR FROM Ulv_YKYJ_WYLJB")) << query->GetLastError();
        // The text is read back from the table, since SQLite may convert a value to the column's
        // preferred type when storing it.
        const std::string text(query->GetRecord()->Field(0)->AsText());
        SCOPED_TRACE("stored text '" + text + "'");
        auto reference = rtl::MakeRef<TYKYJPreviousTaxItem>();
        // Stays empty when the setter takes the text; otherwise it holds the error that both loads
        // must report.
        std::string refused;
        try {
            reference->SetPropTextByName("MSSR", text);
        } catch (const std::exception& e) {
            refused = e.what();
        }

        rtl::Ref<IYKYJPreviousTaxItems> list;
        const int32_t loaded = manager->LoadData(list, nullptr);
        // Copied now, because the next call on the manager may replace its error.
        const std::string loadError = loaded == 0 ? "" : ErrorText();
        std::vector<TPreviousFigures> figures;
        // The second way of loading. The stored item 0101 belongs to the wage group, so the row is
        // expected here too.
        const int32_t read = manager->LoadWageFigures(figures);
        if (refused.empty()) {
            ASSERT_EQ(loaded, 0) << loadError;
            ASSERT_EQ(list->GetCount(), 1);
            // Raw values are compared, so a difference in the third or fourth decimal shows, which
            // the two-decimal text would hide.
            EXPECT_EQ(list->GetPreviousTaxItem(0)->GetMSSR().Raw(), reference->FMSSR.Raw());
            ASSERT_EQ(read, 0) << ErrorText();
            ASSERT_EQ(figures.size(), 1u);
            EXPECT_EQ(figures[0].MSSR.Raw(), reference->FMSSR.Raw());
            EXPECT_EQ(figures[0].SRE, rtl::Currency::FromInt(5));
        } else {
            EXPECT_NE(loaded, 0);
            // The load may add words of its own around the setter's text, so it is searched for;
            // between the two loads the whole message must agree.
            EXPECT_NE(loadError.find(refused), std::string::npos) << loadError;
            EXPECT_NE(read, 0);
            EXPECT_EQ(ErrorText(), loadError);
        }
    }
}

TEST_F(PreviousTaxTest, ListLookupsIgnoreCaseAndKeepTheWageGroup) {
    auto list = rtl::MakeRef<TYKYJPreviousTaxItems>();
    // 0101 occurs twice on purpose, at places 0 and 3: it shows which one a lookup prefers and
    // gives two equal records to compare.
    for (const char* sdxm : {"0101", "0401", "0104", "0101"}) {
        auto item = rtl::MakeRef<TYKYJPreviousTaxItem>();
        item->SetNSRID("P1");
        item->SetSDXM(sdxm);
        list->Add(rtl::Query<rtl::IInterface>(item.Get()));
    }
    auto other = rtl::MakeRef<TYKYJPreviousTaxItem>();
    other->SetNSRID("P2");
    other->SetSDXM("0101");
    list->Add(rtl::Query<rtl::IInterface>(other.Get()));
    list->Add(framework::NewItems());  // no record

    EXPECT_EQ(list->GetItemsByNsrID("p1")->GetCount(), 4);
    // Of the four records, 0401 is outside the wage group, which leaves 3.
    EXPECT_EQ(list->GetZhsdItemsByNsrID("p1")->GetCount(), 3);
    // With duplicates the first one in the list is returned.
    EXPECT_EQ(list->GetItemByNsrIDSDXM("P1", "0101").Get(), list->GetPreviousTaxItem(0).Get());
    EXPECT_FALSE(list->GetItemByNsrIDSDXM("P3", "0101"));
    // Place 5 holds the entry that is no record, while place 6 is past the end; both read as null.
    EXPECT_FALSE(list->GetPreviousTaxItem(5));
    EXPECT_FALSE(list->GetPreviousTaxItem(6));
    EXPECT_FALSE(list->GetPreviousTaxItem(-1));

    // Equal records: the same texts of every property; GXBZ counts too.
    auto a = list->GetPreviousTaxItem(0);
    auto b = list->GetPreviousTaxItem(3);
    EXPECT_TRUE(a->Equals(b.Get()));
    EXPECT_TRUE(a->Equals(a.Get()));
    EXPECT_FALSE(a->Equals(nullptr));
    b->SetGXBZ(1);
    EXPECT_FALSE(a->Equals(b.Get()));
    b->SetGXBZ(0);
    b->SetSRE(rtl::Currency::FromRaw(1));  // 0.0001 reads "0.00" as well
    EXPECT_TRUE(a->Equals(b.Get()));
    // 100 ten-thousandths are 0.01, the smallest step that two decimals show, so the records now
    // differ.
    b->SetSRE(rtl::Currency::FromRaw(100));
    EXPECT_FALSE(a->Equals(b.Get()));
}

// The lookups by person answer from an index made at the first lookup: every change of the list
// after it must show in the next answer.
TEST_F(PreviousTaxTest, ListLookupsFollowEveryChangeOfTheList) {
    auto list = rtl::MakeRef<TYKYJPreviousTaxItems>();
    auto record = [](const char* nsrid, const char* sdxm) {
        auto item = rtl::MakeRef<TYKYJPreviousTaxItem>();
        item->SetNSRID(nsrid);
        item->SetSDXM(sdxm);
        return item;
    };
    // Joins the SDXM of the person's records in the order of the answer, so the comparison covers
    // order as well as content.
    auto codes = [&](const char* nsrid) {
        std::string text;
        auto own = list->GetItemsByNsrID(nsrid);
        for (int32_t i = 0; i < own->GetCount(); ++i)
            text += own->GetPreviousTaxItem(i)->GetSDXM() + ";";
        return text;
    };
    list->Add(rtl::Query<rtl::IInterface>(record("P1", "0101").Get()));
    list->Add(rtl::Query<rtl::IInterface>(record("P2", "0101").Get()));
    // This lookup makes the index. Without it the first change would come before any index existed
    // and prove nothing about renewing it.
    EXPECT_EQ(codes("p1"), "0101;");

    struct TCase {
        const char* Name;
        std::function<void()> Change;
        const char* P1;
        const char* P2;
        // The wage-group records of P1 (0101 and 0104 are, 0401 is not).
        int32_t WageGroupP1;
    };
    // Gives the record as a general interface, which Add and SetItem take; SetPreviousTaxItem gets
    // the record itself.
    auto item = [&](const char* nsrid, const char* sdxm) {
        return rtl::Query<rtl::IInterface>(record(nsrid, sdxm).Get());
    };
    // The cases run on one list and build on each other, so their order matters. After "exchanged"
    // it holds P1/0104, P2/0101, P1/0101. "replaced" puts P1/0401 at place 1, so P2 has nothing
    // and P1 still has 2 wage records. "set as item" gives that place to P2 again, and "deleted"
    // removes P1/0104.
    const TCase cases[] = {
        {"added", [&] { list->Add(item("P1", "0104")); }, "0101;0104;", "0101;", 2},
        {"exchanged", [&] { list->Exchange(0, 2); }, "0104;0101;", "0101;", 2},
        {"replaced", [&] { list->SetPreviousTaxItem(1, record("P1", "0401")); },
         "0104;0401;0101;", "", 2},
        {"set as item", [&] { list->SetItem(1, item("P2", "0401")); }, "0104;0101;", "0401;", 2},
        {"deleted", [&] { list->Delete(0); }, "0101;", "0401;", 1},
        {"cleared", [&] { list->Clear(); }, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        // The persons are asked with different case, so a renewed index must still ignore it.
        EXPECT_EQ(codes("P1"), c.P1);
        EXPECT_EQ(codes("p2"), c.P2);
        EXPECT_EQ(list->GetZhsdItemsByNsrID("P1")->GetCount(), c.WageGroupP1);
    }
}

// --- sums

TEST_F(PreviousTaxTest, SummaryIsKeptPerCompanyAndMonth) {
    struct TSum {
        const char* Sdxm;
        const char* Field;
        const char* Amount;
    };
    auto expectSums = [&](const std::vector<TSum>& sums) {
        for (const TSum& s : sums) {
            // Starts at 99, so an expected 0 must have been written by Summary and cannot be a
            // value left untouched.
            rtl::Currency value = rtl::Currency::FromInt(99);
            EXPECT_TRUE(manager->Summary(s.Sdxm, s.Field, value)) << ErrorText();
            EXPECT_EQ(value, rtl::Currency::Parse(s.Amount)) << s.Sdxm << "." << s.Field;
        }
    };
    // Nothing stored: every item 0, the wage group too.
    items.Declare->SDYF = "201812";
    // This also makes the manager remember zeros for company 7 and month 201812, which a later
    // step relies on.
    expectSums({{"0100", "SRE", "0"}, {"0100", "MSSR", "0"}, {"0101", "SRE", "0"}});

    // The sums for 201903 follow from these rows: 0101 gives 1000.10 + 2000.20 = 3000.30, and with
    // 0104 the wage group gives 3300.30. Its MSSR is 10.00 + 5.00 = 15.00.
    Store(7, "201903", "P1", "0101", "1000.10", "10.00");
    Store(7, "201903", "P2", "0101", "2000.20", "0");
    Store(7, "201903", "P1", "0104", "300.00", "5.00");
    Store(7, "201903", "P1", "0401", "4000.00", "0");
    Store(7, "201902", "P1", "0101", "50.00");
    Store(8, "201903", "P1", "0101", "60.00");
    // A month that has not been asked for is read now; the company's wage items together.
    items.Declare->SDYF = "201902";
    expectSums({{"0101", "SRE", "50.00"}, {"0100", "SRE", "50.00"}});
    items.Declare->SDYF = "201903";
    // No row is stored under 0100; it stands for the wage items together, so 0401 with 4000.00
    // stays out. 0400 collects nothing in this way and gives 0 although 0401 has an amount.
    expectSums({{"0101", "SRE", "3000.30"},
                {"0101", "MSSR", "10.00"},
                {"0104", "SRE", "300.00"},
                {"0401", "SRE", "4000.00"},
                {"0100", "SRE", "3300.30"},
                {"0100", "MSSR", "15.00"},
                {"0400", "SRE", "0"}});
    // Only the company changes while the month stays, so a sum kept by month alone would wrongly
    // give 3000.30.
    TNsrDBEnv::SetAgent(8);
    expectSums({{"0101", "SRE", "60.00"}, {"0100", "SRE", "60.00"}});
    items.Declare->SDYF = "201812";
    TNsrDBEnv::SetAgent(7);
    // Stored after company 7 was already asked for this month, so the remembered 0 is still the
    // answer and not 70.00.
    Store(7, "201812", "P1", "0101", "70.00");
    expectSums({{"0101", "SRE", "0"}});
    items.Declare->SDYF = "201903";

    // Until a download, a company's month answers what it read first.
    TNsrDBEnv::SetAgent(7);
    // Written to the table behind the manager's back; a fresh read would give 3001.30.
    Store(7, "201903", "P3", "0101", "1.00");
    expectSums({{"0101", "SRE", "3000.30"}});
    previous.AddDeclared(Declared(P1Number, "0101", "201901", "10000.00", "150.00"));
    Download();
    // The download replaced the stored rows and the remembered sums. 0104 is not in the answer, so
    // it is 0 now, and the group equals 0101 alone.
    expectSums({{"0101", "SRE", "10000.00"}, {"0104", "SRE", "0"}, {"0100", "SRE", "10000.00"}});

    rtl::Currency value;
    // YKJSE is a stored field but not one that Summary adds up, so the call fails with an error
    // and the value is zero.
    EXPECT_FALSE(manager->Summary("0101", "YKJSE", value));
    EXPECT_EQ(ErrorCode(), 1000001);
    EXPECT_EQ(value, rtl::Currency());
}

// --- the service

TEST_F(PreviousTaxTest, TheManagerIsAServiceOfThePlugIn) {
    auto service = GetYKYJPreviousTaxManager();
    ASSERT_TRUE(service);
    // Both calls must give the same object, so that callers share what the manager has already
    // read.
    EXPECT_EQ(service.Get(), GetYKYJPreviousTaxManager().Get());
    EXPECT_FALSE(service->HasCurrentDataDownloaded());
}

// --- the table

TEST_F(PreviousTaxTest, TheTableHoldsExactlyTheStoredFieldsKeyedByCompanyMonthPersonAndItem) {
    std::vector<std::string> columns, keys;
    // The rows come in column order. The pk value is 0 for a column outside the primary key.
    for (const auto& row : StoredRows(Env().DB(),
                                      "SELECT name, pk FROM pragma_table_info('Ulv_YKYJ_WYLJB') "
                                      "ORDER BY cid")) {
        columns.push_back(row.at("name"));
        if (row.at("pk") != "0") keys.push_back(row.at("name"));
    }
    // These three are written out because the field list does not contain them; the others, SDXM
    // among them, are taken from that list.
    std::vector<std::string> expected = {"KJYWRID", "SDYF", "NSRID"};
// The field list calls this macro once for each field with eight arguments, of which just the name
// is used here. A field without a column, a column without a field or a different order makes the
// comparison fail.
#define ULV_PRETAX_NAME(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    expected.push_back(#Name);
    ULV_YKYJ_PRETAX_FIELDS(ULV_PRETAX_NAME)
#undef ULV_PRETAX_NAME
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(keys, (std::vector<std::string>{"KJYWRID", "SDYF", "NSRID", "SDXM"}));
}

// --- the readers of the answer

TEST(PreviousTaxAnswerTest, NestingIsMeasuredOutsideCommentsQuotesAndDeclarations) {
    struct TCase {
        std::string Xml;
        size_t Max;
        bool Within;
    } cases[] = {
        {"<a><b><c/></b></a>", 2, true},
        {"<a><b><c></c></b></a>", 2, false},
        {"<?xml version=\"1.0\"?><!-- <x><y><z> --><a/>", 1, true},
        {"<a x=\"<b><c>\" y='>'><![CDATA[<d><e>]]></a>", 1, true},
        {"<!DOCTYPE a><a></a><b></b><c></c>", 1, true},
        {"<a><b", 1, true},  // an unfinished tag is the parser's to refuse
        {"", 0, true},
    };
    for (const TCase& c : cases) {
        // The document is printed on failure, as it is what tells the cases apart.
        EXPECT_EQ(pretax::XmlNestingWithin(c.Xml, c.Max), c.Within) << c.Xml;
    }
}

TEST(PreviousTaxAnswerTest, TooManyRowsAndTooLargeDocumentsAreRefusedBeforeReading) {
    std::string rows = "<taxML><wqsbsjLb>";
    // The loop includes MaxRows, so the document has one row more than allowed. The rows are empty
    // elements with another name than real ones, and they count all the same.
    for (size_t i = 0; i <= pretax::MaxRows; ++i) rows += "<r/>";
    rows += "</wqsbsjLb></taxML>";
    const pretax::TRowsDocument many = pretax::ReadRowsDocument(rows);
    EXPECT_EQ(many.Refused, "往月累计数据超过200000行，请联系服务提供商。");
    // A refused document gives no rows, not the ones up to the limit.
    EXPECT_TRUE(many.Rows.empty());

    // One byte over the limit and nothing but blanks. The text about the size, and not the one
    // about parsing, shows that the size is checked first; both readers keep this limit.
    const std::string large(pretax::MaxDocumentBytes + 1, ' ');
    EXPECT_EQ(pretax::ReadAnswerDocument(large).Refused,
              "往月累计数据报文过大，请联系服务提供商。");
    EXPECT_EQ(pretax::ReadRowsDocument(large).Refused, "往月累计数据报文过大，请联系服务提供商。");
}

// A person's figures whatever order the persons are asked in: the run's byte order (which
// can differ from the order without case), backwards, again, with another case, or for a person
// without figures, between persons that have them.
TEST(PreviousFiguresByPerson, EachPersonGetsItsOwnRowsInAnyOrderOfAsking) {
    std::vector<TPreviousFigures> rows;
    // Person and income item as "NSRID/SDXM", in the order they were read.
    for (const std::string_view stored :
         {"b2/0101", "A1/0101", "_3/0101", "B2/0104", "a1/0104", "C4/0101"}) {
        // Splits "b2/0101" into the person "b2" and the item "0101".
        const size_t slash = stored.find('/');
        TPreviousFigures row;
        row.NSRID = stored.substr(0, slash);
        row.SDXM = stored.substr(slash + 1);
        rows.push_back(row);
    }
    const TPreviousFiguresByPerson previous(rows);
    // Joins the rows found for a person with their original spelling, so the result shows which
    // rows were taken and in which order.
    const auto of = [&](std::string_view id) {
        std::string found;
        for (const auto& row : previous.Of(id))
            found += row.NSRID.str() + "/" + row.SDXM.str() + " ";
        return found;
    };
    // "A1" and "a1" are one person here, and the rows keep the order in which they were read:
    // A1/0101 before a1/0104. The first five ids are in byte order, where "_" lies between the
    // upper-case and the lower-case letters. After that the order jumps back, and "A2" and "Z9"
    // find nothing without spoiling the answer for the person asked next.
    const std::pair<const char*, const char*> asked[] = {{"A1", "A1/0101 a1/0104 "},
                                                         {"B2", "b2/0101 B2/0104 "},
                                                         {"C4", "C4/0101 "},
                                                         {"_3", "_3/0101 "},
                                                         {"a1", "A1/0101 a1/0104 "},
                                                         {"A2", ""},
                                                         {"b2", "b2/0101 B2/0104 "},
                                                         {"B2", "b2/0101 B2/0104 "},
                                                         {"Z9", ""},
                                                         {"", ""},
                                                         {"c4", "C4/0101 "}};
    for (const auto& [id, expected] : asked) EXPECT_EQ(of(id), expected) << id;
}

}  // namespace
}  // namespace withholdcore::testenv
