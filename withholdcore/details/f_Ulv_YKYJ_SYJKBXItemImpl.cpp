/*
 * Holds the rules that a policy code and its premiums must meet, and the behaviour of the detail
 * row and the per-person summary beyond storing fields. A row's Verify runs the code, date and
 * premium checks in that order and returns at the first failure, with the field and message in its
 * out parameters. The free check functions keep no state. The summary adds up its rows anew at
 * each call instead of storing a total, so its fill state follows changes to the rows.
 */
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXItemImpl.h"

#include <exception>
#include <vector>

#include "framework/f_Debug.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore {

namespace {

// The first year a policy code can carry.
constexpr int32_t FirstSYSBMYear = 2015;
// Counted in GBK bytes, where a Chinese character takes two: 18 ASCII characters fit, and so do 16
// with one Chinese character.
constexpr size_t SYSBMGbkLength = 18;

// The zero (with refuseNegative also below zero) and ceiling checks of one amount; false with
// field and message set when one fails.
bool CheckAmount(rtl::Currency value, bool refuseNegative, const char* field, const char* label,
                 std::string& fieldName, std::string& message) {
    if (value == rtl::Currency() || (refuseNegative && value < rtl::Currency())) {
        fieldName = field;
        message = rtl::Format("项目[%s]不能小于等于0！", {label});
        return false;
    }
    // An amount equal to the ceiling passes. The import parser returns one raw unit more for an
    // oversized text, which is therefore refused here.
    if (MaxTaxAmount < value) {
        fieldName = field;
        message = rtl::Format("项目[%s]数据超过了最大范围，请检查！", {label});
        return false;
    }
    return true;
}

}  // namespace

// The character check comes last, so its message appears only for a code that already meets the
// length, year and ending rules. On success both out parameters are left untouched.
bool CheckSYSBM(std::string_view sysbm, std::string& fieldName, std::string& message) {
    std::string text;
    if (sysbm.empty())
        text = "税优识别码不能为空。";
    else if (!IsValidSYSBM(sysbm))
        text = "税优识别码不符合规则，请修改。";
    else if (ContainsIllegalSYSBMChar(sysbm))
        text = rtl::Format("税优识别码不能包含特殊字符%s。", {SYSBMIllegalCharsText()});
    else
        return true;
    fieldName = "SYSBM";
    message = text;
    return false;
}

bool CheckPremiums(rtl::Currency ndbf, rtl::Currency ydbf, rtl::Currency bqkcje,
                   bool refuseNegative, std::string& fieldName, std::string& message) {
    if (!CheckAmount(ndbf, refuseNegative, "NDBF", "年度保费", fieldName, message) ||
        !CheckAmount(ydbf, refuseNegative, "YDBF", "月度保费", fieldName, message) ||
        !CheckAmount(bqkcje, refuseNegative, "BQKCJE", "本期扣除金额", fieldName, message))
        return false;
    // Equal premiums pass, and the deduction is not compared with either of them.
    if (ndbf < ydbf) {
        fieldName = "YDBF";
        message = "月度保费不能大于年度保费，请修改。";
        return false;
    }
    return true;
}

std::string SYSBMIllegalCharsText() {
    std::string list;
    // The first entry gets no comma before it, so "<" and ">" alone would give '<','>' before the
    // closing word.
    for (std::string_view c : SYSBMIllegalChars)
        list += (list.empty() ? "'" : ",'") + std::string(c) + "'";
    return list + "等";
}

bool ContainsIllegalSYSBMChar(std::string_view sysbm) {
    // Several of these characters take more than one byte in UTF-8, so each is searched as a
    // string, not byte by byte.
    for (std::string_view c : SYSBMIllegalChars)
        if (sysbm.find(c) != std::string_view::npos) return true;
    return false;
}

bool IsValidSYSBM(std::string_view sysbm) {
    // The empty test must come first, since back() needs at least one character.
    if (sysbm.empty() || sysbm.back() != '1') return false;
    // A text that is no valid UTF-8 has no GBK form: it breaks the rule.
    try {
        if (rtl::GbkLength(sysbm) != SYSBMGbkLength) return false;
    } catch (const rtl::EConvertError&) {
        return false;
    }
    // The year is read from ASCII digits only; anything else is no number.
    if (sysbm.size() < 4) return false;
    for (char c : sysbm.substr(0, 4))
        if (c < '0' || c > '9') return false;
    // "2014" is refused and "2015" accepted; there is no upper limit on the year.
    return rtl::StrToIntDef(sysbm.substr(0, 4), 0) >= FirstSYSBMYear;
}

// --- the detail row

int32_t TUlv_YKYJ_SYJKBXItem::Verify(std::string& fieldName, std::string& message) {
    try {
        if (!CheckSYSBM(GetSYSBM(), fieldName, message)) return -1;
        if (FBDSXRQ == 0) {
            fieldName = "BDSXRQ";
            message = "保单生效日期不能为空，请补充。";
            return -1;
        }
        if (!CheckPremiums(FNDBF, FYDBF, FBQKCJE, false, fieldName, message)) return -1;
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYJ_SYJKBXItem.Verify]") + e.what());
        return -1;
    }
}

// --- the summary

TUlv_YKYJ_SYJKBXSummaryItem::~TUlv_YKYJ_SYJKBXSummaryItem() {
    // The list is counted by reference and may outlive the summary; whoever still holds it then
    // finds it empty.
    if (FItems) FItems->Clear();
}

rtl::Currency TUlv_YKYJ_SYJKBXSummaryItem::GetDetailTotal() {
    rtl::Currency total;
    const int32_t count = FItems ? FItems->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (auto row = FItems->GetSYJKBXItem(i)) total += row->GetBQKCJE();
    return total;
}

int32_t TUlv_YKYJ_SYJKBXSummaryItem::GetFillState() {
    const int32_t count = FItems ? FItems->GetCount() : 0;
    // Without the count test, an empty list would total 0 and match a BXHJ of 0.
    return details::SummaryFillState(count, count > 0 && GetDetailTotal() == FBXHJ);
}

void TUlv_YKYJ_SYJKBXSummaryItem::CopyFrom(framework::IBusinessObject* source) {
    auto summary = rtl::Query<IUlv_YKYJ_SYJKBXSummaryItem>(source);
    if (!source) return;
    // A source of another type still gives its base fields; the person and the rows then stay as
    // they were.
    TBusinessObject::CopyFrom(source);
    if (!summary) return;
    FNsrItem = summary->GetNsrItem();
    if (!FItems) FItems = rtl::MakeRef<TUlv_YKYJ_SYJKBXItems>();
    FItems->AssignItems(summary->GetSYJKBXItems().Get());
}

}  // namespace withholdcore
