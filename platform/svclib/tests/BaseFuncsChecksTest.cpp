#include <gtest/gtest.h>

#include <string>

#include "svclib/BaseFuncs.h"

namespace svclib {
namespace {

class BaseFuncsChecksTest : public ::testing::Test {
protected:
    rtl::Ref<TBaseFuncs> funcs = rtl::MakeRef<TBaseFuncs>();
};

struct TextCase {
    std::string Text;
    bool Valid;
};

TEST_F(BaseFuncsChecksTest, Email) {
    const TextCase cases[] = {
        {"zhang.san@example.com", true},
        {"a+b_c%d-e@mail.example.cn", true},
        {"x@a-b.co", true},
        {"", false},
        {"zhangsan", false},
        {"zhangsan@", false},
        {"@example.com", false},
        {"a@@example.com", false},
        {"a@b@example.com", false},
        {".a@example.com", false},
        {"a.@example.com", false},
        {"a..b@example.com", false},
        {"a@example", false},
        {"a@example.c", false},
        {"a@example.c0m", false},
        {"a@-example.com", false},
        {"a@example-.com", false},
        {"a@example..com", false},
        {"a b@example.com", false},
        {"张三@example.com", false},
        {std::string(65, 'a') + "@example.com", false},
        {std::string(64, 'a') + "@example.com", true},
        {"a@" + std::string(64, 'b') + ".com", false},
        {"a@" + std::string(63, 'b') + ".com", true},
    };
    for (const auto& c : cases) EXPECT_EQ(funcs->CheckEmail(c.Text), c.Valid) << c.Text;

    // 254 bytes at most, every part within its own bounds.
    const std::string label = std::string(60, 'b') + ".";
    const std::string longest = std::string(64, 'a') + "@" + label + label + label + "abcdef";
    ASSERT_EQ(longest.size(), 254u);
    EXPECT_TRUE(funcs->CheckEmail(longest));
    EXPECT_FALSE(funcs->CheckEmail(longest + "g"));
}

TEST_F(BaseFuncsChecksTest, Mobile) {
    const TextCase cases[] = {
        {"13800138000", true},   {"19912345678", true},
        {"12800138000", false},  {"10800138000", false},
        {"23800138000", false},  {"1380013800", false},
        {"138001380001", false}, {"1380013800a", false},
        {"138 0013800", false},  {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(funcs->CheckMobile(c.Text), c.Valid) << c.Text;
}

TEST_F(BaseFuncsChecksTest, Postcode) {
    const TextCase cases[] = {
        {"100080", true},  {"010010", true}, {"10008", false},        {"1000800", false},
        {"10008a", false}, {"", false},      {"１００００８", false},
    };
    for (const auto& c : cases) EXPECT_EQ(funcs->CheckPostcode(c.Text), c.Valid) << c.Text;
}

TEST_F(BaseFuncsChecksTest, DigitsAndLetters) {
    struct Case {
        std::string Text;
        bool Digits;
        bool DigitsAndLetters;
    };
    const Case cases[] = {
        {"0123456789", true, true}, {"E12345678", false, true}, {"abcXYZ", false, true},
        {"", false, false},         {"12 34", false, false},    {"12-34", false, false},
        {"１２３", false, false},   {"Ａ12", false, false},     {"12张", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(funcs->IsDigitsOnly(c.Text), c.Digits) << c.Text;
        EXPECT_EQ(funcs->IsDigitsAndLetters(c.Text), c.DigitsAndLetters) << c.Text;
    }
}

TEST_F(BaseFuncsChecksTest, NumbersOfKinds30And40) {
    struct Case {
        const char* Kind;
        const char* Number;
        bool Valid;
    };
    const Case cases[] = {
        {"30", "南字第1234567号", true},
        {"40", "士字第0012号", true},
        {"30", "AB12", true},
        {"40", "12345678901234567890", true},
        {"30", "123", false},
        {"40", "123456789012345678901", false},
        {"30", "南字第号", false},
        {"30", "南字 第123号", false},
        {"40", "南字-123", false},
        {"30", "", false},
        // Only these two kinds have a form here.
        {"201", "11010519491231002X", false},
        {"", "AB12", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(funcs->CheckZZHMOfKind(c.Kind, c.Number), c.Valid) << c.Kind << " " << c.Number;
}

}  // namespace
}  // namespace svclib
