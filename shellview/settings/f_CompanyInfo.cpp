/*
 * Builds the company information page in code and fills it from the current agent, and starts the
 * payment mode page's loading when it is shown. The constructor creates every widget, the first
 * show event loads the agent's data into them, and the save button passes the department number to
 * the company rules. Whether the agent files by department decides if the number's row and the
 * save button appear at all, and the save handler relies on that same visibility.
 */
#include "shellview/settings/f_CompanyInfo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "viewlib/settings/PageParts.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/draw/Draw.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::settings {

namespace {

QFont PageFont13() {
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(13);
    return font;
}

// A tool bar shows or hides its widgets through their actions.
QToolButton* SaveButton(const char* name, QToolBar* bar, QAction*& action) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("保存"));
    action = bar->addWidget(button);
    return button;
}

}  // namespace

// --- payment mode

void Tfrm_PayTaxModelSet::showEvent(QShowEvent* e) {
    // The base handler runs first, then the sheet is refreshed. There is no loaded flag here, so
    // every show event runs FormShow again, unlike the company page below.
    Tfrm_CustomEx::showEvent(e);
    FormShow();
}

// --- company information

Tfrm_CompanyInfo::Tfrm_CompanyInfo(const TSettingsEnv& env, QWidget* owner)
    : Tfrm_CustomEx(owner), FEnv(env), FRules(env) {
    setObjectName(QStringLiteral("Tfrm_CompanyInfo"));
    setFont(PageFont13());
    btnSave = SaveButton("btnSave", ModuleToolbar, FSaveAction);
    pgInfo = new QTabWidget(this);
    pgInfo->setObjectName(QStringLiteral("pgInfo"));
    auto* sheet = new QWidget(pgInfo);
    pgInfo->addTab(sheet, QStringLiteral("基本信息"));
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(30, 20, 30, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    int row = 0;
    // Adds one grid row: caption, editor and an optional remark to the right. Without an editor it
    // makes a read-only line edit and returns it as second; with a passed editor second is null,
    // so such a caller may use only first, the label.
    auto field = [&](const char* name, const char* caption, QWidget* editor = nullptr,
                     const char* after = nullptr) {
        auto* label = new QLabel(QString::fromUtf8(caption), sheet);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* edit = nullptr;
        if (!editor) {
            edit = new QLineEdit(sheet);
            edit->setObjectName(QString::fromLatin1(name));
            edit->setReadOnly(true);
            // The registration data is the tax office's: the field looks as fixed as it is.
            QPalette look = edit->palette();
            look.setColor(QPalette::Base, viewlib::DisabledControlFace());
            edit->setPalette(look);
            editor = edit;
        }
        editor->setFixedWidth(360);
        grid->addWidget(label, row, 0);
        grid->addWidget(editor, row, 1);
        if (after) grid->addWidget(new QLabel(QString::fromUtf8(after), sheet), row, 2);
        // The counter is captured by reference, so the order of the calls below is the order of
        // the rows on screen.
        ++row;
        return std::make_pair(label, edit);
    };
    edtKJYWRBM = field("edtKJYWRBM", "纳税人识别号：").second;
    edtKJYWRMC = field("edtKJYWRMC", "单位名称：").second;
    edtZGSWJG = field("edtZGSWJG", "主管税务机关：").second;
    edtCWFZR = field("edtCWFZR", "财务负责人：").second;
    edtFDDBR = field("edtFDDBR", "法定代表人：", nullptr, "（或单位负责人）").second;
    edtTrade = field("edtTrade", "行业：").second;
    edtForm = field("edtForm", "企业类型：").second;
    edtAddr = field("edtAddr", "地址：").second;
    edtPostCode = field("edtPostCode", "邮政编码：").second;
    // What only the earlier layout shows; shellview keeps them for its sake, hidden.
    edtTelphone = new QLineEdit(sheet);
    edtTelphone->setObjectName(QStringLiteral("edtTelphone"));
    edtEmail = new QLineEdit(sheet);
    edtEmail->setObjectName(QStringLiteral("edtEmail"));
    edtEmail->setMaxLength(30);
    cbbIsListed = new viewlib::TUlvComboBox(sheet);
    cbbIsListed->setObjectName(QStringLiteral("cbbIsListed"));
    edtTotalCapitalStock = new QLineEdit(sheet);
    edtTotalCapitalStock->setObjectName(QStringLiteral("edtTotalCapitalStock"));
    edtTotalCapitalStock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // These four get neither a layout nor a caption. Left visible they would be drawn on top of
    // each other in the sheet's corner, so they are hidden one by one.
    for (QWidget* w : {static_cast<QWidget*>(edtTelphone), static_cast<QWidget*>(edtEmail),
                       static_cast<QWidget*>(cbbIsListed),
                       static_cast<QWidget*>(edtTotalCapitalStock)})
        w->hide();
    // Made before the call to field because this is the one editable input: a passed editor skips
    // the read-only flag and the grey face. Its object name must be set here for the same reason.
    edtBMBH = new QLineEdit(sheet);
    edtBMBH->setObjectName(QStringLiteral("edtBMBH"));
    edtBMBH->setMaxLength(3);
    lblBMBH = field("edtBMBH", "部门编号：", edtBMBH).first;
    grid->setColumnStretch(3, 1);
    // After ten fields in rows 0 to 9 the counter is 10, so the empty row below the last field
    // takes the spare height and the fields stay together at the top.
    grid->setRowStretch(row, 1);

    auto* page = new QVBoxLayout(this);
    // The layout covers the whole form and the tool bar is not part of it, so the top margin
    // leaves room for the bar's height plus 16 pixels. Without it the tab would slide under the
    // bar.
    page->setContentsMargins(20, ModuleToolbar->sizeHint().height() + 16, 20, 0);
    page->addWidget(pgInfo);
    pgInfo->setFixedHeight(520);
    page->addStretch(1);

    // Digits only, typed or pasted by any way: a key filter let the context menu's paste put
    // letters and line breaks in.
    NumbersOnly(edtBMBH);
    connect(btnSave, &QToolButton::clicked, this, [this] { btnSaveClick(); });
}

// Loads once, on the first show, so hiding and showing the page again does not overwrite a number
// being typed. The flag is set after the load: if loading throws, the next show tries again.
void Tfrm_CompanyInfo::showEvent(QShowEvent* e) {
    Tfrm_CustomEx::showEvent(e);
    if (FLoaded) return;
    LoadCompany();
    FLoaded = true;
}

// Copies the agent into the widgets. ShowAgent fills the shared fields, and the department number
// is added here because only this page has it.
void Tfrm_CompanyInfo::LoadCompany() {
    const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
    if (!agent) return;
    ShowAgent(*agent);
    PutText(edtBMBH, agent->GetBMBH());
    // Only the value 1 counts as filing by department; with any other value the number's label,
    // its input and the save button disappear together.
    const bool dept = agent->GetFBMSBBABZ() == 1;
    lblBMBH->setVisible(dept);
    edtBMBH->setVisible(dept);
    // The department number is all the page saves: without it there is nothing to save.
    FSaveAction->setVisible(dept);
}

void Tfrm_CompanyInfo::btnSaveClick() {
    // isVisibleTo asks whether the input would show if the page did, so the answer depends on the
    // department row alone and not on whether the page itself is on screen. A page without the row
    // saves nothing.
    if (!edtBMBH->isVisibleTo(this)) return;
    FRules.SaveDeptNumber(edtBMBH->text().toStdString());
}

}  // namespace shellview::settings
