#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
#include <string>
#include <string_view>
#include <utility>

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "payeeview/f_NsrViewRules.h"

class QPushButton;
namespace viewlib {
class Tfrm_DlgBase;
}

// What the person views share: their accessors, the texts of the dictionaries as lists, and the
// message box.
namespace payeeview {

// Each answers null (logged) when the service cannot be had.
rtl::Ref<payeecore::ITaxNsrManager> GetTaxNsrManager();
rtl::Ref<admincore::IColumnSetManager> ColumnSetManager();
// Throws rtl::Exception("创建编码字典访问接口失败！") when it cannot be had.
rtl::Ref<codedict::ICodeDictService> CodeDicts();

// The lines of a CR-LF list, empty lines left out.
QStringList Lines(std::string_view text);
// "－请选择－" followed by the lines.
QStringList WithPleaseSelect(const QStringList& lines);
inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string S(const QString& s) { return s.toStdString(); }

// Lookups on a dictionary that may be missing (empty answers then).
template <class D>
std::string NameOfCode(const rtl::Ref<D>& d, std::string_view code) {
    return d ? d->GetNameByCode(code) : std::string();
}
template <class D>
std::string CodeOfName(const rtl::Ref<D>& d, std::string_view name) {
    return d ? d->GetCodeByName(name) : std::string();
}
template <class D>
QStringList NamesOf(const rtl::Ref<D>& d) {
    return d ? Lines(d->GetNamesText()) : QStringList();
}

// The content of a system parameter ("sfrz", "qzsbbs", "GZ_SFYZCXKG"); empty when absent.
std::string SystemParam(std::string_view code);

// A new widget of the form with its component name.
template <class T>
T* Named(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// The red star before a caption of a field that must be filled.
QLabel* Star(QWidget* parent, const char* name, bool shown = true);
// A dialog button of the usual size (96 x 32).
QPushButton* DialogButton(QWidget* parent, const char* name, const char* text);

// A person's date as the date fields show it: null for the earliest date, and back.
QDate ToQDate(rtl::TDateTime dt);
rtl::TDateTime FromQDate(const QDate& d);

// The UI service's message box.
void ShowMessage(std::string_view text);

// The confirming button (`okText`, "btnOK") and "取消" ("btnCancel") at the right of the
// dialog's bottom bar.
std::pair<QPushButton*, QPushButton*> AddBottomButtons(viewlib::Tfrm_DlgBase* dialog,
                                                       const QString& okText);

}  // namespace payeeview
