/*
 * Shows the page that downloads employees' special deductions, runs that download through the
 * category manager, and shows the notice that the department filing has lapsed. The page makes the
 * user tick a confirmation before its button works, then verifies the certificate and calls the
 * environment's download callback. In the default environment that callback leads back to
 * DownloadDeductionsByManager here, so replacing the environment replaces the download without
 * touching the page.
 */
#include "shellview/settings/f_ZXFJKCDownload.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/f_GlobalVarsGetters.h"
#include "hostlib/ParamString.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::settings {

namespace {

QFont PageFont(int size = 13) {
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(size);
    return font;
}

// One note: labels in a row, the marked ones in red.
QHBoxLayout* Note(QWidget* parent, std::initializer_list<std::pair<const char*, bool>> parts) {
    // The row starts without a parent and gets one when the caller adds it to the column. The
    // labels belong to the given widget from the start, so they are freed with it.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (const auto& [text, marked] : parts) {
        auto* label = new QLabel(QString::fromUtf8(text), parent);
        if (marked) label->setStyleSheet(QStringLiteral("color:#e8452c;font-weight:bold;"));
        row->addWidget(label);
    }
    // The trailing stretch takes the spare width; otherwise the pieces of one sentence would be
    // spread apart across the row.
    row->addStretch(1);
    return row;
}

}  // namespace

void DownloadDeductionsByManager(const std::string& params) {
    auto manager = viewlib::Ulv_ZXFJKC_CategoryManager();
    // Without a manager there is nothing to call, so the user is told and the download ends here,
    // before any progress view is asked for.
    if (!manager) {
        framework::GlobalVarsUIService()->ShowMessage("创建专项附加扣除综合管理接口失败！", "",
                                                      svclib::mkInfo);
        return;
    }
    manager->DownloadUpdates(params,
                             framework::GlobalVarsUIService()->GetProgressView().Get());
    // The text shown is the manager's last error, read after DownloadUpdates has returned; this
    // function passes no result to its caller.
    viewlib::ShowResultInfo(QStringLiteral("下载结果"), manager->GetLastError().Get(),
                            QStringLiteral("关闭"));
}

TFrm_ZXFJKCDownload::TFrm_ZXFJKCDownload(const TSettingsEnv& env, QWidget* owner)
    : Tfrm_CustomEx(owner), FEnv(env) {
    setObjectName(QStringLiteral("TFrm_ZXFJKCDownload"));
    setFont(PageFont());
    auto* column = new QVBoxLayout(this);
    // The tool bar lies outside this layout, so the top margin adds its height to 30 pixels of
    // space.
    column->setContentsMargins(40, ModuleToolbar->sizeHint().height() + 30, 40, 20);
    column->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("注意事项："), this);
    title->setFont(PageFont(15));
    column->addWidget(title);
    // Each sentence is cut into pieces so that single words can be red; the pieces are joined
    // without spacing and must read as one sentence in this order.
    column->addLayout(Note(this, {{"1：该功能是从", false},
                                  {"税务局端", true},
                                  {"下载更新当前系统", false},
                                  {"所有员工", true},
                                  {"的专项附加扣除信息；", false}}));
    column->addLayout(Note(this, {{"2：信息下载存在", false},
                                  {"一至三天", true},
                                  {"的延迟，如下载不到请", false},
                                  {"隔天", true},
                                  {"重试；", false}}));
    column->addLayout(Note(this, {{"3：当前采集来源为", false},
                                  {"【纳税人】", true},
                                  {"的信息将以本次下载的为准。", false}}));
    column->addSpacing(20);
    chkEnter = new QCheckBox(QString::fromUtf8(DownloadConfirmText), this);
    chkEnter->setObjectName(QStringLiteral("chkEnter"));
    column->addWidget(chkEnter);
    auto* buttons = new QHBoxLayout;
    btnEnter = new QPushButton(QStringLiteral("确认"), this);
    btnEnter->setObjectName(QStringLiteral("btnEnter"));
    btnEnter->setFixedSize(100, 32);
    buttons->addWidget(btnEnter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    // clicked is sent for user clicks and not for setChecked, so code that sets the tick itself
    // must also call chkEnterClick to bring the button in line.
    connect(chkEnter, &QCheckBox::clicked, this, [this] { chkEnterClick(); });
    connect(btnEnter, &QPushButton::clicked, this, [this] { btnEnterClick(); });
    // Needs btnEnter to exist, so it comes last. The box starts unticked and the button therefore
    // starts disabled.
    FormShow();
}

void TFrm_ZXFJKCDownload::btnEnterClick() {
    // Disabled for as long as the call runs, so that a second click handled in the meantime cannot
    // start another download.
    btnEnter->setEnabled(false);
    try {
        // The download starts only after the certificate check succeeds; a refused check falls
        // through and just enables the button again.
        if (FEnv.CaVerify()) FEnv.DownloadDeductions(shellview::SetParamValue("", "QL", "1"));
    } catch (...) {
        // An exception must not leave the button dead. It is enabled first and the exception then
        // goes on to whoever handles the click.
        btnEnter->setEnabled(true);
        throw;
    }
    btnEnter->setEnabled(true);
}

Tfrm_CancelDepHint::Tfrm_CancelDepHint(QWidget* owner) : Tfrm_CustomDlgNew(owner) {
    setObjectName(QStringLiteral("Tfrm_CancelDepHint"));
    SetTitle(QStringLiteral("重要提醒"));
    resize(520, 280);
    const QFont font = PageFont(14);
    auto* row = new QHBoxLayout(pnlBody);
    row->setContentsMargins(30, 20, 30, 10);
    auto* mark = new QLabel(QStringLiteral("!"), pnlBody);
    mark->setFixedSize(48, 48);
    mark->setAlignment(Qt::AlignCenter);
    // A radius of 24 is half of the 48 pixel side, which turns the square label into a disc.
    // Change the size and the radius together.
    mark->setStyleSheet(QStringLiteral(
        "QLabel{background:#ed6b48;color:white;border-radius:24px;font-size:30px;}"));
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addSpacing(16);
    auto* text = new QLabel(pnlBody);
    text->setObjectName(QStringLiteral("lblHint"));
    text->setFont(font);
    // Set outright so that the coloured spans and line breaks below are rendered whatever Qt's
    // automatic detection would decide.
    text->setTextFormat(Qt::RichText);
    text->setText(QStringLiteral(
        "<div style='color:rgb(112,112,112);line-height:150%'>尊敬的纳税人：<br>"
        "您单位的“分部门申报功能”备案已失效，每个税款属期每<br>"
        "张申报表仅允许进行一次申报，请合理安排个税扣缴申报。<br>"
        "若需要重新使用<span style='color:rgb(237,107,72)'>“分部门申报”</span>"
        "，请至税局大厅重新备案。</div>"));
    row->addWidget(text, 1);
    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->setContentsMargins(0, 0, 20, 0);
    bottom->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("确定"), pnl_Bottom);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setFont(font);
    btnSave->setFixedSize(80, 30);
    bottom->addWidget(btnSave);
    // Confirming is the one button this notice offers; accept ends the modal loop that
    // ShowCancelDepHint is waiting in.
    connect(btnSave, &QPushButton::clicked, this, [this] { accept(); });
}

int ShowCancelDepHint() {
    // Has no owner and lives on the stack, so it is destroyed when the function returns its modal
    // result.
    Tfrm_CancelDepHint dialog;
    return dialog.ShowModal();
}

}  // namespace shellview::settings
