#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <utility>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

using Items = std::vector<std::string>;

TStringList ListOf(const Items& items) {
    TStringList l;
    for (const auto& s : items) l.Add(s);
    return l;
}

TEST(StringListTest, AddInsertDeleteAndBounds) {
    TStringList l;
    EXPECT_EQ(l.Add("b"), 0);
    EXPECT_EQ(l.Add("c"), 1);
    l.Insert(0, "a");
    l.Insert(3, "d");
    EXPECT_EQ(l.Items(), (Items{"a", "b", "c", "d"}));
    l.Delete(1);
    l[0] = "A";
    EXPECT_EQ(l.Items(), (Items{"A", "c", "d"}));

    EXPECT_THROW(l[3], EListError);
    EXPECT_THROW(l[-1], EListError);
    EXPECT_THROW(l.Delete(3), EListError);
    EXPECT_THROW(l.Insert(5, "x"), EListError);
    try {
        (void)std::as_const(l)[7];
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (7)");
    }
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(StringListTest, IndexOfFollowsCaseSensitivity) {
    TStringList l = ListOf({"Alpha", "beta"});
    EXPECT_EQ(l.IndexOf("ALPHA"), 0);
    EXPECT_EQ(l.IndexOf("gamma"), -1);
    l.CaseSensitive = true;
    EXPECT_EQ(l.IndexOf("ALPHA"), -1);
    EXPECT_EQ(l.IndexOf("beta"), 1);
}

TEST(StringListTest, NameValueAccess) {
    TStringList l = ListOf({"Host=db1", "Params=a=1;b=2", "plain", "=anon"});
    EXPECT_EQ(l.IndexOfName("host"), 0);
    EXPECT_EQ(l.Values("HOST"), "db1");
    EXPECT_EQ(l.Values("Params"), "a=1;b=2");  // only the first "=" separates
    EXPECT_EQ(l.Names(1), "Params");
    EXPECT_EQ(l.ValueFromIndex(1), "a=1;b=2");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.ValueFromIndex(2), "");
    EXPECT_EQ(l.IndexOfName("plain"), -1);
    EXPECT_EQ(l.Values(""), "anon");
    EXPECT_EQ(l.Values("missing"), "");

    l.SetValue("HOST", "db2");  // replaces the line in place
    l.SetValue("Port", "5432");
    l.SetValue("Params", "");  // an empty value deletes
    l.SetValue("Missing", "");
    EXPECT_EQ(l.Items(), (Items{"HOST=db2", "plain", "=anon", "Port=5432"}));
}

TEST(StringListTest, TextEndsEveryLineAndReadsAnyLineBreak) {
    struct Case {
        std::string Text;
        Items Lines;
    };
    const Case cases[] = {
        {"", {}},       {"a", {"a"}},
        {"a\n", {"a"}}, {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\n", {""}},   {"a\n\nb\n\n", {"a", "", "b", ""}},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetText(c.Text);
        EXPECT_EQ(l.Items(), c.Lines) << c.Text;
    }
    EXPECT_EQ(ListOf({"a", "", "b"}).Text(), "a\n\nb\n");
    EXPECT_EQ(TStringList().Text(), "");
}

TEST(StringListTest, DelimitedTextQuotesWhatWouldNotReadBack) {
    struct Case {
        Items List;
        std::string Text;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"x,y", "z"}, "\"x,y\",z"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"a", "", "b"}, "a,,b"},
        {{""}, "\"\""},
        {{}, ""},
        {{"中文", "税 率"}, "中文,\"税 率\""},
    };
    for (const auto& c : cases) {
        TStringList l = ListOf(c.List);
        EXPECT_EQ(l.DelimitedText(), c.Text);
        TStringList back;
        back.SetDelimitedText(c.Text);
        EXPECT_EQ(back.Items(), c.List) << c.Text;
    }
}

TEST(StringListTest, DelimitedTextReadsBlanksAsSeparators) {
    struct Case {
        std::string Text;
        Items List;
    };
    const Case cases[] = {
        {"a b,c", {"a", "b", "c"}},
        {"  a ,  b  ", {"a", "b"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}},  // the class library's reader drops an empty item after blanks
        {",a", {"", "a"}},
        {"\"a, b\" c", {"a, b", "c"}},
        {"\"open", {"open"}},
        {"\"a\"b,c", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetDelimitedText(c.Text);
        EXPECT_EQ(l.Items(), c.List) << c.Text;
    }
}

TEST(StringListTest, StrictDelimiterSplitsOnlyAtTheDelimiter) {
    TStringList l;
    l.StrictDelimiter = true;
    l.Delimiter = ';';
    l.SetDelimitedText(" a b ;c;\"d;e\"");
    EXPECT_EQ(l.Items(), (Items{" a b ", "c", "d;e"}));
    EXPECT_EQ(l.DelimitedText(), " a b ;c;\"d;e\"");  // blanks need no quotes here
}

TEST(StringListTest, OwnDelimiterAndQuote) {
    TStringList l = ListOf({"a|b", "c d", "it's"});
    l.Delimiter = '|';
    l.QuoteChar = '\'';
    EXPECT_EQ(l.DelimitedText(), "'a|b'|'c d'|'it''s'");
    TStringList back;
    back.Delimiter = '|';
    back.QuoteChar = '\'';
    back.SetDelimitedText(l.DelimitedText());
    EXPECT_EQ(back.Items(), l.Items());
}

TEST(StringListTest, CommaTextUsesCommaAndDoubleQuote) {
    TStringList l = ListOf({"3%", "a b", "x"});
    l.Delimiter = ';';
    l.QuoteChar = '\'';
    EXPECT_EQ(l.CommaText(), "3%,\"a b\",x");
    EXPECT_EQ(l.DelimitedText(), "3%;'a b';x");  // the list's own settings are untouched
    l.SetCommaText("1, \"2 3\",4");
    EXPECT_EQ(l.Items(), (Items{"1", "2 3", "4"}));
    EXPECT_EQ(l.Delimiter, ';');
}

TEST(StringListTest, SortedListKeepsOrderAndIgnoresDuplicates) {
    TStringList l;
    l.Sorted = true;
    l.SetCommaText("pear,Apple,fig");
    EXPECT_EQ(l.Items(), (Items{"Apple", "fig", "pear"}));
    EXPECT_EQ(l.Add("APPLE"), 0);  // a duplicate without case
    EXPECT_EQ(l.Add("banana"), 1);
    EXPECT_EQ(l.Count(), 4);
    EXPECT_THROW(l.Insert(0, "x"), EListError);

    l.SetValue("fig", "1");  // "fig=1" sorts after "fig"
    EXPECT_EQ(l.Items(), (Items{"Apple", "banana", "fig", "fig=1", "pear"}));
}

TEST(StringListTest, SortFollowsCaseSensitivity) {
    TStringList l = ListOf({"b", "B", "a", "_"});
    l.Sort();
    EXPECT_EQ(l.Items(), (Items{"a", "b", "B", "_"}));  // stable, "_" after the letters
    l.CaseSensitive = true;
    l.Sort();
    EXPECT_EQ(l.Items(), (Items{"B", "_", "a", "b"}));
}

}  // namespace
}  // namespace rtl
