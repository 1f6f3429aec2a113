#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "NsrTestEnv.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrTextPack.h"

namespace payeecore {
namespace {

// Every slot of the pack against a plain map that went through the same steps.
void ExpectSame(const TNsrTextPack& pack, const std::map<uint8_t, std::string>& expected) {
    for (int slot = 0; slot < 256; ++slot) {
        const auto it = expected.find(static_cast<uint8_t>(slot));
        EXPECT_EQ(pack.Get(static_cast<uint8_t>(slot)),
                  it == expected.end() ? std::string() : it->second)
            << "slot " << slot;
    }
}

TEST(NsrTextPackTest, StepsAgainstAMap) {
    struct Step {
        uint8_t Slot;
        std::string Text;
    };
    const std::string long200(200, 'x');      // a length of two bytes
    const std::string long20000(20000, 'y');  // of three bytes
    const std::vector<Step> steps = {
        {5, "201"},          {2, "张三"},    {255, "last"}, {0, "first"}, {5, "156"},
        {5, "a longer one"}, {5, "x"},       {2, ""},       {7, long200}, {6, "between"},
        {7, "short again"},  {8, long20000}, {8, ""},       {3, ""},      {0, ""},
        {255, ""},           {6, ""},        {7, ""},       {5, ""},      {1, "again"},
    };
    TNsrTextPack pack;
    std::map<uint8_t, std::string> expected;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        pack.Set(steps[i].Slot, steps[i].Text);
        if (steps[i].Text.empty())
            expected.erase(steps[i].Slot);
        else
            expected[steps[i].Slot] = steps[i].Text;
        ExpectSame(pack, expected);
    }
}

TEST(NsrTextPackTest, EmptyPackTakesNoBlock) {
    TNsrTextPack pack;
    EXPECT_EQ(pack.BlockBytes(), 0u);
    pack.Set(3, "");
    EXPECT_EQ(pack.BlockBytes(), 0u);
    pack.Set(3, "40");
    EXPECT_GT(pack.BlockBytes(), 0u);
    pack.Set(3, "");
    EXPECT_EQ(pack.BlockBytes(), 0u);
    EXPECT_EQ(pack.Get(3), "");
}

TEST(NsrTextPackTest, ShrinkKeepsTheTextsInTheirBytes) {
    TNsrTextPack pack;
    pack.Set(1, "201");
    pack.Set(4, "110101199001011234");
    const size_t grown = pack.BlockBytes();
    pack.Shrink();
    EXPECT_LT(pack.BlockBytes(), grown);
    EXPECT_EQ(pack.Get(1), "201");
    EXPECT_EQ(pack.Get(4), "110101199001011234");
    // Growing again after a shrink.
    pack.Set(2, std::string(100, 'z'));
    EXPECT_EQ(pack.Get(1), "201");
    EXPECT_EQ(pack.Get(2), std::string(100, 'z'));
    EXPECT_EQ(pack.Get(4), "110101199001011234");
}

// An import fills a person text by text: its block doubles as it fills, rather than moving once
// a text, and a Shrink once it is complete gives the spare room back.
TEST(NsrTextPackTest, FillingDoublesTheBlockAndShrinkTrimsIt) {
    TNsrTextPack pack;
    std::vector<size_t> sizes;
    for (int slot = 0; slot < 100; ++slot) {
        pack.Set(static_cast<uint8_t>(slot), std::string(30, static_cast<char>('a' + slot % 26)));
        if (sizes.empty() || sizes.back() != pack.BlockBytes()) sizes.push_back(pack.BlockBytes());
    }
    // 3200 bytes of entries from a first block of 256: 256, 512, 1024, 2048, 4096.
    EXPECT_LE(sizes.size(), 5u);
    pack.Shrink();
    EXPECT_LT(pack.BlockBytes(), sizes.back());
    EXPECT_LE(pack.BlockBytes(), 100u * 32u + 8u);
    for (int slot = 0; slot < 100; ++slot)
        EXPECT_EQ(pack.Get(static_cast<uint8_t>(slot)),
                  std::string(30, static_cast<char>('a' + slot % 26)));
    // Writing a slot's own text again keeps the trimmed block as it is.
    const size_t trimmed = pack.BlockBytes();
    pack.Set(42, std::string(30, static_cast<char>('a' + 42 % 26)));
    EXPECT_EQ(pack.BlockBytes(), trimmed);
    // A complete record changed later (a save's key and time) grows by the text, not doubled.
    pack.Set(150, "N0000042");
    EXPECT_EQ(pack.Get(150), "N0000042");
    EXPECT_LE(pack.BlockBytes(), trimmed + 10 + 32);
}

// A text taken from the pack itself stays whole when its block moves or changes.
TEST(NsrTextPackTest, TextsOfThePackItself) {
    TNsrTextPack pack;
    pack.Set(9, "tail text");
    pack.Set(1, "head");
    pack.Shrink();
    pack.Set(0, pack.Get(9));  // the block grows
    EXPECT_EQ(pack.Get(0), "tail text");
    pack.Set(9, pack.Get(9).substr(5));  // the slot's own bytes
    EXPECT_EQ(pack.Get(9), "text");
    EXPECT_EQ(pack.Get(1), "head");
}

TEST(NsrTextPackTest, RefReadsAndWritesItsSlot) {
    TNsrTextPack pack;
    TNsrTextRef code(pack, 2);
    TNsrTextRef name(pack, 1);
    EXPECT_TRUE(code.empty());
    code = "201";
    name = std::string("李四");
    EXPECT_TRUE(code == "201");
    EXPECT_TRUE(code == std::string("201"));
    EXPECT_FALSE(code == "20");
    EXPECT_TRUE(code < std::string_view("202"));
    EXPECT_EQ("[" + code + "]", "[201]");
    EXPECT_EQ(name.size(), std::string("李四").size());
    const std::string copy = name;
    EXPECT_EQ(copy, "李四");
    code = name;
    EXPECT_EQ(pack.Get(2), "李四");
    code.clear();
    EXPECT_EQ(pack.Get(2), "");
    EXPECT_EQ(pack.Get(1), "李四");
}

// Every text property of the person keeps its own value, read back by name and through a copy:
// two fields sharing a slot or a setter writing another's would show here.
TEST(NsrItemTextsTest, EveryTextPropertyHoldsItsOwnValue) {
    testenv::TNsrTestEnv env;
    auto person = rtl::MakeRef<TNsrItem>();
    std::vector<std::string> names;
    for (int32_t i = 0; i < person->PropCount(); ++i) {
        if (person->PropKind(i) != framework::pkString) continue;
        const std::string name = person->PropName(i);
        if (name == "NSRJCXXFBPropList" || name == "UniqueID" || name == "XM_PY") continue;
        names.push_back(name);
    }
    ASSERT_GT(names.size(), 60u);
    // Short and long values, so that lengths of one and of two bytes meet.
    const auto valueOf = [](size_t i) {
        return "v" + std::to_string(i) +
               std::string(i % 3 == 0 ? 150 : i, static_cast<char>('a' + i % 26));
    };
    for (size_t i = 0; i < names.size(); ++i) person->SetPropTextByName(names[i], valueOf(i));
    auto copy = rtl::MakeRef<TNsrItem>();
    copy->CopyFrom(static_cast<INsrItem*>(person.Get()));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(person->GetPropTextByName(names[i]), valueOf(i));
        EXPECT_EQ(copy->GetPropTextByName(names[i]), valueOf(i));
    }
    // Emptied one by one, the others stay.
    for (size_t i = 0; i < names.size(); i += 2) person->SetPropTextByName(names[i], "");
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(person->GetPropTextByName(names[i]), i % 2 == 0 ? "" : valueOf(i));
    }
}

}  // namespace
}  // namespace payeecore
