/*
 * Tests how declarations are accepted, refused and kept, and how a report's XML is parsed. Helpers
 * build a request from the inside out: report XML, zip archive, Base64 text, envelope. Each layer
 * can be spoiled alone while the others stay valid. Accept is called directly, without a server;
 * what it takes is then visible both in the kept declarations and in the previous-period document
 * of the next month. The parser test bypasses the envelope and feeds text straight to ParseReport
 * with chosen limits.
 */
#include "taxsim/Declarations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/TaxMLNamespace.h"
#include "svclib/BaseFuncs.h"
#include "taxsim/JsonProtocol.h"

namespace taxsim {
namespace {

// A detail row: person number, income item, income of the month, tax payable.
struct TRowSpec {
    std::string Number;
    std::string Item;
    // Written as both the month's and the cumulative income, so the two totals agree unless one is
    // overridden.
    std::string Sre;
    std::string Ybtse;
};

// Does not escape the text: callers pass entities such as "A&amp;B" already encoded.
std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// A report of company DJXH for March 2019 with the rows; the totals the rows add up to unless
// `totalSre` is given.
std::string ReportText(const std::vector<TRowSpec>& rows, const std::string& djxh = "10111",
                       const std::string& totalSre = "") {
    std::string details, summaries;
    rtl::Currency sre, ybtse;
    int xh = 0;
    for (const TRowSpec& r : rows) {
        // Detail rows are numbered from 1 without gaps, while every summary row gets number 1. A
        // search for "<xh>2</xh>" therefore finds the second detail row only.
        ++xh;
        details += "<zhsdykyjbgbLjMx>" + Element("xh", std::to_string(xh)) +
                   Element("nsrxm", "张&amp;&lt;三") + Element("sfzjlxdm", "201") +
                   Element("sfzjhm", r.Number) + Element("sdxmdm", r.Item) +
                   Element("bqsre", r.Sre) + Element("ljsre", r.Sre) + Element("bqfy", "") +
                   Element("ybtse", r.Ybtse) + "</zhsdykyjbgbLjMx>";
        summaries += "<zhsdykyjbgbLjHzMx>" + Element("xh", "1") + Element("sfzjhm", r.Number) +
                     "</zhsdykyjbgbLjHzMx>";
        // Amounts may be written with or without decimals: "10000.50" and "2000" give the total
        // "12000.50", "320" and "0.25" give "320.25".
        sre += rtl::Currency::Parse(r.Sre);
        ybtse += rtl::Currency::Parse(r.Ybtse);
    }
    // `totalSre` replaces hjBqsre alone; the other totals stay correct, so a test using it breaks
    // exactly one sum.
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<taxML xsi:type=\"zhsdykyjbgbYwbw\" bbh=\"String\"  xmlns=\"") +
           rtl::TaxMLNamespace + "\"><head>" + Element("sblxDm", "0") +
           Element("kjywrmc", "A&amp;B") + Element("kjywrdjxh", djxh) +
           Element("skssqq", "2019-03-01") + Element("skssqz", "2019-03-31") +
           "</head><body><zhsdykyjbgbLjMxLb>" + details +
           "</zhsdykyjbgbLjMxLb><zhsdykyjbgbLjHzMxLb>" + summaries +
           "</zhsdykyjbgbLjHzMxLb><zhsdykyjbgbLjMxHj>" +
           Element("hjBqsre", totalSre.empty() ? sre.ToString(2) : totalSre) +
           Element("hjLjsre", sre.ToString(2)) + Element("hjFy", "0.00") +
           Element("hjYbtse", ybtse.ToString(2)) +
           "</zhsdykyjbgbLjMxHj></body><bodyAffix>text</bodyAffix></taxML>";
}

// The envelope of a declaration as the client lays it out: the archive's Base64 inside a CDATA
// nested in the body's CDATA.
std::string Envelope(const std::string& wysbh, const std::string& djxh, const std::string& ywbw,
                     const std::string& serviceNamespace = rtl::TaxServiceNamespace,
                     const std::string& taxmlNamespace = rtl::TaxMLNamespace) {
    // A CDATA section ends at the first "]]>", so the inner section's end cannot be written
    // plainly inside the outer one. "]]]]><![CDATA[>" puts "]]" at the end of one outer section
    // and ">" at the start of the next; once the outer layer is read, the two join into the "]]>"
    // that closes the inner section.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<service xmlns=\"" + serviceNamespace +
           "\">\r\n<head>\r\n</head>\r\n"
           "<body><![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?><taxML xsi:type=\"x\" "
           "xmlns=\"" +
           taxmlNamespace + "\">" + Element("jywysbh", wysbh) + Element("djxh", djxh) +
           Element("sblxDm", "0") + "<ywbw><![CDATA[" + ywbw +
           "]]]]><![CDATA[></ywbw></taxML>]]></body>\r\n</service>";
}

// `djxh` goes into the envelope only; the report carries its own. Passing a different value here
// makes the two disagree.
TFileRequest Request(const std::string& wysbh, const std::string& report,
                     const std::string& djxh = "10111") {
    svclib::TBaseFuncs funcs;
    TFileRequest request;
    request.Action = "6012";
    request.Serial = "S-" + wysbh;
    request.Values = {{"ACTION_CODE", "6012"}, {"WYSBH", wysbh}};
    // The entry name matters: the same report under another name in the archive is refused.
    const std::string zip = ZipFiles({{"TaxMLBd_A061005019.xml", report}});
    request.Files = {{"technic_file_YKYJ.xml", Envelope(wysbh, djxh, funcs.Base64Encode(zip))}};
    return request;
}

class DeclarationsTest : public ::testing::Test {
protected:
    TJsonProtocol json;
    TFileProtocol files{{}};
    TPreviousPeriod previous{json};
    // Refers to the protocol and the previous-period data made above, so the order of these
    // members must stay.
    TDeclarations declarations{files, previous};
};

TEST_F(DeclarationsTest, AcceptsACheckedReportAndFeedsThePreviousPeriod) {
    const TFileAnswer answer = declarations.Accept(Request(
        "W1", ReportText({{"P1", "0101", "10000.50", "320"}, {"P2", "0401", "2000", "0.25"}})));
    EXPECT_EQ(answer.ErrorCode, "") << answer.ErrorText;

    const auto kept = declarations.Find("10111", "201903");
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->Wysbh, "W1");
    EXPECT_EQ(kept->Serial, "S-W1");
    EXPECT_EQ(kept->Sblx, "0");
    EXPECT_EQ(kept->State, TDeclarationState::Accepted);
    ASSERT_EQ(kept->Rows.size(), 2u);
    // The entities of the source text, "张&amp;&lt;三", are decoded in the kept row.
    EXPECT_EQ(kept->Rows[0].Value("nsrxm"), "张&<三");
    EXPECT_EQ(kept->Summaries.size(), 2u);
    // hjBqsre, hjLjsre, hjFy and hjYbtse.
    EXPECT_EQ(kept->Totals.size(), 4u);
    EXPECT_EQ(declarations.Rows("W1").size(), 2u);
    // The period 2019-03-01 to 2019-03-31 is looked up as "201903"; neither the month before nor
    // another company may find it.
    EXPECT_FALSE(declarations.Find("10111", "201902").has_value());
    EXPECT_FALSE(declarations.Find("other", "201903").has_value());

    // The next month's previous-period answer holds what was declared.
    const std::string april = previous.RowsDocument("10111", "201904");
    EXPECT_NE(april.find("<sfzjhm>P1</sfzjhm><sdxmDm>0101</sdxmDm><ljsre>10000.50</ljsre>"),
              std::string::npos)
        << april;
    // The tax payable of P2 in March appears in April as ljyiyujse.
    EXPECT_NE(april.find("<ljyiyujse>0.25</ljyiyujse>"), std::string::npos) << april;
    // A declaration feeds later months, not its own: the document for March does not hold P1.
    EXPECT_EQ(previous.RowsDocument("10111", "201903").find("P1"), std::string::npos);
}

TEST_F(DeclarationsTest, RefusesWhatFailsItsChecksAndKeepsNothing) {
    svclib::TBaseFuncs funcs;
    const std::string good = ReportText({{"P1", "0101", "100", "3"}});
    std::string gap = ReportText({{"P1", "0101", "100", "3"}, {"P2", "0101", "100", "3"}});
    // Turns the numbering 1, 2 into 1, 3; the amounts and totals stay right, so only the numbering
    // can be refused.
    gap.replace(gap.find("<xh>2</xh>"), 10, "<xh>3</xh>");
    std::string word = good;
    // Only the row's element matches; the total is named hjYbtse and keeps its number.
    word.replace(word.find("<ybtse>3</ybtse>"), 16, "<ybtse>x</ybtse>");
    TFileRequest noEnvelope = Request("W", good);
    noEnvelope.Files[0].first = "other.xml";
    TFileRequest notBase64 = Request("W", good);
    // The three spoiled ywbw values fail one step apart: text that is no Base64, Base64 of
    // something that is no archive, and an archive without the expected entry.
    notBase64.Files[0].second = Envelope("W", "10111", "@@@");
    TFileRequest notZip = Request("W", good);
    notZip.Files[0].second = Envelope("W", "10111", funcs.Base64Encode("plain"));
    TFileRequest noReport = Request("W", good);
    noReport.Files[0].second =
        Envelope("W", "10111", funcs.Base64Encode(ZipFiles({{"TaxMLBd_other.xml", good}})));
    TFileRequest unopened = Request("W", good);
    // An error already set on the request, as opposed to bad content, is answered with 9999 and
    // its own text.
    unopened.Error = "the body is no zip archive";
    TFileRequest brokenEnvelope = Request("W", good);
    // 40 characters cover the XML declaration and the carriage return after it, so no root element
    // is left.
    brokenEnvelope.Files[0].second.resize(40);
    const std::string zip = funcs.Base64Encode(ZipFiles({{"TaxMLBd_A061005019.xml", good}}));
    // The namespace is checked on three layers, the service envelope, the taxML request inside it
    // and the report in the archive. Each of the next three requests changes one of them.
    TFileRequest otherService = Request("W", good);
    otherService.Files[0].second = Envelope("W", "10111", zip, "http://other.example/service/");
    TFileRequest otherRequest = Request("W", good);
    otherRequest.Files[0].second =
        Envelope("W", "10111", zip, rtl::TaxServiceNamespace, "http://other.example/dataspec/");
    std::string otherReport = good;
    otherReport.replace(otherReport.find(rtl::TaxMLNamespace),
                        std::string(rtl::TaxMLNamespace).size(), "http://other.example/dataspec/");

    // Text is a fragment to look for in the answer. Since all cases but the last share the code
    // 8001, it is what shows that the intended check refused the request.
    struct TCase {
        const char* Name;
        TFileRequest Request;
        std::string Code;
        std::string Text;
    } cases[] = {
        {"a total that is not the sum",
         Request("W", ReportText({{"P1", "0101", "100", "3"}}, "10111", "100.01")), "8001",
         "hjBqsre"},
        {"rows numbered with a gap", Request("W", gap), "8001", "numbered \"3\""},
        {"an amount that is no number", Request("W", word), "8001", "ybtse"},
        {"a malformed report", Request("W", good.substr(0, good.size() - 3)), "8001",
         "申报表格式错误"},
        {"a report of another company", Request("W", good, "99999"), "8001", "不一致"},
        {"no envelope", noEnvelope, "8001", "technic_file_YKYJ.xml"},
        {"an envelope that is no XML", brokenEnvelope, "8001", "封装文件"},
        {"an envelope of another namespace", otherService, "8001", "封装文件命名空间不正确"},
        {"a request of another namespace", otherRequest, "8001", "业务报文命名空间不正确"},
        {"a report of another namespace", Request("W", otherReport), "8001",
         "申报表的命名空间不正确"},
        {"ywbw not Base64", notBase64, "8001", "无法解开"},
        {"ywbw no archive", notZip, "8001", "无法解开"},
        {"no report in the archive", noReport, "8001", "TaxMLBd_A061005019.xml"},
        {"a body the protocol could not open", unopened, "9999", "no zip archive"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFileAnswer answer = declarations.Accept(c.Request);
        EXPECT_EQ(answer.ErrorCode, c.Code);
        EXPECT_NE(answer.ErrorText.find(c.Text), std::string::npos) << answer.ErrorText;
        EXPECT_EQ(declarations.LastError(), answer.ErrorText);
    }
    // The cases ran against one object, so a single declaration kept by mistake would show here.
    EXPECT_TRUE(declarations.All().empty());
    // Nothing reached the previous-period data either: April's document has no such element.
    EXPECT_EQ(previous.RowsDocument("10111", "201904").find("<wqsbsj>"), std::string::npos);

    // A refusal asked for turns a good declaration away until it is lifted.
    declarations.Refuse("8001", "系统维护中");
    // The same report passes once the refusal is lifted, so here only the requested refusal can
    // turn it away.
    const TFileAnswer refused = declarations.Accept(Request("W", good));
    EXPECT_EQ(refused.ErrorCode, "8001");
    EXPECT_EQ(refused.ErrorText, "系统维护中");
    EXPECT_TRUE(declarations.All().empty());
    // An empty code lifts the refusal.
    declarations.Refuse("", "");
    // The number "W" was refused many times above and is still accepted, so a refusal does not use
    // it up.
    EXPECT_EQ(declarations.Accept(Request("W", good)).ErrorCode, "");
    EXPECT_EQ(declarations.All().size(), 1u);
}

TEST_F(DeclarationsTest, StateOfKeptDeclarations) {
    // Both declarations carry the same company and month, which forces Find to choose between
    // them.
    const std::string report = ReportText({{"P1", "0101", "100", "3"}});
    ASSERT_EQ(declarations.Accept(Request("W1", report)).ErrorCode, "");
    ASSERT_EQ(declarations.Accept(Request("W2", report)).ErrorCode, "");
    // The newest declaration of the month answers, until it is invalidated.
    EXPECT_EQ(declarations.Find("10111", "201903")->Wysbh, "W2");
    EXPECT_TRUE(declarations.SetState("W1", TDeclarationState::Confirmed));
    // A state belongs to one declaration: confirming W1 leaves W2 as it was.
    EXPECT_EQ(declarations.State("W1"), TDeclarationState::Confirmed);
    EXPECT_EQ(declarations.State("W2"), TDeclarationState::Accepted);
    EXPECT_TRUE(declarations.MarkInvalidated("W2"));
    EXPECT_EQ(declarations.State("W2"), TDeclarationState::Invalidated);
    // With W2 invalidated, the lookup by month falls back to the older W1, although that is
    // Confirmed rather than Accepted.
    EXPECT_EQ(declarations.Find("10111", "201903")->Wysbh, "W1");
    // Invalidating hides a declaration from the lookup by month, not from the lookup by its
    // number.
    EXPECT_EQ(declarations.FindByWysbh("W2")->State, TDeclarationState::Invalidated);
    EXPECT_TRUE(declarations.MarkInvalidated("W1"));
    EXPECT_FALSE(declarations.Find("10111", "201903").has_value());
    // An unknown number is reported as false, an empty optional or no rows.
    EXPECT_FALSE(declarations.SetState("nobody", TDeclarationState::Confirmed));
    EXPECT_FALSE(declarations.MarkInvalidated("nobody"));
    EXPECT_FALSE(declarations.State("nobody").has_value());
    EXPECT_TRUE(declarations.Rows("nobody").empty());
    // The invalidated declarations are still kept, and asking for "nobody" added none.
    EXPECT_EQ(declarations.All().size(), 2u);
}

TEST(ReportParserTest, ReadsWithinItsBoundsOrSaysWhy) {
    const std::string good = ReportText({{"P1", "0101", "100", "3"}, {"P2", "0101", "5", "0"}});
    // The two halves make the smallest frame that parses: empty lists and empty totals are
    // allowed, so a case fails only for what it puts in between.
    const std::string open = "<taxML><head/><body><zhsdykyjbgbLjMxLb>";
    const std::string close =
        "</zhsdykyjbgbLjMxLb><zhsdykyjbgbLjHzMxLb/><zhsdykyjbgbLjMxHj/></body></taxML>";
    const auto row = [](const std::string& inner) {
        return "<zhsdykyjbgbLjMx>" + inner + "</zhsdykyjbgbLjMx>";
    };
    // The full report breaks several of these limits at once, its two rows against one for
    // example; the size is expected to be reported.
    TReportLimits small;
    small.MaxRows = 1;
    small.MaxTextLength = 8;
    small.MaxFieldsPerRow = 2;
    small.MaxBytes = 400;

    // Many cases sit just past a limit. "123456789" has 9 characters against 8, and taxML, a, b, c
    // nest 4 deep against 3. Among the character references, 0xD800 is the first surrogate and
    // 0x110000 is one past the last Unicode code point.
    struct TCase {
        const char* Name;
        std::string Text;
        // `{}` keeps the default limits; a designated initializer changes one and leaves the
        // others at their defaults.
        TReportLimits Limits;
        std::string Error;  // empty: parses
    } cases[] = {
        {"a full report", good, {}, ""},
        {"references decoded",
         open + row("<nsrxm>&#x4E00;&#20108;&quot;&apos;&gt;</nsrxm>") + close,
         {},
         ""},
        {"comments and a byte-order mark",
         "\xEF\xBB\xBF<!-- c -->" + open + "<!-- r -->" + close,
         {},
         ""},
        {"larger than allowed", good, small, "larger than allowed"},
        {"more rows than allowed", open + row("") + row("") + close, {.MaxRows = 1}, "more rows"},
        {"a row of too many elements",
         open + row("<a/><b/><c/>") + close,
         {.MaxFieldsPerRow = 2},
         "more elements"},
        {"a text too long",
         open + row("<a>123456789</a>") + close,
         {.MaxTextLength = 8},
         "longer than allowed"},
        {"a name too long", "<taxML><" + std::string(65, 'n') + "/></taxML>", {}, "name longer"},
        {"nested deeper than allowed",
         "<taxML><a><b><c></c></b></a></taxML>",
         {.MaxDepth = 3},
         "deeper than allowed"},
        {"an element inside a row's element", open + row("<a><b/></a>") + close, {}, "too deep"},
        {"too many attributes", "<taxML a='1' b='2'/>", {.MaxAttributes = 1}, "too many attr"},
        {"a repeated attribute", "<taxML a='1' a='2'/>", {}, "repeated attribute"},
        {"an unclosed element", open + row("<a>1</a>"), {}, "unclosed"},
        {"a mismatched end tag", open + row("<a>1</b>") + close, {}, "does not match"},
        {"a DOCTYPE", "<!DOCTYPE taxML [<!ENTITY x 'y'>]>" + open + close, {}, "declaration"},
        {"CDATA", open + row("<a><![CDATA[1]]></a>") + close, {}, "may not hold"},
        {"an unknown entity", open + row("<a>&x;</a>") + close, {}, "unknown entity"},
        {"a bad character reference", open + row("<a>&#0;</a>") + close, {}, "character ref"},
        {"a surrogate reference", open + row("<a>&#xD800;</a>") + close, {}, "character ref"},
        {"a reference out of range", open + row("<a>&#x110000;</a>") + close, {}, "character ref"},
        {"an unterminated reference", open + row("<a>&amp</a>") + close, {}, "bad reference"},
        {"text beside elements", open + row("x<a/>") + close, {}, "beside child"},
        {"text after the last element", open + row("<a/>x") + close, {}, "beside child"},
        {"text outside the root", "x" + open + close, {}, "outside the root"},
        {"two roots", open + close + "<taxML/>", {}, "second root"},
        {"another root", "<report/>", {}, "not taxML"},
        {"an empty text", "", {}, "no root"},
        {"no totals",
         "<taxML><head/><body><zhsdykyjbgbLjMxLb/><zhsdykyjbgbLjHzMxLb/></body>"
         "</taxML>",
         {},
         "no totals"},
        {"no head", "<taxML><body/></taxML>", {}, "no head"},
        {"a stranger in the detail list", open + "<other/>" + close, {}, "unknown detail"},
        {"a detail row outside its list",
         "<taxML><head/><body><other>" + row("<a/>") +
             "</other><zhsdykyjbgbLjHzMxLb/><zhsdykyjbgbLjMxHj/></body></taxML>",
         {},
         "too deep"},
        {"'<' in an attribute", "<taxML a='<'/>", {}, "'<' in an attribute"},
        {"an unquoted attribute", "<taxML a=1/>", {}, "quoted value"},
        {"an unclosed start tag", "<taxML a='1'", {}, "unclosed"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made anew for each case, so rows found after a failed parse could only come from that
        // parse.
        TReport report;
        std::string error;
        const bool parsed = ParseReport(c.Text, report, error, c.Limits);
        if (c.Error.empty()) {
            EXPECT_TRUE(parsed) << error;
        } else {
            EXPECT_FALSE(parsed);
            EXPECT_NE(error.find(c.Error), std::string::npos) << error;
            EXPECT_TRUE(report.Details.empty());
        }
    }

    TReport report;
    std::string error;
    ASSERT_TRUE(ParseReport(open + row("<nsrxm>&#x4E00;&#20108;&quot;&apos;&gt;</nsrxm>") + close,
                            report, error));
    // 0x4E00 is "一" and decimal 20108 is "二"; both forms of reference are decoded to UTF-8.
    EXPECT_EQ(report.Details.at(0).Value("nsrxm"), "一二\"'>");
    // Reuses the report filled above. Two detail rows are expected afterwards, not three, so
    // parsing must replace earlier content.
    ASSERT_TRUE(ParseReport(good, report, error));
    EXPECT_EQ(report.HeadValue("kjywrmc"), "A&B");
    // The attributes keep their order in the text, where xsi:type comes first.
    EXPECT_EQ(report.RootAttributes.at(0).second, "zhsdykyjbgbYwbw");
    EXPECT_EQ(report.Details.size(), 2u);
    // The total is the text as written, 100 + 5 with two decimals.
    EXPECT_EQ(report.Total("hjBqsre"), "105.00");
    // A total that is absent is told apart from one that is zero.
    EXPECT_FALSE(report.Total("hjNone").has_value());
    // CheckReport returns the reason for refusing, so an empty string means that the report
    // passed.
    EXPECT_EQ(CheckReport(report), "");
}

}  // namespace
}  // namespace taxsim
