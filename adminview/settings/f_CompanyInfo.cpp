#include "adminview/settings/f_CompanyInfo.h"

#include <QGridLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/PageParts.h"

namespace adminview::settings {

using namespace shellview::settings;

// --- payment mode

Tfrm_PayTaxModelSet::Tfrm_PayTaxModelSet(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomForm(owner), FEnv(env), FRules(env, true) {
    setObjectName(QStringLiteral("Tfrm_PayTaxModelSet"));
    setWindowTitle(QStringLiteral("缴款模式设置"));
    SetPageFont(*this);
    tbtSave = AddSaveButton(*ModuleToolbar);
    tbtSave->setObjectName(QStringLiteral("tbtSave"));
    QWidget* sheet = AddConfigTab(*this, *ModuleToolbar, QStringLiteral("缴税模式设置"), pgConfig);
    pgConfig->setFixedHeight(360);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(10);
    column->addWidget(new QLabel(QStringLiteral("请选择适合贵单位的缴款方式"), sheet));
    rbSFXY = new QRadioButton(QStringLiteral("三方协议缴款（推荐）"), sheet);
    rbSFXY->setObjectName(QStringLiteral("rbSFXY"));
    rbSFXY->setAutoExclusive(false);
    column->addWidget(rbSFXY);
    pnlSFXY = FramedText(
        "pnlSFXY", "lblSFXY", lblSFXY,
        QStringLiteral(
            "若贵单位已和税局、银行签订了《委托银行代缴税款协议书》，请选择【三方协议缴款】"
            "方式。本模式下完成申报并获取反馈后，请点击【网上缴款】——【税款缴纳】菜单，"
            "查询到需要缴款的记录后，点击【立即缴款】按钮即可完成税款缴纳。"),
        sheet);
    column->addWidget(pnlSFXY);
    rbYHD = new QRadioButton(QStringLiteral("“银行端查询缴税凭证”缴款"), sheet);
    rbYHD->setObjectName(QStringLiteral("rbYHD"));
    rbYHD->setAutoExclusive(false);
    column->addWidget(rbYHD);
    pnlYHD = FramedText(
        "pnlYHD", "lblYHD", lblYHD,
        QStringLiteral(
            "本缴款模式下，完成申报并获取反馈后，请点击【打印缴税凭证】菜单，查询到需要缴款"
            "的记录后，点击【打印银行端查询缴税凭证】按钮打印出缴税凭证，携带该凭证到税局"
            "指定的银行柜台进行税款缴纳。<br><span style='color:#e04a2f'>注意：本缴款模式"
            "下，已打印缴款凭证而未完成缴款前，请不要切换缴款方式，否则将无法完成缴款。"
            "</span>"),
        sheet);
    column->addWidget(pnlYHD);
    column->addStretch(1);
    pnlSFXY->SetBorderWidth(1);
    pnlYHD->SetBorderWidth(1);
    if (env.PrintedUnpaidVoucher) FRules.HasPrintedUnpaidVoucher = env.PrintedUnpaidVoucher;

    connect(tbtSave, &QToolButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_PayTaxModelSet.tbtSaveClick", [this] { tbtSaveClick(); });
    });
    connect(rbSFXY, &QRadioButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_PayTaxModelSet.rbSFXYClick", [this] { rbSFXYClick(); });
    });
    connect(rbYHD, &QRadioButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_PayTaxModelSet.rbYHDClick", [this] { rbYHDClick(); });
    });
}

void Tfrm_PayTaxModelSet::showEvent(QShowEvent* e) {
    Tfrm_DUDICustomForm::showEvent(e);
    FormShow();
}

void Tfrm_PayTaxModelSet::FormShow() {
    if (FLoaded) return;
    Tick(FRules.Load() == PayBySFXY);
    FLoaded = true;
}

void Tfrm_PayTaxModelSet::Tick(bool sfxy) {
    rbSFXY->setChecked(sfxy);
    rbYHD->setChecked(!sfxy);
}

void Tfrm_PayTaxModelSet::rbSFXYClick() {
    Tick(true);
    pnlSFXY->SetBorderColor(QColor(138, 216, 248));
    pnlYHD->SetBorderColor(palette().color(QPalette::HighlightedText));
}

void Tfrm_PayTaxModelSet::rbYHDClick() {
    Tick(false);
    pnlYHD->SetBorderColor(QColor(138, 216, 248));
    pnlSFXY->SetBorderColor(palette().color(QPalette::HighlightedText));
}

void Tfrm_PayTaxModelSet::tbtSaveClick() { FRules.Save(rbSFXY->isChecked()); }

// --- company information

Tfrm_CompanyInfo::Tfrm_CompanyInfo(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomForm(owner), FEnv(env), FRules(env) {
    setObjectName(QStringLiteral("Tfrm_CompanyInfo"));
    SetPageFont(*this);
    btnSave = AddSaveButton(*ModuleToolbar);
    QWidget* sheet = AddConfigTab(*this, *ModuleToolbar, QStringLiteral("基本信息"), pgInfo);
    pgInfo->setObjectName(QStringLiteral("pgInfo"));
    pgInfo->setFixedHeight(560);
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(30, 16, 30, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    int row = 0;
    auto field = [&](const char* name, const char* caption, bool readOnly = true,
                     const char* after = nullptr) {
        auto* label = new QLabel(QString::fromUtf8(caption), sheet);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(sheet);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(readOnly);
        edit->setFixedWidth(360);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (after) grid->addWidget(new QLabel(QString::fromUtf8(after), sheet), row, 2);
        ++row;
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
    edtEmail = field("edtEmail", "电子邮箱：", false);
    edtEmail->setMaxLength(30);
    auto* listed = new QLabel(QStringLiteral("上市公司："), sheet);
    listed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbbIsListed = new viewlib::TUlvComboBox(sheet);
    cbbIsListed->setObjectName(QStringLiteral("cbbIsListed"));
    cbbIsListed->setFixedWidth(360);
    grid->addWidget(listed, row, 0);
    grid->addWidget(cbbIsListed, row++, 1);
    edtTotalCapitalStock = field("edtTotalCapitalStock", "公司股本总额：", false, "元");
    edtTotalCapitalStock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits with at most two decimals; the rules compare the text as typed.
    auto* amount = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,15}(\\.[0-9]{0,2})?")), edtTotalCapitalStock);
    edtTotalCapitalStock->setValidator(amount);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);

    connect(btnSave, &QToolButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_CompanyInfo.btnSaveClick", [this] { btnSaveClick(); });
    });
}

void Tfrm_CompanyInfo::showEvent(QShowEvent* e) {
    Tfrm_DUDICustomForm::showEvent(e);
    if (FLoaded) return;
    LoadCompany();
    FLoaded = true;
}

void Tfrm_CompanyInfo::LoadCompany() {
    const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
    if (!agent) return;
    auto put = [](QLineEdit* edit, const std::string& text) {
        edit->setText(QString::fromStdString(text));
        edit->setCursorPosition(0);
    };
    put(edtKJYWRBM, agent->GetKJYWRBM());
    put(edtKJYWRMC, agent->GetKJYWRMC());
    put(edtZGSWJG, agent->GetZGSWJGMC());
    put(edtCWFZR, agent->GetCWFZR());
    put(edtFDDBR, agent->GetFRDB());
    put(edtTrade, agent->GetHYMC());
    put(edtForm, agent->GetJJLXMC());
    put(edtAddr, agent->GetLXDZ());
    put(edtPostCode, agent->GetYZBM());
    put(edtTelphone, agent->GetLXDH());
    put(edtEmail, agent->GetDZXX());
    put(edtTotalCapitalStock, CapitalText(*agent));
    cbbIsListed->clear();
    cbbIsListed->addItems({QStringLiteral("是"), QStringLiteral("否")});
    cbbIsListed->setCurrentIndex(agent->GetSFSS() ? 0 : 1);
}

void Tfrm_CompanyInfo::btnSaveClick() {
    FRules.SaveEarlierFields(edtEmail->text().toStdString(), cbbIsListed->currentIndex() == 0,
                             edtTotalCapitalStock->text().toStdString());
}

}  // namespace adminview::settings
