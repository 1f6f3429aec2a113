/*
 * Pins down the text format of replies and the reading of requests, with two helpers for streams
 * and the module folder. Replies are built as JSON values and written as compact ASCII text with
 * escaped slashes; requests go the other way, through a parser with bounds on size and nesting and
 * then through lenient readers for single members. A member of the wrong kind yields 0, an empty
 * text or false instead of an error. The tests share no state, and most run a table of inputs
 * whose name or text is printed on failure.
 */
#include "svcloader/core/f_UlvKHD_Reply.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "svcloader/core/f_publicfunc.h"

namespace svcloader {
namespace {

// "{" + "[[...]]" + "}": an object whose member nests to `depth` in all.
std::string ObjectNestedTo(size_t depth) {
    // The object counts as the first level, so depth 3 gives {"a":[[]]}. The depth must be at
    // least 2: at 1 the member has no value and the text is no JSON, and at 0 the subtraction
    // wraps around.
    return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(ReplyTextTest, TextsAreEscapedAsTheCallersReadThem) {
    struct Case {
        const char* Name;
        std::string Text;
        const char* Written;
    };
    const Case cases[] = {
        {"slash", "a/b", R"("a\/b")"},
        {"quote and backslash", "\"\\", R"("\"\\")"},
        {"named controls", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"other controls", std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {"zero byte", std::string("a\0b", 3), R"("a\u0000b")"},
        {"delete stays", "\x7f", "\"\x7f\""},
        {"latin", "é", R"("\u00e9")"},
        {"chinese lower-case hex", "当前系统", R"("\u5f53\u524d\u7cfb\u7edf")"},
        {"beyond 16 bits as surrogates", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        {"stray byte", "a\xffz", R"("a\ufffdz")"},
        {"cut sequence", "\xE5\xBD", R"("\ufffd\ufffd")"},
        {"overlong slash", "\xC0\xAF", R"("\ufffd\ufffd")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteReplyText(TJson(c.Text)), c.Written) << c.Name;
    }
}

TEST(ReplyTextTest, RepliesAreCompactAndKeysEscapedToo) {
    TJson value = TJson::object();
    value["a/b"] = TJson::array({1, 2.5, true, nullptr, "x"});
    value["n"] = TJson::object({{"k", -3}});
    EXPECT_EQ(WriteReplyText(value), R"({"a\/b":[1,2.5,true,null,"x"],"n":{"k":-3}})");
}

TEST(ReplyTextTest, TheFailureEnvelopeCarriesAnEmptyDataObject) {
    const std::string text = FailureReply(SystemParamCode, SystemParamText);
    // Parsed back before comparing, so the order of the members is left open. The checks on the
    // raw text below cover only its form.
    const TJson back = TJson::parse(text);
    EXPECT_EQ(back["success"], false);
    EXPECT_EQ(back["messageCode"], "10000001");
    EXPECT_EQ(back["message"], "当前系统参数异常，请重启软件再试或联系软件服务商协助解决。");
    EXPECT_EQ(back["data"], TJson::object());
    EXPECT_FALSE(back.contains("reason"));
    // The reason appears only when a third argument is given; the envelope above has no such
    // member at all.
    EXPECT_EQ(TJson::parse(FailureReply(SystemParamCode, SystemParamText, "url参数不存在"))["reason"],
              "url参数不存在");
    EXPECT_EQ(text.find_first_of("\n "), std::string::npos);
    // The unsigned type is essential: where plain char is signed, a byte above 0x7F would be
    // negative and pass this comparison.
    for (unsigned char c : text) EXPECT_LT(c, 0x80);

    const TJson ok = SuccessEnvelope({{"count", 2}});
    EXPECT_EQ(WriteReplyText(ok), R"({"success":true,"data":{"count":2}})");
    // A null value drops the data member altogether, unlike the failure envelope, which carries an
    // empty object.
    EXPECT_EQ(WriteReplyText(SuccessEnvelope(nullptr)), R"({"success":true})");
}

TEST(RequestTest, KhdIdIsAWholeNumberOrANumericText) {
    // Text must be a whole signed number with nothing before or after it. 4294967299 is 2^32 + 3
    // and would turn into 3 if cut to 32 bits; it has to give 0, like every other value out of
    // range.
    const std::pair<const char*, int32_t> cases[] = {
        {R"({"khdId":3})", 3},        {R"({"khdId":"3"})", 3},      {R"({"khdId":"+5"})", 5},
        {R"({"khdId":"-2"})", -2},    {R"({"khdId":3.9})", 0},      {R"({"khdId":" 3"})", 0},
        {R"({"khdId":"3a"})", 0},     {R"({"khdId":"3.0"})", 0},    {R"({"khdId":""})", 0},
        {R"({"khdId":null})", 0},     {R"({})", 0},                 {R"({"khdId":true})", 0},
        {R"({"khdId":[3]})", 0},      {R"({"khdId":1e20})", 0},     {R"({"khdId":"99999999999"})", 0},
        {R"({"khdId":4294967299})", 0}, {R"({"KHDID":3})", 0},
        // A fraction is no id, however close to one; a whole number written with a point is.
        {R"({"khdId":1.5})", 0},      {R"({"khdId":-0.5})", 0},     {R"({"khdId":1.0000001})", 0},
        {R"({"khdId":3.0})", 3},      {R"({"khdId":2e0})", 2},
    };
    for (const auto& [text, id] : cases) {
        EXPECT_EQ(RequestKhdId(TJson::parse(text)), id) << text;
    }
}

TEST(RequestTest, MembersReadAsTextAndAsBoolean) {
    const TJson request = TJson::parse(
        R"({"s":"abc","e":"","n":12,"f":1.5,"z":0,"t":true,"no":false,"null":null,"o":{},"a":[1]})");
    const std::pair<const char*, const char*> texts[] = {
        {"s", "abc"}, {"e", ""}, {"n", "12"}, {"f", "1.5"}, {"t", "true"},
        {"null", ""}, {"o", ""}, {"a", ""},   {"absent", ""}};
    for (const auto& [name, text] : texts) EXPECT_EQ(RequestText(request, name), text) << name;
    // Numbers count as true unless zero and texts unless empty. Containers are false even when
    // filled, as the array [1] shows.
    const std::pair<const char*, bool> flags[] = {
        {"s", true},     {"e", false}, {"n", true}, {"f", true}, {"z", false}, {"t", true},
        {"no", false},   {"null", false}, {"o", false}, {"a", false}, {"absent", false}};
    for (const auto& [name, flag] : flags) EXPECT_EQ(RequestBool(request, name), flag) << name;
}

TEST(RequestTest, OnlyAnObjectWithinTheBoundsIsRead) {
    const std::string fill = "{\"a\":\"\"}";
    // The frame without its filling is 8 bytes, so MaxRequestSize - 8 letters reach the limit
    // exactly.
    std::string atLimit = "{\"a\":\"" + std::string(MaxRequestSize - fill.size(), 'x') + "\"}";
    ASSERT_EQ(atLimit.size(), MaxRequestSize);
    std::string overLimit = atLimit;
    // Index 6 is the first place inside the quoted text, so the longer request is still valid JSON
    // and can fail only by its size.
    overLimit.insert(6, "x");
    struct Case {
        const char* Name;
        std::string Text;
        bool Read;
    };
    const Case cases[] = {
        {"object", R"({"khdId":1})", true},
        {"size at the limit", atLimit, true},
        {"one byte over", overLimit, false},
        {"nested to the limit", ObjectNestedTo(MaxRequestNesting), true},
        {"one level deeper", ObjectNestedTo(MaxRequestNesting + 1), false},
        {"forty levels", ObjectNestedTo(40), false},
        {"not JSON", "khdId=1", false},
        {"empty", "", false},
        {"array", "[{\"khdId\":1}]", false},
        {"text", "\"{}\"", false},
        {"trailing garbage", "{} x", false},
    };
    for (const Case& c : cases) {
        TJson request;
        EXPECT_EQ(ParseRequest(c.Text, request), c.Read) << c.Name;
        // A fresh value is null, so this also shows that a refused request leaves no object
        // behind, not even the array that parsed well.
        EXPECT_EQ(request.is_object(), c.Read) << c.Name;
    }
}

TEST(PublicFuncTest, StreamToStringReadsTheWholeStreamFromItsStart) {
    EXPECT_EQ(StreamToString(nullptr), "");
    std::istringstream empty;
    EXPECT_EQ(StreamToString(&empty), "");
    std::istringstream bytes(std::string("a\0b\xff", 4));
    // Moves the position one byte on; the full four bytes are expected all the same, so the
    // function has to go back to the start.
    bytes.get();
    EXPECT_EQ(StreamToString(&bytes), std::string("a\0b\xff", 4));
    std::istringstream atEnd("xyz");
    std::string ignored;
    // Extracting the word runs into the end and sets the end-of-file flag, which must not keep the
    // function from rewinding and reading again.
    atEnd >> ignored;
    EXPECT_EQ(StreamToString(&atEnd), "xyz");
}

TEST(PublicFuncTest, GetDllPathIsTheFolderOfTheHoldingModule) {
    const std::string folder = GetDllPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(std::filesystem::path(folder),
              std::filesystem::canonical("/proc/self/exe").parent_path() / "");
}

}  // namespace
}  // namespace svcloader
