#include "HostUIService.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "HostProgressView.h"
#include "framework/f_FileText.h"
#include "svclib/DialogButtons.h"
#include "viewlib/controls/ResultWindow.h"

namespace host {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// "描述|*.xls;*.xlsx" filters to Qt's "描述 (*.xls *.xlsx)": Qt separates the patterns of one
// filter by spaces.
QString QtFilter(std::string_view filter) {
    const QStringList parts = Q(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ') + ")";
    return out.join(";;");
}

// The chosen file under the chosen filter: a name that matches none of the filter's patterns
// gets the extension of its first ("名单" under "文本 (*.txt)" becomes "名单.txt").
QString UnderFilter(const QString& file, const QString& qtFilter) {
    if (file.isEmpty()) return file;
    const int open = qtFilter.lastIndexOf('('), close = qtFilter.lastIndexOf(')');
    if (open < 0 || close < open) return file;
    const QStringList patterns =
        qtFilter.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts);
    const QString name = QFileInfo(file).fileName();
    for (const QString& pattern : patterns)
        if (QDir::match(pattern, name)) return file;
    if (patterns.isEmpty() || !patterns.front().startsWith(QStringLiteral("*.")))
        return file;
    const QString extension = patterns.front().mid(1);
    if (extension.contains('*') || extension.contains('?')) return file;
    return file + extension;
}

// The longest result file shown; a longer one is cut there.
constexpr size_t MaxResultFile = 4 * 1024 * 1024;

// A window with a read-only text and a row of buttons: the number of the button pressed, 1 for
// the first; closing the window answers the last one. "保存" saves the text through `ui` and
// leaves the window open, as the views' result window does.
int32_t TextWindow(svclib::IUIService& ui, const QString& text, const QString& title,
                   const std::vector<std::string>& captions) {
    QDialog dialog;
    dialog.setWindowTitle(title);
    dialog.resize(560, 400);
    auto* edit = new QPlainTextEdit(text, &dialog);
    edit->setReadOnly(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    const int32_t last = static_cast<int32_t>(captions.size());
    int32_t chosen = last;
    for (int32_t i = 0; i < last; ++i) {
        const std::string& caption = captions[static_cast<size_t>(i)];
        auto* button = new QPushButton(Q(caption), &dialog);
        if (caption == "保存") {
            QObject::connect(button, &QPushButton::clicked, &dialog,
                             [&ui, &title, &text] { viewlib::SaveResultText(ui, title, text); });
            row->addWidget(button);
            continue;
        }
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, i] {
            chosen = i + 1;
            dialog.accept();
        });
        row->addWidget(button);
    }
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addLayout(row);
    dialog.exec();
    return chosen;
}

}  // namespace

THostUIService::THostUIService(std::function<void(const std::string&)> messageBox)
    : FMessageBox(std::move(messageBox)), FProgress(rtl::MakeRef<THostProgressView>()) {}

rtl::Ref<svclib::IProgressView> THostUIService::NewProgressView() {
    return rtl::MakeRef<THostProgressView>();
}

int32_t THostUIService::AskThree(std::string_view title, std::string_view text,
                                 std::string_view captions) {
    const std::vector<std::string> names = svclib::SplitButtonCaptions(captions, "确定");
    QMessageBox box(QMessageBox::Question, Q(title.empty() ? "提示" : title), Q(text));
    KeepTitleReadable(box);
    std::vector<QAbstractButton*> buttons;
    for (const std::string& name : names)
        buttons.push_back(box.addButton(Q(name), QMessageBox::ActionRole));
    box.setEscapeButton(buttons.back());
    box.exec();
    const auto at = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return at == buttons.end() ? static_cast<int32_t>(buttons.size())
                               : static_cast<int32_t>(at - buttons.begin()) + 1;
}

void THostUIService::ShowResultText(std::string_view text, std::string_view title,
                                    std::string_view buttonCaption) {
    TextWindow(*this, Q(text), Q(title), svclib::SplitButtonCaptions(buttonCaption, "确定"));
}

int32_t THostUIService::ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                                         std::string_view title) {
    QString text = Q(fileOrText);
    const QFileInfo info(text);
    if (!fileOrText.empty() && fileOrText.find('\n') == std::string_view::npos && info.isFile()) {
        // The reports' one reading: UTF-8 as it is, else the 8-bit encoding they are written in.
        text = Q(framework::LoadReportText(info.absoluteFilePath().toStdString(), MaxResultFile));
    }
    return TextWindow(*this, text, Q(title), svclib::SplitButtonCaptions(buttons, "确定"));
}

int32_t THostUIService::ShowMessage(std::string_view text, std::string_view, svclib::MsgKind) {
    FMessageBox(std::string(text));
    return svclib::mrOk;
}

void KeepTitleReadable(QMessageBox& box) {
    // A box as narrow as a short text ("修改成功") leaves a window manager no room for its title,
    // which it then shows as "…". A spacer under the text widens the text's column without
    // fixing the label's own width: a fixed label would hide a longer text past the box's edge
    // instead of letting the box widen or wrap it.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const int at = grid && label ? grid->indexOf(label) : -1;
    if (at < 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    grid->addItem(new QSpacerItem(MinTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), column, 1, columns);
}

void ShowInfoBox(const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok);
    UseChineseButtonTexts(box);
    KeepTitleReadable(box);
    box.exec();
}

void UseChineseButtonTexts(QMessageBox& box) {
    static constexpr std::pair<QMessageBox::StandardButton, const char*> Texts[] = {
        {QMessageBox::Yes, "是"},      {QMessageBox::No, "否"},
        {QMessageBox::Ok, "确定"},     {QMessageBox::Cancel, "取消"},
        {QMessageBox::Close, "关闭"}};
    for (const auto& [which, text] : Texts)
        if (QAbstractButton* button = box.button(which)) button->setText(QString::fromUtf8(text));
}

int32_t THostUIService::Confirm(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Question, Q(caption.empty() ? "提示" : caption), Q(text),
                    QMessageBox::Yes | QMessageBox::No);
    UseChineseButtonTexts(box);
    KeepTitleReadable(box);
    return box.exec() == QMessageBox::Yes ? svclib::mrYes : svclib::mrNo;
}

int32_t THostUIService::ConfirmWithCheck(std::string_view text, std::string_view checkText,
                                         bool& checked) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), Q(text),
                    QMessageBox::Yes | QMessageBox::No);
    UseChineseButtonTexts(box);
    auto* check = new QCheckBox(Q(checkText));
    check->setChecked(checked);
    box.setCheckBox(check);
    KeepTitleReadable(box);  // after the check box, which lays the box out anew
    const bool yes = box.exec() == QMessageBox::Yes;
    checked = check->isChecked();
    return yes ? 1 : 0;
}

bool InstallChineseQtTexts() {
    static QTranslator* installed = nullptr;
    if (installed) return true;
    auto* texts = new QTranslator(QCoreApplication::instance());
    if (!texts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    QCoreApplication::installTranslator(texts);
    installed = texts;
    return true;
}

std::string THostUIService::SelectFolder(std::string_view caption, std::string_view initial) {
    return QFileDialog::getExistingDirectory(nullptr, Q(caption), Q(initial)).toStdString();
}

std::string THostUIService::SelectOpenFile(std::string_view caption, std::string_view filter,
                                           std::string_view initial) {
    return QFileDialog::getOpenFileName(nullptr, Q(caption), Q(initial), QtFilter(filter))
        .toStdString();
}

std::string THostUIService::SelectSaveFile(std::string_view caption, std::string_view filter,
                                           std::string_view initial) {
    QString chosenFilter;
    const QString file =
        QFileDialog::getSaveFileName(nullptr, Q(caption), Q(initial), QtFilter(filter), &chosenFilter);
    return UnderFilter(file, chosenFilter).toStdString();
}

std::string THostUIService::GetClipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void THostUIService::SetClipboardText(std::string_view text) {
    QGuiApplication::clipboard()->setText(Q(text));
}

}  // namespace host
