/*
 * Builds the widgets that settings pages share and wraps their event handlers. The builders give
 * each widget a parent, so Qt deletes it with the page, and an object name by which it can be
 * found. RunHandler passes what a handler throws to Report, which logs it and may show it, so a
 * failing click ends there.
 */
#include "viewlib/settings/PageParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <vector>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/f_Debug.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/SettingsEnv.h"

namespace shellview::settings {

void SetPageFont(QWidget& page) {
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(13);
    page.setFont(font);
}

QToolButton* AddSaveButton(QToolBar& toolbar) {
    auto* button = new QToolButton(&toolbar);
    button->setObjectName(QStringLiteral("btnSave"));
    button->setText(QStringLiteral("保存"));
    toolbar.addWidget(button);
    return button;
}

QWidget* AddConfigTab(QWidget& page, QToolBar& toolbar, const QString& caption, QTabWidget*& tabs) {
    tabs = new QTabWidget(&page);
    tabs->setObjectName(QStringLiteral("pgConfig"));
    auto* sheet = new QWidget(tabs);
    tabs->addTab(sheet, caption);
    auto* column = new QVBoxLayout(&page);
    // The layout belongs to the page itself, which the toolbar overlaps, so the top margin keeps
    // its height plus 16 pixels free; a hint of 30 gives 46.
    column->setContentsMargins(20, toolbar.sizeHint().height() + 16, 20, 0);
    column->addWidget(tabs);
    // A default height; a page that needs another sets it after this call.
    tabs->setFixedHeight(300);
    column->addStretch(1);
    return sheet;
}

viewlib::TVornPanel* FramedText(const char* name, const char* textName, QLabel*& text,
                                const QString& caption, QWidget* parent) {
    auto* panel = new viewlib::TVornPanel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(28, 8, 12, 8);
    text = new QLabel(caption, panel);
    text->setObjectName(QString::fromLatin1(textName));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:#595959;"));
    row->addWidget(text);
    panel->setMinimumHeight(64);
    return panel;
}

void ShowPasswords(bool plain, std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* edit : edits)
        if (edit) edit->setEchoMode(plain ? QLineEdit::Normal : QLineEdit::Password);
}

QLineEdit* PasswordBox(const char* name, QWidget* parent) {
    auto* box = new viewlib::TUlvEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->SetMaxTextLength(20);
    box->setEchoMode(QLineEdit::Password);
    box->TabOnEnter = false;
    return box;
}

void NumbersOnly(QLineEdit* edit, const QString& extra) {
    // `extra` lands inside the character class unescaped, so "." adds a dot, while "]" or "-"
    // would act as pattern syntax. The validator is owned by the edit.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9%1]*").arg(extra)), edit));
}

QCheckBox* AddShowPasswordBox(QWidget* parent, std::initializer_list<QLineEdit*> edits) {
    auto* box = new QCheckBox(QStringLiteral("显示密码"), parent);
    box->setObjectName(QStringLiteral("chkShowSBMM"));
    // The array behind an initializer_list ends with the call, so the slot keeps its own copy of
    // the pointers. The edits must live as long as the box can be toggled.
    const std::vector<QLineEdit*> list(edits);
    QObject::connect(box, &QCheckBox::toggled, box, [list](bool plain) {
        for (QLineEdit* edit : list) ShowPasswords(plain, {edit});
    });
    return box;
}

namespace {

// Logging or showing may fail too: that failure ends here.
void Report(const TSettingsEnv& env, const std::string& line, const std::string& text) {
    // Runs inside RunHandler's catch blocks, where a new exception would escape to the event loop.
    // Logging comes first, so a failing message box does not lose the log line.
    try {
        if (env.ErrorLog)
            env.ErrorLog(line);
        else
            framework::DebugLogError(line);
        if (env.Message && !text.empty()) env.Message(text);
    } catch (...) {
    }
}

}  // namespace

void RunHandler(const TSettingsEnv& env, const char* name, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Report(env, std::string("[") + name + "]" + e.what(), e.what());
    } catch (...) {
        // An unknown exception has no text: the name alone is logged and no message is shown.
        Report(env, std::string("[") + name + "]", std::string());
    }
}

void RunHandler(const char* name, const std::function<void()>& handler) {
    // The empty environment has no ErrorLog and no Message, so a failure goes to the debug log and
    // nothing is shown.
    RunHandler(TSettingsEnv{}, name, handler);
}

}  // namespace shellview::settings
