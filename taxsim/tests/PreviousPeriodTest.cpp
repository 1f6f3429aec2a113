/*
 * Checks the figures TPreviousPeriod answers for the months of a year before the one asked for.
 * Declarations go in through AddDeclared or the test entry, and come out as a "ywbw.xml" document
 * with a row per person and income item. One test takes the whole road: JSON around a Base64
 * request document, an answer document, and in it a Base64 archive holding the rows. Others call
 * RowsDocument directly, and the first test shows that both roads give the same text.
 */
#include "taxsim/PreviousPeriod.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "svclib/HttpClient.h"
#include "winapi/TempDir.h"

namespace taxsim {
namespace {

namespace fs = std::filesystem;

rtl::Currency Yuan(const char* text) { return rtl::Currency::Parse(text); }

// Each record carries 1000.00 in Zxkc and Znjyzc, so the answered sum of these shows how many
// months were added: 2000.00 means two.
TDeclaredFigures Figures(const char* djxh, const char* number, const char* sdxm, const char* month,
                         const char* sre, const char* yjse) {
    TDeclaredFigures f;
    f.Djxh = djxh;
    f.Sfzjlxdm = "201";
    f.Sfzjhm = number;
    f.Sdxm = sdxm;
    f.Month = month;
    f.Sre = Yuan(sre);
    f.Yjse = Yuan(yjse);
    f.Zxkc = Yuan("1000.00");
    f.Znjyzc = Yuan("1000.00");
    return f;
}

// The rows of a "ywbw.xml": number/item -> element -> text.
std::map<std::string, std::map<std::string, std::string>> Rows(const std::string& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.data(), xml.size())) << xml;
    std::map<std::string, std::map<std::string, std::string>> rows;
    // pugixml gives null nodes for missing elements, so a document without rows yields an empty
    // map instead of an error.
    for (const auto& row : doc.child("taxML").child("wqsbsjLb").children("wqsbsj")) {
        // Rows are keyed like "P1/0101". Two rows with the same person number and item would fall
        // together here, so the map's size counts distinct pairs.
        auto& out = rows[std::string(row.child_value("sfzjhm")) + "/" + row.child_value("sdxmDm")];
        for (const auto& element : row.children()) out[element.name()] = element.child_value();
    }
    return rows;
}

class PreviousPeriodTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous.Attach(server);
        ASSERT_TRUE(server.Start()) << server.LastError();
        client->SetCAFile(TestCertFile());
        // Company A: person 1 earns wages January to March 2019 and had wages in December 2018;
        // person 2 had labour income in February. Company B: person 1 again, in January.
        previous.AddDeclared(Figures("A", "P1", "0101", "201812", "9000.00", "120.00"));
        previous.AddDeclared(Figures("A", "P1", "0101", "201901", "10000.00", "150.00"));
        previous.AddDeclared(Figures("A", "P1", "0101", "201902", "12000.50", "210.02"));
        previous.AddDeclared(Figures("A", "P1", "0101", "201903", "11000.00", "180.00"));
        previous.AddDeclared(Figures("A", "P2", "0401", "201902", "3000.00", "400.00"));
        previous.AddDeclared(Figures("B", "P1", "0101", "201901", "8000.00", "90.00"));
    }

    // The JSON answer to a request for `period` ("yyyy-mm") of company `djxh`.
    nlohmann::json Ask(const std::string& djxh, const std::string& period) {
        const std::string document =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<taxML>"
            "<kjywrdjxh>" +
            djxh + "</kjywrdjxh>\r\n<skssyf>" + period + "</skssyf>\r\n<bmbh></bmbh></taxML>";
        // The request document travels as Base64 inside the JSON body; yblsh is the serial number
        // the server's record of the request is later checked for.
        const std::string body =
            nlohmann::json{{"yblsh", "S1"}, {"data", funcs.Base64Encode(document)}}.dump();
        client->SetServer(0, server.BaseUrl() + TPreviousPeriod::Path, server.Port(), 5, 0, 0);
        auto request = client->GetRequestParams();
        request->Clear();
        request->SetBody(body);
        auto response = client->GetResponseParams();
        EXPECT_TRUE(client->PostRequest(request.Get(), response.Get(), 0));
        return nlohmann::json::parse(response->GetBody(), nullptr, false);
    }

    // The answer document of a JSON answer.
    std::string Document(const nlohmann::json& answer) {
        // This expectation does not end the test, so after a failure the decoding goes on, with an
        // empty text if data is missing.
        EXPECT_EQ(answer.value("type", ""), "SUCCESS") << answer.dump();
        return funcs.Base64Decode(answer.value("data", ""));
    }

    // The "ywbw.xml" inside an answer document, unpacked as the client does.
    std::string Unpacked(const std::string& document) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_buffer(document.data(), document.size())) << document;
        EXPECT_STREQ(doc.child("taxML").child_value("xzjgbz"), "1") << document;
        const winapi::TRemoveGuard folder(winapi::NewTempFolder("pretax"));
        const fs::path archive = folder.Path() / "a.zip";
        // The stream is a temporary that is closed at the end of this statement, so the archive is
        // completely written before UnpackFile opens it. A named stream would still be open there,
        // perhaps with unwritten data.
        std::ofstream(archive, std::ios::binary)
            << funcs.Base64Decode(doc.child("taxML").child_value("ywbw"));
        std::string list;
        EXPECT_TRUE(funcs.UnpackFile(archive.string(), folder.Path().string(), list));
        std::ifstream in(folder.Path() / "ywbw.xml", std::ios::binary);
        // The text is read into the result before the locals are destroyed, and the stream,
        // declared after the folder guard, is closed before the guard ends.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TTaxServer server;
    TJsonProtocol json;
    // Built from json, so it must stay declared below it.
    TPreviousPeriod previous{json};
    svclib::TBaseFuncs funcs;
    rtl::Ref<svclib::THttpClient> client = rtl::MakeRef<svclib::THttpClient>();
};

TEST_F(PreviousPeriodTest, AnswersTheSumsOfTheEarlierMonthsOfTheYearPerPersonAndItem) {
    const std::string ywbw = Unpacked(Document(Ask("A", "2019-03")));
    // The period "2019-03" of the request matches the month "201903" here. Equality with the
    // served text lets the other tests leave out the server and the archive.
    EXPECT_EQ(ywbw, previous.RowsDocument("A", "201903"));
    const auto rows = Rows(ywbw);
    ASSERT_EQ(rows.size(), 2u);
    // January and February only: December is another year, March is the month asked for.
    const auto& p1 = rows.at("P1/0101");
    EXPECT_EQ(p1.at("sfzjlxdm"), "201");
    // 10000.00 for January plus 12000.50 for February; the tax below is 150.00 plus 210.02.
    EXPECT_EQ(p1.at("ljsre"), "22000.50");
    EXPECT_EQ(p1.at("ljyiyujse"), "360.02");
    EXPECT_EQ(p1.at("ljzxkcHj"), "2000.00");
    EXPECT_EQ(p1.at("ljznjyzc"), "2000.00");
    // Figures sets no such amount, and the row still carries the element with a zero.
    EXPECT_EQ(p1.at("ljmssr"), "0.00");
    EXPECT_EQ(rows.at("P2/0401").at("ljsre"), "3000.00");
    // Only the posted request is recorded; the direct call of RowsDocument leaves no entry.
    ASSERT_EQ(previous.Requests().size(), 1u);
    EXPECT_EQ(previous.Requests()[0].Serial, "S1");
}

// A cumulative special additional deduction also covers months without a declaration, and a
// month may declare it without a monthly amount: the answer is the latest declared cumulative
// figure when the monthly amounts add up to less, never less than their sum.
TEST_F(PreviousPeriodTest, TheCumulativeSpecialAdditionalDeductionIsTheLatestDeclaredOne) {
    struct TCase {
        const char* Name;
        // January's and April's monthly children's education and their cumulative figures.
        const char* Monthly;
        const char* January;
        const char* April;
        const char* Answered;
    };
    // Two months are declared, so the monthly amounts add up to 8000.00, 0.00 and 8000.00. April's
    // cumulative figure of 16000.00 is larger in the first two cases and is answered; in the third
    // it is 0.00, so the sum stands.
    const TCase cases[] = {
        {"monthly and cumulative", "4000.00", "4000.00", "16000.00", "16000.00"},
        {"cumulative only", "0.00", "4000.00", "16000.00", "16000.00"},
        {"monthly only", "4000.00", "0.00", "0.00", "8000.00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TJsonProtocol protocol;
        // A new object for each case keeps the declarations of one case out of the next. It needs
        // no server, as the rows are read directly.
        TPreviousPeriod memory{protocol};
        for (const auto& [month, cumulative] :
             {std::pair{"201901", c.January}, std::pair{"201904", c.April}}) {
            TDeclaredFigures f = Figures("A", "P1", "0101", month, "30000.00", "0.00");
            f.Znjyzc = Yuan(c.Monthly);
            // The total and the children's education part get the same figures, so one expected
            // text serves for both and shows that they follow the same rule.
            f.Zxfjkc = Yuan(c.Monthly);
            f.LjZnjyzc = Yuan(cumulative);
            f.LjZxfjkc = Yuan(cumulative);
            memory.AddDeclared(f);
        }
        // Asking for May puts both January and April among the earlier months; February and March
        // have no declaration.
        const auto row = Rows(memory.RowsDocument("A", "201905")).at("P1/0101");
        EXPECT_EQ(row.at("ljzxfjkcHj"), c.Answered);
        EXPECT_EQ(row.at("ljznjyzc"), c.Answered);
        // Income has no cumulative figure to compare with and is simply added: twice 30000.00.
        EXPECT_EQ(row.at("ljsre"), "60000.00");
    }
}

TEST_F(PreviousPeriodTest, KeepsCompaniesMonthsAndReplacedDeclarationsApart) {
    struct TCase {
        const char* Djxh;
        const char* Month;
        size_t Rows;
        const char* P1Income;  // "" when P1 has no row
    } cases[] = {
        {"A", "201901", 0, ""},          // nothing earlier in 2019
        {"A", "201902", 1, "10000.00"},  // January
        {"A", "201912", 2, "33000.50"},  // January to March
        {"A", "201901", 0, ""},
        {"B", "201903", 1, "8000.00"},  // only company B's own declaration
        {"C", "201903", 0, ""},         // an unknown company: an empty list
        {"A", "202001", 0, ""},         // the new year starts from nothing
    };
    // The cases run against one unchanged set of declarations. Company A's January is asked for
    // twice, the second time after later months, to show that asking does not alter what is
    // stored. December gives 10000.00 + 12000.50 + 11000.00 = 33000.50 for P1.
    for (const TCase& c : cases) {
        const auto rows = Rows(previous.RowsDocument(c.Djxh, c.Month));
        EXPECT_EQ(rows.size(), c.Rows) << c.Djxh << " " << c.Month;
        if (*c.P1Income) {
            // Ends the test with the case named when the row is missing, before at() would throw.
            ASSERT_TRUE(rows.count("P1/0101")) << c.Djxh << " " << c.Month;
            EXPECT_EQ(rows.at("P1/0101").at("ljsre"), c.P1Income) << c.Djxh << " " << c.Month;
        }
    }
    // A corrected declaration of January replaces the first one.
    previous.AddDeclared(Figures("A", "P1", "0101", "201901", "10500.00", "165.00"));
    // Company, person, item and month are those of the first declaration, so the new amount takes
    // its place; adding the two would give 20500.00.
    EXPECT_EQ(Rows(previous.RowsDocument("A", "201902")).at("P1/0101").at("ljsre"), "10500.00");
}

TEST_F(PreviousPeriodTest, TheTestEntryLoadsFiguresFromOutsideTheProcess) {
    // Gives the client's own verdict, so a refusal by the server shows as false.
    auto post = [&](const nlohmann::json& body) {
        client->SetServer(0, server.BaseUrl() + TPreviousPeriod::TestEntryPath, server.Port(), 5, 0,
                          0);
        auto request = client->GetRequestParams();
        request->Clear();
        request->SetBody(body.dump());
        auto response = client->GetResponseParams();
        return client->PostRequest(request.Get(), response.Get(), 0);
    };
    // Amounts are sent as text. The optional mssr is left out and must read back as 0.00.
    const nlohmann::json good = {{"djxh", "C"},      {"sfzjlxdm", "201"}, {"sfzjhm", "P9"},
                                 {"sdxmDm", "0101"}, {"sdyf", "201904"},  {"sre", "6000.00"},
                                 {"yjse", "30.00"}};
    EXPECT_TRUE(post(good));
    const auto rows = Rows(previous.RowsDocument("C", "201905"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at("P9/0101").at("ljsre"), "6000.00");
    EXPECT_EQ(rows.at("P9/0101").at("ljyiyujse"), "30.00");
    EXPECT_EQ(rows.at("P9/0101").at("ljmssr"), "0.00");

    // Refused: no month, a month of another form, an amount that is none.
    nlohmann::json noMonth = good, shortMonth = good, badAmount = good;
    noMonth.erase("sdyf");
    shortMonth["sdyf"] = "2019-4";
    badAmount["mssr"] = "abc";
    for (const auto& body : {noMonth, shortMonth, badAmount}) EXPECT_FALSE(post(body)) << body;
    // December covers January to November, so P9's April declaration still gives the one row after
    // the refusals.
    EXPECT_EQ(Rows(previous.RowsDocument("C", "201912")).size(), 1u);
}

TEST_F(PreviousPeriodTest, ARequestWithoutAMonthIsRefusedInTheAnswerDocument) {
    // Only the form "yyyy-mm" counts as a month: here it is empty, has a one-digit month, lacks
    // the hyphen or has letters for digits.
    for (const char* period : {"", "2019-3", "201903", "abcd-ef"}) {
        // Document expects SUCCESS in the outer JSON even here; the refusal stands only in the
        // inner document, as xzjgbz "0" with a message and no ywbw element.
        const std::string document = Document(Ask("A", period));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(document.data(), document.size())) << document;
        EXPECT_STREQ(doc.child("taxML").child_value("xzjgbz"), "0") << period;
        EXPECT_STREQ(doc.child("taxML").child_value("errMsg"), "请求报文缺少所属月份。");
        EXPECT_FALSE(doc.child("taxML").child("ywbw")) << period;
    }
}

}  // namespace
}  // namespace taxsim
