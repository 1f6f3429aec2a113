/*
 * Tests the reader of the online help XML, from text and from a file. Good input is checked by
 * flattening each of the four lists into one string and comparing it; bad input must raise an
 * exception whose text names the reason. The loader test adds what only a file brings: a byte
 * order mark and a missing path.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "admincore/core/f_OnLineHelps.h"
#include "rtl/Exceptions.h"
#include "winapi/TempDir.h"

namespace admincore {
namespace {

// Puts each item into brackets as Display|Key|Value|Remark, so an absent field shows as an empty
// place and an empty list as an empty string. Values may hold | themselves, so the result is for
// comparing, not for splitting.
std::string Keys(const std::vector<TXMLItemType>& items) {
    std::string out;
    for (const auto& i : items)
        out += "[" + i.Display + "|" + i.Key + "|" + i.Value + "|" + i.Remark + "]";
    return out;
}

// List names must match exactly: OLCJWTList instead of OLCJWTLIst gives an empty list and no
// error. In the GBK case the second byte of the first character equals the ASCII |, yet the text
// must come out as 貄人, so the bytes have to be converted as whole characters.
TEST(OnLineHelpsTest, ReadsTheFourListsInDocumentOrder) {
    struct TCase {
        const char* Name;
        std::string Xml;
        const char* Guides;
        const char* Questions;
        const char* Helps;
        const char* Entries;
    };
    const TCase cases[] = {
        {"all lists",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OnLineHelps>"
         "<KeyValueList><Item><Key>1</Key><Value>v1</Value><Remark>r</Remark></Item></KeyValueList>"
         "<OLYWZYList><Item><Display>人员</Display><Key>RY</Key><Value>a|b|c</Value></Item>"
         "<Item><Key>RY</Key><Value>second</Value></Item></OLYWZYList>"
         "<OLCJWTLIst><Item><Display>问</Display><Key>Q</Key><Value>q</Value></Item></OLCJWTLIst>"
         "<OLHelpList><Item><Key>M9100-01-00-00-00</Key><Value><![CDATA[http://h/?a=1]]></Value>"
         "</Item></OLHelpList></OnLineHelps>",
         "[人员|RY|a|b|c|][|RY|second|]", "[问|Q|q|]", "[|M9100-01-00-00-00|http://h/?a=1|]",
         "[|1|v1|r]"},
        {"only an empty KeyValueList", "<OnLineHelps><KeyValueList/></OnLineHelps>", "", "", "",
         ""},
        {"item without Key and Remark",
         "<OnLineHelps><OLHelpList><Item><Value>x</Value></Item></OLHelpList></OnLineHelps>", "",
         "", "[||x|]", ""},
        {"frequent questions spelled otherwise",
         "<OnLineHelps><OLCJWTList><Item><Key>Q</Key></Item></OLCJWTList></OnLineHelps>", "", "",
         "", ""},
        {"second list of a name ignored",
         "<OnLineHelps><OLHelpList><Item><Key>A</Key></Item></OLHelpList>"
         "<OLHelpList><Item><Key>B</Key></Item></OLHelpList></OnLineHelps>",
         "", "", "[|A||]", ""},
        {"GBK declared",
         "<?xml version=\"1.0\" encoding=\"GBK\"?><OnLineHelps><KeyValueList><Item><Key>1</Key>"
         "<Value>\xd8|\xc8\xcb</Value></Item></KeyValueList></OnLineHelps>",
         "", "", "", "[|1|貄人|]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto helps = ParseOnLineHelps(c.Xml);
        EXPECT_EQ(Keys(helps.OLYWZYList), c.Guides);
        EXPECT_EQ(Keys(helps.OLCJWTLIst), c.Questions);
        EXPECT_EQ(Keys(helps.OLHelpList), c.Helps);
        EXPECT_EQ(Keys(helps.KeyValueList), c.Entries);
    }
}

TEST(OnLineHelpsTest, RefusesBadInputWithItsReason) {
    std::string manyItems = "<OnLineHelps><OLHelpList>";
    // The loop runs up to and including the limit, which makes one item more than allowed.
    for (size_t i = 0; i <= OnLineHelpsMaxItems; ++i) manyItems += "<Item/>";
    manyItems += "</OLHelpList></OnLineHelps>";
    struct TCase {
        const char* Name;
        std::string Xml;
        const char* Reason;
    };
    // The text and size cases also pass their limits by one. The oversized input is nothing but
    // blanks and would fail as XML too, so the reason 过大 shows that the size is checked before
    // parsing.
    const TCase cases[] = {
        {"not well-formed", "<OnLineHelps><OLHelpList></OnLineHelps>", "不是有效的XML"},
        {"empty", "", "不是有效的XML"},
        {"other root", "<Helps/>", "缺少OnLineHelps根元素"},
        {"invalid UTF-8", "<OnLineHelps><X>\xff\xfe\xfd</X></OnLineHelps>", "不是有效的UTF-8"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC\"?><OnLineHelps/>",
         "不受支持"},
        {"too many items", manyItems, "条目过多"},
        {"too long a text",
         "<OnLineHelps><OLHelpList><Item><Value>" + std::string(OnLineHelpsMaxText + 1, 'x') +
             "</Value></Item></OLHelpList></OnLineHelps>",
         "过长"},
        {"too large", std::string(OnLineHelpsMaxBytes + 1, ' '), "过大"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ParseOnLineHelps(c.Xml);
            ADD_FAILURE() << "accepted";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
            // A result of 0 from rfind with start 0 means that the message begins with this
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind("在线帮助文件", 0), 0u) << e.what();
        }
    }
}

TEST(OnLineHelpsTest, LoadsAFileAndRefusesAMissingOne) {
    const auto folder = winapi::NewTempFolder("helps");
    winapi::TRemoveGuard guard(folder);
    // The stream is a temporary and closes with this statement, so the loader reads a complete
    // file.
    std::ofstream(folder / "OnLineHelps.xml")
        << "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><OnLineHelps><OLHelpList><Item>"
           "<Key>K</Key></Item></OLHelpList></OnLineHelps>";
    EXPECT_EQ(Keys(LoadOnLineHelps(folder / "OnLineHelps.xml").OLHelpList), "[|K||]");
    EXPECT_THROW(LoadOnLineHelps(folder / "none.xml"), rtl::Exception);
}

}  // namespace
}  // namespace admincore
