#pragma once

#include <string>
#include <vector>

#include "testing/RefusedCharacters.h"

// The free texts of the special additional deduction records, refused alike on every road a
// record is saved by (the editors, the workbook import, the download of the tax authority's
// records, the gateway's list): a text holding a character no declaration text keeps is refused
// with the field named, then the character's place, its code and why, and nothing of the record
// is stored. Each road writes a case's Text into the fields of DeductionTextFields it reaches and
// looks for Said in its refusal, after whatever the road puts before it (its row, its element).
namespace testsupport {

enum class TDeductionTextPlace {
    Record,       // the record itself (a spouse)
    Row,          // a detail row, by index
    Loan,         // a house's commercial loan
    CoSupporter,  // the first co-supporter of a supported elder
};

struct TDeductionTextField {
    const char* Kind;  // ZNJY, JXJY, ZFDK, ZFZJ, SYLR, DBYL
    TDeductionTextPlace Place;
    int Row;
    const char* Field;  // as the record's table names it
    const char* Label;  // as the refusal names it
};

inline constexpr TDeductionTextField ChildName{"ZNJY", TDeductionTextPlace::Row, 0, "ZNXM",
                                               "子女姓名"};
inline constexpr TDeductionTextField SchoolName{"ZNJY", TDeductionTextPlace::Row, 0, "JDXX",
                                                "就读学校名称"};
inline constexpr TDeductionTextField SpouseName{"ZNJY", TDeductionTextPlace::Record, 0, "POXM",
                                                "配偶姓名"};
inline constexpr TDeductionTextField PatientName{"DBYL", TDeductionTextPlace::Row, 0, "XM", "姓名"};

inline constexpr TDeductionTextField DeductionTextFields[] = {
    ChildName,
    SchoolName,
    SpouseName,
    {"JXJY", TDeductionTextPlace::Row, 1, "FZJG", "发证机关"},
    {"JXJY", TDeductionTextPlace::Row, 1, "ZSBH", "证书编号"},
    {"ZFDK", TDeductionTextPlace::Row, 0, "FWZLDZ_XXDZ", "房屋坐落详细地址"},
    {"ZFDK", TDeductionTextPlace::Loan, 0, "JRJGMC", "贷款银行"},
    {"ZFZJ", TDeductionTextPlace::Row, 0, "CZFMC", "出租方姓名(单位名称)"},
    {"ZFZJ", TDeductionTextPlace::Row, 0, "FWXXDZ", "房屋坐落楼牌号"},
    {"SYLR", TDeductionTextPlace::Row, 0, "XM", "姓名"},
    {"SYLR", TDeductionTextPlace::CoSupporter, 0, "XM", "姓名"},
    PatientName,
};

struct TDeductionTextCase {
    std::string What;
    std::string Text;  // UTF-8
    std::string Said;
};

// The refused texts of the field labelled `label`: each of RefusedCharacters, a C0 control and a
// tab as a name's second character.
inline std::vector<TDeductionTextCase> DeductionTextCases(const char* label) {
    const auto said = [label](const std::string& note) {
        return std::string("【") + label + "】含有不能显示的字符。" + note;
    };
    std::vector<TDeductionTextCase> cases;
    for (const TRefusedCharacter& c : RefusedCharacters)
        cases.push_back({c.What, std::string("小") + c.Text + "明", said(RefusalNote(c, 2))});
    cases.push_back({"a control character U+0001", "小\x01明",
                     said(std::string("第2个字符U+0001") + Invisible)});
    cases.push_back({"a tab", "小\t明", said(std::string("第2个字符U+0009") + Invisible)});
    return cases;
}

}  // namespace testsupport
