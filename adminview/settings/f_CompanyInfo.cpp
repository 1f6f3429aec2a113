/*
 * Implements two pages over shared parts. The payment mode page leaves its controls and rules to
 * TPayModeSheet and adds the voucher test and the show hook. The company page builds a grid of
 * mostly read-only fields, fills it from the current company at the first showing, and hands the
 * email, the listed choice and the capital to the rules on save.
 */
#include "adminview/settings/f_CompanyInfo.h"

#include <QGridLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/PageParts.h"

namespace adminview::settings {

// --- payment mode

Tfrm_PayTaxModelSet::Tfrm_PayTaxModelSet(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomForm(owner), TPayModeSheet(env, *this, *ModuleToolbar, true) {
    // Replaces the rule's test only when the environment supplies one; otherwise FRules keeps what
    // it already had.
    if (env.PrintedUnpaidVoucher) FRules.HasPrintedUnpaidVoucher = env.PrintedUnpaidVoucher;
}

void Tfrm_PayTaxModelSet::showEvent(QShowEvent* e) {
    Tfrm_DUDICustomForm::showEvent(e);
    // Runs at every showing, unlike the company page, which loads once.
    FormShow();
}

// --- company information

Tfrm_CompanyInfo::Tfrm_CompanyInfo(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomForm(owner), FEnv(env), FRules(env) {
    setObjectName(QStringLiteral("Tfrm_CompanyInfo"));
    shellview::settings::SetPageFont(*this);
    btnSave = shellview::settings::AddSaveButton(*ModuleToolbar);
    QWidget* sheet = shellview::settings::AddConfigTab(*this, *ModuleToolbar,
                                                       QStringLiteral("基本信息"), pgInfo);
    pgInfo->setObjectName(QStringLiteral("pgInfo"));
    pgInfo->setFixedHeight(560);
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(30, 16, 30, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    int row = 0;
    // Adds one caption, edit and optional trailing text in the current row, then moves the shared
    // row counter on. The order of the calls is therefore the order on screen.
    auto place = [&](QLineEdit* edit, const char* name, const char* caption, bool readOnly,
                     const char* after) {
        auto* label = new QLabel(QString::fromUtf8(caption), sheet);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(readOnly);
        edit->setFixedWidth(360);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (after) grid->addWidget(new QLabel(QString::fromUtf8(after), sheet), row, 2);
        ++row;
    };
    // The texts are the views' one-line box, which refuses a paste of several lines; the
    // capital keeps its digit validator.
    auto field = [&](const char* name, const char* caption, bool readOnly = true,
                     const char* after = nullptr) {
        auto* edit = new viewlib::TUlvEdit(sheet);
        place(edit, name, caption, readOnly, after);
        return edit;
    };
    edtKJYWRBM = field("edtKJYWRBM", "纳税人识别号：");
    edtKJYWRMC = field("edtKJYWRMC", "单位名称：");
    edtZGSWJG = field("edtZGSWJG", "主管税务机关：");
    edtCWFZR = field("edtCWFZR", "财务负责人：");
    edtFDDBR = field("edtFDDBR", "法定代表人：", true, "（或单位负责人）");
    edtTrade = field("edtTrade", "行业：");
    edtForm = field("edtForm", "企业类型：");
    edtAddr = field("edtAddr", "地址：");
    edtPostCode = field("edtPostCode", "邮政编码：");
    edtTelphone = field("edtTelphone", "联系电话：");
    viewlib::TUlvEdit* email = field("edtEmail", "电子邮箱：", false);
    email->SetMaxTextLength(30);
    edtEmail = email;
    auto* listed = new QLabel(QStringLiteral("上市公司："), sheet);
    listed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbbIsListed = new viewlib::TUlvComboBox(sheet);
    cbbIsListed->setObjectName(QStringLiteral("cbbIsListed"));
    cbbIsListed->setFixedWidth(360);
    grid->addWidget(listed, row, 0);
    // The counter moves on only after the box is placed, so the box shares its caption's row.
    grid->addWidget(cbbIsListed, row++, 1);
    edtTotalCapitalStock = new QLineEdit(sheet);
    place(edtTotalCapitalStock, "edtTotalCapitalStock", "公司股本总额：", false, "元");
    edtTotalCapitalStock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits with at most two decimals; the rules compare the text as typed.
    auto* amount = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,15}(\\.[0-9]{0,2})?")), edtTotalCapitalStock);
    edtTotalCapitalStock->setValidator(amount);
    grid->setColumnStretch(3, 1);
    // After thirteen rows, 0 to 12, the counter is 13; that empty row takes the spare height and
    // keeps the fields together at the top.
    grid->setRowStretch(row, 1);

    connect(btnSave, &QToolButton::clicked, this, [this] {
        shellview::settings::RunHandler(FEnv, "Tfrm_CompanyInfo.btnSaveClick",
                                        [this] { btnSaveClick(); });
    });
}

void Tfrm_CompanyInfo::showEvent(QShowEvent* e) {
    Tfrm_DUDICustomForm::showEvent(e);
    // Loading again at a later showing would overwrite what the user has typed and not yet saved.
    if (FLoaded) return;
    LoadCompany();
    FLoaded = true;
}

// ShowAgent comes from TCompanyFields and fills the edits; without a current company they stay as
// built.
void Tfrm_CompanyInfo::LoadCompany() {
    const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
    if (!agent) return;
    ShowAgent(*agent);
}

void Tfrm_CompanyInfo::btnSaveClick() {
    // The first entry of the box means listed; every other index, including -1 for no selection,
    // is passed as false. The capital goes over as text, not as a number.
    FRules.SaveEarlierFields(edtEmail->text().toStdString(), cbbIsListed->currentIndex() == 0,
                             edtTotalCapitalStock->text().toStdString());
}

}  // namespace adminview::settings
