/*
 * Gives the person views their shared service access, date conversions and small widget builders.
 * Managers and dictionaries are requested through the framework on each call and not kept here.
 * Widgets are created under a Qt parent that owns them and come back unconnected, so the caller
 * attaches the signals.
 */
#include "payeeview/f_PayeeViewPublic.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/panel/VornPanel.h"

namespace payeeview {

using framework::AccessService;
using framework::TAccessorKind;

rtl::Ref<payeecore::ITaxNsrManager> GetTaxNsrManager() { return framework::TaxNsrManager(); }

rtl::Ref<admincore::IColumnSetManager> ColumnSetManager() {
    return AccessService<admincore::IColumnSetManager, TAccessorKind::Guarded>(
        "创建列设置管理接口失败！", "[ColumnSetManager]");
}

rtl::Ref<codedict::ICodeDictService> CodeDicts() { return framework::GetCodeDictService(); }

QStringList Lines(std::string_view text) {
    QStringList out;
    // A run of line breaks splits once and empty parts are dropped: "a\r\n\r\nb" gives two
    // entries.
    for (const QString& line : Q(text).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
        out << line;
    return out;
}

QStringList WithPleaseSelect(const QStringList& lines) {
    // The placeholder takes index 0, so each line's index in a combo box is one higher than in the
    // given list.
    QStringList out{QString::fromUtf8(PleaseSelectText)};
    out << lines;
    return out;
}

std::string SystemParam(std::string_view code) {
    try {
        rtl::Ref<codedict::IXTCSCodeDict> xtcs = CodeDicts()->GetXTCSCodeDict();
        // A missing dictionary and a caught exception both give an empty text, so callers cannot
        // tell a failed read from an unset parameter.
        return xtcs ? xtcs->GetNRByCode(code) : std::string();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[SystemParam]") + e.what());
        return {};
    }
}

QDate ToQDate(rtl::TDateTime dt) {
    // The first day of the range stands for "unset" and becomes a null date, which FromQDate turns
    // back into MinDateTime. The time of day is lost on the way.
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

QLabel* Star(QWidget* parent, const char* name, bool shown) {
    auto* l = new QLabel(QStringLiteral("*"), parent);
    l->setObjectName(name);
    l->setStyleSheet("color: #FF0000;");
    l->setVisible(shown);
    return l;
}

QPushButton* DialogButton(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    b->setFixedSize(96, 32);
    return b;
}

std::pair<QPushButton*, QPushButton*> AddBottomButtons(viewlib::Tfrm_DlgBase* dialog,
                                                       const QString& okText) {
    auto* ok = new QPushButton(okText, dialog->pnl_Bottom);
    ok->setObjectName("btnOK");
    ok->setFixedSize(96, 32);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog->pnl_Bottom);
    cancel->setObjectName("btnCancel");
    cancel->setFixedSize(96, 32);
    // Installs the panel's layout. Qt refuses a second one on the same widget, so call this once
    // per dialog, on a panel that has none.
    auto* bottom = new QHBoxLayout(dialog->pnl_Bottom);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addSpacing(10);
    bottom->addWidget(cancel);
    bottom->addSpacing(20);
    return {ok, cancel};
}

}  // namespace payeeview
