// The reader of the tax authority's answer files alone: kinds and entries, its bounds, the
// parts of an answer file's name and the translated message codes.
#include <gtest/gtest.h>

#include <string>

#include "withholdcore/declare/f_YKYJDeclareAnswer.h"

namespace withholdcore {
namespace {

// Runs literal inputs through three free functions: ReadAnswerFile, SplitAnswerFileName and
// TranslateAnswerMessage. The tests share no fixture or state, so they can run in any order. Table
// cases are wrapped in SCOPED_TRACE, so a failure names the input that caused it.
TEST(DeclareAnswerReader, ReadsTheKindAndTheEntries) {
    struct TCase {
        std::string Xml;
        TAnswerKind Kind;
        size_t Entries;
    };
    // The element under the root decides the kind, whatever the root is called and whatever the
    // case of the body's name. Its child elements count as entries, while loose text does not:
    // "text<a/>" gives 1.
    const TCase cases[] = {
        {"", TAnswerKind::Illegal, 0},
        {"<taxML>", TAnswerKind::Illegal, 0},
        {"<taxML>text only</taxML>", TAnswerKind::Illegal, 0},
        {"<taxML><!-- c --><SbFkBody><a/><b/></SbFkBody></taxML>", TAnswerKind::Declaration, 2},
        {"<taxML><kkfkbody>text<a/></kkfkbody></taxML>", TAnswerKind::Deduction, 1},
        {"<taxML><fkxxbody/></taxML>", TAnswerKind::Summary, 0},
        {"<taxML><ZFFK><WYSBH>1</WYSBH></ZFFK></taxML>", TAnswerKind::Invalidation, 1},
        {"<taxML><other><a/></other></taxML>", TAnswerKind::Other, 1},
        // Entity declarations are not read.
        {"<!DOCTYPE t [<!ENTITY e \"x\">]><t><sbfkbody><a>&e;</a></sbfkbody></t>",
         TAnswerKind::Declaration, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Xml);
        const TAnswerFile file = ReadAnswerFile(c.Xml);
        EXPECT_EQ(file.Kind, c.Kind);
        EXPECT_EQ(file.Entries.size(), c.Entries);
    }
    // Field names match without regard to case, outer blanks are trimmed, and plain text joins a
    // following CDATA section: "a" and "&b" give "a&b". An absent field reads as empty.
    const TAnswerFile file = ReadAnswerFile(
        "<t><sbfkbody><x><JYWYSBH> SB_1 </JYWYSBH><fkxx>a<![CDATA[&b]]></fkxx></x></sbfkbody></t>");
    ASSERT_EQ(file.Entries.size(), 1u);
    EXPECT_EQ(file.Entries[0].Value("jywysbh"), "SB_1");
    EXPECT_EQ(file.Entries[0].Value("fkxx"), "a&b");
    EXPECT_EQ(file.Entries[0].Value("sfcg"), "");
}

TEST(DeclareAnswerReader, BoundsSizeEntriesAndFields) {
    std::string many = "<t><sbfkbody>";
    // The <= writes one entry more than the limit. Passing it empties the whole list instead of
    // keeping the first entries.
    for (size_t i = 0; i <= MaxAnswerEntries; ++i) many += "<e/>";
    many += "</sbfkbody></t>";
    const TAnswerFile tooMany = ReadAnswerFile(many);
    EXPECT_TRUE(tooMany.TooMany);
    EXPECT_TRUE(tooMany.Entries.empty());

    std::string wide = "<t><sbfkbody><e>";
    // Surplus fields, unlike surplus entries, are merely dropped: the entry survives with its
    // count at the limit.
    for (size_t i = 0; i < MaxAnswerFields + 5; ++i) wide += "<f/>";
    wide += "</e></sbfkbody></t>";
    EXPECT_EQ(ReadAnswerFile(wide).Entries.at(0).Fields.size(), MaxAnswerFields);

    // The filler alone fills the limit, so the tags around it exceed it. The XML is otherwise well
    // formed, leaving size as the only ground for Illegal.
    std::string large =
        "<t><sbfkbody><e/></sbfkbody><!--" + std::string(MaxAnswerFileBytes, 'x') + "--></t>";
    EXPECT_EQ(ReadAnswerFile(large).Kind, TAnswerKind::Illegal);

    // Deep nesting is read without recursion.
    std::string deep = "<t><sbfkbody><e>";
    // The tags are never closed, so Illegal is due anyway; what matters is returning without
    // exhausting the stack.
    for (int i = 0; i < 100000; ++i) deep += "<d>";
    EXPECT_EQ(ReadAnswerFile(deep).Kind, TAnswerKind::Illegal);
}

TEST(DeclareAnswerReader, SplitsTheFileName) {
    struct TCase {
        const char* Name;
        const char* Digest;
        const char* Wysbh;
    };
    // The first underscore splits the name, later ones stay in the second part, and the extension
    // is cut. If the underscore, the second part or the extension is missing, both results are
    // empty.
    const TCase cases[] = {
        {"ABC_SB0701_X_1_0_01.zip", "ABC", "SB0701_X_1_0_01"},
        {"_W.xml", "", "W"},
        {"ABC.zip", "", ""},
        {"A_.zip", "", ""},
        {"A_B", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto [digest, wysbh] = SplitAnswerFileName(c.Name);
        EXPECT_EQ(digest, c.Digest);
        EXPECT_EQ(wysbh, c.Wysbh);
    }
}

TEST(DeclareAnswerReader, TranslatesTheKnownMessageCodes) {
    struct TCase {
        const char* Message;
        const char* Region;
        const char* Text;
    };
    // The code is found anywhere in the message, and the region selects the closing advice.
    // Bracketed values carry over in order, 3 allowed then 2 used; without brackets the places
    // stay empty. Unknown messages return unchanged.
    const TCase cases[] = {
        {"错误3666821：【201901】之后", "31",
         "只允许更正【201901】属期之后的申报数据，如需更正早期数据，请到税务大厅办理"},
        {"3666821【201901】", "5101",
         "只允许更正【201901】属期之后的申报数据，如需更正早期数据，请导出介质申报文件到税务大厅办"
         "理"},
        {"3666821【201901】", "350200",
         "只允许更正【201901】属期之后的申报数据，如需更正早期数据，请与税管员联系"},
        {"3666822允许【3】次，已【2】次", "31",
         "当前属期只允许更正【3】次，已经更正过【2】次。如需再次更正，请到税务大厅办理"},
        {"3666822允许【3】次，已【2】次", "51",
         "当前属期只允许更正【3】次，已经更正过【2】次，如需再次更正，请导出介质申报文件到税务大厅"
         "办理"},
        {"3666822没有括号", "31",
         "当前属期只允许更正【】次，已经更正过【】次。如需再次更正，请到税务大厅办理"},
        {"36661014", "31", "该税款所属期已申报，请不要重复申报"},
        {"普通信息【1】", "31", "普通信息【1】"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(TranslateAnswerMessage(c.Message, c.Region), c.Text);
    }
}

}  // namespace
}  // namespace withholdcore
