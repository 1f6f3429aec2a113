/*
 * Asks how a month of wage data is to be filled and hands the answer back to the caller.
 * ShowPromtImp builds the dialog, InitImportForm loads the history months and preselects an
 * option, and the modal loop then runs until OK or cancel. A click on a radio button ends in
 * Choose, which keeps FChoice, the checked button and the OK caption in step. Choice and Month
 * read that state afterwards. InitImportForm has to run before the dialog is shown, because it
 * decides whether the history panel takes part in the layout.
 */
#include "viewlib/import/f_FrmImportConfig.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <exception>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/StringList.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/panel/VornPanel.h"

namespace withholdview::import {

namespace {

QString OptionText(const std::string& s) { return QString::fromStdString(s); }

// The small standard button of the dialogs.
constexpr QSize SmallButton(75, 30);

}  // namespace

// Lengths here are bytes: in UTF-8 each of the two characters takes three, so a matching line has
// 4 + 3 + 2 + 3 = 12 bytes, and "2019年02月" gives "201902". The length test stands first so that
// the substr and compare calls after it stay inside the string.
std::string HistoryMonthValue(const std::string& line) {
    // "2019年02月": four digits, "年", two digits, "月".
    const std::string year = "年", month = "月";
    if (line.size() != 4 + year.size() + 2 + month.size()) return {};
    const std::string y = line.substr(0, 4), m = line.substr(4 + year.size(), 2);
    if (line.compare(4, year.size(), year) != 0 || line.compare(line.size() - month.size(),
                                                                 month.size(), month) != 0)
        return {};
    for (char c : y + m)
        if (c < '0' || c > '9') return {};
    return y + m;
}

TFrm_ImportConfig::TFrm_ImportConfig(withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ* manager,
                                     QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent), FManager(manager) {
    resize(520, 330);
    lblTitle = new QLabel(pnlBody);
    lblTitle->setFont(QFont(QStringLiteral("微软雅黑"), 11, QFont::Bold));
    pnlHistory = new QWidget(pnlBody);
    RBtnLSYF = new QRadioButton(QStringLiteral("  复制历史数据"), pnlHistory);
    cbxExistsYF = new viewlib::TUlvComboBox(pnlHistory);
    imgNote = new QLabel(pnlHistory);
    imgNote->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)
                           .pixmap(16, 16));
    lblNote = new QLabel(QStringLiteral("         暂无历史月份数据无法复制"), pnlHistory);
    lblNote->setStyleSheet(QStringLiteral("color: rgb(153, 153, 153);"));
    RBtnImport = new QRadioButton(QStringLiteral("  标准模板导入"), pnlBody);
    RBtn0GZ = new QRadioButton(QStringLiteral("  生成零工资记录，用户手工修改"), pnlBody);
    // The history button lives in pnlHistory and the other two in pnlBody. Qt makes radio buttons
    // exclusive only among siblings, so the group is what ties the three together.
    auto* group = new QButtonGroup(this);
    for (auto* b : {RBtnLSYF, RBtnImport, RBtn0GZ}) {
        b->setFont(QFont(QStringLiteral("微软雅黑"), 10));
        group->addButton(b);
    }
    btnOk = new QPushButton(pnl_Bottom);
    btnBtnClose = new QPushButton(QStringLiteral("取消"), pnl_Bottom);
    btnBtnClose->setFixedSize(SmallButton);
    // OK stands 12 pixels left of cancel, whatever its width.
    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->setContentsMargins(0, 0, 24, 0);
    bottom->setSpacing(12);
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnBtnClose);
    // The handlers hang on clicked, not toggled: setChecked inside Choose emits no clicked, so
    // Choose does not call itself again.
    connect(RBtnLSYF, &QRadioButton::clicked, this, [this] { RBtnLSYFClick(); });
    connect(RBtnImport, &QRadioButton::clicked, this, [this] { RBtnImportClick(); });
    connect(RBtn0GZ, &QRadioButton::clicked, this, [this] { RBtn0GZClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnBtnClose, &QPushButton::clicked, this, [this] { btnBtnCloseClick(); });
}

void TFrm_ImportConfig::resizeEvent(QResizeEvent* e) {
    viewlib::Tfrm_CustomedDlg::resizeEvent(e);
    const int w = pnlBody->width();
    lblTitle->setGeometry(24, 14, w - 48, 24);
    int y = 52;
    // isHidden is true only after an explicit hide, while isVisible would also be false as long as
    // the dialog itself is not on screen. With the panel the lower buttons stand at 52 + 80 = 132
    // and 172, without it at 52 and 92.
    if (!pnlHistory->isHidden()) {
        pnlHistory->setGeometry(24, y, w - 48, 70);
        RBtnLSYF->setGeometry(0, 0, 160, 28);
        cbxExistsYF->setGeometry(170, 0, 150, 28);
        imgNote->setGeometry(170, 38, 16, 16);
        lblNote->setGeometry(170, 34, w - 48 - 170, 24);
        y += 80;
    }
    RBtnImport->setGeometry(24, y, 300, 28);
    RBtn0GZ->setGeometry(24, y + 40, 360, 28);
}

void TFrm_ImportConfig::InitImportForm(const std::string& month) {
    framework::TDebugScope trace("TFrm_ImportConfig.InitImportForm");
    try {
        const QString caption = OptionText(FManager->GetSDXMName());
        SetTitle(caption);
        setWindowTitle(caption);
        lblTitle->setText(caption);
        std::string lines;
        // A result other than 0 counts as "no history": the list is emptied and the form falls
        // back to the import option.
        if (FManager->GetHistorySBYFList(lines) != 0) lines.clear();
        rtl::TStringList history;
        history.SetText(lines);
        // Two parallel lists, entry by entry: the text the user sees and the month value behind
        // it. The first entry is the prompt with an empty value, so a size above 1 means that at
        // least one month was accepted.
        QStringList shown{QStringLiteral("－请选择－")}, values{QString()};
        // The month being filled is brought into the form of the history lines, "201902" to
        // "2019年02月", so that the loop can leave it out: a month is not offered as a source for
        // itself. A month of another length gives an empty text, which excludes nothing further.
        const std::string current = month.size() == 6
                                        ? month.substr(0, 4) + "年" + month.substr(4, 2) + "月"
                                        : std::string();
        for (const auto& line : history) {
            if (line.empty() || line == current || HistoryMonthValue(line).empty()) continue;
            shown << OptionText(line);
            values << OptionText(HistoryMonthValue(line));
        }
        if (shown.size() > 1) {
            pnlHistory->show();
            cbxExistsYF->clear();
            cbxExistsYF->addItems(shown);
            cbxExistsYF->SetRelateItems(values);
            // Index 0 is the prompt, so index 1 preselects the first accepted month in the order
            // the manager delivered.
            cbxExistsYF->setCurrentIndex(shown.size() >= 2 ? 1 : 0);
            RBtnLSYFClick();
        } else {
            pnlHistory->hide();
            RBtnImportClick();
        }
        FMonth = month;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TFrm_ImportConfig.InitImportForm]") + e.what());
    }
}

// The single place that changes the choice; clicks and InitImportForm both come through here. An
// exclusive group ignores setChecked(false) on its checked button, but checking the new one
// releases the old, so the order of the three calls does not matter.
void TFrm_ImportConfig::Choose(int32_t choice) {
    FChoice = choice;
    RBtnLSYF->setChecked(choice == icCopyHistory);
    RBtnImport->setChecked(choice == icImport);
    RBtn0GZ->setChecked(choice == icZeroWage);
    imgNote->setVisible(choice == icCopyHistory);
    lblNote->setVisible(choice == icCopyHistory);
    SetOkCaption(choice == icImport ? QStringLiteral("导入") : QStringLiteral("立即生成数据"));
}

void TFrm_ImportConfig::RBtnLSYFClick() { Choose(icCopyHistory); }
void TFrm_ImportConfig::RBtnImportClick() { Choose(icImport); }
void TFrm_ImportConfig::RBtn0GZClick() { Choose(icZeroWage); }
void TFrm_ImportConfig::btnOKClick() {
    // "－请选择－" names no month: a copy of it would take every month's rows.
    if (FChoice == icCopyHistory && cbxExistsYF->SelectedRelateItem().isEmpty()) {
        framework::GlobalVarsUIService()->ShowMessage("请选择需要复制的历史月份。", "",
                                                      svclib::mkInfo);
        return;
    }
    // Accepted is the only result after which ShowPromtImp reads the month and the choice.
    done(QDialog::Accepted);
}
void TFrm_ImportConfig::btnBtnCloseClick() { done(QDialog::Rejected); }

void TFrm_ImportConfig::SetOkCaption(const QString& text) {
    btnOk->setText(text);
    if (text.size() < 3) {
        btnOk->setFixedSize(SmallButton);
    } else {
        // Assumes square glyphs, one pixel size wide each, plus 24 pixels of padding. At a pixel
        // size of 12 the six characters of "立即生成数据" give 6 * 12 + 24 = 96; the two of "导入" take
        // the small standard size above.
        const int height = std::abs(QFontInfo(btnOk->font()).pixelSize());
        btnOk->setFixedSize(static_cast<int>(text.size()) * height + 24, SmallButton.height());
    }
}

std::string TFrm_ImportConfig::Month() const {
    if (FChoice == icCopyHistory) return cbxExistsYF->SelectedRelateItem().toStdString();
    return FMonth;
}

bool ShowPromtImp(std::string& month, int32_t& choice,
                  withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ* manager) {
    framework::TDebugScope trace("ShowPromtImp");
    try {
        TFrm_ImportConfig dialog(manager);
        dialog.InitImportForm(month);
        // Set before the dialog opens, so a cancelled dialog leaves icNone in choice. The month is
        // written only after OK and keeps the caller's value on cancel.
        choice = icNone;
        if (dialog.ShowModal() != QDialog::Accepted) return false;
        month = dialog.Month();
        choice = dialog.Choice();
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowPromtImp]") + e.what());
        return false;
    }
}

}  // namespace withholdview::import
