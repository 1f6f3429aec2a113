/*
 * Exercises TNsrItem::Vieify, the rule check of a person, and the free functions that inspect
 * texts. A case starts from a person that passes, changes a little, and names the parameters,
 * property and exact message expected; Expect runs it on a new person and compares the return
 * value, the reported property, the last error and the JSON error list. Tests that need several
 * calls on one person, or that watch values the check itself clears, call Vieify directly. The
 * fixture registers its dictionary service before a person is made, because the messages carry
 * names from it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "NsrTestEnv.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/core/f_NsrFields.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrVieify.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace payeecore {
namespace {

using testenv::TNsrTestEnv;

// The countries dictionary with a few countries in its table, as a loaded one would have.
class TLoadedGJDQCodeDict : public codedict::TGJDQCodeDict {
public:
    // Fills the inherited table directly, so no update call is needed. Code 840 must be here for
    // the persons from abroad, and 999 must stay out: the nationality test uses it as an unknown
    // code.
    TLoadedGJDQCodeDict() {
        FTable.Add("156", "中华人民共和国", "中国");
        FTable.Add("344", "中国香港特别行政区", "中国香港");
        FTable.Add("446", "中国澳门特别行政区", "中国澳门");
        FTable.Add("158", "台湾", "中国台湾");
        FTable.Add("840", "美利坚合众国", "美国");
    }
};

// Both dictionaries loaded, so that the messages carry the names of kinds.
class TVieifyCodeDictService : public testenv::TTestCodeDictService {
public:
    // Members are initialised before this body runs, so FZZLX already exists. The dictionary of
    // countries needs no such call because its constructor fills it.
    TVieifyCodeDictService() { FZZLX->UpdateDict(0); }
    rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() override { return FZZLX; }
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FGJDQ; }

private:
    // Held as a member, so that each call of the getter hands out the same dictionary, the one the
    // constructor has updated.
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX =
        rtl::Query<codedict::IZZLXCodeDict>(rtl::MakeRef<codedict::TZZLXCodeDict>());
    rtl::Ref<codedict::IGJDQCodeDict> FGJDQ =
        rtl::Query<codedict::IGJDQCodeDict>(rtl::MakeRef<TLoadedGJDQCodeDict>());
};

// The special-character text of the messages; the eleventh character is U+007F.
const std::string TSZF = "不能包含特殊字符'~','?','!','@','#','$','%','^','&','*','\x7F'等。";

using TSetup = std::function<void(TNsrItem&)>;

// A domestic employee that passes every rule.
void Domestic(TNsrItem& p) {
    // Kind 201 goes with nationality 156; another nationality, such as 840, is refused for it. The
    // number has 18 characters and its last one, X, is the right check character, so it also
    // passes the stricter check on insert.
    p.SetZZLX("201");
    p.SetZZHM("11010519491231002X");
    p.SetXM("张三");
    p.SetGJ("156");
    // The same day as in digits 7 to 14 of the number, 19491231.
    p.SetCSNY(rtl::EncodeDate(1949, 12, 31));
    p.SetXB(2);
    p.SetLXDH("13800138000");
    // The leave dates of the later cases are measured against this day: 2018-12-31 is refused and
    // 2019-01-01 is accepted.
    p.SetRZSGRQ(rtl::EncodeDate(2019, 1, 1));
}

// An employee from abroad that passes every rule.
void Abroad(TNsrItem& p) {
    // Starts from the domestic person and overwrites what differs; the birth date, sex, phone and
    // employment date stay as set there. A new rule for all persons therefore needs its value in
    // Domestic alone.
    Domestic(p);
    // Kind, number and nationality change together, since 201 does not suit 840 while 208 does.
    p.SetZZLX("208");
    p.SetZZHM("E12345678");
    p.SetXM("John Smith");
    p.SetGJ("840");
    p.SetCSD("840");
    // First entry and expected departure are both required of an employee from abroad, and the
    // departure may not lie before the entry.
    p.SetSCRJSJ(rtl::EncodeDate(2018, 1, 1));
    p.SetYJLJSJ(rtl::EncodeDate(2020, 1, 1));
}

// One row of a test table. Base builds a passing person, Change then spoils or completes it, and
// Vieify is called with Params. Result, Prop and Message are what must come back.
struct Case {
    const char* What;
    TSetup Base;
    TSetup Change;
    // Semicolon-ended KEY=value pairs. The cases use SAVETYPE=INSERT for a new person, VERIFY_PROP
    // to check one property, COL_USERCHANGE for the columns just edited and EDITSTATE=3 for an
    // import. Empty means a full check of a stored person.
    std::string Params;
    int32_t Result;
    std::string Prop;
    std::string Message;
};

// A case that fails (or passes, with an empty message) on the given property.
Case Dom(const char* what, TSetup change, std::string prop = "", std::string message = "",
         std::string params = "") {
    // The expected result follows from the property: with none the case must pass (0), with one it
    // must fail (-1). A message given without a property would never be compared, so a failing
    // case has to name its property. The property is copied, not moved, because its emptiness is
    // read in the same list.
    return {what, Domestic,          std::move(change), std::move(params), prop.empty() ? 0 : -1,
            prop, std::move(message)};
}

// Same arguments and same result rule as Dom, with the person from abroad as the base.
Case Abr(const char* what, TSetup change, std::string prop = "", std::string message = "",
         std::string params = "") {
    // Dom works out the expected result, so the rule stands in one place; the base is then
    // replaced.
    Case c = Dom(what, std::move(change), std::move(prop), std::move(message), std::move(params));
    c.Base = Abroad;
    return c;
}

// Counts copies of the text, not bytes. The length limits tested with it count GBK bytes, two for
// a Chinese character: 37 copies of one make 74 there, though the UTF-8 string holds 111. A count
// of zero gives an empty string.
std::string Repeat(std::string_view text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// googletest makes a new fixture for every TEST_F, so the environment and its dictionaries are not
// shared between tests.
class NsrVieifyTest : public ::testing::Test {
protected:
    // FEnv is a member and is complete before this body, so its factory can take the service.
    // Registration under the interface's IID makes it the dictionary service for the persons
    // created later in the test.
    NsrVieifyTest() {
        FEnv.Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TVieifyCodeDictService>()));
    }

    // Runs a case on a new person and checks the answer, the property, the error info and the
    // error list.
    void Expect(const Case& c) {
        // Many cases share the assertions below; the trace adds the case's name to a failure.
        SCOPED_TRACE(c.What);
        auto person = rtl::MakeRef<TNsrItem>();
        c.Base(*person);
        // A case built with nullptr holds an empty function, and calling that would throw
        // std::bad_function_call.
        if (c.Change) c.Change(*person);
        // A value no case expects. A passing check must clear the property, so a Vieify that
        // leaves it untouched fails the comparison below.
        std::string prop = "stale";
        EXPECT_EQ(person->Vieify(prop, c.Params), c.Result);
        EXPECT_EQ(prop, c.Prop);
        auto error = person->GetLastError();
        // A pass leaves both texts empty. The list is then an empty string, not an empty JSON
        // array, and parsing it would throw, hence the return before the parse.
        if (c.Result == 0) {
            EXPECT_EQ(error->GetErrorMsg(), "");
            EXPECT_EQ(person->GetErrorMsg(), "");
            return;
        }
        // Code 1 marks a broken rule; an exception during the check gives 1000001 instead. The
        // code does not tell a pass from a failure, because it is also 1 after a pass that follows
        // a failure.
        EXPECT_EQ(error->GetErrorCode(), 1);
        EXPECT_EQ(error->GetErrorMsg(), c.Message);
        const auto list = nlohmann::json::parse(person->GetErrorMsg());
        // One entry even for a person with several faults, since the check stops at the first
        // broken rule. The assertion must be fatal: reading element 0 of a constant empty array is
        // undefined. It leaves this function alone, so ExpectAll goes on with the next case.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["errorMsg"], c.Message);
        EXPECT_EQ(list[0]["propName"], c.Prop);
    }

    // Cases are independent because Expect makes a new person for each; their order does not
    // matter.
    void ExpectAll(std::initializer_list<Case> cases) {
        for (const Case& c : cases) Expect(c);
    }

    // Gives access to the service factory and to the errors logged during a test.
    TNsrTestEnv FEnv;
};

// Marks the person as new. This adds checks a stored person is spared: the state must be normal
// and the certificate number must fit its kind.
constexpr const char* Insert = "SAVETYPE=INSERT;";

// The ground for all the other cases: both bases pass, stored or new, so a failure elsewhere comes
// from the change a case makes and not from its base.
TEST_F(NsrVieifyTest, ValidPersonsPass) {
    ExpectAll({Dom("domestic", nullptr), Abr("abroad", nullptr),
               Dom("domestic on insert", nullptr, "", "", Insert),
               Abr("abroad on insert", nullptr, "", "", Insert)});
}

// The same state, 1, is told differently by context. On insert it is refused on NSRZT itself; for
// a stored person it is accepted, but the leave date becomes mandatory and the failure moves to
// LZRQ. State -1 is refused as such.
TEST_F(NsrVieifyTest, PersonState) {
    ExpectAll({
        Dom(
            "not normal on insert", [](TNsrItem& p) { p.SetNSRZT(1); }, "NSRZT",
            "不允许添加人员状态为[非正常]的人员。", Insert),
        Dom(
            "invalid state", [](TNsrItem& p) { p.SetNSRZT(-1); }, "NSRZT",
            "[纳税人状态]的不正确，请检查！"),
        // Not normal for a stored person: it then needs its leave date.
        Dom(
            "not normal without a leave date", [](TNsrItem& p) { p.SetNSRZT(1); }, "LZRQ",
            "纳税人[离职日期]未填写。"),
        Dom("not normal with a leave date",
            [](TNsrItem& p) {
                // The leave date must also respect the employment date: 2019-03-01 lies after the
                // base's 2019-01-01.
                p.SetNSRZT(1);
                p.SetLZRQ(rtl::EncodeDate(2019, 3, 1));
            }),
    });
}

TEST_F(NsrVieifyTest, Name) {
    // 74 GBK bytes, exactly the limit. One more Chinese character gives 76; the case from abroad
    // adds a letter instead and so hits 75, the first length refused.
    const std::string hz37 = Repeat("张", 37);
    // In an import the messages for a special character and for a name that is too short start
    // with name, kind and number, so that the row can be found. The messages for characters that
    // cannot be shown and for escape characters stay as they are.
    const std::string inImport = "EDITSTATE=3;";
    // The two bases meet different rules. The domestic name must have at least two characters and
    // no blanks, digits or letters; the name from abroad may have blanks and letters but no
    // special characters or line breaks. Positions in the messages count characters, not bytes:
    // the emoji after 张三 is the third, the one after John the fifth.
    ExpectAll({
        Dom(
            "empty", [](TNsrItem& p) { p.SetXM(""); }, "XM", "人员[姓名]未填写。"),
        Dom("74 bytes", [&](TNsrItem& p) { p.SetXM(hz37); }),
        Dom(
            "76 bytes", [&](TNsrItem& p) { p.SetXM(hz37 + "张"); }, "XM",
            "人员[姓名]长度不能超过74位。"),
        Abr("74 bytes abroad", [&](TNsrItem& p) { p.SetXM(hz37); }),
        Abr(
            "75 bytes abroad", [&](TNsrItem& p) { p.SetXM(hz37 + "A"); }, "XM",
            "人员[姓名]长度不能超过74位。"),
        Abr(
            "special character abroad", [](TNsrItem& p) { p.SetXM("John#Smith"); }, "XM",
            "人员[姓名]" + TSZF),
        Abr(
            "special character abroad in an import", [](TNsrItem& p) { p.SetXM("John#Smith"); },
            "XM", "姓名[John#Smith] 证照类型[外国护照] 证照号码[E12345678] 人员[姓名]" + TSZF,
            inImport),
        Abr(
            "line break abroad", [](TNsrItem& p) { p.SetXM("John\r\nSmith"); }, "XM",
            "姓名中不允许包含回车换行符等特殊字符，请修改。"),
        // The configuration of this build lets Chinese characters into names from abroad.
        Abr("Chinese name abroad", [](TNsrItem& p) { p.SetXM("约翰"); }),
        Dom(
            "one character", [](TNsrItem& p) { p.SetXM("张"); }, "XM",
            "姓名至少是两个汉字，请修改。"),
        Dom(
            "one character in an import", [](TNsrItem& p) { p.SetXM("张"); }, "XM",
            "姓名[张] 证照类型[居民身份证] 证照号码[11010519491231002X] "
            "姓名至少是两个汉字，请修改。",
            inImport),
        Dom(
            "inner blank", [](TNsrItem& p) { p.SetXM("张 三"); }, "XM",
            "姓名中间不允许有空格，请修改。"),
        Dom(
            "inner ideographic space", [](TNsrItem& p) { p.SetXM("张　三"); }, "XM",
            "姓名中间不允许有空格，请修改。"),
        Dom(
            "full-width letter", [](TNsrItem& p) { p.SetXM("张三Ａ"); }, "XM",
            "姓名中不允许包含数字、英文字母、特殊字符，请修改。"),
        Dom(
            "digit", [](TNsrItem& p) { p.SetXM("张三2"); }, "XM",
            "姓名中不允许包含数字、英文字母、特殊字符，请修改。"),
        Dom("middle dot", [](TNsrItem& p) { p.SetXM("阿依·买买提"); }),
        // Beyond the 16-bit range GBK writes nothing: refused for every person as a character
        // that cannot be shown, in an import too.
        Dom(
            "emoji", [](TNsrItem& p) { p.SetXM("张三\U0001F600"); }, "XM",
            "人员[姓名]含有不能显示的字符。第3个字符U+1F600不能写入申报文件（GBK编码），请删除或改用其他字符。"),
        Abr(
            "emoji abroad", [](TNsrItem& p) { p.SetXM("John\U0001F600"); }, "XM",
            "人员[姓名]含有不能显示的字符。第5个字符U+1F600不能写入申报文件（GBK编码），请删除或改用其他字符。"),
        Dom(
            "emoji in an import", [](TNsrItem& p) { p.SetXM("张三\U0001F600"); }, "XM",
            "人员[姓名]含有不能显示的字符。第3个字符U+1F600不能写入申报文件（GBK编码），请删除或改用其他字符。", inImport),
        Dom("whitelisted emoji",
            [](TNsrItem& p) {
                // SFBMD waives some rules, not all: a character GBK cannot write is still refused,
                // because the file could not hold it.
                p.SetSFBMD(true);
                p.SetXM("张\U0001F600");
            },
            "XM", "人员[姓名]含有不能显示的字符。第2个字符U+1F600不能写入申报文件（GBK编码），请删除或改用其他字符。"),
        Dom("whitelisted one character",
            [](TNsrItem& p) {
                // With SFBMD set, the rule of at least two characters no longer applies; the same
                // name fails without it.
                p.SetSFBMD(true);
                p.SetXM("张");
            }),
        Dom(
            "whitelisted escape character",
            [](TNsrItem& p) {
                // '<' is one of the characters CheckExistZYZF reports. SFBMD does not waive that
                // rule, and the message has its own wording without the import prefix.
                p.SetSFBMD(true);
                p.SetXM("张<三");
            },
            "XM", "您输入的姓名【张<三】包含非法字符，不允许保存。", inImport),
    });
}

// No text keeps a control character, a bidirectional mark, an invisible character or one GBK
// cannot write, with the same words wherever it comes from; a value a message echoes shows them
// escaped.
TEST_F(NsrVieifyTest, HiddenCharacters) {
    // Run with and without this, the override case expects the same text: the refusal of a hidden
    // character gets no import prefix.
    const std::string inImport = "EDITSTATE=3;";
    // The refusal of a name whose `place`th character is `code`, which shows nothing.
    const auto name = [](int place, const char* code) {
        // This ending belongs to characters that show nothing. Private-use characters and those
        // GBK cannot write have endings of their own, so their cases spell out the whole message.
        // For place 2 and U+202E the text reads 第2个字符U+202E看不见.
        return "人员[姓名]含有不能显示的字符。第" + std::to_string(place) + "个字符" + code +
               "看不见，请删除。";
    };
    ExpectAll({
        Dom(
            "right-to-left override in a name", [](TNsrItem& p) { p.SetXM("张\u202E三"); }, "XM",
            name(2, "U+202E")),
        Dom(
            "right-to-left override in a name in an import",
            [](TNsrItem& p) { p.SetXM("张\u202E三"); }, "XM", name(2, "U+202E"), inImport),
        Dom(
            "whitelisted name with an isolate",
            [](TNsrItem& p) {
                // SFBMD makes no difference here: the isolate is refused with the words used for
                // any other person.
                p.SetSFBMD(true);
                p.SetXM("张\u2066三");
            },
            "XM", name(2, "U+2066")),
        Abr(
            "C1 control in a name abroad", [](TNsrItem& p) { p.SetXM("John\u0085Smith"); }, "XM",
            name(5, "U+0085")),
        Abr(
            "escape in a name abroad", [](TNsrItem& p) { p.SetXM("John\x1bSmith"); }, "XM",
            name(5, "U+001B")),
        Dom(
            "mark in a certificate number",
            [](TNsrItem& p) { p.SetZZHM("11010519491231002X\u200F"); }, "ZZHM",
            "人员[证照号码]含有不能显示的字符。第19个字符U+200F看不见，请删除。"),
        Dom(
            "isolate in an address", [](TNsrItem& p) { p.SetLXDZ("某路\u20661号"); }, "LXDZ",
            "人员[经常居住地（详细地址）]含有不能显示的字符。第3个字符U+2066看不见，请删除。"),
        Dom(
            "tab in a bank", [](TNsrItem& p) { p.SetKHYH("某\t银行"); }, "KHYH",
            "人员[开户银行]含有不能显示的字符。第2个字符U+0009看不见，请删除。"),
        Dom(
            "zero-width space in a name", [](TNsrItem& p) { p.SetXM("丁\u200B四"); }, "XM",
            name(2, "U+200B")),
        Abr(
            "line separator in a name abroad", [](TNsrItem& p) { p.SetXM("John\u2028Smith"); },
            "XM", name(5, "U+2028")),
        Dom(
            "private-use character in an address", [](TNsrItem& p) { p.SetLXDZ("某路\uE0001号"); },
            "LXDZ", "人员[经常居住地（详细地址）]含有不能显示的字符。第3个字符U+E000不是标准字符，请删除。"),
        Dom(
            "a character GBK cannot write in a bank", [](TNsrItem& p) { p.SetKHYH("某䶮银行"); },
            "KHYH", "人员[开户银行]含有不能显示的字符。第2个字符U+4DAE不能写入申报文件（GBK编码），请删除或改用其他字符。"),
        Dom(
            "a zero-width space echoed by the number's message",
            [](TNsrItem& p) {
                // VERIFY_PROP=ZZHM keeps the name's own rule out; a full check would stop at XM.
                // The number 123 fails for its length, and the message then quotes the name with
                // the hidden character written out as a backslash, u and four digits.
                p.SetXM("丁\u200B四");
                p.SetZZHM("123");
            },
            "ZZHM", "姓名【丁\\u200B四】,身份证号码【123】身份证必须为18位。",
            "SAVETYPE=INSERT;VERIFY_PROP=ZZHM;"),
        // The number alone is checked: the name it echoes is shown escaped.
        Dom(
            "a name echoed by the number's message",
            [](TNsrItem& p) {
                p.SetXM("张\u202E三");
                p.SetZZHM("123");
            },
            "ZZHM", "姓名【张\\u202E三】,身份证号码【123】身份证必须为18位。",
            "SAVETYPE=INSERT;VERIFY_PROP=ZZHM;"),
    });
}

// Compares the list of checked texts with the field table both ways. A new text field in
// ULV_PERSON_FIELDS that is not added to PersonTexts fails here, and so does an entry of
// PersonTexts that is no stored text.
TEST(NsrPersonTexts, EveryStoredTextButKeyStampAndFeedbackIsChecked) {
    std::set<std::string> stored;
// Applied to the field table, this becomes one if statement per field, run inside this function.
// The arguments are turned into strings and compared as text, so Kind, Table and Column need not
// exist as C++ names. The trailing dots take the arguments that do not matter here.
#define ULV_TEST_STORED_TEXT(Name, Kind, CType, Column, Table, ...)                       \
    if (std::string_view(#Kind) == "Str" &&                                               \
        (std::string_view(#Table) == "Main" || std::string_view(#Table) == "Attached") && \
        std::string_view(#Column) != "Key" && std::string_view(#Column) != "Stamp" &&     \
        std::string_view(#Name) != "FKXX")                                                \
        stored.insert(#Name);
    ULV_PERSON_FIELDS(ULV_TEST_STORED_TEXT)
#undef ULV_TEST_STORED_TEXT
    std::set<std::string> checked;
    for (const TPersonText& text : PersonTexts()) {
        // insert answers false for a name already in the set, so a property listed twice fails.
        EXPECT_TRUE(checked.insert(text.Prop).second) << text.Prop;
        // The label stands between the brackets of 人员[...] in the message; without one the user
        // could not tell which text is meant.
        EXPECT_NE(std::string_view(text.Label), "") << text.Prop;
    }
    EXPECT_EQ(checked, stored);
    // An empty string means nothing to refuse. FKXX is left out of the checked texts, so even its
    // line break passes, while ZZRDZDAH gets its label from the table.
    EXPECT_EQ(HiddenControlError("XM", "张三"), "");
    EXPECT_EQ(HiddenControlError("FKXX", "反馈\r\n"), "");
    EXPECT_EQ(HiddenControlError("ZZRDZDAH", "1\u202E"),
              "人员[自然人档案号]含有不能显示的字符。第2个字符U+202E看不见，请删除。");
}

// An empty kind and -1 are both treated as not chosen. 99 and 50 are answered with messages of
// their own, though the number and nationality are left as in the base.
TEST_F(NsrVieifyTest, CertificateKind) {
    ExpectAll({
        Dom(
            "empty", [](TNsrItem& p) { p.SetZZLX(""); }, "ZZLX", "人员[证照类型]不正确。"),
        Dom(
            "minus one", [](TNsrItem& p) { p.SetZZLX("-1"); }, "ZZLX", "人员[证照类型]不正确。"),
        Dom(
            "former foreigner code", [](TNsrItem& p) { p.SetZZLX("99"); }, "ZZLX",
            "由于业务变化，原来的【外籍人编码】已更改为【纳税人识别号】。\r\n"
            "现在【外籍人编码】已不能作为证照类型了，请选择其他证照类型。"),
        Dom(
            "special kind", [](TNsrItem& p) { p.SetZZLX("50"); }, "ZZLX",
            "证照类型[特殊证件类型]不支持本操作。"),
    });
}

// The number with '#' has 19 characters, well under the limit of 30, so the character itself is
// what gets refused.
TEST_F(NsrVieifyTest, CertificateNumber) {
    ExpectAll({
        Dom(
            "empty", [](TNsrItem& p) { p.SetZZHM(""); }, "ZZHM", "人员[证照号码]未填写。"),
        // A stored number is not checked against its kind, so only the length counts here.
        Dom("30 bytes", [](TNsrItem& p) { p.SetZZHM(std::string(30, '1')); }),
        Dom(
            "31 bytes", [](TNsrItem& p) { p.SetZZHM(std::string(31, '1')); }, "ZZHM",
            "人员[证照号码]长度不能超过30位。"),
        Dom(
            "special character", [](TNsrItem& p) { p.SetZZHM("110105#19491231002X"); }, "ZZHM",
            "人员[证照号码]" + TSZF),
    });
}

// The form a number must have depends on its kind, and it is checked for a new person or when the
// user has changed ZZHM or ZZLX. A stored number stays accepted when some other column, such as
// the phone, is edited.
TEST_F(NsrVieifyTest, NumberByKind) {
    const auto kind = [](const char* zzlx, const char* zzhm, const char* gj) {
        return [=](TNsrItem& p) {
            p.SetZZLX(zzlx);
            p.SetZZHM(zzhm);
            p.SetGJ(gj);
            // Kind 237 also demands a second certificate. Without one the well-formed 18-digit
            // number could not pass, as its case would fail on QTZZLX.
            if (std::string_view(zzlx) == "237") {
                p.SetQTZZLX("210");
                p.SetQTZZHM("H12345678");
            }
        };
    };
    // The first 17 digits are those of the domestic base, for which X is the right check
    // character; ending in 1, the number is wrong in that place alone. Length, region and date
    // still hold, so the case reaches the last step of the number check.
    const char* badCheck = "110105194912310021";
    ExpectAll({
        Dom("Chinese passport of 9", kind("227", "E1234567A", "156"), "", "", Insert),
        Dom("Chinese passport of 8", kind("227", "E1234567", "156"), "ZZHM",
            "[中国护照]的号码只能为9位数字和字母混和。", Insert),
        Abr("travel permit with a sign", kind("210", "H1234567-", "344"), "ZZHM",
            "[港澳居民来往内地通行证]的号码只能为9位数字和字母混和。", Insert),
        Abr("travel permit of 9", kind("210", "H12345678", "344"), "", "", Insert),
        Abr("Taiwan permit of 8 digits", kind("213", "12345678", "158"), "", "", Insert),
        Abr("Taiwan permit with a letter", kind("213", "1234567A", "158"), "ZZHM",
            "[台湾居民来往大陆通行证]的号码只能为8位数字。", Insert),
        Abr("permanent residence card of 14", kind("233", "USA12345678901", "840"), "ZZHM",
            "[外国人永久居留身份证]的号码只能为15位数字和字母混和。", Insert),
        Abr("residence permit of 18 digits", kind("237", "810000199001010011", "344"), "", "",
            Insert),
        Abr("residence permit of 17", kind("237", "81000019900101001", "344"), "ZZHM",
            "[港澳居民居住证]的号码只能为18位数字。", Insert),
        Abr("Taiwan residence permit with a letter", kind("238", "83000019900101001X", "158"),
            "ZZHM", "[台湾居民居住证]的号码只能为18位数字。", Insert),
        Dom("resident number of 17", kind("201", "11010519491231002", "156"), "ZZHM",
            "姓名【张三】,身份证号码【11010519491231002】身份证必须为18位。", Insert),
        Dom("resident number of 19", kind("201", "11010519491231002X1", "156"), "ZZHM",
            "姓名【张三】,身份证号码【11010519491231002X1】身份证必须为18位。", Insert),
        Dom("resident number of 15", kind("201", "110105491231002", "156"), "ZZHM",
            "姓名【张三】,身份证号码【110105491231002】身份证必须为18位。", Insert),
        Dom(
            "resident number of 3 before a name",
            [](TNsrItem& p) {
                // With no name yet, the message leaves out its 姓名【】 part. The check is limited to
                // ZZHM because a full one would report the empty name first.
                p.SetXM("");
                p.SetZZLX("201");
                p.SetZZHM("123");
                p.SetGJ("156");
            },
            "ZZHM", "身份证号码【123】身份证必须为18位。", "SAVETYPE=INSERT;VERIFY_PROP=ZZHM;"),
        Dom("resident number with a wrong region", kind("201", "99010519491231002X", "156"), "ZZHM",
            "身份证号码的地区码不正确。", Insert),
        // The configuration of this build does not let a wrong check character through.
        Dom("resident number with a wrong check character", kind("201", badCheck, "156"), "ZZHM",
            "您输入的[证照号码]不符合身份证号码的一般规则，请确认。如确实无误，"
            "请通过【更多操作】的【特殊情形处理】功能新增人员。",
            Insert),
        Dom("changed resident number", kind("201", badCheck, "156"), "ZZHM",
            "您输入的[证照号码]不符合身份证号码的一般规则，请确认。如确实无误，"
            "请通过【更多操作】的【特殊情形处理】功能新增人员。",
            "COL_USERCHANGE=XM,ZZHM;"),
        Dom("changed kind", kind("201", badCheck, "156"), "ZZHM",
            "您输入的[证照号码]不符合身份证号码的一般规则，请确认。如确实无误，"
            "请通过【更多操作】的【特殊情形处理】功能新增人员。",
            "COL_USERCHANGE=ZZLX;"),
        Dom("stored number, phone changed", kind("201", badCheck, "156"), "", "",
            "COL_USERCHANGE=LXDH;"),
        Dom(
            "whitelisted number",
            [&](TNsrItem& p) {
                // kind returns a function; it is applied to this person at once and the flag added
                // after it. With SFBMD set, a wrong check character passes even on insert.
                kind("201", badCheck, "156")(p);
                p.SetSFBMD(true);
            },
            "", "", Insert),
        Abr("kind 30", kind("30", "南字第1234567号", "156"), "", "", Insert),
        Abr("kind 40 of letters only", kind("40", "ABCDEF", "156"), "ZZHM",
            "人员[证照号码]不是正确的[]号码。", Insert),
    });
}

// Covers three rules on the second certificate: some kinds, such as 237 and 240, demand one; kind
// and number must come together; and some kinds accept certain partners only. They hold without
// SAVETYPE=INSERT, so stored persons are checked too.
TEST_F(NsrVieifyTest, OtherCertificate) {
    // Sets both certificates in full, so nothing of them is inherited from the base and each row
    // can be read alone.
    const auto other = [](const char* zzlx, const char* zzhm, const char* gj, const char* qtzzlx,
                          const char* qtzzhm) {
        return [=](TNsrItem& p) {
            p.SetZZLX(zzlx);
            p.SetZZHM(zzhm);
            p.SetGJ(gj);
            p.SetQTZZLX(qtzzlx);
            p.SetQTZZHM(qtzzhm);
        };
    };
    // The same words are used whichever half is missing; the property tells which one it is,
    // QTZZLX for the kind and QTZZHM for the number.
    const std::string bothNeeded =
        "证照类型为【港澳居民居住证】时，其他证照类型和其他证照号码必须同时采集。";
    const char* gajzz = "810000199001010011";
    // The partner rule has a direction: it is looked up by the main kind. 208 accepts 233 but not
    // 210, while 237 accepts 210 but not 208. A second kind of 0 counts as not chosen, so 237 with
    // it is answered like 237 with no second kind.
    ExpectAll({
        Abr("237 with 210", other("237", gajzz, "344", "210", "H12345678")),
        Abr("237 without other kind", other("237", gajzz, "344", "", "H12345678"), "QTZZLX",
            bothNeeded),
        Abr("237 with other kind 0", other("237", gajzz, "344", "0", ""), "QTZZLX", bothNeeded),
        Abr("237 without other number", other("237", gajzz, "344", "210", ""), "QTZZHM",
            bothNeeded),
        Abr("work permit without other kind", other("240", "WP123", "840", "", ""), "QTZZLX",
            "证照类型为【外国人工作许可证（B类）】时，其他证照类型和其他证照号码必须同时采集。"),
        Dom("number without kind", other("201", "11010519491231002X", "156", "", "X1"), "QTZZLX",
            "人员[其他证照类型]未选择。"),
        Abr("237 with 208", other("237", gajzz, "344", "208", "E12345678"), "QTZZLX",
            "证照类型[港澳居民居住证]不支持与其他证照类型[外国护照]同时采集。"),
        Abr("208 with 233", other("208", "E12345678", "840", "233", "USA123456789012")),
        Abr("208 with 210", other("208", "E12345678", "840", "210", "H12345678"), "QTZZLX",
            "证照类型[外国护照]不支持与其他证照类型[港澳居民来往内地通行证]同时采集。"),
        Abr("241 with 208", other("241", "WP123", "840", "208", "E12345678")),
        Abr("213 with 238", other("213", "12345678", "158", "238", "830000199001010011")),
        Abr("238 with 210", other("238", "830000199001010011", "158", "210", "H12345678"), "QTZZLX",
            "证照类型[台湾居民居住证]不支持与其他证照类型[港澳居民来往内地通行证]同时采集。"),
        // Kinds without partners take any other kind; a kind that is no number is none.
        Dom("201 with 208", other("201", "11010519491231002X", "156", "208", "E12345678")),
        Abr("237 with a kind that is no number", other("237", gajzz, "344", "x", "H12345678")),
        Dom("kind without number", other("201", "11010519491231002X", "156", "208", ""), "QTZZHM",
            "人员[其他证照号码]未填写。"),
    });
}

// 999 is missing from the loaded countries and is refused like an empty value. 840 is found there,
// so it gets as far as the comparison with kind 201 and fails on that. The limit of the staff
// number is 20 bytes.
TEST_F(NsrVieifyTest, StaffNumberAndNationality) {
    ExpectAll({
        Dom("staff number of 20", [](TNsrItem& p) { p.SetGH(std::string(20, '1')); }),
        Dom(
            "staff number of 21", [](TNsrItem& p) { p.SetGH(std::string(21, '1')); }, "GH",
            "人员[工号]长度不能超过20位。"),
        Dom(
            "no nationality", [](TNsrItem& p) { p.SetGJ(""); }, "GJ",
            "人员[国籍(地区)]未正确填写。"),
        Dom(
            "nationality -1", [](TNsrItem& p) { p.SetGJ("-1"); }, "GJ",
            "人员[国籍(地区)]未正确填写。"),
        Dom(
            "unknown nationality", [](TNsrItem& p) { p.SetGJ("999"); }, "GJ",
            "人员[国籍(地区)]未正确填写。"),
        Dom(
            "kind does not suit nationality", [](TNsrItem& p) { p.SetGJ("840"); }, "GJ",
            "证照类型与国籍(地区)不匹配，请确认。"),
        // Checking the nationality alone leaves the kind out.
        Dom(
            "nationality alone", [](TNsrItem& p) { p.SetGJ("840"); }, "", "", "VERIFY_PROP=GJ;"),
    });
}

// Birth dates run from 1899-12-31 to yesterday. 1899-12-30 is day 0 of the date type and counts as
// an incorrect date, not as a missing one; MinDateTime is what stands for missing. The dates that
// pass here differ from the 19491231 in the number, so a full check of a stored person does not
// compare the two.
TEST_F(NsrVieifyTest, BirthDateAndSex) {
    ExpectAll({
        Dom(
            "born today", [](TNsrItem& p) { p.SetCSNY(rtl::Date()); }, "CSNY",
            "人员[出生日期]不能大于等于今天。"),
        Dom(
            "born tomorrow", [](TNsrItem& p) { p.SetCSNY(rtl::Date() + 1); }, "CSNY",
            "人员[出生日期]不能大于等于今天。"),
        Dom("born yesterday", [](TNsrItem& p) { p.SetCSNY(rtl::Date() - 1); }),
        Dom(
            "born on the day count's origin",
            [](TNsrItem& p) { p.SetCSNY(rtl::EncodeDate(1899, 12, 30)); }, "CSNY",
            "人员[出生日期]不正确。"),
        Dom(
            "born in 1800", [](TNsrItem& p) { p.SetCSNY(rtl::EncodeDate(1800, 1, 1)); }, "CSNY",
            "人员[出生日期]不正确。"),
        Dom("born a day later", [](TNsrItem& p) { p.SetCSNY(rtl::EncodeDate(1899, 12, 31)); }),
        Dom(
            "no birth date", [](TNsrItem& p) { p.SetCSNY(rtl::MinDateTime); }, "CSNY",
            "人员[出生日期]未填写。"),
        Dom(
            "no sex", [](TNsrItem& p) { p.SetXB(-1); }, "XB", "人员[性别]未填写。"),
    });
}

// The limits count GBK bytes again: 75 Chinese characters make 150 and pass, 76 make 152. The long
// mail address has 49 letters plus the 12 characters of @example.com, 61 in all. 01062345678 has
// the right 11 digits but is no mobile number.
TEST_F(NsrVieifyTest, ChineseNameAndContacts) {
    ExpectAll({
        Abr("Chinese name of 150 bytes", [](TNsrItem& p) { p.SetXMZW(Repeat("约", 75)); }),
        Abr(
            "Chinese name of 152 bytes", [](TNsrItem& p) { p.SetXMZW(Repeat("约", 76)); }, "XMZW",
            "人员[中文名]长度不能超过150位。"),
        Abr(
            "Chinese name with a special character", [](TNsrItem& p) { p.SetXMZW("约翰【"); },
            "XMZW", "人员[中文名]" + TSZF),
        Dom("mail address", [](TNsrItem& p) { p.SetDZYX("zhang.san@example.com"); }),
        Dom(
            "mail without @", [](TNsrItem& p) { p.SetDZYX("zhang.san"); }, "DZYX",
            "[电子邮箱]格式不正确，请确认。"),
        Dom(
            "mail of 61 bytes",
            [](TNsrItem& p) { p.SetDZYX(std::string(49, 'a') + "@example.com"); }, "DZYX",
            "[电子邮箱]超过最大长度，请确认。"),
        Dom(
            "employee without phone", [](TNsrItem& p) { p.SetLXDH(""); }, "LXDH",
            "雇员的手机号码不能为空。"),
        Dom("other person without phone",
            [](TNsrItem& p) {
                // Both bases count as employees without setting SFGY, so a case for another person
                // must clear it. The phone is then optional.
                p.SetLXDH("");
                p.SetSFGY(false);
            }),
        Dom(
            "phone of 10 digits", [](TNsrItem& p) { p.SetLXDH("1380013800"); }, "LXDH",
            "请填写人员正确的11位手机号码！"),
        Dom(
            "phone not mobile", [](TNsrItem& p) { p.SetLXDH("01062345678"); }, "LXDH",
            "请填写人员正确的11位手机号码！"),
        Dom("residence of 80 bytes",
            [](TNsrItem& p) {
                // A detail needs its province, city and district as well. Without them this case
                // would fail on the missing parts instead of showing that 80 bytes are accepted.
                p.SetLXDZ(std::string(80, 'a'));
                p.SetLXDZ_SHENG("11");
                p.SetLXDZ_SHI("1101");
                p.SetLXDZ_QX("110105");
            }),
        // The length is told before the missing province.
        Dom(
            "residence of 81 bytes", [](TNsrItem& p) { p.SetLXDZ(std::string(81, 'a')); }, "LXDZ",
            "居住地址超过80个字符的长度！"),
    });
}

// An incorrect date is refused for what it is, a missing one only because the person is an
// employee. The leave date may equal the employment date; one day earlier is refused.
TEST_F(NsrVieifyTest, EmploymentDates) {
    // Day 0 of the date type, a date that is set but not accepted. MinDateTime, in contrast, means
    // that no date is set.
    const rtl::TDateTime origin = rtl::EncodeDate(1899, 12, 30);
    ExpectAll({
        Dom(
            "bad employment date", [=](TNsrItem& p) { p.SetRZSGRQ(origin); }, "RZSGRQ",
            "人员[任职受雇日期]不正确。"),
        Dom(
            "employee without employment date", [](TNsrItem& p) { p.SetRZSGRQ(rtl::MinDateTime); },
            "RZSGRQ", "人员[任职受雇日期]未填写。"),
        Dom("other person without employment date",
            [](TNsrItem& p) {
                // Someone who is not an employee may lack the employment date; with SFGY still set
                // the same change fails.
                p.SetSFGY(false);
                p.SetRZSGRQ(rtl::MinDateTime);
            }),
        Dom(
            "bad leave date", [=](TNsrItem& p) { p.SetLZRQ(origin); }, "LZRQ",
            "人员[离职日期]不正确。"),
        Dom(
            "leave before employment",
            [](TNsrItem& p) { p.SetLZRQ(rtl::EncodeDate(2018, 12, 31)); }, "LZRQ",
            "人员[离职日期]必须晚于[任职受雇日期]。"),
        Dom("leave on the employment day",
            [](TNsrItem& p) { p.SetLZRQ(rtl::EncodeDate(2019, 1, 1)); }),
    });
}

// Account and bank go together, and the failure is reported on the one that is missing. A person
// with neither passes, as the bases show.
TEST_F(NsrVieifyTest, BankAccount) {
    const auto account = [](std::string yhzh, std::string khyh) {
        return [=](TNsrItem& p) {
            p.SetYHZH(yhzh);
            p.SetKHYH(khyh);
        };
    };
    const std::string wrong = "人员[银行账号]填写不正确，请修改！";
    // The accepted length is 12 to 19 digits, tried at both ends and just beyond. The account with
    // a blank has 15 characters, the one with a letter 14 and the full-width one 12, so their
    // count would do and the characters decide.
    ExpectAll({
        Dom("12 digits", account(std::string(12, '6'), "工商银行")),
        Dom("19 digits", account(std::string(19, '6'), "工商银行")),
        Dom("11 digits", account(std::string(11, '6'), "工商银行"), "YHZH", wrong),
        Dom("20 digits", account(std::string(20, '6'), "工商银行"), "YHZH", wrong),
        Dom("inner blank", account("6222 0202001122", "工商银行"), "YHZH", wrong),
        Dom("letter", account("6222020200112A", "工商银行"), "YHZH", wrong),
        Dom("full-width digits", account("６２２２０２０２００１１", "工商银行"), "YHZH", wrong),
        Dom("account without bank", account(std::string(16, '6'), ""), "KHYH",
            "人员[开户银行]未填写，请修改！"),
        Dom("bank without account", account("", "工商银行"), "YHZH",
            "人员[银行账号]未填写，请修改！"),
    });
}

// The numbers matter while their flags are set: SFCJ makes the disability number mandatory and
// limits it to 22 characters, and SFLS brings in the rule on the martyr number's length.
TEST_F(NsrVieifyTest, DisabilityAndMartyrCertificates) {
    ExpectAll({
        Dom(
            "disabled without number", [](TNsrItem& p) { p.SetSFCJ(true); }, "CJZH",
            "人员[残疾证号]未填写，请修改！"),
        Dom("disability number of 22",
            [](TNsrItem& p) {
                p.SetSFCJ(true);
                p.SetCJZH(std::string(22, '1'));
            }),
        Dom(
            "disability number of 23",
            [](TNsrItem& p) {
                p.SetSFCJ(true);
                p.SetCJZH(std::string(23, '1'));
            },
            "CJZH", "人员[残疾证号]填写不正确，请修改！"),
        Dom(
            "martyr number of 33",
            [](TNsrItem& p) {
                // The number is set together with SFLS, since without the flag it would be dropped
                // and its length never judged.
                p.SetSFLS(true);
                p.SetLSZH(std::string(33, '1'));
            },
            "LSZH", "人员[烈属证号]填写不正确，请修改！"),
        // Without their flags the numbers are dropped, whatever their length.
        Dom("numbers without flags",
            [](TNsrItem& p) {
                p.SetCJZH(std::string(23, '1'));
                p.SetLSZH(std::string(33, '1'));
            }),
    });
}

// Vieify is not a pure check: it clears values that have no meaning for the person. Expect does
// not look at the person's fields afterwards, so this test keeps its own person and reads them
// back.
TEST_F(NsrVieifyTest, NumbersWithoutFlagsAreDropped) {
    auto person = rtl::MakeRef<TNsrItem>();
    Domestic(*person);
    person->SetCJZH("C1");
    person->SetLSZH("L1");
    std::string prop;
    // Only the group checked drops its number.
    ASSERT_EQ(person->Vieify(prop, "VERIFY_PROP=CJZH;"), 0);
    // Limited to CJZH, the call clears C1 and leaves L1 alone; the full check that follows clears
    // L1 too.
    EXPECT_EQ(person->GetCJZH(), "");
    EXPECT_EQ(person->GetLSZH(), "L1");
    ASSERT_EQ(person->Vieify(prop, ""), 0);
    EXPECT_EQ(person->GetLSZH(), "");

    // The counterpart: with the flag set, the same number survives a full check.
    person->SetSFCJ(true);
    person->SetCJZH("C1");
    ASSERT_EQ(person->Vieify(prop, ""), 0);
    EXPECT_EQ(person->GetCJZH(), "C1");
}

// The three addresses share their rules and differ in property names and messages, so one set of
// cases runs for each. Once any part is filled, all four are needed, and a detail without its
// region fails on the province.
TEST_F(NsrVieifyTest, Addresses) {
    // Prefix with _SHENG, _SHI or _QX added names the parts of the region. Detail is a full
    // property name because LXDZ keeps its detail under the bare prefix, while the other two add
    // _XXDZ. TooLong is null where the long text is tested elsewhere.
    struct Address {
        const char* Prefix;
        const char* Detail;
        const char* Missing;
        const char* TooLong;
        const char* Wrong;
    };
    const Address addresses[] = {
        {"LXDZ", "LXDZ", "人员[经常居住地（详细地址）]未填写，请修改！", nullptr,
         "人员[经常居住地]填写不正确，请修改！"},
        {"HJSZD", "HJSZD_XXDZ", "人员[户籍所在地（详细地址）]未填写，请修改！",
         "人员[户籍所在地（详细地址）]超过80个字符的长度！",
         "人员[户籍所在地]填写不正确，请修改！"},
        {"NEWLXDZ", "NEWLXDZ_XXDZ", "人员[联系地址（详细地址）]未填写，请修改！",
         "人员[联系地址（详细地址）]超过80个字符的长度！", "人员[联系地址]填写不正确，请修改！"},
    };
    for (const Address& a : addresses) {
        // A std::string is needed here, since adding "_SHENG" to a plain character pointer would
        // not compile.
        const std::string prefix = a.Prefix;
        // The result sets the properties by name, which lets one function serve all three
        // addresses. The province is fixed, so the missing-province case at the end of the list
        // writes the detail alone.
        const auto set = [=](const char* shi, const char* qx, std::string detail) {
            return [=](TNsrItem& p) {
                p.SetPropTextByName(prefix + "_SHENG", "北京市");
                p.SetPropTextByName(prefix + "_SHI", shi);
                p.SetPropTextByName(prefix + "_QX", qx);
                p.SetPropTextByName(a.Detail, detail);
            };
        };
        const std::string detail = "建国路1号";
        ExpectAll({
            Dom(a.Prefix, set("北京市", "朝阳区", detail)),
            Dom(a.Prefix, set("北京市", "朝阳区", std::string(80, 'a'))),
            Dom(a.Prefix, set("北京市", "朝阳区", ""), a.Detail, a.Missing),
            Dom(a.Prefix, set("", "朝阳区", detail), prefix + "_SHI", a.Wrong),
            Dom(a.Prefix, set("北京市", "", detail), prefix + "_QX", a.Wrong),
            Dom(
                a.Prefix, [=](TNsrItem& p) { p.SetPropTextByName(a.Detail, detail); },
                prefix + "_SHENG", a.Wrong),
        });
        // LXDZ has its message for 81 bytes checked in ChineseNameAndContacts. Its null must not
        // reach Dom, whose message parameter is a std::string and cannot be built from a null
        // pointer.
        if (a.TooLong)
            Expect(
                Dom(a.Prefix, set("北京市", "朝阳区", std::string(81, 'a')), a.Detail, a.TooLong));
    }
}

// These rules apply to persons from abroad: birth country, first entry, expected departure and a
// contact address. A wrong date and a missing one are told apart as for employment, and a
// departure on the day of entry is accepted.
TEST_F(NsrVieifyTest, PersonsFromAbroad) {
    const rtl::TDateTime origin = rtl::EncodeDate(1899, 12, 30);
    const auto address = [](const char* sheng, const char* shi, const char* qx,
                            std::string detail) {
        return [=](TNsrItem& p) {
            p.SetWJRLXDZ_SHENG(sheng);
            p.SetWJRLXDZ_SHI(shi);
            p.SetWJRLXDZ_QX(qx);
            p.SetWJRLXDZ_XXDZ(detail);
        };
    };
    const std::string wrongAddress = "人员[联系地址]未正确填写，请修改！";
    ExpectAll({
        Abr(
            "no birth country", [](TNsrItem& p) { p.SetCSD(""); }, "CSD",
            "人员[出生国家(地区)]未正确选择，请修改！"),
        Abr(
            "bad first entry", [=](TNsrItem& p) { p.SetSCRJSJ(origin); }, "SCRJSJ",
            "人员[首次入境时间]不正确。"),
        Abr(
            "employee without first entry", [](TNsrItem& p) { p.SetSCRJSJ(rtl::MinDateTime); },
            "SCRJSJ", "境外雇员的[首次入境时间]不能为空。"),
        Abr(
            "bad departure", [=](TNsrItem& p) { p.SetYJLJSJ(origin); }, "YJLJSJ",
            "人员[预计离境时间]不正确。"),
        Abr(
            "employee without departure", [](TNsrItem& p) { p.SetYJLJSJ(rtl::MinDateTime); },
            "YJLJSJ", "境外雇员的[预计离境时间]不能为空。"),
        Abr(
            "departure before entry",
            [](TNsrItem& p) { p.SetYJLJSJ(rtl::EncodeDate(2017, 12, 31)); }, "YJLJSJ",
            "人员[预计离境时间]必须大于[首次入境时间]。"),
        Abr("departure on the entry day",
            [](TNsrItem& p) { p.SetYJLJSJ(rtl::EncodeDate(2018, 1, 1)); }),
        Abr("other person without dates",
            [](TNsrItem& p) {
                // Entry and departure are required of employees; with SFGY cleared all three dates
                // may be absent.
                p.SetSFGY(false);
                p.SetRZSGRQ(rtl::MinDateTime);
                p.SetSCRJSJ(rtl::MinDateTime);
                p.SetYJLJSJ(rtl::MinDateTime);
            }),
        // Domestic persons skip the rules of persons from abroad.
        Dom("domestic without birth country or dates",
            [=](TNsrItem& p) {
                // Each value set here would be refused for a person from abroad: two dates at day
                // 0 and an incomplete address with a detail of 81 bytes. The case passes because
                // the whole group is skipped for the domestic person.
                p.SetSCRJSJ(origin);
                p.SetYJLJSJ(origin);
                address("北京市", "", "", std::string(81, 'a'))(p);
            }),
        Abr("full contact address", address("北京市", "北京市", "朝阳区", "建国路1号")),
        Abr("contact address without detail", address("北京市", "北京市", "朝阳区", ""),
            "WJRLXDZ_XXDZ", "人员[联系地址（详细地址）]未填写，请修改！"),
        Abr("contact address of 81 bytes",
            address("北京市", "北京市", "朝阳区", std::string(81, 'a')), "WJRLXDZ_XXDZ",
            "人员[联系地址（详细地址）]超过80个字符的长度！"),
        Abr("contact address without district", address("北京市", "北京市", "", "建国路1号"),
            "WJRLXDZ_QX", wrongAddress),
        Abr("contact address with city only", address("", "北京市", "", ""), "WJRLXDZ_SHENG",
            wrongAddress),
        // Unlike the other addresses, a detail alone is allowed.
        Abr("contact detail alone", address("", "", "", "建国路1号")),
    });
}

TEST_F(NsrVieifyTest, WorkUnitPostcodeAndInvestment) {
    // Amount and ratio are set together because the rule judges them as a pair. Both zero is fine,
    // which is why the bases need no investment.
    const auto invest = [](const char* amount, const char* ratio) {
        return [=](TNsrItem& p) {
            p.SetGRGBZE(rtl::Currency::Parse(amount));
            p.SetGRTZBL(rtl::Currency::Parse(ratio));
        };
    };
    // Reported on GRGBZE whichever of the two is at fault, even when the call asks for GRTZBL
    // alone. A caller that checks one property must be ready to get another one back.
    const std::string both = "投资者的个人投资额和投资比例必须同时为0或同时大于0。";
    ExpectAll({
        Dom(
            "work unit with a special character",
            [](TNsrItem& p) {
                // An employee's work unit is cleared before its text is looked at, so the special
                // character can be refused only for someone who is not an employee.
                p.SetSFGY(false);
                p.SetGZDW("某公司#");
            },
            "GZDW", "人员[工作单位]" + TSZF),
        Dom("postcode of 6", [](TNsrItem& p) { p.SetYZBM("100080"); }),
        Dom(
            "postcode of 5", [](TNsrItem& p) { p.SetYZBM("10008"); }, "YZBM",
            "请填写6位数字邮政编码"),
        Dom(
            "postcode with a letter", [](TNsrItem& p) { p.SetYZBM("10008A"); }, "YZBM",
            "请填写6位数字邮政编码"),
        Dom("no investment", invest("0", "0")),
        Dom("amount and ratio", invest("1000", "100")),
        Dom("ratio without amount", invest("0", "10"), "GRGBZE", both),
        Dom("amount without ratio", invest("1000", "0"), "GRGBZE", both),
        Dom("negative amount", invest("-1", "10"), "GRGBZE", both),
        Dom("ratio alone checks the pair", invest("0", "10"), "GRGBZE", both,
            "VERIFY_PROP=GRTZBL;"),
        Dom("ratio over 100", invest("1000", "100.01"), "GRTZBL",
            "投资者的个人投资比例不能大于100。"),
    });
}

// Clearing the work unit does not depend on VERIFY_PROP: a call limited to the sex still empties
// GZDW. The '#' would be refused if the text were kept and checked.
TEST_F(NsrVieifyTest, EmployeeLosesWorkUnitWhateverIsChecked) {
    auto person = rtl::MakeRef<TNsrItem>();
    Domestic(*person);
    person->SetGZDW("某公司#");
    std::string prop;
    EXPECT_EQ(person->Vieify(prop, "VERIFY_PROP=XB;"), 0);
    EXPECT_EQ(person->GetGZDW(), "");
}

// One person with four faults, checked in different ways. A full check answers with the name, the
// first in its order; a limited check sees its own property and ignores the rest. A property name
// in the wrong case, or one without a rule, selects nothing and the person passes.
TEST_F(NsrVieifyTest, OnePropertyIsCheckedAlone) {
    const auto broken = [](TNsrItem& p) {
        p.SetXM("");
        p.SetZZHM("");
        p.SetXB(-1);
        p.SetYZBM("1");
    };
    ExpectAll({
        Dom("all", broken, "XM", "人员[姓名]未填写。"),
        Dom("sex", broken, "XB", "人员[性别]未填写。", "VERIFY_PROP=XB;"),
        Dom("postcode", broken, "YZBM", "请填写6位数字邮政编码", "VERIFY_PROP=YZBM;"),
        Dom("names compare exactly", broken, "", "", "VERIFY_PROP=xb;"),
        Dom("unknown property", broken, "", "", "VERIFY_PROP=ZW;"),
    });
}

// The error info describes the latest call, whereas the error list gathers entries over all calls
// on the same person. Several checks must therefore run on one object here.
TEST_F(NsrVieifyTest, ErrorListKeepsTheFirstMessagePerProperty) {
    auto person = rtl::MakeRef<TNsrItem>();
    Domestic(*person);
    std::string prop;
    person->SetXM("");
    ASSERT_EQ(person->Vieify(prop, ""), -1);
    person->SetXM("张");
    ASSERT_EQ(person->Vieify(prop, ""), -1);
    // The last error already has the new wording, but the list still holds the earlier one for XM,
    // as checked below.
    EXPECT_EQ(person->GetLastError()->GetErrorMsg(), "姓名至少是两个汉字，请修改。");
    person->SetXM("张三");
    person->SetXB(-1);
    ASSERT_EQ(person->Vieify(prop, ""), -1);

    const auto list = nlohmann::json::parse(person->GetErrorMsg());
    // Three failures but two entries: the second one for XM adds nothing, and XB is appended
    // behind it, in order of first appearance.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["propName"], "XM");
    EXPECT_EQ(list[0]["errorMsg"], "人员[姓名]未填写。");
    EXPECT_EQ(list[1]["propName"], "XB");

    // A pass clears the error info but leaves the list to its owner.
    person->SetXB(1);
    ASSERT_EQ(person->Vieify(prop, ""), 0);
    // The code stays 1 while the text is emptied, so a caller must go by the return value or the
    // message, not by the code.
    EXPECT_EQ(person->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(person->GetLastError()->GetErrorMsg(), "");
    EXPECT_EQ(nlohmann::json::parse(person->GetErrorMsg()).size(), 2u);
}

// An exception inside a rule does not leave Vieify. It turns into the result -1 with its own error
// code, a message that starts with the method's name, and a log entry.
TEST_F(NsrVieifyTest, FailureWhileCheckingIsReported) {
    auto person = rtl::MakeRef<TNsrItem>();
    Domestic(*person);
    // Not UTF-8: its GBK length cannot be taken.
    person->FXM = "张\xff";
    std::string prop;
    EXPECT_EQ(person->Vieify(prop, ""), -1);
    // The property whose check was running when the failure occurred, so the user can still be led
    // to the field.
    EXPECT_EQ(prop, "XM");
    EXPECT_EQ(person->GetLastError()->GetErrorCode(), 1000001);
    // rfind with position 0 can match at the start alone, which makes this a test for the prefix;
    // the rest of the message may vary.
    EXPECT_EQ(person->GetLastError()->GetErrorMsg().rfind("[TNsrItem.Vieify]", 0), 0u);
    EXPECT_TRUE(FEnv.LoggedError("[TNsrItem.Vieify]"));
    // The list is kept for broken rules; a failure of the check itself adds no entry.
    EXPECT_EQ(person->GetErrorMsg(), "");
}

// Calls the comparison of kind and nationality directly. Everything it needs comes in as
// arguments, so one empty person serves all rows.
TEST_F(NsrVieifyTest, KindAgainstNationality) {
    struct KindCase {
        const char* Zzlx;
        const char* Gj;
        int32_t Result;
    };
    // Rows for one kind show its limits: 210 accepts 344 and 446, 238 accepts 158 but not 344, 208
    // refuses 156's neighbours in the table 344, 446 and 158 but accepts 840, and 299 accepts both
    // 840 and 156.
    const KindCase cases[] = {
        {"201", "156", 0},  {"201", "840", -1}, {"203", "344", -1}, {"30", "156", 0},
        {"40", "158", -1},  {"227", "156", 0},  {"227", "446", -1}, {"220", "158", 0},
        {"213", "156", -1}, {"238", "158", 0},  {"238", "344", -1}, {"210", "344", 0},
        {"210", "446", 0},  {"237", "158", -1}, {"237", "156", -1}, {"233", "840", 0},
        {"233", "156", -1}, {"208", "344", -1}, {"208", "446", -1}, {"208", "158", -1},
        {"208", "840", 0},  {"299", "840", 0},  {"299", "156", 0},  {"241", "156", 0},
    };
    auto person = rtl::MakeRef<TNsrItem>();
    for (const KindCase& c : cases)
        EXPECT_EQ(person->VerifyZzlxGj(c.Zzlx, c.Gj), c.Result) << c.Zzlx << " " << c.Gj;
}

// --- the text checks

TEST(NsrTextChecksTest, SpecialCharacters) {
    // This is the part of the message between 不能包含特殊字符 and the full stop.
    EXPECT_EQ(GetTSZFText(), "'~','?','!','@','#','$','%','^','&','*','\x7F'等");
    // One text with the answers of three checks: CheckExistTSZF, CheckExistTSZF_JN and
    // CheckExistZYZF, in this order.
    struct TextCase {
        const char* Text;
        bool Special;
        bool NotInDomesticName;
        bool Escape;
    };
    // The sets overlap without being equal. Whatever is special in these rows is also refused in a
    // domestic name, which in addition excludes digits, hyphens, brackets and commas. The ASCII
    // comma is an escape character without being special, so the third check cannot be replaced by
    // the first. A blank matches none of them and is left to CheckChineseXM.
    const TextCase cases[] = {
        {"张三", false, false, false},
        {"阿依·买买提", false, false, false},
        {"", false, false, false},
        {"张~", true, true, false},
        {"\x7F", true, true, false},
        {"张…", true, true, false},
        {"【张】", true, true, false},
        {"张／", true, true, false},
        {"张/", true, true, true},
        {"a<b", true, true, true},
        {"a,b", false, true, true},
        {"张，三", false, true, false},
        {"张-三", false, true, false},
        {"张(三)", false, true, false},
        {"张_三", false, true, false},
        {"O'Neil", false, true, false},
        {"张3", false, true, false},
        {"张３", false, true, false},
        {"张ｚ", false, true, false},
        {"张Ｚ", false, true, false},
        {"张、三", false, true, false},
        {"张’三", false, true, false},
        {"‘张", false, true, false},
        {"张三。", true, true, false},
        {"张 三", false, false, false},
        {"\"", true, true, true},
        {"{x}", true, true, true},
        {"[x]", true, true, true},
        {"a:b", true, true, true},
        {"a\\b", true, true, true},
        {"a&b", true, true, true},
        // Code points outside the basic plane never match.
        {"张\U0001F600", false, false, false},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(CheckExistTSZF(c.Text), c.Special) << c.Text;
        EXPECT_EQ(CheckExistTSZF_JN(c.Text), c.NotInDomesticName) << c.Text;
        EXPECT_EQ(CheckExistZYZF(c.Text), c.Escape) << c.Text;
    }
    // The upper planes, and U+FFFD that a bad byte reads as, are refused as hidden characters.
    EXPECT_EQ(HiddenControlError("XM", "张三\uFFFD"),
              "人员[姓名]含有不能显示的字符。第3个字符U+FFFD不能写入申报文件（GBK编码），请删除或改用其他字符。");
    EXPECT_EQ(HiddenControlError("XM", "张\U00010000"),
              "人员[姓名]含有不能显示的字符。第2个字符U+10000不能写入申报文件（GBK编码），请删除或改用其他字符。");
    EXPECT_EQ(HiddenControlError("XM", "张\U0001F600"),
              "人员[姓名]含有不能显示的字符。第2个字符U+1F600不能写入申报文件（GBK编码），请删除或改用其他字符。");
}

// The range counted as Chinese runs from U+4E00 to U+9FA5, tried at both ends; U+9FA6 and U+3400
// lie outside. One such character anywhere in the text is enough.
TEST(NsrTextChecksTest, ChineseCharactersAndNames) {
    struct HzCase {
        const char* Text;
        bool Chinese;
    };
    const HzCase hz[] = {{"John", false},   {"\u4E00", true}, {"\u9FA5", true}, {"\u9FA6", false},
                         {"\u3400", false}, {"John张", true}, {"", false}};
    for (const HzCase& c : hz) EXPECT_EQ(CheckExistHZ(c.Text), c.Chinese) << c.Text;

    struct NameCase {
        const char* Name;
        int32_t Result;
        const char* Message;
    };
    // The order of the rules shows in the messages: length first, then blanks, then other
    // characters. An empty name is answered like a single character, and a leading blank like an
    // inner one: " 张" has two characters, so it passes the length and fails on the blank.
    const NameCase names[] = {
        {"张三", 0, ""},
        {"欧阳娜娜", 0, ""},
        {"张", -1, "姓名至少是两个汉字，请修改。"},
        {"", -1, "姓名至少是两个汉字，请修改。"},
        {" 张", -1, "姓名中间不允许有空格，请修改。"},
        {"张\u3000三", -1, "姓名中间不允许有空格，请修改。"},
        // The blank is told before the letter.
        {"Li Si", -1, "姓名中间不允许有空格，请修改。"},
        {"LiSi", -1, "姓名中不允许包含数字、英文字母、特殊字符，请修改。"},
        {"张#", -1, "姓名中不允许包含数字、英文字母、特殊字符，请修改。"},
    };
    for (const NameCase& c : names) {
        // New for every name, so a message from the row before cannot make a passing name look
        // refused.
        std::string message;
        EXPECT_EQ(CheckChineseXM(c.Name, message), c.Result) << c.Name;
        EXPECT_EQ(message, c.Message) << c.Name;
    }
}

}  // namespace
}  // namespace payeecore
