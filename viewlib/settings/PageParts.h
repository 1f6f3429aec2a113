#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <string>

#include "framework/f_Debug.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;

namespace viewlib {
class TVornPanel;
}

// The parts every settings page is laid out from: the page font, the save button of the
// toolbar, the one tab under the toolbar and a framed explanation below a choice.
namespace shellview::settings {

struct TSettingsEnv;

// The font "微软雅黑" at 13 pixels.
void SetPageFont(QWidget& page);
// "保存" at the end of the toolbar.
QToolButton* AddSaveButton(QToolBar& toolbar);
// The tab `caption` below the toolbar, 300 pixels high; returns its sheet.
QWidget* AddConfigTab(QWidget& page, QToolBar& toolbar, const QString& caption, QTabWidget*& tabs);
// A framed panel holding the wrapped grey `caption` (its label named `textName`).
viewlib::TVornPanel* FramedText(const char* name, const char* textName, QLabel*& text,
                                const QString& caption, QWidget* parent);
// Runs a page's handler: what it throws is written to the error log under `name` and goes no
// further (an exception must not cross the event loop).
void RunHandler(const char* name, const std::function<void()>& handler);

// Only digits (and the characters of `extra`) can be typed or pasted into `edit`; a paste of
// anything else, several lines included, is refused whole.
void NumbersOnly(QLineEdit* edit, const QString& extra = QString());

// A password edit of at most 20 characters named `name`: the views' one-line box, so a paste of
// several lines is refused whole; Enter is left to the page or dialog (it confirms a dialog).
QLineEdit* PasswordBox(const char* name, QWidget* parent);

// The check box "显示密码": ticked shows `edits` in plain text, unticked masks them again.
QCheckBox* AddShowPasswordBox(QWidget* parent, std::initializer_list<QLineEdit*> edits);
void ShowPasswords(bool plain, std::initializer_list<QLineEdit*> edits);

// Runs a page's event handler: what it throws is logged under `name` and its text shown, so no
// exception leaves the handler (Qt's event loop must never see one).
void RunHandler(const TSettingsEnv& env, const char* name, const std::function<void()>& handler);

}  // namespace shellview::settings
