#include "withholdview/f_YKYJValueObjects.h"

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_Debug.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_JMXXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"
#include "withholdview/f_YKYJViewPublic.h"

namespace withholdview {

using namespace withholdcore;

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The row's own person, else the register's person of that NSRID (null for none).
rtl::Ref<payeecore::INsrItem> PersonOf(rtl::Ref<payeecore::INsrItem> own,
                                       const std::string& nsrid) {
    if (own) return own;
    rtl::Ref<payeecore::ITaxNsrManager> persons = payeecore::TaxNsrManager();
    return persons ? persons->GetNsrItemByNsrid(nsrid) : nullptr;
}

std::string ZZLXName(const std::string& code) {
    return framework::GetCodeDictService()->GetZZLXCodeDict()->GetNameByCode(code);
}

}  // namespace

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

QVariant TJMSXItemBaseErrorValueObject::GetValue(framework::IBusinessObject* row,
                                                 std::string_view prop) {
    try {
        rtl::Ref<IUlv_YKYJ_JMSummary> summary = rtl::Query<IUlv_YKYJ_JMSummary>(row);
        if (!summary) return {};
        rtl::Ref<payeecore::INsrItem> person =
            PersonOf(summary->GetNsrItem(), summary->GetNSRID());
        if (prop == "ERRORMSG") {
            if (!person) return Text("无此人信息:NSRID[" + summary->GetNSRID() + "]");
            switch (summary->GetJMFS()) {
                case 0: return QStringLiteral("未填写减税收入，无需填写减免事项附表");
                case 1: return QStringLiteral("未填写免税收入，无需填写减免事项附表");
                default: return QStringLiteral("未知");
            }
        }
        if (!person) return Text(row->GetPropTextByName(prop));
        if (prop == "ZZLX") return Text(ZZLXName(person->GetZZLX()));
        if (prop == "XM") return Text(person->GetXM());
        if (prop == "ZZHM") return Text(person->GetZZHM());
        if (prop == "GH") return Text(person->GetGH());
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TJMSXItemBaseErrorValueObject.GetValue]") +
                                 e.what());
    }
    return {};
}

QVariant TTaxCalcItemValueObject::GetValue(framework::IBusinessObject* row,
                                           std::string_view prop) {
    QString value = QStringLiteral("");
    try {
        rtl::Ref<IYKYJCalcItem> item = rtl::Query<IYKYJCalcItem>(row);
        if (!item) return value;
        rtl::Ref<payeecore::INsrItem> person = PersonOf(item->GetNsrItem(), item->GetNSRID());
        if (prop == "SDXM") {
            const std::string sub = item->GetSDZM();
            value = Text(framework::GetCodeDictService()->GetSDXMCodeDict()->GetNameByCode(
                sub.empty() ? item->GetSDXM() : sub));
        } else if (prop == "GH") {
            if (person) value = Text(person->GetGH());
        } else if (prop == "XM") {
            value = Text(person ? person->GetXM() : item->GetXM());
        } else if (prop == "ZZHM") {
            value = Text(person ? person->GetZZHM() : item->GetZZHM());
        } else if (prop == "ZZLX") {
            const std::string code = person ? person->GetZZLX() : item->GetZZLX();
            if (person || !code.empty()) value = Text(ZZLXName(code));
        } else {
            value = Text(row->GetPropTextByName(prop));
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxCalcItemValueObject.GetValue]") + e.what());
    }
    return value;
}

}  // namespace withholdview
