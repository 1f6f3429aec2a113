/*
 * Turns check results and edit forms into text for the views. FormatErrorMsg and
 * ShowJSONResultMessage walk the same kind of JSON array and read its fields through Member; the
 * first returns the joined text, the second hands its lines to the UI service as a single message.
 * Both catch and log standard exceptions, so malformed JSON never reaches the caller as a throw.
 * GetFormInputText strings together the values of a form's controls, so that two calls can be
 * compared to notice an edit.
 */
#include "viewlib/views/f_YKYJViewPublic.h"

#include <QLabel>
#include <QWidget>
#include <nlohmann/json.hpp>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/VertList.h"

namespace withholdview {

namespace {
// The is_string test matters because get<std::string> throws on a number or null; a field of the
// wrong type reads as empty instead and the other entries still get their text.
std::string Member(const nlohmann::json& e, const char* key) {
    auto it = e.find(key);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::string FormatErrorMsg(const std::string& errorJson,
                           const std::function<std::string(const std::string&)>& captionOf) {
    std::string result;
    if (errorJson.empty()) return result;
    try {
        const nlohmann::json list = nlohmann::json::parse(errorJson);
        // Lands in the catch below, so valid JSON of another shape, such as a single object, is
        // logged just like a parse failure.
        if (!list.is_array()) throw std::runtime_error("not an array");
        for (const auto& e : list) {
            // An entry without a Type counts as an error, because Member then gives an empty text;
            // only the exact "Hint" is skipped.
            if (!e.is_object() || Member(e, "Type") == "Hint") continue;
            const std::string prop = Member(e, "PropName");
            // Calling an empty std::function would throw, hence the test before the call.
            std::string label = captionOf ? captionOf(prop) : std::string();
            if (label.empty()) label = prop;
            result += "[" + label + "]错误：" + Member(e, "ErrorMsg");
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxItemBaseErrorValueObject.FormatErrorMsg]") +
                                 e.what());
    }
    return result;
}

int ShowJSONResultMessage(const QString& name, const QString& json,
                          const std::function<QString(const std::string&)>& captionOf) {
    int result = -1;
    if (json.isEmpty()) return result;
    try {
        const nlohmann::json list = nlohmann::json::parse(json.toStdString());
        if (!list.is_array()) throw std::runtime_error("not an array");
        QStringList lines;
        for (const auto& e : list) {
            if (!e.is_object() || Member(e, "Type") == "Hint") continue;
            // An error found on another column than the edited one names its own column.
            QString label = captionOf ? captionOf(Member(e, "PropName")) : QString();
            if (label.isEmpty()) label = name;
            // The two-argument arg() fills both places in one pass, so a "%2" inside a caption is
            // not replaced by the message.
            lines << QStringLiteral("【%1】编辑错误:%2")
                         .arg(label, QString::fromStdString(Member(e, "ErrorMsg")));
        }
        // Reached for an empty array and for one that holds only hints. This is the only 0; a
        // shown message and a failure both give -1.
        if (lines.isEmpty()) return 0;
        framework::GlobalVarsUIService()->ShowMessage(lines.join(u'\n').toStdString(), "",
                                                      svclib::mkError);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowJSONResultMessage]") + e.what());
    }
    return result;
}

QString GetFormInputText(QWidget* form) {
    QString text;
    if (!form) return text;
    // The search is recursive, so inputs nested in panels or group boxes are found too.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Visibility is judged relative to the form, so the result is the same before the form
        // itself is shown; isVisible() would be false for every child then.
        if (!w->isVisibleTo(form)) continue;
        if (auto* edit = dynamic_cast<viewlib::TUlvEdit*>(w)) {
            text += edit->text();
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().startsWith(QStringLiteral("lb"), Qt::CaseInsensitive))
                text += label->text();
        } else if (auto* combo = dynamic_cast<viewlib::TUlvComboBox*>(w)) {
            text += combo->currentText();
        } else if (auto* search = dynamic_cast<viewlib::TIntelligentSearch*>(w)) {
            text += search->Text();
        } else if (auto* check = dynamic_cast<viewlib::TUlvCheckBox*>(w)) {
            text += check->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
        } else if (auto* radio = dynamic_cast<viewlib::TUlvRadioButton*>(w)) {
            text += radio->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
        } else if (auto* date = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(w)) {
            text += date->Date().toString(QStringLiteral("yyyyMMdd"));
        } else if (auto* vert = dynamic_cast<viewlib::TVertListControl*>(w)) {
            for (int level = 1; level <= 4; ++level) text += vert->SelText(level);
        }
    }
    return text;
}

// A QRect built from two points includes both corners: BoundsRect(10, 20, 30, 40) has right() 40
// and bottom() 60, but width() 31 and height() 41.
QRect BoundsRect(int left, int top, int width, int height) {
    return QRect(QPoint(left, top), QPoint(left + width, top + height));
}

}  // namespace withholdview
