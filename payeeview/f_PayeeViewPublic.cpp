#include "payeeview/f_PayeeViewPublic.h"

#include <QRegularExpression>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/DateTime.h"

namespace payeeview {

using framework::AccessService;
using framework::TAccessorKind;

rtl::Ref<payeecore::ITaxNsrManager> GetTaxNsrManager() { return payeecore::TaxNsrManager(); }

rtl::Ref<admincore::IColumnSetManager> ColumnSetManager() {
    return AccessService<admincore::IColumnSetManager, TAccessorKind::Guarded>(
        "创建列设置管理接口失败！", "[ColumnSetManager]");
}

rtl::Ref<codedict::ICodeDictService> CodeDicts() { return framework::GetCodeDictService(); }

QStringList Lines(std::string_view text) {
    QStringList out;
    for (const QString& line : Q(text).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
        out << line;
    return out;
}

QStringList WithPleaseSelect(const QStringList& lines) {
    QStringList out{QString::fromUtf8(PleaseSelectText)};
    out << lines;
    return out;
}

std::string SystemParam(std::string_view code) {
    try {
        rtl::Ref<codedict::IXTCSCodeDict> xtcs = CodeDicts()->GetXTCSCodeDict();
        return xtcs ? xtcs->GetNRByCode(code) : std::string();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[SystemParam]") + e.what());
        return {};
    }
}

QDate ToQDate(rtl::TDateTime dt) {
    if (dt <= rtl::MinDateTime + 1) return {};
    const rtl::DateParts p = rtl::DecodeDateTime(dt);
    return QDate(p.Year, p.Month, p.Day);
}

rtl::TDateTime FromQDate(const QDate& d) {
    return d.isValid() ? rtl::EncodeDate(d.year(), d.month(), d.day()) : rtl::MinDateTime;
}

void ShowMessage(std::string_view text) {
    framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
}

}  // namespace payeeview
