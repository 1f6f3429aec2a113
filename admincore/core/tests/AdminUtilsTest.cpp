/*
 * Checks that typed dates parse in several spellings and that formatted error lines reach the
 * debugger under the right kind. A fake factory, held by a local scope object, records those lines
 * so the tests can read them back. One test creates no factory and expects logging to do nothing
 * rather than throw.
 */
#include "admincore/core/f_AdminUtils.h"

#include <gtest/gtest.h>

#include "testing/FakeServiceFactory.h"

namespace admincore {
namespace {

using testsupport::TDebugLine;

TEST(StrToDateTimeDef, ReadsTheTypedFormsAndFallsBackSilently) {
    testsupport::TFakeFactoryScope scope;
    const rtl::TDateTime def = rtl::EncodeDate(2000, 1, 1);
    const rtl::TDateTime day = rtl::EncodeDate(2019, 1, 5);
    struct Case {
        const char* text;
        rtl::TDateTime expected;
    };
    // Both helpers run over the same rows and must agree. "2019-13-45" has the shape of a date but
    // no such month, so it yields the default just as plain words do.
    const Case cases[] = {
        {"2019-01-05", day},   {"20190105", day},
        {"2019年1月5日", day}, {"2019年01月05日", day},
        {"2019.1.5", day},     {"2019/01/05", day},
        {" 2019/1/5 ", day},   {"2019/01/05 10:20:30", rtl::EncodeDateTime(2019, 1, 5, 10, 20, 30)},
        {"abcdefgh", def},     {"", def},
        {"2019-13-45", def},   {"not a date", def},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(StrToDateTimeDefEx(c.text, def), c.expected) << c.text;
        EXPECT_DOUBLE_EQ(StrToDateTimeDefOf(c.text, def), c.expected) << c.text;
    }
    EXPECT_TRUE(scope.Debugger().Texts(TDebugLine::Error).empty());
    EXPECT_TRUE(scope.Debugger().Texts(TDebugLine::Exception).empty());
}

TEST(DebugLogErrorFmt, RoutesByTheFormattedText) {
    testsupport::TFakeFactoryScope scope;
    DebugLogErrorFmt("[%s]%s", {"TX.Save", "失败"}, "d", 2);
    DebugLogErrorFmt("%s和%s", {"甲", "乙"});
    const auto& lines = scope.Debugger().Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Kind, TDebugLine::Exception);
    EXPECT_EQ(lines[0].Text, "[TX.Save]失败");
    EXPECT_EQ(lines[0].Detail, "d");
    EXPECT_EQ(lines[0].Level, 2);
    EXPECT_EQ(lines[1].Kind, TDebugLine::Error);
    EXPECT_EQ(lines[1].Text, "甲和乙");
}

TEST(DebugLogErrorFmt, WithoutFactoryWritesNothing) {
    EXPECT_NO_THROW(DebugLogErrorFmt("%s", {"x"}));
}

}  // namespace
}  // namespace admincore
