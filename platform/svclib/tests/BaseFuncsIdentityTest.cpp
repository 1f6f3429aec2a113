#include <gtest/gtest.h>

#include <string>

#include "svclib/BaseFuncs.h"

namespace svclib {
namespace {

class BaseFuncsIdentityTest : public ::testing::Test {
protected:
    rtl::Ref<TBaseFuncs> funcs = rtl::MakeRef<TBaseFuncs>();
};

TEST_F(BaseFuncsIdentityTest, FifteenDigitsBecomeEighteenCharacters) {
    struct Case {
        const char* Number;
        const char* Expected;
    };
    const Case cases[] = {
        {"110105491231002", "11010519491231002X"},
        {"440301850101123", "440301198501011236"},
        // Anything that is not fifteen digits stays as it is.
        {"11010519491231002X", "11010519491231002X"},
        {"11010549123100A", "11010549123100A"},
        {"", ""},
        {"12345", "12345"},
    };
    for (const Case& c : cases) EXPECT_EQ(funcs->SFZ15To18(c.Number), c.Expected) << c.Number;
}

TEST_F(BaseFuncsIdentityTest, BirthdayAndSexFromEitherForm) {
    struct Case {
        const char* Number;
        const char* Birthday;
        int32_t Sex;
    };
    const Case cases[] = {
        {"11010519491231002X", "1949-12-31", 2},
        {"110105491231002", "1949-12-31", 2},
        {"440301198501011236", "1985-01-01", 1},
        {"440301850101123", "1985-01-01", 1},
        // Digits taken as they stand, without a date check.
        {"440301198513451236", "1985-13-45", 1},
        {"4403011985010112X6", "1985-01-01", -1},
        {"12345", "", -1},
        {"", "", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(funcs->GetBirthdayFromSFZ(c.Number), c.Birthday) << c.Number;
        EXPECT_EQ(funcs->GetSexFromSFZ(c.Number), c.Sex) << c.Number;
    }
}

TEST_F(BaseFuncsIdentityTest, CheckTellsTheCheckCharacterFromOtherFaults) {
    struct Case {
        const char* Number;
        int32_t Result;
        const char* Message;
    };
    const Case cases[] = {
        {"11010519491231002X", 0, ""},
        {"11010519491231002x", 0, ""},
        {"440301198501011236", 0, ""},
        {"110105491231002", 0, ""},
        {"110105194912310021", 1, ""},
        {"11010519491231002A", 1, ""},
        {"1101051949123100", -1, "身份证号码应为15位或18位。"},
        {"1101051949123100211", -1, "身份证号码应为15位或18位。"},
        {"1101051949123X002X", -1, "身份证号码前17位只能是数字。"},
        {"11010549123100X", -1, "15位身份证号码只能是数字。"},
        {"99010519491231002X", -1, "身份证号码的地区码不正确。"},
        {"110105194902300021", -1, "身份证号码中的出生日期不正确。"},
        {"110105189901010021", -1, "身份证号码中的出生日期不正确。"},
        {"110105491331002", -1, "身份证号码中的出生日期不正确。"},
    };
    for (const Case& c : cases) {
        std::string message = "stale";
        EXPECT_EQ(funcs->CheckSFZ(c.Number, message), c.Result) << c.Number;
        EXPECT_EQ(message, c.Message) << c.Number;
    }
}

TEST_F(BaseFuncsIdentityTest, CompareKeepsNumbersInOrder) {
    struct Case {
        const char* A;
        const char* B;
        int32_t Sign;
    };
    const Case cases[] = {
        {"9", "10", -1},       {"A9", "a10", -1},    {"abc", "ABC", 0}, {"007", "7", 0},
        {"10", "9", 1},        {"", "", 0},          {"", "a", -1},     {"a", "", 1},
        {"A1B2", "A1B10", -1}, {"张三", "张四", -1}, {"x1", "x1y", -1}, {"1a", "1", 1},
    };
    auto sign = [](int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(funcs->CompareStr(c.A, c.B)), c.Sign) << c.A << " / " << c.B;
        EXPECT_EQ(sign(funcs->CompareStr(c.B, c.A)), -c.Sign) << c.B << " / " << c.A;
    }
}

}  // namespace
}  // namespace svclib
