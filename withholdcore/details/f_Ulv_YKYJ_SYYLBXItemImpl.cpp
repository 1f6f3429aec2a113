/*
 * Holds the field rules of a policy row and the behaviour of the per-person summary that owns such
 * rows. Verify runs the account check, the check code check and then a table of conditions, and
 * the first failure supplies the field name and the message. The summary derives its total and
 * fill state from its rows on every call, so nothing has to be kept in step when rows change.
 */
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXItemImpl.h"

#include <exception>
#include <vector>

#include "framework/f_Debug.h"
#include "rtl/Text.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore {

namespace {

constexpr size_t MaxAccountLength = 50;

// One check of a policy row: the column it names and its message when the condition fails.
struct TRowCheck {
    // A plain function pointer: the table's lambdas capture nothing and get the row as their
    // argument.
    bool (*Fails)(IUlv_YKYJ_SYYLBXItem&);
    const char* Field;
    const char* Message;
};

// Counts code points, not bytes: "税延" takes six bytes in UTF-8 but counts as 2.
size_t Characters(const std::string& text) { return rtl::Utf8ToUtf32(text).size(); }

// In their order after the account and the check code; the first failing one decides.
const TRowCheck RowChecks[] = {
    {[](IUlv_YKYJ_SYYLBXItem& r) { return r.GetYDBF() == rtl::Currency(); }, "YDBF",
     "【月度保费】不能为空。"},
    {[](IUlv_YKYJ_SYYLBXItem& r) { return r.GetBQKCJE() == rtl::Currency(); }, "BQKCJE",
     "【本期扣除金额】不能为空。"},
    {[](IUlv_YKYJ_SYYLBXItem& r) { return r.GetSBKCYF_Q().empty(); }, "SBKCYF_Q",
     "【申报扣除月份起】不能为空。"},
    {[](IUlv_YKYJ_SYYLBXItem& r) { return r.GetSBKCYF_Z().empty(); }, "SBKCYF_Z",
     "【申报扣除月份止】不能为空。"},
    {[](IUlv_YKYJ_SYYLBXItem& r) { return Characters(r.GetSBKCYF_Q()) != 6; }, "SBKCYF_Q",
     "【申报扣除月份起】格式不正确，请填写格式如：201801"},
    {[](IUlv_YKYJ_SYYLBXItem& r) { return Characters(r.GetSBKCYF_Z()) != 6; }, "SBKCYF_Z",
     "【申报扣除月份止】格式不正确，请填写格式如：201801"},
    {[](IUlv_YKYJ_SYYLBXItem& r) { return r.GetSBKCYF_Q() > r.GetSBKCYF_Z(); }, "SBKCYF_Q",
     "【申报扣除月份起】不能大于【申报扣除月份止】。"},
};

// One check of a text field: fails, and the message then.
bool Fails(bool failed, const char* field, const char* text, std::string& fieldName,
           std::string& message) {
    // Hands its condition back so that callers can chain checks with &&; a passed check leaves
    // both output texts as they were.
    if (!failed) return false;
    fieldName = field;
    message = text;
    return true;
}

}  // namespace

bool CheckPensionAccount(std::string_view account, std::string& fieldName, std::string& message) {
    return !Fails(account.empty(), "SYYLZHBH", "【税延养老账户编码】不能为空。", fieldName,
                  message) &&
           !Fails(Characters(std::string(account)) > MaxAccountLength, "SYYLZHBH",
                  "【税延养老账户编码】长度不能超过50。", fieldName, message);
}

bool CheckPensionCheckCode(std::string_view code, std::string& fieldName, std::string& message) {
    return !Fails(code.empty(), "BSJYM", "【报税校验码】不能为空。", fieldName, message) &&
           !Fails(Characters(std::string(code)) != 4, "BSJYM", "【报税校验码】必须为四位数字。",
                  fieldName, message);
}

// --- the policy row

int32_t TUlv_YKYJ_SYYLBXItem::Verify(std::string& fieldName, std::string& message,
                                     std::string_view) {
    try {
        if (!CheckPensionAccount(GetSYYLZHBH(), fieldName, message) ||
            !CheckPensionCheckCode(GetBSJYM(), fieldName, message))
            return -1;
        // The order matters for the months. They are compared as text, which gives calendar order
        // for two year-month texts of equal length, and the length checks stand before it:
        // "201812" sorts below "201901".
        for (const TRowCheck& check : RowChecks) {
            if (!check.Fails(*this)) continue;
            fieldName = check.Field;
            message = check.Message;
            return -1;
        }
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYJ_SYYLBXItem.Verify]") + e.what());
    }
    return -1;
}

// --- the summary

TUlv_YKYJ_SYYLBXSummaryItem::~TUlv_YKYJ_SYYLBXSummaryItem() {
    // The list is handed out by reference, so a holder that outlives the summary is left with an
    // emptied list.
    if (FItems) FItems->Clear();
}

rtl::Currency TUlv_YKYJ_SYYLBXSummaryItem::GetDetailTotal() {
    rtl::Currency total;
    for (int32_t i = 0; i < FItems->GetCount(); ++i) total += FItems->GetSYYLBXItem(i)->GetBQKCJE();
    return total;
}

int32_t TUlv_YKYJ_SYYLBXSummaryItem::GetFillState() {
    const int32_t count = FItems->GetCount();
    // The total is compared only when there are rows: 300 and 180 match an FBXHJ of 480, while an
    // empty list counts as no match even if FBXHJ is 0.
    return details::SummaryFillState(count, count > 0 && GetDetailTotal() == FBXHJ);
}

void TUlv_YKYJ_SYYLBXSummaryItem::CopyFrom(framework::IBusinessObject* source) {
    auto summary = rtl::Query<IUlv_YKYJ_SYYLBXSummaryItem>(source);
    if (!summary) return;
    TBusinessObject::CopyFrom(source);
    // The person is shared by reference, unlike the rows.
    FNsrItem = summary->GetNsrItem();
    if (!FItems) FItems = rtl::MakeRef<TUlv_YKYJ_SYYLBXItems>();
    FItems->AssignItems(summary->GetSYYLBXItems().Get());
}

}  // namespace withholdcore
