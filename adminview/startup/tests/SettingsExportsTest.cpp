// The settings-centre and cloud-backup exports over a recording world.
#include <gtest/gtest.h>

#include <cstring>

#include "adminview/startup/SettingsExports.h"
#include "hostlib/ParamString.h"

namespace adminview {
namespace {

// Answers the exports from plain fields and writes down what they do: a test sets the fields,
// calls an export and reads the outcome. Calls holds the actions as text in the order they came,
// Errors the logged lines. Enter and Leave record nothing, so they do not shift the positions the
// tests look at.
class TExportWorld : public IExportWorld {
public:
    std::string Region = "3301";
    std::string Ticket = "0";
    std::string FirstParam;
    std::string Month = "202003";
    std::vector<std::string> Months;
    std::vector<std::string> Calls;
    std::vector<std::string> Errors;

    void SetAppHandle(intptr_t handle) override { Calls.push_back("app:" + std::to_string(handle)); }
    void SendMainFrameCopyData(int32_t msg, std::string_view text) override {
        Calls.push_back("copydata:" + std::to_string(msg) + ":" + std::string(text));
    }
    // This code and the one CurrentSubAppCode returns differ, 93 and 94, so a mix-up of the two
    // shows in the parameters.
    std::string SubAppCode() override { return "93"; }
    std::string RegionCode() override { return Region; }
    std::string TicketFlag() override { return Ticket; }
    std::string FirstCommandLineParam() override { return FirstParam; }
    std::string CurrentSubAppCode() override { return "94"; }
    bool OpenFunction(int32_t flag, std::string_view code, std::string& params) override {
        Calls.push_back("open:" + std::to_string(flag) + ":" + std::string(code) + ":" + params);
        return true;
    }
    std::string SystemMonth() override { return Month; }
    std::vector<std::string> DeclareMonths() override { return Months; }
    void Enter(std::string_view) override {}
    void Leave(std::string_view) override {}
    void LogError(std::string_view text) override { Errors.emplace_back(text); }
};

// The whole string is compared, so order, the closing bar and repeats count: ticket "1" in region
// 110000 lists 93100-04-03-00-00 twice. Without a token the last entry is 93100-04-03-00-00, with
// one it is 01003-01-02-00-00, also when Token follows other text as in "x;Token=1". Ticket "1"
// adds two entries for 110000 but none for 330201.
TEST(AdminSettingsExportsTest, HiddenFunctionsByRegionTicketAndToken) {
    struct TCase {
        const char* Region;
        const char* Ticket;
        const char* FirstParam;
        const char* Hidden;
    } cases[] = {
        {"330201", "1", "", "93100-04-07-00-00|93100-04-06-00-00|93100-04-03-00-00|"},
        {"330101", "0", "",
         "93100-04-04-00-00|93100-04-07-00-00|93100-04-06-00-00|93100-04-03-00-00|"},
        {"110000", "0", "",
         "93100-04-05-00-00|93100-04-07-00-00|93100-04-06-00-00|93100-04-03-00-00|"},
        {"110000", "1", "",
         "93100-04-05-00-00|93100-04-03-00-00|93100-04-04-00-00|93100-04-07-00-00|"
         "93100-04-06-00-00|93100-04-03-00-00|"},
        {"110000", "1", "Token=abc;",
         "93100-04-05-00-00|93100-04-03-00-00|93100-04-04-00-00|93100-04-07-00-00|"
         "93100-04-06-00-00|01003-01-02-00-00|"},
        {"3302", "0", "x;Token=1", "93100-04-07-00-00|93100-04-06-00-00|01003-01-02-00-00|"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Region) + " " + c.Ticket + " " + c.FirstParam);
        TExportWorld w;
        w.Region = c.Region;
        w.Ticket = c.Ticket;
        w.FirstParam = c.FirstParam;
        EXPECT_EQ(HiddenSettingsFunctions(w), c.Hidden);
    }
}

TEST(AdminSettingsExportsTest, ShowConfigInfoMgrOpensTheSettingsCentre) {
    TExportWorld w;
    ShowConfigInfoMgr(w, 77);
    ASSERT_EQ(w.Calls.size(), 3u);
    EXPECT_EQ(w.Calls[0], "app:77");
    EXPECT_EQ(w.Calls[1], "copydata:1316:");
    const std::string open = "open:0:01010-01-09:";
    // Searching backwards from position 0 can match at the start only, which makes this a prefix
    // test. It has to hold before substr cuts the prefix off.
    ASSERT_EQ(w.Calls[2].rfind(open, 0), 0u);
    const std::string params = w.Calls[2].substr(open.size());
    EXPECT_EQ(params.rfind("FunTitle=系统设置;", 0), 0u);
    EXPECT_EQ(shellview::GetParamValue(params, "NoVisibleMenus"), HiddenSettingsFunctions(w));
    EXPECT_EQ(shellview::GetParamValue(params, "curSubApp"), "94");
}

// A small span counts back from the system month and includes it: 5 from 202003 starts at 201911.
// Span 0 therefore starts one month after it ends, an empty range, and still carries over the
// year: 201912 gives 202001. A span such as 2019 is a year, January to December, and does not
// depend on the system month, which may even be "bad".
TEST(AdminSettingsExportsTest, SpanToMonths) {
    struct TCase {
        int32_t Span;
        const char* System;
        const char* First;
        const char* Last;
    } cases[] = {
        {12, "202003", "201904", "202003"}, {3, "202003", "202001", "202003"},
        {5, "202003", "201911", "202003"},  {1, "202003", "202003", "202003"},
        {0, "202003", "202004", "202003"},  {0, "201912", "202001", "201912"},
        {2019, "202003", "201901", "201912"}, {2019, "bad", "201901", "201912"},
        {24, "202012", "201901", "202012"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Span) + " " + c.System);
        std::string first, last;
        SpanMonths(c.Span, c.System, first, last);
        EXPECT_EQ(first, c.First);
        EXPECT_EQ(last, c.Last);
    }
}

// Months keep the order of their first appearance in the store and are not sorted; the second
// 202003 is dropped. For span 12 the range is 201904 to 202003, so 201812 and 201903 fall out.
// With no month in range the result is empty, without the closing "full".
TEST(AdminSettingsExportsTest, DataMonthsOfASpan) {
    const std::vector<std::string> store{"201812", "202003", "201904", "202003", "201903",
                                         "202001", "201911"};
    struct TCase {
        int32_t Span;
        const char* Result;
    } cases[] = {
        {12, "202003,201904,202001,201911,full"},
        {3, "202003,202001,full"},
        {5, "202003,202001,201911,full"},
        {1, "202003,full"},
        {0, ""},
        {2019, "201904,201903,201911,full"},
        {2017, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Span);
        TExportWorld w;
        w.Months = store;
        char buffer[64];
        // Filled with 'x' so that the terminating zero must come from the call, above all for the
        // empty results.
        std::memset(buffer, 'x', sizeof buffer);
        ASSERT_TRUE(GetDataBusinessMonths(w, c.Span, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, c.Result);
    }
}

// A failure returns false, logs one line under the export's name and leaves the caller's buffer as
// it was. "2020-3" also has six characters, so a check of the length alone would let it through.
TEST(AdminSettingsExportsTest, DataMonthsFailWithoutWriting) {
    struct TCase {
        const char* Why;
        const char* System;
        size_t Size;
    } cases[] = {
        {"list longer than the buffer", "202003", 11},  // "202003,full" needs 12
        {"system month not YYYYMM", "2020-3", 64},
        {"month 13", "202013", 64},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TExportWorld w;
        w.Month = c.System;
        w.Months = {"202003"};
        char buffer[64] = "untouched";
        EXPECT_FALSE(GetDataBusinessMonths(w, 1, buffer, c.Size));
        EXPECT_STREQ(buffer, "untouched");
        ASSERT_EQ(w.Errors.size(), 1u);
        EXPECT_EQ(w.Errors[0].rfind("[GetDataBusinessMonths]", 0), 0u);
    }
    TExportWorld w;
    w.Months = {"202003"};
    // The smallest buffer that works: eleven characters and the terminating zero.
    char exact[12];
    EXPECT_TRUE(GetDataBusinessMonths(w, 1, exact, sizeof exact));
    EXPECT_STREQ(exact, "202003,full");
}

}  // namespace
}  // namespace adminview
