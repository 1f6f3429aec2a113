#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "ZXFJKCTestEnv.h"
#include "deductcore/api/f_Ulv_ZXFJKC_CategoryIntf.h"
#include "framework/f_Accessors.h"
#include "testing/DeductionTextCases.h"

// The category manager's intake of a deduction list: how the list itself is refused (each refusal
// naming its element and member or field) and that nothing is stored unless every element is
// accepted. The rows' own checks are the workbook sheets'; the gateway's tests send whole lists.
namespace deductcore {
namespace {

using nlohmann::json;
using testenv::TDeductEnv;

json Patient() {
    return {{"XM", "张父"},         {"GX", "父母"},
            {"ZZLX", "居民身份证"}, {"ZZHM", "110101195503010025"},
            {"GJDQ", "中国"},       {"GRFDJE", "20000"},
            {"YLZCZJE", "50000"}};
}

json Illness(const char* number) {
    return {{"identificationType", "201"},
            {"identificationNo", number},
            {"year", "2024"},
            {"kind", "DBYL"},
            {"rows", json::array({Patient()})}};
}

constexpr const char* P1 = "110101198501010011";
constexpr const char* P2 = "110101198501010038";
constexpr const char* P3 = "110101198501010054";  // not a normal person from 201902

TEST(ZXFJKCListIntake, AListIsRefusedWholeNamingTheElementAndItsMember) {
    TDeductEnv env;
    auto category =
        framework::AccessService<IUlv_ZXFJKC_CategoryManager, framework::TAccessorKind::Guarded>(
            "创建专项附加扣除综合管理接口失败！", "[Ulv_ZXFJKC_CategoryManager]");
    ASSERT_TRUE(category);
    auto with = [](const char* member, json value) {
        json element = Illness(P2);
        element[member] = std::move(value);
        return element;
    };
    json sevenDegrees = json::array();
    for (int i = 0; i < 7; ++i)
        sevenDegrees.push_back({{"RXSJ", "2023-09"}, {"BYSJ", "2027-06"}, {"JYJD", "大学本科"}});
    json degrees = with("kind", "JXJY");
    degrees["rows"] = sevenDegrees;
    json unknownField = Illness(P2);
    unknownField["rows"][0]["ABC"] = "1";
    json notText = Illness(P2);
    notText["rows"][0]["XM"] = json::object();
    json withoutKind = Illness(P2);
    withoutKind.erase("kind");
    json overridden = Illness(P2);
    overridden["rows"][0]["XM"] = "张\u202E父";

    struct Case {
        std::string List;
        const char* Refusal;
    };
    const Case cases[] = {
        {"", "没有专项附加扣除信息。"},
        {"{}", "专项附加扣除信息列表不是JSON数组。"},
        {"[1]", "第1条专项附加扣除信息不是JSON对象。"},
        {json::array({Illness(P1), withoutKind}).dump(), "第2条专项附加扣除信息的【kind】未填写。"},
        {json::array({with("kind", "XX")}).dump(),
         "第1条专项附加扣除信息的【kind】“XX”不是有效的扣除类型。"},
        {json::array({with("identificationType", "999")}).dump(),
         "第1条专项附加扣除信息的【identificationType】“999”不是有效的证件类型。"},
        // A value a message echoes shows its hidden characters escaped.
        {json::array({with("kind", "X\u202E\u0085")}).dump(),
         "第1条专项附加扣除信息的【kind】“X\\u202E\\u0085”不是有效的扣除类型。"},
        {json::array({overridden}).dump(),
         "【姓名】含有不能显示的字符。第2个字符U+202E看不见，请删除。"},
        {json::array({with("extra", 1)}).dump(),
         "第1条专项附加扣除信息的【extra】不是该扣除类型的成员。"},
        {json::array({with("rows", "x")}).dump(), "第1条专项附加扣除信息的【rows】不是数组。"},
        {json::array({with("spouse", "x")}).dump(),
         "第1条专项附加扣除信息的【spouse】不是JSON对象。"},
        {json::array({unknownField}).dump(),
         "第1条专项附加扣除信息的【rows】第1行的字段【ABC】不是该扣除类型的字段。"},
        {json::array({notText}).dump(), "第1条专项附加扣除信息的【rows】第1行的【XM】不是文本。"},
        {json::array({degrees}).dump(), "第1条专项附加扣除信息的【rows】超过6行。"},
        {json::array({Illness(P1), Illness(P1)}).dump(),
         "第2条专项附加扣除信息与第1条专项附加扣除信息是同一纳税人同一年度的同一扣除类型。"},
        // The front page's own checks.
        {json::array({with("year", "2023")}).dump(), "扣除年度与系统当前选择的扣除年度不同。"},
        {json::array({Illness(P3)}).dump(), "人员状态为非正常，无法导入"},
        {json::array({with("rows", json::array())}).dump(),
         "第1条专项附加扣除信息：\r\n没有可导入的扣除信息。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.List.substr(0, 120));
        EXPECT_EQ(category->TakeDeductionList(c.List), -1);
        const std::string refusal = category->GetErrorInfo()->GetErrorMsg();
        EXPECT_NE(refusal.find(c.Refusal), std::string::npos) << refusal;
    }
    // The table every road runs: the field and the character named.
    for (const testsupport::TDeductionTextCase& c :
         testsupport::DeductionTextCases(testsupport::PatientName.Label)) {
        SCOPED_TRACE(c.What);
        json patient = Illness(P2);
        patient["rows"][0][testsupport::PatientName.Field] = c.Text;
        EXPECT_EQ(category->TakeDeductionList(json::array({Illness(P1), patient}).dump()), -1);
        const std::string refusal = category->GetErrorInfo()->GetErrorMsg();
        EXPECT_NE(refusal.find(c.Said), std::string::npos) << refusal;
    }
    EXPECT_EQ(env.Env.Text("SELECT COUNT(*) FROM Ulv_ZXFJKC_DBYLZB"), "0");

    // Two persons' illnesses in one go.
    EXPECT_EQ(category->TakeDeductionList(json::array({Illness(P1), Illness(P2)}).dump()), 0)
        << category->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(env.Env.Text("SELECT COUNT(*) FROM Ulv_ZXFJKC_DBYLMXB WHERE XM = '张父'"), "2");
}

// A refused detail is named by its row in the list as sent, also where the person's stored
// record already holds details of the kind before it.
TEST(ZXFJKCListIntake, ARefusedRowIsNumberedAsTheListSentIt) {
    TDeductEnv env;
    auto category =
        framework::AccessService<IUlv_ZXFJKC_CategoryManager, framework::TAccessorKind::Guarded>(
            "创建专项附加扣除综合管理接口失败！", "[Ulv_ZXFJKC_CategoryManager]");
    ASSERT_TRUE(category);
    json mother = Illness(P1);
    mother["rows"][0]["XM"] = "张母";
    mother["rows"][0]["ZZHM"] = "110101195503010024";  // a wrong check character
    json both = mother;
    both["rows"] = json::array({Patient(), mother["rows"][0]});
    const struct {
        const char* What;
        json List;
        const char* Named;
    } cases[] = {{"no record before", json::array({mother}), "【明细行1】患者身份证件号码不正确。"},
                 {"second of two", json::array({both}), "【明细行2】患者身份证件号码不正确。"}};
    for (const auto& c : cases) {
        EXPECT_EQ(category->TakeDeductionList(c.List.dump()), -1) << c.What;
        EXPECT_NE(category->GetErrorInfo()->GetErrorMsg().find(c.Named), std::string::npos)
            << c.What << ": " << category->GetErrorInfo()->GetErrorMsg();
    }
    ASSERT_EQ(category->TakeDeductionList(json::array({Illness(P1)}).dump()), 0)
        << category->GetErrorInfo()->GetErrorMsg();
    // The stored record holds 张父 as its first detail; the list's only row is still row 1.
    EXPECT_EQ(category->TakeDeductionList(json::array({mother}).dump()), -1);
    const std::string refusal = category->GetErrorInfo()->GetErrorMsg();
    EXPECT_NE(refusal.find("【明细行1】患者身份证件号码不正确。"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("【明细行2】"), std::string::npos) << refusal;
    EXPECT_EQ(env.Env.Text("SELECT COUNT(*) FROM Ulv_ZXFJKC_DBYLMXB"), "1");
}

}  // namespace
}  // namespace deductcore
