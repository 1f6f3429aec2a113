/*
 * Sets up the managers of two income items and gives each its own way of saving a single row. Each
 * constructor hands its table to the shared base, then chooses the row class and takes the item
 * code from the code dictionary. One manager sends a single row through the list save and narrows
 * the person filter to employees; the other writes it directly.
 */
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemQNJ.h"

namespace withholdcore {

namespace {

constexpr const char* QNJWrongRowText = "传入的税收对象不支持全年奖接口。";

}  // namespace

// --- the annual one-off bonus

TUlv_YKYJ_TaxItemManagerQNJ::TUlv_YKYJ_TaxItemManagerQNJ()
    : Base({TIncomeTable::QNJ, QNJWrongRowText, "DoGetSaveSQL", "Ulv_YKYJ_QNJMXB"}) {
    framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManagerQNJ.Create", [&] {
        // The row class is set before the dictionary is asked, so it stays in place even when the
        // lookup raises and the item code is never set.
        FItemClass = RowFactory<TUlv_YKYJ_TaxItemQNJ>();
        SetItem(framework::GetCodeDictService()->GetSDXMCodeDict()->GetQNYCXJJCode(), {},
                "全年一次性奖金", "全年一次性奖金收入");
    });
}

int32_t TUlv_YKYJ_TaxItemManagerQNJ::DoFilterNsr(payeecore::INsrItem* person,
                                                 std::string& fieldName, std::string_view sdyf) {
    // An empty month means the manager's current one, settled once here so that both checks below
    // judge the same month.
    const std::string month = sdyf.empty() ? CurrentSDYF() : std::string(sdyf);
    if (TUlv_YKYJ_TaxItemManager::DoFilterNsr(person, fieldName, month) != 0) return -1;
    return CheckNsrSFGY(*person, fieldName, month, true, "纳税人需为[雇员]。");
}

int32_t TUlv_YKYJ_TaxItemManagerQNJ::SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) {
    return SaveObjectThroughList(item, params);
}

// --- annuity receipts

TUlv_YKYJ_TaxItemManagerNJLQ::TUlv_YKYJ_TaxItemManagerNJLQ()
    : Base({TIncomeTable::NJLQ, QNJWrongRowText, "DoGetSaveSQL", "Ulv_YKYJ_NJLQMXB"}) {
    framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManagerNJLQ.Create", [&] {
        FItemClass = RowFactory<TUlv_YKYJ_TaxItemNJLQ>();
        auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
        SetItem(dict->GetQYNJCode(), {}, dict->GetQYNJName());
    });
}

int32_t TUlv_YKYJ_TaxItemManagerNJLQ::SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) {
    return SaveObjectDirect(item, params, "传入的税收对象不支持劳务报酬接口。");
}

}  // namespace withholdcore
