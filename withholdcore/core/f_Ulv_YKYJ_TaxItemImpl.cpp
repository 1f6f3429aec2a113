/*
 * Implements the behaviour that income rows of different kinds share: fields read through a linked
 * person, named values kept in the Tag text, amount checks, copying and a key made of four parts.
 * The linked person, the lookup procedure and a flag that it has run belong together, so the
 * accessors change them in step. Verify empties ErrorMsg and its checks append to it through
 * AddError, which keeps the entries as a JSON array in that one text; HasError later parses the
 * same text. Two free functions stand beside the class, one for percentages of amounts and one for
 * the key column of a table.
 */
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/IDBMechanism.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace withholdcore {

// With amount 0.0249 and 20 percent the exact share is 0.00498. Cut to 0.0049 it rounds to 0.00,
// while rounding to four decimals first would give 0.0050, which sits on the edge of 0.01.
rtl::Currency RoundedShare(rtl::Currency amount, int64_t percent) {
    // The share cut to four decimals rounds to two decimals as the exact share does; rounding it
    // to four decimals first could carry into the third.
    const rtl::Currency share = (amount * percent).Div(100, rtl::Currency::Rounding::TowardZero);
    return framework::GetBaseFuncs()->RoundCurrency(2, share);
}


namespace {

using OrderedJson = nlohmann::ordered_json;

// The error list of a row: ErrorMsg when it is a JSON array, else a new empty one.
OrderedJson ErrorList(std::string_view text) {
    OrderedJson list = rtl::ParseOutsideJson<OrderedJson>(text);
    return list.is_array() ? list : OrderedJson::array();
}

// A missing dictionary throws here instead of answering an empty code, which would send every row
// through the wrong branch of the SRE check in Verify.
std::string OrdinaryWageCode() {
    auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
    if (!dict) throw rtl::Exception("所得项目字典不可用。");
    return dict->GetZCGZXJCode();
}

}  // namespace

// --- the person link

template <class I>
rtl::Ref<payeecore::INsrItem> TUlv_YKYJ_TaxItemT<I>::GetNsrItem() {
    // The lookup gets the row's own FNSRID, since GetNSRID would call back into this method. The
    // flag is set only after the lookup returns: a null answer is not asked for again, but a
    // lookup that throws is tried again on the next read.
    if (!FNsrItem && FNsrLookup && !FNsrLookupTried) {
        FNsrItem = FNsrLookup(FNSRID.str());
        FNsrLookupTried = true;
    }
    return FNsrItem;
}

template <class I>
void TUlv_YKYJ_TaxItemT<I>::SetNsrItem(rtl::Ref<payeecore::INsrItem> value) {
    FNsrItem = std::move(value);
    // Unlinking by a null value allows the lookup to run again on the next read.
    if (!FNsrItem) FNsrLookupTried = false;
}

// The person's value wins over the row's own copy whenever a person is linked, even when empty;
// the writers change only the row's own copy (NSRID's writer follows below).
#define ULV_TAXITEM_LINKED_GETTER(Name)                              \
    template <class I>                                               \
    std::string TUlv_YKYJ_TaxItemT<I>::Get##Name() {                 \
        std::string value(F##Name);                                  \
        if (auto person = GetNsrItem()) value = person->Get##Name(); \
        return value;                                                \
    }
#define ULV_TAXITEM_LINKED_FIELD(Name)                              \
    ULV_TAXITEM_LINKED_GETTER(Name)                                 \
    template <class I>                                              \
    void TUlv_YKYJ_TaxItemT<I>::Set##Name(std::string_view value) { \
        F##Name = value;                                            \
    }
ULV_TAXITEM_LINKED_GETTER(NSRID)
ULV_TAXITEM_LINKED_FIELD(GH)
ULV_TAXITEM_LINKED_FIELD(XM)
ULV_TAXITEM_LINKED_FIELD(ZZLX)
ULV_TAXITEM_LINKED_FIELD(ZZHM)
ULV_TAXITEM_LINKED_FIELD(GJ)
#undef ULV_TAXITEM_LINKED_FIELD
#undef ULV_TAXITEM_LINKED_GETTER

template <class I>
void TUlv_YKYJ_TaxItemT<I>::SetNSRID(std::string_view value) {
    // This comparison is exact, so a change of letter case alone is still stored, though the
    // person stays linked below.
    if (value == FNSRID.View()) return;
    FNSRID = value;
    // A person of another NSRID no longer belongs to the row; letter case alone does not count.
    if (FNsrItem && !rtl::SameText(FNsrItem->GetNSRID(), value)) {
        // Without clearing the flag, the next read would not look up the person of the new NSRID.
        FNsrItem = nullptr;
        FNsrLookupTried = false;
    }
}

// KJYWRID 7, NSRID A1, SDYF 202401 and SDXM 0101 give 7_A1_202401_0101. The NSRID comes through
// the linked person, so making a key may run the lookup, and linking another person can change the
// key.
template <class I>
std::string TUlv_YKYJ_TaxItemT<I>::GetRowKey() {
    // Joined by hand: every row added to a list makes its key here.
    const std::string nsrid = GetNSRID();
    std::string key = std::to_string(FKJYWRID);
    // The 3 stands for the three underscores, so the appends below need no further allocation.
    key.reserve(key.size() + nsrid.size() + FSDYF.View().size() + FSDXM.View().size() + 3);
    key += '_';
    key += nsrid;
    key += '_';
    key += FSDYF.View();
    key += '_';
    key += FSDXM.View();
    return key;
}

// --- working state

template <class I>
void TUlv_YKYJ_TaxItemT<I>::Reset() {
    // Only these values are reset. A linked person, NSRID, SDYF and Tag stay, and with the
    // procedure gone an unlinked row finds no person until SetNsrLookup supplies one.
    FErrorMsg.clear();
    FSDXM.clear();
    FSRE = {};
    FMSSD = {};
    FJMSE = {};
    FYKJSE = {};
    FNsrLookup = nullptr;
}

template <class I>
void TUlv_YKYJ_TaxItemT<I>::SetTagValue(std::string_view name, std::string_view value) {
    // The edit works on a copy, so FTag keeps its old text when the common functions throw.
    std::string tag(FTag);
    framework::GetBaseFuncs()->SetParamValue(tag, name, value);
    if (std::string_view(FTag) != tag) FTag = tag;
}

template <class I>
std::string TUlv_YKYJ_TaxItemT<I>::GetTagValue(std::string_view name) {
    return framework::GetBaseFuncs()->GetParamValue(FTag, name);
}

template <class I>
int32_t TUlv_YKYJ_TaxItemT<I>::FindTagName(std::string_view name) {
    return framework::GetBaseFuncs()->HasParam(FTag, name) ? 1 : 0;
}

template <class I>
void TUlv_YKYJ_TaxItemT<I>::DeleteTagName(std::string_view name) {
    std::string tag(FTag);
    framework::GetBaseFuncs()->DeleteParam(tag, name);
    FTag = tag;
}

// --- verification messages

template <class I>
void TUlv_YKYJ_TaxItemT<I>::AddError(std::string_view propName, std::string_view message,
                                     std::string_view rowId, bool isHint) {
    // The whole list is parsed and written back for each entry, which keeps earlier entries. A
    // text that is no JSON array is replaced by a list holding just the new entry.
    OrderedJson list = ErrorList(FErrorMsg);
    OrderedJson entry = OrderedJson::object();
    entry["PropName"] = std::string(propName);
    entry["RowId"] = std::string(rowId);
    entry["ErrorMsg"] = std::string(message);
    entry["Type"] = isHint ? "Hint" : "Error";
    list.push_back(std::move(entry));
    // Texts from a workbook may hold bytes that are no UTF-8; they must not cost the message.
    FErrorMsg = list.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Hints do not count, so a row with hints alone answers false. Text that is no array and entries
// without a Type text are passed over.
template <class I>
bool TUlv_YKYJ_TaxItemT<I>::HasError() {
    const OrderedJson list = rtl::ParseOutsideJson<OrderedJson>(FErrorMsg);
    if (!list.is_array()) return false;
    for (const OrderedJson& entry : list) {
        if (!entry.is_object()) continue;
        auto type = entry.find("Type");
        if (type != entry.end() && type->is_string() && *type == "Error") return true;
    }
    return false;
}

template <class I>
std::string TUlv_YKYJ_TaxItemT<I>::VerifyRowId(std::string_view rowId) {
    return rowId.empty() ? std::string("-1") : std::string(rowId);
}

template <class I>
bool TUlv_YKYJ_TaxItemT<I>::AddIfAboveLimit(rtl::Currency value, std::string_view label,
                                            std::string_view propName, std::string_view rowId) {
    // An amount equal to MaxTaxAmount still passes.
    if (value <= MaxTaxAmount) return false;
    AddError(propName, rtl::Format("项目[%s]数据超过了最大范围，请检查！", {label}), rowId, false);
    return true;
}

template <class I>
bool TUlv_YKYJ_TaxItemT<I>::AddIfBelowZero(rtl::Currency value, std::string_view label,
                                           std::string_view propName, std::string_view rowId) {
    if (value >= rtl::Currency()) return false;
    AddError(propName, rtl::Format("项目[%s]不能小于零！", {label}), rowId, false);
    return true;
}

template <class I>
void TUlv_YKYJ_TaxItemT<I>::LogVerifyFailure(std::string_view qualifiedName) {
    std::string text;
    try {
        // Rethrows the exception being handled to read its text, so this may be called only from
        // inside a catch block; elsewhere the bare throw ends the program. An exception not
        // derived from std::exception is logged with the name alone.
        throw;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    framework::DebugLogError(rtl::Format("[%s]%s", {qualifiedName, text}));
}

// Answers 0 when no check failed and -1 otherwise. The checks do not stop at the first failure, so
// one run can collect several entries.
template <class I>
int32_t TUlv_YKYJ_TaxItemT<I>::Verify(std::string_view rowId) {
    static constexpr std::string_view Name = "TUlv_YKYJ_TaxItem.Verify";
    framework::TDebugScope scope(Name);
    int32_t result = 0;
    try {
        // Drops the entries of an earlier run, so a derived row must add its own entries after
        // this method has run, or they are lost.
        FErrorMsg.clear();
        const std::string row = VerifyRowId(rowId);
        auto fail = [&](std::string_view prop, std::string_view message) {
            AddError(prop, message, row, false);
            result = -1;
        };
        auto above = [&](rtl::Currency value, std::string_view label, std::string_view prop) {
            if (AddIfAboveLimit(value, label, prop, row)) result = -1;
        };
        auto below = [&](rtl::Currency value, std::string_view label, std::string_view prop) {
            if (AddIfBelowZero(value, label, prop, row)) result = -1;
        };

        // The link itself: this check must not start the lookup.
        if (!FNsrItem) fail("XM", "纳税人信息不全，系统不能保存，请检查。");
        if (FZZRQ < FQSRQ) fail("QSRQ", "所得起始日期不能大于所得终止日期。");
        above(FSRE, "收入额", "SRE");
        // Ordinary wage may be 0, while under another SDXM an SRE of 0 already fails.
        if (FSDXM.View() == OrdinaryWageCode()) {
            if (FSRE < rtl::Currency()) fail("SRE", "收入额不能小于零，请检查。");
        } else if (FSRE <= rtl::Currency()) {
            fail("SRE", "收入额不能小于等于零，请检查。");
        }
        // An MSSD above SRE gets this one entry and skips the limit check. With SRE 100, an MSSD
        // of 150 fails here and 100 passes.
        if (FMSSD > FSRE)
            fail("MSSD", "免税所得不能大于收入额，请检查。");
        else
            above(FMSSD, "免税所得", "MSSD");
        below(FMSSD, "免税所得", "MSSD");
        above(FJMSE, "减免税额", "JMSE");
        below(FJMSE, "减免税额", "JMSE");
        above(FYKJSE, "已扣缴税额", "YKJSE");
        below(FYKJSE, "已扣缴税额", "YKJSE");
    } catch (...) {
        // An exception ends the remaining checks, but entries already added stay in ErrorMsg.
        LogVerifyFailure(Name);
    }
    return result;
}

// --- copying

template <class I>
void TUlv_YKYJ_TaxItemT<I>::CopyFrom(framework::IBusinessObject* source) {
    // Comparing the objects behind the interfaces also catches a row passed to itself through
    // another interface.
    if (!source || source->GetObject() == this) return;
    framework::TBusinessObject::CopyFrom(source);
    // Linking comes last, so the source's person is the one that remains whatever the base copy
    // did. A source without a person leaves this row unlinked, with its lookup allowed again.
    if (auto row = rtl::Query<IUlv_YKYJ_TaxItem>(source)) SetNsrItem(row->GetNsrItem());
}

template <class I>
void TUlv_YKYJ_TaxItemT<I>::CopyAmountPath(framework::IBusinessObject& source,
                                           std::string_view path) {
    // Parsing comes before the write, so text that is no amount throws while this row's value is
    // still untouched.
    const rtl::Currency value = rtl::Currency::Parse(source.GetPropTextByName(path));
    this->SetPropTextByName(path, value.ToString(4));
}

template <class I>
rtl::Currency TUlv_YKYJ_TaxItemT<I>::DefaultFY() {
    // The two rules meet at 4000, where 20 percent is also 800. An SRE of 3000 gives 800 and 5000
    // gives 1000.
    if (FSRE.IsZero()) return {};
    if (FSRE <= rtl::Currency::FromInt(4000)) return rtl::Currency::FromInt(800);
    return RoundedShare(FSRE, 20);
}

// The member bodies are visible only in this source, so a further row interface needs a line here
// and a matching extern declaration in the header, or linking fails.
template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItem>;
template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemGZXJ>;
template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemLWBC>;
template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemGCSD>;
template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemTXQSYFSD>;
template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemQNJ>;
template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemNJLQ>;

// --- the key column

std::string GetKeyFieldName(std::string_view tableName) {
    auto db = framework::GetGlobalVars()->GetMainDB();
    if (!db) throw rtl::Exception("数据库连接不可用。");
    // Ordinary SQLite tables have a built-in ROWID, so the table is not asked for its columns
    // there. Elsewhere an empty answer tells the caller that there is no such column.
    if (rtl::SameText(db->GetDBType(), "SQLITE")) return "ROWID";
    return db->FieldExists(tableName, "ID") ? "ID" : "";
}

}  // namespace withholdcore
