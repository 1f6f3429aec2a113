/*
 * Builds the wizard pages that follow the registration and connects their widgets to rule objects.
 * A page is laid out in its constructor, filled by LoadInfo and read back by SaveInfo, which
 * passes the raw field texts to the rules and returns their verdict. After a refusal, the clerk
 * and password pages read the Focus value left in the rules and move the keyboard focus there. The
 * tax page only displays values, and event filters handle restricted keys and the password hints.
 */
#include "shellview/registration/f_frameDetails.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>
#include <exception>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "shellview/registration/f_frameBaseInfo.h"

namespace shellview::registration {

namespace {

// The edit is a child of parent, which deletes it; callers keep the plain pointer only for access.
viewlib::TUlvEdit* MakePlacedEdit(QWidget* parent, const char* name, int maxLength,
                                  QRect geometry) {
    auto* edit = new viewlib::TUlvEdit(parent);
    edit->setObjectName(name);
    edit->SetMaxTextLength(maxLength);
    edit->setGeometry(geometry);
    return edit;
}

// Accepts null and leaves a disabled widget alone, so callers need no test of their own.
void FocusIf(QWidget* w) {
    if (w && w->isEnabled()) w->setFocus();
}

}  // namespace

// --- tax information

TframeTaxInfo::TframeTaxInfo(IRegisteEnv& env, QWidget* parent) : TFrameRegBase(env, parent) {
    setObjectName("TframeTaxInfo");
    resize(RegPageWidth, RegPageHeight);
    MakeLabel(this, "系统已经自动从税局同步了办税基础数据，需关注的信息如下：",
              QRect(100, 10, 660, 28), Qt::AlignLeft | Qt::AlignVCenter);
    pgcInfo = new QTabWidget(this);
    pgcInfo->setObjectName("pgcInfo");
    pgcInfo->setGeometry(100, 44, 660, 240);
    auto* tab = new QWidget;
    tab->setObjectName("tsGJJ");
    pgcInfo->addTab(tab, "公积金减除上限");
    const int captionX = 40, valueX = 240, w = 200;
    // Hands back caption and value together because the fund row must hide both; the other rows
    // keep only the value label.
    auto row = [&](const char* caption, const char* name, int y, bool amount = false) {
        auto* c = MakeLabel(tab, caption, QRect(captionX, y, 190, 26));
        // Amounts right-aligned in their column, texts from the left.
        auto* v = MakeLabel(tab, "0.00", QRect(valueX, y, amount ? 120 : w, 26),
                            (amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        v->setObjectName(name);
        return std::pair{c, v};
    };
    lblSZD = row("所在地：", "lblSZD", 14).second;
    lblYXQQ = row("有效期起：", "lblYXQQ", 48).second;
    lblYXQZ = row("有效期止：", "lblYXQZ", 82).second;
    lblNPJGZ = row("年平均工资：", "lblNPJGZ", 116, true).second;
    lblYPJGZ = row("月平均工资：", "lblYPJGZ", 150, true).second;
    auto fund = row("月公积金减除上限：", "lblYGJJJCSX", 184, true);
    lblYGJJJCSXCaption = fund.first;
    lblYGJJJCSX = fund.second;
    // The dash replaces the amount-style default of the text rows. It stays visible when the
    // dictionary cannot be read, and for the end date also when there is none.
    lblSZD->setText("-");
    lblYXQQ->setText("-");
    lblYXQZ->setText("-");
}

void TframeTaxInfo::LoadInfo() {
    TFrameRegBase::LoadInfo();
    // The page never stops the wizard: a dictionary that cannot be read leaves the labels.
    try {
        // All values are fetched before the first label is touched, so an exception here leaves
        // the whole page as it was rather than half filled.
        const TTaxInfoShown shown = TaxInfoShown(FEnv);
        lblSZD->setText(Qs(shown.RegionName));
        lblNPJGZ->setText(Qs(shown.AnnualWage));
        lblYPJGZ->setText(Qs(shown.MonthlyWage));
        if (shown.ShowFundLimit) lblYGJJJCSX->setText(Qs(shown.FundLimit));
        // Set on every load in both directions, so a row hidden by one load can come back with the
        // next.
        lblYGJJJCSX->setVisible(shown.ShowFundLimit);
        lblYGJJJCSXCaption->setVisible(shown.ShowFundLimit);
        lblYXQQ->setText(Qs(shown.ValidFrom));
        // Without an end date the label keeps its earlier text, which is the dash on a page loaded
        // for the first time.
        if (shown.ValidTo) lblYXQZ->setText(Qs(*shown.ValidTo));
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[TframeTaxInfo.LoadInfo]") + e.what());
    }
}

// --- tax clerk

bool ClerkKeyAllowed(int key, Qt::KeyboardModifiers modifiers, bool phone) {
    // Qt numbers these keys consecutively and gives the keypad digits the same codes, so one range
    // covers both.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return true;
    if (phone && key == Qt::Key_Minus) return true;
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    // Of the Ctrl shortcuts with letters only copy and paste pass; Ctrl+A or Ctrl+X falls through
    // to the final test and is refused.
    if ((modifiers & Qt::ControlModifier) && (key == Qt::Key_C || key == Qt::Key_V)) return true;
    // Moving the caret and the focus is no typing.
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
           key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
           key == Qt::Key_Delete || key == Qt::Key_Control || key == Qt::Key_Shift;
}

TframeTaxorCollect::TframeTaxorCollect(IRegisteEnv& env, QWidget* parent)
    : TFrameRegBase(env, parent), FRules(env) {
    setObjectName("TframeTaxorCollect");
    resize(RegPageWidth, RegPageHeight);
    const int lx = 150, ex = 330, ew = 320;
    MakeRequiredLabel(this, "姓名：", QRect(lx, 20, 170, 28));
    edt_XM = MakePlacedEdit(this, "edt_XM", 20, QRect(ex, 20, ew, 28));
    MakeRequiredLabel(this, "手机：", QRect(lx, 64, 170, 28));
    edt_SJ = MakePlacedEdit(this, "edt_SJ", 11, QRect(ex, 64, ew, 28));
    MakeLabel(this, "固定电话：", QRect(lx, 108, 170, 28));
    edt_GDDH = MakePlacedEdit(this, "edt_GDDH", 30, QRect(ex, 108, ew, 28));
    MakeRequiredLabel(this, "岗位：", QRect(lx, 152, 170, 28));
    cbb_GW = new viewlib::TUlvComboBox(this);
    cbb_GW->setObjectName("cbb_GW");
    cbb_GW->setGeometry(ex, 152, ew, 28);
    MakeLabel(this, "联系地址：", QRect(lx, 196, 170, 28));
    edt_LXDZ = MakePlacedEdit(this, "edt_LXDZ", 200, QRect(ex, 196, ew, 28));
    // Only the two number edits are filtered; name and address take any key.
    edt_SJ->installEventFilter(this);
    edt_GDDH->installEventFilter(this);
}

// Returning true consumes the key press before the edit sees it. The last argument depends on the
// edit: "-" is kept in edt_GDDH and dropped in edt_SJ. All other events go on to the base class.
bool TframeTaxorCollect::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == edt_SJ || watched == edt_GDDH)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key outside the set is dropped.
        if (!ClerkKeyAllowed(key->key(), key->modifiers(), watched == edt_GDDH)) return true;
    }
    return TFrameRegBase::eventFilter(watched, event);
}

void TframeTaxorCollect::LoadInfo() {
    TFrameRegBase::LoadInfo();
    cbb_GW->SetItemsText(Qs(FRules.PostNames()));
    // Preselects the first post, so the user need not choose one; the count test skips this when
    // the rules deliver no names.
    if (cbb_GW->count() > 0) cbb_GW->setCurrentIndex(0);
}

bool TframeTaxorCollect::SaveInfo() {
    // Filled by position: name, mobile, fixed phone, post, address. They are all strings, so a
    // changed member order in TClerkInput would still compile and mix up the fields.
    TClerkInput in{Ss(edt_XM->text()), Ss(edt_SJ->text()), Ss(edt_GDDH->text()),
                   Ss(cbb_GW->currentText()), Ss(edt_LXDZ->text())};
    if (FRules.SaveInfo(in)) return true;
    // Focus was set by the SaveInfo call just above. None means that no edit is to blame, for
    // example when the service refuses the save itself, and the focus then stays where it is.
    switch (FRules.Focus) {
        case TClerkField::Name:
            FocusIf(edt_XM);
            break;
        case TClerkField::Mobile:
            FocusIf(edt_SJ);
            break;
        case TClerkField::Post:
            FocusIf(cbb_GW);
            break;
        case TClerkField::None:
            break;
    }
    return false;
}

// --- login password

TframePWDSet::TframePWDSet(IRegisteEnv& env, QWidget* parent)
    : TFrameRegBase(env, parent), FRules(env) {
    setObjectName("TframePWDSet");
    resize(RegPageWidth, RegPageHeight);
    chkQDDLMM = new viewlib::TUlvCheckBox(this);
    chkQDDLMM->setObjectName("chkQDDLMM");
    chkQDDLMM->setText("启用登录密码");
    chkQDDLMM->setGeometry(330, 30, 200, 28);
    MakeLabel(this, "登录密码：", QRect(150, 80, 170, 28));
    edt_PassWord = MakePlacedEdit(this, "edt_PassWord", 20, QRect(330, 80, 320, 28));
    MakeLabel(this, "确认登录密码：", QRect(150, 124, 170, 28));
    edt_QRPassWord = MakePlacedEdit(this, "edt_QRPassWord", 20, QRect(330, 124, 320, 28));
    // Qt runs the filter installed last first, so the clipboard guard sees an event before the
    // page does. It returns false, which lets the page's own filter still receive the focus
    // changes. The guard is a child of its edit and is deleted with it.
    for (auto* e : {edt_PassWord, edt_QRPassWord}) {
        e->setEchoMode(QLineEdit::Password);
        e->installEventFilter(this);
        new TClipboardGuard(e, env);
    }
    // The hint sits in separate edits on the same rectangles, because text placed in the password
    // edits would be masked by their echo mode and could be read back as a password.
    edt_Pwd_View = MakePlacedEdit(this, "edt_Pwd_View", 0, edt_PassWord->geometry());
    edt_QRPwd_View = MakePlacedEdit(this, "edt_QRPwd_View", 0, edt_QRPassWord->geometry());
    for (auto* v : {edt_Pwd_View, edt_QRPwd_View}) {
        v->setText(TextPasswordRule);
        // With the caret at the start, a rule text wider than the edit shows its beginning instead
        // of its end.
        v->setCursorPosition(0);
        v->setStyleSheet("color: rgb(160,160,160); font-size: 12px;");
        v->installEventFilter(this);
        v->raise();
    }
    chkQDDLMM->OnClick = [this] { chkQDDLMMClick(); };
}

void TframePWDSet::LoadInfo() {
    TFrameRegBase::LoadInfo();
    chkQDDLMM->SetChecked(true);
}

// Brings edits and hints in line with the box. Switching off disables the edits but keeps what was
// typed, so switching on again shows a hint only over an edit that is blank after trimming. The
// message appears on switching off only.
void TframePWDSet::chkQDDLMMClick() {
    const bool on = chkQDDLMM->isChecked();
    for (auto* e : {edt_PassWord, edt_QRPassWord}) {
        e->setEnabled(on);
        e->setStyleSheet(on ? "background: white;" : "background: rgb(240,240,240);");
    }
    edt_Pwd_View->setVisible(on && edt_PassWord->text().trimmed().isEmpty());
    edt_QRPwd_View->setVisible(on && edt_QRPassWord->text().trimmed().isEmpty());
    if (!on) FEnv.ShowMessage(TextPasswordOff);
}

// Swaps hint and password edit as the focus moves: entering a hint uncovers the edit, and leaving
// a blank edit covers it again. It only observes, so every event still reaches the base class.
bool TframePWDSet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Entering an overlay hands the focus to its password edit.
        if (watched == edt_Pwd_View || watched == edt_QRPwd_View) {
            auto* overlay = static_cast<QWidget*>(watched);
            // Hidden before the focus is set: Qt moves the focus on by itself when a focused
            // widget is hidden, and the explicit setFocus must have the last word.
            overlay->hide();
            (watched == edt_Pwd_View ? edt_PassWord : edt_QRPassWord)->setFocus();
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == edt_PassWord || watched == edt_QRPassWord) {
            auto* edit = static_cast<viewlib::TUlvEdit*>(watched);
            auto* overlay = edit == edt_PassWord ? edt_Pwd_View : edt_QRPwd_View;
            // The position is taken anew each time, so the hint still covers its edit if the edit
            // has been moved since construction.
            overlay->setGeometry(edit->geometry());
            // Blanks alone count as empty. The enabled test keeps the hint away from edits that
            // the box has switched off.
            if (edit->text().trimmed().isEmpty() && edit->isEnabled()) {
                overlay->show();
                overlay->raise();
            }
        }
    }
    return TFrameRegBase::eventFilter(watched, event);
}

bool TframePWDSet::SaveInfo() {
    // The texts go over untrimmed, so "abc12345" and "abc12345 " are reported as different.
    if (FRules.SaveInfo(chkQDDLMM->isChecked(), Ss(edt_PassWord->text()),
                        Ss(edt_QRPassWord->text())))
        return true;
    if (FRules.Focus == TPasswordField::Password) FocusIf(edt_PassWord);
    if (FRules.Focus == TPasswordField::Confirm) FocusIf(edt_QRPassWord);
    return false;
}

// --- backup

TframeDBBackup::TframeDBBackup(IRegisteEnv& env, QWidget* parent)
    : TFrameRegBase(env, parent), FRules(env) {
    setObjectName("TframeDBBackup");
    resize(RegPageWidth, RegPageHeight);
    auto* intro =
        MakeLabel(this,
                  "为了您的数据安全，建议您先进行数据自动备份设置，初始化完成后，您可在[系统"
                  "设置-系统管理-备份恢复]中修改：",
                  QRect(100, 6, 660, 44), Qt::AlignLeft | Qt::AlignVCenter);
    intro->setWordWrap(true);
    chkAutoBackup = new viewlib::TUlvCheckBox(this);
    chkAutoBackup->setObjectName("chkAutoBackup");
    chkAutoBackup->setText("启动自动备份");
    chkAutoBackup->setGeometry(130, 58, 200, 28);
    // Backup and clean-up start ticked here, while the reminder box is left to LoadInfo.
    chkAutoBackup->setChecked(true);
    chkBackupTip = new viewlib::TUlvCheckBox(this);
    chkBackupTip->setObjectName("chkBackupTip");
    chkBackupTip->setText("自动备份前提醒");
    chkBackupTip->setGeometry(130, 94, 200, 28);
    chkAutoDel = new viewlib::TUlvCheckBox(this);
    chkAutoDel->setObjectName("chkAutoDel");
    chkAutoDel->setText("自动备份只保留最后                   份数据");
    chkAutoDel->setGeometry(130, 130, 360, 28);
    chkAutoDel->setChecked(true);
    // The count sits in the gap of the caption.
    edtNum = new QSpinBox(this);
    edtNum->setObjectName("edtNum");
    edtNum->setRange(0, 100);
    edtNum->setValue(10);
    {
        // Measured, so that the box fills the blanks of the caption and no character.
        const QFontMetrics m(chkAutoDel->font());
        const QString caption = chkAutoDel->text();
        // The first blank marks the start of the gap, here after nine characters, and the count
        // takes every blank in the caption. The caption may therefore hold no blanks outside the
        // gap, or the box would be placed or sized wrongly.
        const int head = m.horizontalAdvance(caption.left(caption.indexOf(' ')));
        const int gap = m.horizontalAdvance(QString(caption.count(' '), ' '));
        const int textLeft = chkAutoDel->x() + chkAutoDel->IconSpace + chkAutoDel->ThumbWidth;
        // Two pixels stay free on each side, and 44 is the least width: a gap of 80 gives a box of
        // 76, a gap of 40 gives 44 instead of 36.
        edtNum->setGeometry(textLeft + head + 2, 131, std::max(44, gap - 4), 26);
    }
    MakeLabel(this, "备份路径：", QRect(100, 170, 110, 28));
    edt_Path = MakePlacedEdit(this, "edt_Path", 0, QRect(210, 170, 440, 28));
    // The path cannot be typed; it changes only through LoadInfo and the folder button.
    edt_Path->setEnabled(false);
    btnLeft = new QPushButton("选择", this);
    btnLeft->setObjectName("btnLeft");
    btnLeft->setGeometry(660, 170, 70, 28);
    QObject::connect(btnLeft, &QPushButton::clicked, this, [this] { btnLeftClick(); });
    auto* tip = MakeLabel(this,
                          "提示：自动备份时，备份的是全部系统的数据库。 "
                          "当自动备份路径与手工备份路径一样时，自动备份功能也会自动清理手工备份出来"
                          "的全系统备份文件。",
                          QRect(100, 210, 660, 50), Qt::AlignLeft | Qt::AlignTop);
    tip->setWordWrap(true);
    tip->setStyleSheet("color: #888888;");
}

void TframeDBBackup::LoadInfo() {
    TFrameRegBase::LoadInfo();
    // Only ticks the box; when the rules answer false, the box keeps its present state.
    if (FRules.DefaultBackupTip()) chkBackupTip->setChecked(true);
    edt_Path->setText(Qs(FRules.DefaultPath()));
}

// An empty answer keeps the old path, and testing it first matters because back() on an empty
// string is undefined. Otherwise the path ends in one added slash: "/data/x" becomes "/data/x/",
// while "/" stays as it is.
void TframeDBBackup::btnLeftClick() {
    const std::string folder = FEnv.SelectFolder("选择目录", Ss(edt_Path->text()));
    if (!folder.empty()) edt_Path->setText(Qs(folder) + (folder.back() == '/' ? "" : "/"));
}

// The count travels as the spin box's text, "10" if untouched. A refusal only keeps the page open,
// since these rules name no field to focus.
bool TframeDBBackup::SaveInfo() {
    TBackupInput in;
    in.AutoBackup = chkAutoBackup->isChecked();
    in.BackupTip = chkBackupTip->isChecked();
    in.AutoDel = chkAutoDel->isChecked();
    in.Path = Ss(edt_Path->text());
    in.Count = Ss(edtNum->text());
    return FRules.SaveInfo(in);
}

}  // namespace shellview::registration
