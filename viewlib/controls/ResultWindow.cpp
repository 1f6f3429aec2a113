/*
 * Shows a text read-only in a dialog with a row of buttons built from a caption string, and can
 * save that text to a file. The caption alone decides what a button does: "保存" saves and leaves
 * the window open, any other accepts the dialog. SaveResultText does the saving and needs no
 * window, only a UI service for the file choice and the messages.
 */
#include "viewlib/controls/ResultWindow.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/FileSafety.h"
#include "rtl/Text.h"
#include "svclib/DialogButtons.h"
#include "svclib/IUIService.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/panel/VornPanel.h"

namespace viewlib {

namespace {

QString TitleText(const char* s) { return QString::fromUtf8(s); }

constexpr int ButtonWidth = 60, ButtonHeight = 32, ButtonGap = 10;

}  // namespace

TResultWindow::TResultWindow(const QString& title, const QString& text, const QString& captions,
                             rtl::Ref<svclib::IUIService> ui, QWidget* parent)
    : Tfrm_CustomedDlg(parent), FTitle(title), FText(text), FUI(std::move(ui)) {
    SetTitle(title);
    auto* layout = new QVBoxLayout(pnlBody);
    auto* view = new QPlainTextEdit(pnlBody);
    view->setReadOnly(true);
    view->setPlainText(text);
    layout->addWidget(view);
    const std::vector<std::string> names =
        svclib::SplitButtonCaptions(captions.toStdString(), "关闭");
    const int count = static_cast<int>(names.size());
    // Centres the row for the width the dialog has at this moment: two buttons in a width of 400
    // start at (400 - 120 - 10) / 2 = 135 and 205.
    int left = (width() - count * ButtonWidth - (count - 1) * ButtonGap) / 2;
    for (const std::string& name : names) {
        auto* button = new TUlvSpeedButton(pnl_Bottom);
        button->setText(QString::fromStdString(name));
        // The house pair: the first button leads, the others take the secondary face.
        if (!FButtons.empty()) button->SetButtonKind(TModalButtonKind::mbkCancel);
        button->setGeometry(left, 11, ButtonWidth, ButtonHeight);
        left += ButtonWidth + ButtonGap;
        if (name == "保存")
            connect(button, &QAbstractButton::clicked, this, [this] { SaveText(); });
        else
            connect(button, &QAbstractButton::clicked, this, &QDialog::accept);
        FButtons.push_back(button);
    }
}

bool TResultWindow::SaveText() {
    // The service may be left null at construction; it is fetched on the first save and then kept.
    if (!FUI) FUI = framework::GlobalVarsUIService();
    return SaveResultText(*FUI, FTitle, FText);
}

bool SaveResultText(svclib::IUIService& ui, const QString& title, const QString& text) {
    const std::string proposed =
        (title.isEmpty() ? TitleText("结果") : title).toStdString() + ".txt";
    std::string file = ui.SelectSaveFile("保存", "文本文件（*.txt）|*.txt", proposed);
    // A blank name ends the save without any message.
    if (rtl::Trim(file).empty()) return false;
    // The ending is appended, not exchanged: "report.log" becomes "report.log.txt".
    if (!rtl::SameText(std::filesystem::path(file).extension().string(), ".txt")) file += ".txt";
    // Both calls share one handler, so a failure in either is logged, shown to the user and
    // returned as false.
    try {
        rtl::ReplaceFileAtomically(file, text.toStdString());
        // A file that was there keeps its mode through the replacement.
        rtl::MakeFilePrivate(file);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TResultWindow.SaveText]") + e.what());
        ui.ShowMessage("保存失败！", "", svclib::mkError);
        return false;
    }
    ui.ShowMessage("保存成功。", "", svclib::mkInfo);
    return true;
}

}  // namespace viewlib
