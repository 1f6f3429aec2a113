#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <string>

class QWidget;

// Texts the withholding views build from rows and forms.
namespace withholdview {

// The errors of a row's check result (a JSON array of {"PropName", "ErrorMsg", "Type"}) as one
// text of "[label]错误：message" parts, hints left out; `captionOf` gives a property's column
// caption (empty: the property name is shown). What was built before a failure is kept.
std::string FormatErrorMsg(const std::string& errorJson,
                           const std::function<std::string(const std::string&)>& captionOf);

// Shows the errors of a check result, one line "【name】编辑错误:message" each; 0 when it holds
// no error (nothing is shown then), -1 otherwise (also for an empty text). With `captionOf`, an
// entry on a property it knows names that column instead of `name`.
int ShowJSONResultMessage(const QString& name, const QString& json,
                          const std::function<QString(const std::string&)>& captionOf = {});

// The input fingerprint of an edit form: the texts of its visible inputs in component order.
QString GetFormInputText(QWidget* form);

// (left, top, left + width, top + height).
QRect BoundsRect(int left, int top, int width, int height);

}  // namespace withholdview
