#include "withholdview/f_YKYJValueObjects.h"

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_Debug.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdview/f_YKYJViewPublic.h"

namespace withholdview {

using namespace withholdcore;

QVariant TTaxItemValueObject::GetValue(framework::IBusinessObject* row, std::string_view prop) {
    try {
        rtl::Ref<IUlv_YKYJ_TaxItem> item = rtl::Query<IUlv_YKYJ_TaxItem>(row);
        if (!item || !FManager) return {};
        return QString::fromStdString(FManager->GetTextByPropName(item.Get(), prop));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxItemValueObject.GetValue]") + e.what());
    }
    return {};
}

std::string TTaxItemBaseErrorValueObject::FormatErrorMsg(framework::IBusinessObject* row) {
    if (!row) return {};
    std::string json;
    try {
        json = row->GetPropTextByName("ErrorMsg");
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxItemBaseErrorValueObject.FormatErrorMsg]") +
                                 e.what());
        return {};
    }
    return withholdview::FormatErrorMsg(json, [this](const std::string& prop) {
        rtl::Ref<framework::IColumnInfos> columns = FManager ? FManager->GetColumnInfos() : nullptr;
        for (int32_t i = 0; columns && i < columns->GetCount(); ++i) {
            rtl::Ref<framework::IColumnInfo> c = columns->GetItem(i);
            if (c && c->GetPropName() == prop) return c->GetCaption();
        }
        return std::string();
    });
}

QVariant TTaxItemBaseErrorValueObject::GetValue(framework::IBusinessObject* row,
                                                std::string_view prop) {
    try {
        if (!row) return {};
        if (prop == "ERRORMSG") return QString::fromStdString(FormatErrorMsg(row));
        auto dicts = framework::GetCodeDictService();
        if (prop == "SDXM")
            return QString::fromStdString(
                dicts->GetSDXMCodeDict()->GetNameByCode(row->GetPropTextByName("SDXM")));
        if (prop == "ZZLX")
            return QString::fromStdString(
                dicts->GetZZLXCodeDict()->GetNameByCode(row->GetPropTextByName("ZZLX")));
        return QString::fromStdString(row->GetPropTextByName(prop));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxItemBaseErrorValueObject.GetValue]") +
                                 e.what());
    }
    return {};
}

}  // namespace withholdview
