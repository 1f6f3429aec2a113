/*
 * Walks a user through resetting a forgotten local password on a stack of pages. Showing the
 * dialog starts a short timer that reads the recorded persons and decides how identity is proved:
 * by rows compared with those persons, or by the real-name account when there are none. The next
 * button acts on whichever page is current, and a page gives way to the following one only after
 * its check passes. Loading also switches the company context and overwrites the current company's
 * KJYWRID, which is why the dialog is run through a wrapper that puts the old key back.
 */
#include "shellview/company/f_frmResetPassword.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "rtl/Text.h"
#include "shellview/company/EntryControls.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::company {

namespace {

// Only persons of companies whose YXBZ equals the bound value, 1 here, are read. A person recorded
// solely under another company therefore cannot be used as proof.
constexpr const char* PersonsSQL =
    "select XM,ZZHM,ZZLX from NSRJCXXZB where KJYWRID in "
    "(select KJYWRID from KJYWRXXB where YXBZ = :YXBZ)";
constexpr const char* CompanySQL =
    " select KJYWRID,KJYWRBM from KJYWRXXB where YXBZ = :YXBZ limit 0,1 ";

QLabel* Text(const QString& text, QWidget* parent, int pixels = 14) {
    auto* label = new QLabel(text, parent);
    label->setFont(EntryFont(pixels));
    label->setStyleSheet(QStringLiteral("color:#333333;"));
    return label;
}

}  // namespace

// Each row takes the first unused person equal in kind, name and number. Since all three must be
// equal, candidates for a row are interchangeable and taking the first cannot spoil a later row.
// With one 张伟 recorded and entered twice, row 0 marks him used, row 1 finds nobody and the result
// is 1. Marks set before a failure stay until the next call clears them.
int CheckResetRows(std::vector<TResetPerson>& persons, const std::vector<TResetRow>& rows,
                   std::string& message) {
    for (TResetPerson& person : persons) person.Used = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TResetRow& row = rows[i];
        if (row.XM.empty() || row.KindCode == 0 || row.ZZHM.empty()) {
            message = TextRowMissing;
            return static_cast<int>(i);
        }
        bool found = false;
        for (TResetPerson& person : persons) {
            if (person.Used || person.ZZLX != row.KindCode || person.XM != row.XM ||
                person.ZZHM != row.ZZHM)
                continue;
            // Without this mark one known person could fill all three rows.
            person.Used = true;
            found = true;
            break;
        }
        if (!found) {
            message = "姓名：" + row.XM + " 证照类型：" + row.KindName + " 证照号码：" + row.ZZHM +
                      "\n\r" + "在系统中不存在，请重新输入！";
            return static_cast<int>(i);
        }
    }
    message.clear();
    return -1;
}

// Creates all pages and buttons at once but reads no data. QStackedWidget makes the first page
// added the current one, so tsStep1 has to be added first: showEvent loads only while that page is
// current.
TfrmResetPassword::TfrmResetPassword(TCompanyEnv env, QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent), FEnv(std::move(env)) {
    setObjectName(QStringLiteral("frmResetPassword"));
    SetTitle(QStringLiteral("找回登录密码"));
    resize(780, 400);
    auto* root = new QVBoxLayout(pnlBody);
    root->setContentsMargins(30, 16, 30, 8);
    pgcMain = new QStackedWidget(pnlBody);
    root->addWidget(pgcMain);

    // Identity by recorded persons.
    tsStep1 = new QWidget(pgcMain);
    tsStep1->setObjectName(QStringLiteral("tsStep1"));
    auto* step1 = new QVBoxLayout(tsStep1);
    step1->addWidget(
        Text(QStringLiteral("请先输入当前系统中已存在的人员信息，以完成身份验证："), tsStep1));
    // All three rows are always created; tmrLoadDataTimer later hides those beyond the number of
    // recorded persons.
    for (int i = 0; i < MaxResetRows; ++i) {
        const QString n = QString::number(i + 1);
        pnlNsr[i] = new QWidget(tsStep1);
        pnlNsr[i]->setObjectName("pnlNsr" + n);
        auto* row = new QHBoxLayout(pnlNsr[i]);
        row->setContentsMargins(0, 4, 0, 4);
        row->addWidget(Text(QStringLiteral("姓名："), pnlNsr[i]));
        edtXM[i] = EntryEdit(pnlNsr[i], "edtXM" + n, 60);
        edtXM[i]->setFixedWidth(96);
        row->addWidget(edtXM[i]);
        row->addWidget(Text(QStringLiteral("证照类型："), pnlNsr[i]));
        cboZZLX[i] = new viewlib::TUlvComboBox(pnlNsr[i]);
        cboZZLX[i]->setObjectName("cboZZLX" + n);
        cboZZLX[i]->setFont(EntryFont(13));
        cboZZLX[i]->setFixedSize(140, 32);
        row->addWidget(cboZZLX[i]);
        row->addWidget(Text(QStringLiteral("证照号码："), pnlNsr[i]));
        edtZZHM[i] = EntryEdit(pnlNsr[i], "edtZZHM" + n, 40);
        row->addWidget(edtZZHM[i], 1);
        step1->addWidget(pnlNsr[i]);
    }
    step1->addStretch(1);
    pgcMain->addWidget(tsStep1);

    // Identity by the real-name account, when no person is recorded.
    tsIdentity = new QWidget(pgcMain);
    tsIdentity->setObjectName(QStringLiteral("tsIdentity"));
    auto* identity = new QGridLayout(tsIdentity);
    identity->addWidget(
        Text(QStringLiteral("系统中尚无人员信息，请输入实名账号及密码完成身份验证："), tsIdentity),
        0, 0, 1, 2);
    identity->addWidget(Text(QStringLiteral("实名账号："), tsIdentity), 1, 0);
    edtAccount = EntryEdit(tsIdentity, QStringLiteral("edtAccount"), 60);
    identity->addWidget(edtAccount, 1, 1);
    identity->addWidget(Text(QStringLiteral("登录密码："), tsIdentity), 2, 0);
    edtAccountPassword = EntryEdit(tsIdentity, QStringLiteral("edtAccountPassword"), 15);
    edtAccountPassword->setEchoMode(QLineEdit::Password);
    identity->addWidget(edtAccountPassword, 2, 1);
    identity->setRowStretch(3, 1);
    pgcMain->addWidget(tsIdentity);

    // The new password.
    tsStep2 = new QWidget(pgcMain);
    tsStep2->setObjectName(QStringLiteral("tsStep2"));
    auto* step2 = new QGridLayout(tsStep2);
    lblXMM = Text(QStringLiteral("请输入登录密码："), tsStep2);
    step2->addWidget(lblXMM, 0, 0);
    edtXMM = EntryEdit(tsStep2, QStringLiteral("edtXMM"), 20);
    edtXMM->setEchoMode(QLineEdit::Password);
    step2->addWidget(edtXMM, 0, 1);
    const QString rule = QStringLiteral("（密码8-20位，由字母、数字和符号中的至少两种组成。）");
    step2->addWidget(Text(rule, tsStep2, 12), 1, 1);
    step2->addWidget(Text(QStringLiteral("请确认登录密码："), tsStep2), 2, 0);
    edtQRMM = EntryEdit(tsStep2, QStringLiteral("edtQRMM"), 20);
    edtQRMM->setEchoMode(QLineEdit::Password);
    step2->addWidget(edtQRMM, 2, 1);
    step2->addWidget(Text(rule, tsStep2, 12), 3, 1);
    step2->setRowStretch(4, 1);
    for (QLineEdit* secret : {static_cast<QLineEdit*>(edtXMM), static_cast<QLineEdit*>(edtQRMM)})
        new TPlaceholder(secret, QString(), true, QColor(0xC8, 0xC8, 0xC9),
                         QColor(0x33, 0x33, 0x33));
    pgcMain->addWidget(tsStep2);

    // Done.
    tsStep3 = new QWidget(pgcMain);
    tsStep3->setObjectName(QStringLiteral("tsStep3"));
    auto* step3 = new QVBoxLayout(tsStep3);
    step3->addStretch(1);
    auto* done = Text(QStringLiteral("新密码设置成功！"), tsStep3, 20);
    done->setAlignment(Qt::AlignCenter);
    step3->addWidget(done);
    auto* again = Text(QStringLiteral("现在您可使用新密码重新登录系统"), tsStep3);
    again->setAlignment(Qt::AlignCenter);
    step3->addWidget(again);
    step3->addStretch(1);
    pgcMain->addWidget(tsStep3);

    QHBoxLayout* bottom = BottomBar(pnl_Bottom);
    btnNext = BarButton(bottom, QStringLiteral("下一步"), "btnNext");
    btnCancle = BarButton(bottom, QStringLiteral("取消"), "btnCancle");
    btnOk = BarButton(bottom, QStringLiteral("确定"), "btnOk");
    // Stays hidden until NextOnPassword has saved the password, as it closes the dialog with an
    // accepted result.
    btnOk->hide();
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnCancle, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { accept(); });

    // A single shot started from showEvent: the queries run from the event loop after the show
    // event has been handled, not inside it.
    tmrLoadData = new QTimer(this);
    tmrLoadData->setInterval(5);
    tmrLoadData->setSingleShot(true);
    connect(tmrLoadData, &QTimer::timeout, this, [this] { tmrLoadDataTimer(); });
}

// Loads only while the first page is current and no person has been read. Showing the dialog again
// after a successful load thus keeps the entered rows, while a failed person query, which leaves
// the list empty on the first page, is tried again.
void TfrmResetPassword::showEvent(QShowEvent* event) {
    viewlib::Tfrm_CustomedDlg::showEvent(event);
    if (pgcMain->currentWidget() != tsStep1 || !FPersons.empty()) return;
    btnOk->hide();
    tmrLoadData->start();
}

// Entry 0 is the prompt, so real kinds start at index 1; NextOnIdentityRows relies on this.
// Clearing first keeps a repeated load from doubling the list.
void TfrmResetPassword::FillKinds(int row) {
    cboZZLX[row]->clear();
    cboZZLX[row]->addItem(QString::fromUtf8(TextChooseKind));
    for (const std::string& name : FEnv.KindNames())
        cboZZLX[row]->addItem(QString::fromStdString(name));
    cboZZLX[row]->setCurrentIndex(0);
}

// Takes one valid company, switches the context to its KJYWRBM and writes its KJYWRID into the
// current company. False means the query failed, which is reported, or there was no row, which is
// silent; the caller then leaves the identity rows unprepared.
bool TfrmResetPassword::LoadCompany() {
    auto query = FEnv.MainDB()->NewQuery();
    query->SetSQL(CompanySQL);
    query->SetParam("YXBZ", 1);
    if (!query->Open()) {
        ShowText(FEnv, "查询扣缴义务人信息失败。");
        FEnv.Log(std::string("SQL:") + CompanySQL);
        FEnv.LogError("[TfrmResetPassword.tmrLoadDataTimer]" + query->GetLastError());
        return false;
    }
    if (query->Eof()) return false;
    auto record = query->GetRecord();
    const std::string kjywrbm = record->FieldByName("KJYWRBM")->AsString();
    FEnv.SwitchCompanyContext(kjywrbm, "UseCache=0");
    // Asked for after the switch, so the key goes to the company that is current by then.
    if (auto company = FEnv.CurrentCompany())
        company->SetKJYWRID(record->FieldByName("KJYWRID")->AsInteger());
    return true;
}

void TfrmResetPassword::tmrLoadDataTimer() {
    // When the method is called directly, this cancels a load still waiting in the timer, so the
    // data is not read twice.
    tmrLoadData->stop();
    FEnv.SplashStatus("正在加载数据");
    try {
        // A repeated load starts afresh instead of appending the same persons, which would let one
        // person be used twice.
        FPersons.clear();
        auto query = FEnv.MainDB()->NewQuery();
        query->SetSQL(PersonsSQL);
        query->SetParam("YXBZ", 1);
        if (!query->Open()) {
            ShowText(FEnv, "查询纳税人信息失败。");
            FEnv.Log(std::string("SQL:") + PersonsSQL);
            FEnv.LogError("[TfrmResetPassword.tmrLoadDataTimer]" + query->GetLastError());
        } else {
            for (; !query->Eof() && FPersons.size() < MaxResetPersons; query->Next()) {
                auto record = query->GetRecord();
                TResetPerson person;
                person.XM = record->FieldByName("XM")->AsString();
                person.ZZHM = record->FieldByName("ZZHM")->AsString();
                person.ZZLX = record->FieldByName("ZZLX")->AsInteger();
                FPersons.push_back(std::move(person));
            }
            if (FPersons.empty()) {
                // Nothing recorded to prove with: the real-name account stands in.
                pgcMain->setCurrentWidget(tsIdentity);
            } else if (LoadCompany()) {
                // One row per person, at most three: one person gives 1 row, five give 3. The
                // explicit size_t lets std::min compare the vector's size with the int constant.
                const int rows = static_cast<int>(std::min<size_t>(FPersons.size(), MaxResetRows));
                for (int i = 0; i < MaxResetRows; ++i) {
                    pnlNsr[i]->setVisible(i < rows);
                    if (i < rows) FillKinds(i);
                }
            }
        }
    } catch (const std::exception& e) {
        // Caught inside the slot because Qt does not support exceptions thrown through its signal
        // delivery. It also lets the splash status be ended below.
        FEnv.LogError(std::string("[TfrmResetPassword.tmrLoadDataTimer]") + e.what());
    }
    FEnv.StopSplashStatus();
}

void TfrmResetPassword::btnNextClick() {
    if (pgcMain->currentWidget() == tsStep1)
        NextOnIdentityRows();
    else if (pgcMain->currentWidget() == tsIdentity)
        NextOnAccount();
    else if (pgcMain->currentWidget() == tsStep2)
        NextOnPassword();
}

void TfrmResetPassword::NextOnIdentityRows() {
    std::vector<TResetRow> rows;
    for (int i = 0; i < MaxResetRows; ++i) {
        // Uses isHidden rather than isVisible: isVisible is also false while the dialog itself is
        // not shown, which would skip every row.
        if (pnlNsr[i]->isHidden()) continue;
        TResetRow row;
        row.XM = edtXM[i]->text().trimmed().toStdString();
        row.ZZHM = edtZZHM[i]->text().trimmed().toStdString();
        // Index 0 is the prompt and -1 an empty list. Both leave KindCode at 0, which
        // CheckResetRows reports as a missing entry.
        if (cboZZLX[i]->currentIndex() > 0) {
            row.KindName = cboZZLX[i]->currentText().toStdString();
            row.KindCode = FEnv.KindCode(row.KindName);
        }
        rows.push_back(std::move(row));
    }
    std::string message;
    if (CheckResetRows(FPersons, rows, message) >= 0) {
        ShowText(FEnv, message);
        return;
    }
    pgcMain->setCurrentWidget(tsStep2);
}

// Proves identity through the identity service. A result other than 0 shows the service's own
// message and stays on this page for another try; 0 opens the same password page as the identity
// rows do.
void TfrmResetPassword::NextOnAccount() {
    auto identity = FEnv.Identity();
    if (!identity) return;
    auto param = identity->NewStaticIdentity();
    param->SetLoginID(edtAccount->text().trimmed().toStdString());
    param->SetPassword(edtAccountPassword->text().trimmed().toStdString());
    rtl::Ref<svclib::IProgressView> progress;
    if (auto ui = FEnv.UI()) progress = ui->GetProgressView();
    if (identity->StaticIdentify(param.Get(), progress.Get()) != 0) {
        ShowText(FEnv, identity->GetErrorInfo()->GetErrorMsg());
        return;
    }
    pgcMain->setCurrentWidget(tsStep2);
}

void TfrmResetPassword::NextOnPassword() {
    auto op = FEnv.Operator();
    if (!op) return;
    std::string message;
    const int check = CheckNewPasswords(edtXMM->text().toStdString(), edtQRMM->text().toStdString(),
                                        *op, message);
    if (check != 0) {
        ShowText(FEnv, message);
        // Code 1 (both empty) and code 2 (different) return the cursor to the first field; code 3,
        // a broken password rule, leaves the focus where it was.
        if (check != 3) edtXMM->setFocus();
        return;
    }
    // Trimmed like the checked value: " abcd1234 " passes against "abcd1234", so saving the outer
    // blanks would store a password other than the one confirmed.
    if (op->SavePassword(rtl::Trim(edtXMM->text().toStdString())) != 0) {
        ShowText(FEnv, "密码保存失败。");
        FEnv.LogError(" Tfrm_LogPwdMgr.btnSaveClick:" + op->GetLastError()->GetErrorMsg());
        return;
    }
    // The password is already stored, so cancelling no longer makes sense; the remaining button
    // just closes the dialog.
    btnNext->hide();
    btnCancle->hide();
    btnOk->show();
    pgcMain->setCurrentWidget(tsStep3);
}

// Holds on to the company object and its key before the dialog can change them. With key 7 at the
// start and 3 written by the load, the object ends with 7 again. The restoring line stands after
// the try block, so it also runs when a std::exception was caught.
void ShowResetPassword(QWidget* owner, const TCompanyEnv& env) {
    auto company = env.CurrentCompany ? env.CurrentCompany() : nullptr;
    const int32_t kept = company ? company->GetKJYWRID() : 0;
    try {
        TfrmResetPassword dialog(env, owner);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        env.LogError(std::string("[ShowResetPassword]") + e.what());
    }
    if (company) company->SetKJYWRID(kept);
}

}  // namespace shellview::company
