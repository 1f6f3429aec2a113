/*
 * Checks the number and name of a department and packs them into a parameter text. Each failed
 * check yields the hint to show, and an empty string means that both passed.
 */
#include "viewlib/settings/DeptRules.h"

#include <QList>
#include <QString>

namespace shellview::company {

namespace {

bool IsNameChar(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 0x4E00 && c <= 0x9FFF);
}

}  // namespace

std::string CheckBranchInput(const std::string& number, const std::string& name,
                             bool& numberFailed) {
    // Set before the number tests and cleared after them, so false together with a hint means that
    // the name failed.
    numberFailed = true;
    if (number.empty() || number.size() > 3) return HintBMBH;
    for (char c : number)
        if (c < '0' || c > '9') return HintBMBH;
    numberFailed = false;
    const QString text = QString::fromStdString(name);
    // Counting code points makes a Chinese character one of the ten, not three UTF-8 bytes: "财务1部"
    // counts as 4.
    const QList<uint> chars = text.toUcs4();
    if (chars.isEmpty() || chars.size() > 10) return HintBMMC;
    for (uint c : chars)
        if (!IsNameChar(c)) return HintBMMC;
    return {};
}

std::string BranchParams(svclib::IBaseFuncs& funcs, const std::string& number,
                         const std::string& name, const std::string& enabled) {
    std::string params;
    funcs.SetParamValue(params, "BMBH", number);
    funcs.SetParamValue(params, "BMMC", name);
    funcs.SetParamValue(params, "FBMSBSFQY", enabled);
    return params;
}

bool IsDeptNumber(svclib::IBaseFuncs& funcs, const std::string& number) {
    // "7" and "101" pass, "1010" and an empty text do not.
    return !number.empty() && number.size() <= 3 && funcs.IsDigitsOnly(number);
}

}  // namespace shellview::company
