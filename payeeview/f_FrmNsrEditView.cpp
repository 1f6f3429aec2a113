/*
 * Edits one taxpayer record in a modal dialog, either a new one or a working copy of an existing
 * one. ShowNsrEditView sets the mode and the records, the first show fills the choices, and a
 * timer then loads the record and starts a preload of the address lists. Leaving a field copies
 * the form into the record and shows that field's refusal as a hint. Saving repeats these checks,
 * has the manager verify and store the record, and then updates the caller's object. Closing is
 * blocked until the preload calls back, and compares the inputs with a snapshot taken after
 * loading.
 */
#include "payeeview/f_FrmNsrEditView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "payeeview/f_PayeeViewPublic.h"
#include "viewlib/views/f_VertListPreload.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/EditRules.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/VertList.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/views/f_KTDKDJHintMgr.h"
#include "viewlib/views/f_YKYJViewPublic.h"

namespace payeeview {

namespace {

// InitView tests for this file to decide whether the rare-character link is shown. labSPZClick
// then loads both fonts from the same folder, so the two files have to stay side by side.
constexpr const char* RareFontFile1 = "FZZDX(SIP)_2.16.03_国税专用.TTF";
constexpr const char* RareFontFile2 = "FZZDXK_国税专用.TTF";

// The handlers of this form catch their exceptions and end here, so a failure is written to the
// log and the form goes on with whatever was done before the throw. The steps after the throwing
// line are skipped.
void LogEditViewError(std::string_view name, const std::exception& e) {
    framework::DebugLogError("[TfrmNsrEditView." + std::string(name) + "]" + e.what());
}

// The grid of a group: "star caption control" cells, two per row.
void CellGrid(QWidget* panel) {
    // The columns repeat as star, caption, control. Columns 2 and 5 hold the controls, and their
    // minimum width equals the fixed control width that BuildForm sets, which keeps half-empty
    // rows aligned with full ones.
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(8);
    g->setColumnMinimumWidth(2, 260);
    g->setColumnMinimumWidth(5, 260);
}

// The field a control edits: its name from the seventh character on.
QString FieldOf(const QWidget* control) { return control->objectName().mid(6); }

rtl::Ref<codedict::ICodeDictService> Dicts() { return CodeDicts(); }

}  // namespace

// BuildForm has to come first, because FormCreate already uses the scroll area and the
// rare-character link. Nothing here depends on the person or on FIsForeign: both are assigned
// after construction and are first read in showEvent.
TfrmNsrEditView::TfrmNsrEditView(QWidget* parent) : Tfrm_CustomedDlg(parent) {
    setObjectName("frmNsrEditView");
    resize(900, 680);
    BuildForm();
    FormCreate();
    OpenUrl = [](const std::string& url) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
}

// The preloader is joined before anything else goes, because its callback uses this form and its
// controls. The fonts were registered for the whole application, so they are removed here by the
// ids that labSPZClick collected.
TfrmNsrEditView::~TfrmNsrEditView() {
    if (Preloader) Preloader->Join();
    Preloader.reset();
    FHintMgr.reset();
    if (FRareFontLoaded)
        for (int id : FRareFontIds) QFontDatabase::removeApplicationFont(id);
}

void TfrmNsrEditView::BuildForm() {
    scrlArea = new QScrollArea(pnlBody);
    scrlArea->setObjectName("scrlbarRYXX");
    scrlArea->setWidgetResizable(true);
    scrlArea->setFrameShape(QFrame::NoFrame);
    scrlArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(pnlBody);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrlArea);
    auto* client = new QWidget;
    client->setObjectName("pnlClient");
    scrlArea->setWidget(client);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(10);

    // A group: a caption and a grid of "star caption control" cells, two per row.
    auto group = [&](const char* name, const char* caption, QLabel** captionLabel = nullptr) {
        auto* title = new QLabel(QString::fromUtf8(caption), client);
        title->setStyleSheet("font-weight: bold; color: #333333;");
        // Handed back for a title whose text depends on the person: InitView rewrites the one of
        // the employment group for foreigners.
        if (captionLabel) *captionLabel = title;
        column->addWidget(title);
        auto* panel = Named<QWidget>(client, name);
        column->addWidget(panel);
        CellGrid(panel);
        return panel;
    };
    auto cell = [](QWidget* panel, int index, const char* caption, QWidget* control,
                   QLabel* star = nullptr) {
        // The cast relies on the panel having been through CellGrid; a panel without that grid
        // gives a null layout here.
        auto* g = static_cast<QGridLayout*>(panel->layout());
        // Two cells share a row and each takes three columns. Index 3 gives row 1 and column 3, so
        // its star, caption and control land in columns 3, 4 and 5; index 4 starts row 2 at column
        // 0.
        const int r = index / 2, c = (index % 2) * 3;
        // Fixed widths, so that the cells of every group line up.
        if (!star) star = new QLabel(panel);
        star->setFixedWidth(12);
        g->addWidget(star, r, c, Qt::AlignRight);
        auto* l = new QLabel(QString::fromUtf8(caption), panel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFixedWidth(116);
        g->addWidget(l, r, c + 1);
        // TypedTextError reads this property back to name the field in its message, so a control
        // placed without it would be reported with an empty name.
        control->setProperty("caption", QString::fromUtf8(caption));
        control->setFixedHeight(30);
        control->setFixedWidth(260);
        g->addWidget(control, r, c + 2, Qt::AlignLeft);
        return l;
    };

    pnlJBXX = group("pnlJBXX", "基本信息");
    edtEdtXM = Named<viewlib::TUlvUnicodeEdit>(pnlJBXX, "edtEdtXM");
    cbbEdtGJ = Named<viewlib::TIntelligentSearch>(pnlJBXX, "cbbEdtGJ");
    cbbEdtGJ->ExtraTag = "GJ";
    cbbEdtZZLX = Named<viewlib::TUlvComboBox>(pnlJBXX, "cbbEdtZZLX");
    edtEdtZZHM = Named<viewlib::TUlvEdit>(pnlJBXX, "edtEdtZZHM");
    auto* status = new QWidget(pnlJBXX);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    btnZC = Named<QToolButton>(status, "btnZC");
    btnZC->setText(QStringLiteral("正常"));
    btnFZC = Named<QToolButton>(status, "btnFZC");
    btnFZC->setText(QStringLiteral("非正常"));
    // The two buttons are not in an exclusive group. btnZCClick and btnFZCClick keep exactly one
    // of them checked.
    for (QToolButton* b : {btnZC, btnFZC}) {
        b->setCheckable(true);
        b->setFixedSize(72, 28);
        statusRow->addWidget(b);
    }
    statusRow->addStretch(1);
    labSPZ = Named<QLabel>(pnlJBXX, "labSPZ");
    // The text has to contain an anchor: a QLabel emits linkActivated, which opens the
    // rare-character page, for links and not for plain text.
    labSPZ->setText(QStringLiteral("<a href=\"#\">生僻字</a>"));
    labSPZ->setVisible(false);
    cell(pnlJBXX, 0, "姓名", edtEdtXM, Star(pnlJBXX, "lbl_XM"));
    cell(pnlJBXX, 1, "国籍(地区)", cbbEdtGJ, Star(pnlJBXX, "lbl_GJ"));
    cell(pnlJBXX, 2, "证照类型", cbbEdtZZLX, Star(pnlJBXX, "lbl_ZZLX"));
    cell(pnlJBXX, 3, "证照号码", edtEdtZZHM, Star(pnlJBXX, "lbl_ZZHM"));
    cell(pnlJBXX, 4, "人员状态", status, Star(pnlJBXX, "lbl_NSRZT"));
    // Row 2, column 3 is the place of cell index 5, which this group leaves free beside the status
    // buttons.
    static_cast<QGridLayout*>(pnlJBXX->layout())->addWidget(labSPZ, 2, 3);

    // A panel of its own without a title, so that DoFormControlsInit can hide its fields together
    // for mainland persons. GetDataFromView takes that visibility as the sign whether these fields
    // may be written to the record.
    pnlJcxxMid = Named<QWidget>(client, "pnlJcxxMid");
    column->addWidget(pnlJcxxMid);
    CellGrid(pnlJcxxMid);
    edtEdtXMZW = Named<viewlib::TUlvUnicodeEdit>(pnlJcxxMid, "edtEdtXMZW");
    cbbEdtQTZZLX = Named<viewlib::TUlvComboBox>(pnlJcxxMid, "cbbEdtQTZZLX");
    edtEdtQTZZHM = Named<viewlib::TUlvUnicodeEdit>(pnlJcxxMid, "edtEdtQTZZHM");
    cbbEdtCSD = Named<viewlib::TIntelligentSearch>(pnlJcxxMid, "cbbEdtCSD");
    cbbEdtCSD->ExtraTag = "CSD";
    lbl_CSD = Star(pnlJcxxMid, "lbl_CSD");
    lblXMZW = cell(pnlJcxxMid, 0, "英文名", edtEdtXMZW);
    lblXMZW->setObjectName("lblXMZW");
    cell(pnlJcxxMid, 1, "出生国家(地区)", cbbEdtCSD, lbl_CSD);
    cell(pnlJcxxMid, 2, "其他证照类型", cbbEdtQTZZLX);
    cell(pnlJcxxMid, 3, "其他证照号码", edtEdtQTZZHM);

    pnlJcxxBottom = Named<QWidget>(client, "pnlJcxxBottom");
    column->addWidget(pnlJcxxBottom);
    CellGrid(pnlJcxxBottom);
    cbbEdtXB = Named<viewlib::TUlvComboBox>(pnlJcxxBottom, "cbbEdtXB");
    dtpEdtCSNY = Named<viewlib::TktXPTolvikDateEdit>(pnlJcxxBottom, "dtpEdtCSNY");
    cbbEdtXL = Named<viewlib::TUlvComboBox>(pnlJcxxBottom, "cbbEdtXL");
    edtEdtNSRSBH = Named<viewlib::TUlvEdit>(pnlJcxxBottom, "edtEdtNSRSBH");
    edtEdtNSRSBH->setEnabled(false);
    auto* special = new QWidget(pnlJcxxBottom);
    auto* specialRow = new QHBoxLayout(special);
    specialRow->setContentsMargins(0, 0, 0, 0);
    chbEdtSFCJ = Named<viewlib::TUlvCheckBox>(special, "chbEdtSFCJ");
    chbEdtSFCJ->setText(QStringLiteral("残疾"));
    chbEdtSFLS = Named<viewlib::TUlvCheckBox>(special, "chbEdtSFLS");
    chbEdtSFLS->setText(QStringLiteral("烈属"));
    chbEdtSFGL = Named<viewlib::TUlvCheckBox>(special, "chbEdtSFGL");
    chbEdtSFGL->setText(QStringLiteral("孤老"));
    for (auto* c : {chbEdtSFCJ, chbEdtSFLS, chbEdtSFGL}) specialRow->addWidget(c);
    specialRow->addStretch(1);
    edtEdtCJZH = Named<viewlib::TUlvEdit>(pnlJcxxBottom, "edtEdtCJZH");
    edtEdtLSZH = Named<viewlib::TUlvEdit>(pnlJcxxBottom, "edtEdtLSZH");
    edtEdtBZ = Named<viewlib::TUlvEdit>(pnlJcxxBottom, "edtEdtBZ");
    lbl_CJZH = Star(pnlJcxxBottom, "lbl_CJZH", false);
    lbl_LSZH = Star(pnlJcxxBottom, "lbl_LSZH", false);
    cell(pnlJcxxBottom, 0, "性别", cbbEdtXB, Star(pnlJcxxBottom, "lbl_XB"));
    cell(pnlJcxxBottom, 1, "出生日期", dtpEdtCSNY, Star(pnlJcxxBottom, "lbl_CSNY"));
    cell(pnlJcxxBottom, 2, "学历", cbbEdtXL);
    cell(pnlJcxxBottom, 3, "纳税人识别号", edtEdtNSRSBH);
    cell(pnlJcxxBottom, 4, "是否存在以下情形：", special);
    // Index 5 is left out on purpose of the grid: the check boxes stand alone in row 2 and the two
    // certificate numbers share row 3, since 6 / 2 and 7 / 2 are both 3.
    cell(pnlJcxxBottom, 6, "残疾证号", edtEdtCJZH, lbl_CJZH);
    cell(pnlJcxxBottom, 7, "烈属证号", edtEdtLSZH, lbl_LSZH);
    cell(pnlJcxxBottom, 8, "备注", edtEdtBZ);

    pnlLXFS = group("pnlLXFS", "联系方式");
    edtEdtLXDH = Named<viewlib::TUlvEdit>(pnlLXFS, "edtEdtLXDH");
    edtEdtDZYX = Named<viewlib::TUlvEdit>(pnlLXFS, "edtEdtDZYX");
    vlcEdtLXDZ_SHENG = Named<viewlib::TVertListControl>(pnlLXFS, "vlcEdtLXDZ_SHENG");
    edtEdtLXDZ = Named<viewlib::TUlvEdit>(pnlLXFS, "edtEdtLXDZ");
    vlcEdtNEWLXDZ_SHENG = Named<viewlib::TVertListControl>(pnlLXFS, "vlcEdtNEWLXDZ_SHENG");
    edtEdtNEWLXDZ_XXDZ = Named<viewlib::TUlvEdit>(pnlLXFS, "edtEdtNEWLXDZ_XXDZ");
    vlcEdtHJSZD_SHENG = Named<viewlib::TVertListControl>(pnlLXFS, "vlcEdtHJSZD_SHENG");
    cbbEdtHJSZD_XXDZ = Named<viewlib::TUlvEdit>(pnlLXFS, "cbbEdtHJSZD_XXDZ");
    cbbEdtKHYH = Named<viewlib::TIntelligentSearch>(pnlLXFS, "cbbEdtKHYH");
    cbbEdtKHYH->ExtraTag = "KHYH";
    edtEdtYHZH = Named<viewlib::TUlvEdit>(pnlLXFS, "edtEdtYHZH");
    lbl_DH = Star(pnlLXFS, "lbl_DH", false);
    cell(pnlLXFS, 0, "手机号码", edtEdtLXDH, lbl_DH);
    cell(pnlLXFS, 1, "电子邮箱", edtEdtDZYX);
    cell(pnlLXFS, 2, "经常居住地", vlcEdtLXDZ_SHENG);
    cell(pnlLXFS, 3, "详细地址", edtEdtLXDZ);
    cell(pnlLXFS, 4, "联系地址", vlcEdtNEWLXDZ_SHENG);
    cell(pnlLXFS, 5, "详细地址", edtEdtNEWLXDZ_XXDZ);
    lblHJSZD = cell(pnlLXFS, 6, "户籍所在地", vlcEdtHJSZD_SHENG);
    lblHJSZD->setObjectName("lblHJSZD");
    cell(pnlLXFS, 7, "详细地址", cbbEdtHJSZD_XXDZ);
    cell(pnlLXFS, 8, "开户银行", cbbEdtKHYH);
    cell(pnlLXFS, 9, "银行账号", edtEdtYHZH);

    pnlRZSGXX = group("pnlRZSGXX", "任职受雇信息", &lblRZSYXX);
    lblRZSYXX->setObjectName("lblRZSYXX");
    cbbEdtSFGY = Named<viewlib::TUlvComboBox>(pnlRZSGXX, "cbbEdtSFGY");
    cbbEdtZW = Named<viewlib::TUlvComboBox>(pnlRZSGXX, "cbbEdtZW");
    dtpEdtRZSGRQ = Named<viewlib::TktXPTolvikDateEdit>(pnlRZSGXX, "dtpEdtRZSGRQ");
    dtpEdtLZRQ = Named<viewlib::TktXPTolvikDateEdit>(pnlRZSGXX, "dtpEdtLZRQ");
    edtEdtGH = Named<viewlib::TUlvEdit>(pnlRZSGXX, "edtEdtGH");
    lbl_RZSGRQ = Star(pnlRZSGXX, "lbl_RZSGRQ", false);
    lbl_LZRQ = Star(pnlRZSGXX, "lbl_LZRQ", false);
    cell(pnlRZSGXX, 0, "是否雇员", cbbEdtSFGY, Star(pnlRZSGXX, "lbl_SFGY"));
    cell(pnlRZSGXX, 1, "职务", cbbEdtZW);
    cell(pnlRZSGXX, 2, "任职受雇日期", dtpEdtRZSGRQ, lbl_RZSGRQ);
    cell(pnlRZSGXX, 3, "离职日期", dtpEdtLZRQ, lbl_LZRQ);
    cell(pnlRZSGXX, 4, "工号", edtEdtGH);
    pnlCRJ = Named<QWidget>(client, "pnlCRJ");
    column->addWidget(pnlCRJ);
    CellGrid(pnlCRJ);
    dtpEdtSCRJSJ = Named<viewlib::TktXPTolvikDateEdit>(pnlCRJ, "dtpEdtSCRJSJ");
    dtpEdtYJLJSJ = Named<viewlib::TktXPTolvikDateEdit>(pnlCRJ, "dtpEdtYJLJSJ");
    lbl_SCRJSJ = Star(pnlCRJ, "lbl_SCRJSJ", false);
    lbl_YJLJSJ = Star(pnlCRJ, "lbl_YJLJSJ", false);
    cell(pnlCRJ, 0, "首次入境时间", dtpEdtSCRJSJ, lbl_SCRJSJ);
    cell(pnlCRJ, 1, "预计离境时间", dtpEdtYJLJSJ, lbl_YJLJSJ);

    pnlGDTZXX = group("pnlGDTZXX", "投资信息");
    edtEdtGRGBZE = Named<viewlib::TUlvEdit>(pnlGDTZXX, "edtEdtGRGBZE");
    edtEdtGRTZBL = Named<viewlib::TUlvEdit>(pnlGDTZXX, "edtEdtGRTZBL");
    edtEdtGRGBZE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtEdtGRTZBL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell(pnlGDTZXX, 0, "个人投资额", edtEdtGRGBZE);
    cell(pnlGDTZXX, 1, "个人投资比例(%)", edtEdtGRTZBL);
    column->addStretch(1);

    // This panel belongs to the body but is not added to its layout, so its position stays under
    // manual control and labSPZClick can set its geometry from the configuration.
    pnlSPZ = Named<QWidget>(pnlBody, "pnlSPZ");
    pnlSPZ->setVisible(false);

    btnSave = new QPushButton(QStringLiteral("保存"), pnl_Bottom);
    btnSave->setObjectName("btnSave");
    btnSave->setFixedSize(96, 32);
    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->addStretch(1);
    bottom->addWidget(btnSave);
    bottom->addSpacing(20);

    tmrSetData = new QTimer(this);
    // Fires once per start. showEvent starts it, so the record is loaded from the event loop after
    // the show event has returned.
    tmrSetData->setSingleShot(true);
    tmrSetData->setInterval(100);
    connect(tmrSetData, &QTimer::timeout, this, [this] { tmrSetDataTimer(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnZC, &QToolButton::clicked, this, [this] { btnZCClick(); });
    connect(btnFZC, &QToolButton::clicked, this, [this] { btnFZCClick(); });
    // currentIndexChanged is also emitted when code changes the selection, not just the user. The
    // places that refill or preset this box therefore block its signals, or cbbEdtZZLXChange would
    // run on half-loaded data.
    connect(cbbEdtZZLX, &QComboBox::currentIndexChanged, this, [this] { cbbEdtZZLXChange(); });
    connect(cbbEdtSFGY, &QComboBox::currentIndexChanged, this, [this] { cbbEdtSFGYChange(); });
    connect(cbbEdtZW, &QComboBox::currentIndexChanged, this, [this] { cbbEdtSFGYChange(); });
    chbEdtSFCJ->OnClick = [this] { chbEdtSFCJClick(); };
    chbEdtSFLS->OnClick = [this] { chbEdtSFLSClick(); };
    connect(labSPZ, &QLabel::linkActivated, this, [this] { labSPZClick(); });
}

// Chains the focusable direct children of the container in reading order. It works from current
// positions, so the layout must have placed the cells before the call.
void TfrmNsrEditView::SetTabOrder(QWidget* container) {
    // Children ordered by their top, then their left; each child's own children the same way.
    std::vector<QWidget*> children;
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The nested level is chained before the children of this one, whether or not the child
        // itself takes the focus.
        SetTabOrder(w);
        if (w->focusPolicy() & Qt::TabFocus) children.push_back(w);
    }
    // Positions are compared in window coordinates. The sort is stable, so children at the same
    // spot keep their order in the container.
    std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(a->window(), QPoint()), pb = b->mapTo(b->window(), QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    for (size_t i = 1; i < children.size(); ++i)
        QWidget::setTabOrder(children[i - 1], children[i]);
}

void TfrmNsrEditView::FormCreate() {
    // While this is true, closing compares the inputs with the snapshot. It is turned off once a
    // save succeeded, so the question does not come up for data that is already stored.
    FCheckClose = true;
    FHintMgr = std::make_unique<withholdview::TKTDKDJHintMgr>(false);
    try {
        FIsCqwjr = framework::GetGlobalVars()->GetSysConfig()->GetIsCqwjr();
    } catch (const std::exception& e) {
        LogEditViewError("FormCreate", e);
    }
    FAutoFixed = false;
    FRareFontLoaded = false;
    // The rare-character fonts lie in the installation's fonts folder.
    if (FRareFontFile.empty())
        FRareFontFile = framework::GlobalVarsSubAppInfo()->GetPath() + "FZFont/" + RareFontFile1;
    labSPZ->setVisible(false);
    // The form and the scroll viewport are watched from the start so that wheel turns reach
    // FormMouseWheel. The input controls get the same filter later, in tmrSetDataTimer, and so are
    // not validated before that.
    installEventFilter(this);
    scrlArea->viewport()->installEventFilter(this);
}

// Runs the setup on the first show only; FShown keeps a later show from refilling the choices and
// reloading the record over what was typed. The setup sits here and not in the constructor because
// FIsForeign, FEditMode and FNsrItem are assigned in between.
void TfrmNsrEditView::showEvent(QShowEvent* e) {
    Tfrm_CustomedDlg::showEvent(e);
    if (FShown) return;
    FShown = true;
    InitView();
    DoFormControlsInit();
    for (QWidget* group : {pnlJBXX, pnlLXFS, pnlRZSGXX, pnlGDTZXX}) SetTabOrder(group);
    tmrSetData->start();
}

void TfrmNsrEditView::InitView() {
    try {
        scrlArea->verticalScrollBar()->setValue(0);
        lblRZSYXX->setText(FIsForeign ? QStringLiteral("任职受雇和出入境信息")
                                      : QStringLiteral("任职受雇信息"));
        // Closed by default and opened for a foreigner whose stored document kind is 208 or 233.
        // Once the record is loaded, cbbEdtZZLXChange decides this again from the rules of the
        // chosen kind.
        edtEdtXMZW->setEnabled(false);
        if (FIsForeign && FNsrItem &&
            (FNsrItem->GetZZLX() == "208" || FNsrItem->GetZZLX() == "233"))
            edtEdtXMZW->setEnabled(true);
        auto sys = framework::GetGlobalVars()->GetSysConfig();
        lbl_DH->setVisible(sys->GetCheckLXDH() || sys->GetOnlyCheckGYLXDH());
        FHintMgr->ExchangeLabels("", this, true);
        // The link is offered when the font file is there at this moment; labSPZClick loads the
        // fonts from that file's folder.
        labSPZ->setVisible(std::filesystem::exists(FRareFontFile));
        // The registered-residence fields are hidden for foreigners. GetDataFromView skips hidden
        // ones, so the values in such a record stay as they were.
        lblHJSZD->setVisible(!FIsForeign);
        vlcEdtHJSZD_SHENG->setVisible(!FIsForeign);
        cbbEdtHJSZD_XXDZ->setVisible(!FIsForeign);
    } catch (const std::exception& e) {
        LogEditViewError("InitView", e);
    }
}

// Fills every choice list and adapts the form to a mainland or a foreign person. It has to run
// before SetDataToView, because the stored values are selected by looking up their names in these
// lists.
void TfrmNsrEditView::DoFormControlsInit() {
    try {
        edtEdtDZYX->setMaxLength(60);
        edtEdtXM->setMaxLength(74);
        edtEdtZZHM->setMaxLength(30);
        edtEdtLXDH->setMaxLength(11);
        edtEdtLXDZ->setMaxLength(80);
        cbbEdtHJSZD_XXDZ->setMaxLength(80);
        edtEdtCJZH->setMaxLength(22);
        edtEdtLSZH->setMaxLength(32);
        edtEdtNEWLXDZ_XXDZ->setMaxLength(80);
        edtEdtBZ->setMaxLength(250);
        auto dicts = Dicts();
        cbbEdtXB->clear();
        cbbEdtXB->addItems(NamesOf(dicts->GetNSRXBCodeDict()));
        cbbEdtXB->setCurrentIndex(0);
        cbbEdtSFGY->clear();
        cbbEdtSFGY->addItems(NamesOf(dicts->GetSIFUCodeDict()));
        cbbEdtSFGY->setCurrentIndex(0);
        cbbEdtXL->clear();
        cbbEdtXL->addItems(WithPleaseSelect(NamesOf(dicts->GetXELICodeDict())));
        cbbEdtZW->clear();
        cbbEdtZW->addItems(WithPleaseSelect(NamesOf(dicts->GetZIWUCodeDict())));
        for (viewlib::TVertListControl* v :
             {vlcEdtLXDZ_SHENG, vlcEdtNEWLXDZ_SHENG, vlcEdtHJSZD_SHENG})
            v->DefaultText = QString::fromUtf8(PleaseSelectText);
        cbbEdtKHYH->ClearItems();
        cbbEdtKHYH->DefaultText = QString::fromUtf8(PleaseSelectText);
        for (const QString& n : WithPleaseSelect(NamesOf(dicts->GetBanksCodeDict())))
            cbbEdtKHYH->AddItem(n);
        auto gjdq = dicts->GetGJDQCodeDict();
        auto zzlx = dicts->GetZZLXCodeDict();
        const QStringList countries = Lines(gjdq->GetNamesText());
        // Signals stay blocked from the clearing to the default selection, so cbbEdtZZLXChange
        // does not run for the intermediate states. SetDataToView calls it once when the stored
        // kind is selected.
        cbbEdtZZLX->blockSignals(true);
        cbbEdtZZLX->clear();
        // Foreigners start from the please-select entry in both boxes. Mainland persons get China
        // as nationality and the identity card as the preselected document kind.
        if (FIsForeign) {
            SetTitle(QStringLiteral("境外人员信息"));
            cbbEdtGJ->ClearItems();
            for (const QString& n : WithPleaseSelect(countries)) cbbEdtGJ->AddItem(n);
            cbbEdtZZLX->addItems(WithPleaseSelect(Lines(zzlx->GetNonMainlandNamesText())));
            cbbEdtZZLX->setCurrentIndex(0);
        } else {
            SetTitle(QStringLiteral("境内人员信息"));
            cbbEdtGJ->SetText(Q(gjdq->GetNameByCode(gjdq->GetChinaCode())));
            cbbEdtZZLX->addItems(Lines(zzlx->GetMainlandNamesText()));
            cbbEdtZZLX->setCurrentText(Q(zzlx->GetSFZName()));
        }
        cbbEdtZZLX->blockSignals(false);
        pnlJcxxMid->setVisible(FIsForeign);
        pnlCRJ->setVisible(FIsForeign);
        cbbEdtCSD->ClearItems();
        for (const QString& n : WithPleaseSelect(countries)) cbbEdtCSD->AddItem(n);
        if (FIsCqwjr) {
            auto images = payeecore::CqwjrPzxxManager();
            FZJXXItems = images->NewRyxxItem();
            // A result of -1 means the load failed. The message is shown and the rest is skipped,
            // which at this point is just the choice of the name font.
            if (images->LoadObject(FNsrItem.Get(), FZJXXItems, "") == -1) {
                ShowMessage(images->GetErrorInfo()->GetErrorMsg());
                return;
            }
        }
        // Checked first because Qt would quietly substitute another font for a family that is not
        // installed.
        if (QFontDatabase::families().contains(QStringLiteral("KaiXinSong")))
            edtEdtXM->setFont(QFont(QStringLiteral("KaiXinSong")));
    } catch (const std::exception& e) {
        LogEditViewError("DoFormControlsInit", e);
    }
}

// Loads the record into the controls once the window is up. The close button is disabled first and
// comes back from StartPreload, and both closeEvent and reject respect it, so the form cannot be
// closed while the preload is pending.
void TfrmNsrEditView::tmrSetDataTimer() {
    btn_Close->setEnabled(false);
    tmrSetData->stop();
    try {
        for (QWidget* w : findChildren<QWidget*>()) {
            if (dynamic_cast<viewlib::TUlvEdit*>(w) || dynamic_cast<viewlib::TUlvComboBox*>(w) ||
                dynamic_cast<viewlib::TktXPTolvikDateEdit*>(w) ||
                dynamic_cast<viewlib::TVertListControl*>(w))
                w->installEventFilter(this);
        }
        // The search boxes are validated when the user has completed a selection in their list, in
        // addition to what the focus filter does for the other inputs.
        for (viewlib::TIntelligentSearch* s : {cbbEdtGJ, cbbEdtCSD, cbbEdtKHYH})
            s->OnCompleteSelect = [this](viewlib::TIntelligentSearch* box, const QVariant&) {
                ValidateControl(box);
            };
        auto tree = Dicts()->GetJZDZCodeDict();
        // Without an address tree the lists stay unbound; the address helpers in SetDataToView and
        // GetDataFromView make the same test and leave the addresses alone.
        if (tree)
            for (viewlib::TVertListControl* v :
                 {vlcEdtLXDZ_SHENG, vlcEdtNEWLXDZ_SHENG, vlcEdtHJSZD_SHENG})
                viewlib::BindAddressTree(*v, tree.Get());
        // Runs after the address lists are bound to the tree, because it selects provinces,
        // cities, districts and streets in them.
        SetDataToView();
    } catch (const std::exception& e) {
        LogEditViewError("tmrSetDataTimer", e);
    }
    // Stands outside the try block so that it runs even if loading failed. It is what gives the
    // close button back, directly or through the preloader's callback.
    StartPreload();
}

void TfrmNsrEditView::StartPreload() {
    rtl::Ref<codedict::IJZDZCodeDict> tree;
    try {
        tree = Dicts()->GetJZDZCodeDict();
    } catch (const std::exception& e) {
        LogEditViewError("PreloadItems", e);
    }
    // With no tree there is nothing to preload, and no callback would follow, so the close button
    // is enabled here.
    if (!tree) {
        btn_Close->setEnabled(true);
        return;
    }
    // The tree is safe to read from the worker; the controls are not touched there.
    Preloader = std::make_unique<TAddressPreloader>(
        std::vector<QPointer<viewlib::TVertListControl>>{vlcEdtLXDZ_SHENG, vlcEdtHJSZD_SHENG,
                                                         vlcEdtNEWLXDZ_SHENG},
        [tree] { return Lines(tree->GetProvincesNameList()); },
        [this] { btn_Close->setEnabled(true); });
    // The callbacks hold their own reference to the tree, and the controls are passed as QPointer,
    // which turns null when a control is destroyed. The destructor joins the preloader before the
    // form's members go.
    Preloader->Start();
}

void TfrmNsrEditView::SetCountryText(viewlib::TIntelligentSearch* box, const std::string& code) {
    box->SetText(Q(NameOfCode(Dicts()->GetGJDQCodeDict(), code)));
}

// A name that is not in the list selects entry 0. That is the please-select entry in lists that
// begin with it, and the first real value in those that do not, such as sex.
void TfrmNsrEditView::SetComboName(viewlib::TUlvComboBox* box, const QString& name) {
    const int i = box->findText(name);
    box->setCurrentIndex(i >= 0 ? i : 0);
}

std::string TfrmNsrEditView::CurrentZZLX() const {
    return CodeOfName(Dicts()->GetZZLXCodeDict(), S(cbbEdtZZLX->currentText()));
}

// Refills the nationality list to suit the document kind: two entries for the Hong Kong and Macao
// choice, the full list without China, Taiwan, Hong Kong and Macao for the second choice, and the
// full list otherwise.
void TfrmNsrEditView::RebuildNationalityChoices(std::string_view zzlx) {
    auto gjdq = Dicts()->GetGJDQCodeDict();
    // Read before the list is cleared and put back at the end, so refilling the choices does not
    // lose the current nationality.
    const QString text = cbbEdtGJ->Text();
    cbbEdtGJ->ClearItems();
    QStringList names;
    const TZzlxRules rules = ZzlxRulesOf(zzlx);
    const QStringList all = Lines(gjdq->GetNamesText());
    if (rules.Choices == TGJChoices::HongKongMacao) {
        names << Q(gjdq->GetNameByCode(gjdq->GetHongKongCode())) << Q(gjdq->GetNameByCode(gjdq->GetMacaoCode()));
    } else if (rules.Choices == TGJChoices::NotChinaNorSpecialAreas) {
        const QStringList left{Q(gjdq->GetNameByCode(gjdq->GetChinaCode())), Q(gjdq->GetNameByCode(gjdq->GetTaiwanCode())),
                               Q(gjdq->GetNameByCode(gjdq->GetHongKongCode())), Q(gjdq->GetNameByCode(gjdq->GetMacaoCode()))};
        for (const QString& n : all)
            if (!left.contains(n)) names << n;
    } else {
        names = all;
    }
    for (const QString& n : WithPleaseSelect(names)) cbbEdtGJ->AddItem(n);
    cbbEdtGJ->SetText(text);
}

// Applies the rules of the chosen document kind to the fields that depend on it. SetDataToView
// also calls it, and must do so before filling the second document and the Chinese name, because
// both are reset here.
void TfrmNsrEditView::cbbEdtZZLXChange() {
    try {
        const std::string code = CurrentZZLX();
        const TZzlxRules rules = ZzlxRulesOf(code);
        auto gjdq = Dicts()->GetGJDQCodeDict();
        cbbEdtXB->setEnabled(true);
        dtpEdtCSNY->setEnabled(rules.BirthDateEnabled);
        // China and Taiwan kinds fix the nationality and lock the box. For the others it is
        // opened, and emptied unless the kind equals the one in the record. That exception lets a
        // nationality just loaded from the record survive the call made during loading.
        if (rules.Nationality == TGJFix::China) {
            cbbEdtGJ->SetText(Q(gjdq->GetNameByCode(gjdq->GetChinaCode())));
            cbbEdtGJ->setEnabled(false);
        } else if (rules.Nationality == TGJFix::Taiwan) {
            cbbEdtGJ->SetText(Q(gjdq->GetNameByCode(gjdq->GetTaiwanCode())));
            cbbEdtGJ->setEnabled(false);
        } else {
            cbbEdtGJ->setEnabled(true);
            if (!FNsrItem || code != FNsrItem->GetZZLX()) cbbEdtGJ->SetText({});
        }
        // Follows the nationality assignment because the rebuild carries the text of the box over
        // into the new list.
        RebuildNationalityChoices(code);
        edtEdtXMZW->setEnabled(rules.ChineseNameEnabled);
        if (!rules.ChineseNameEnabled) edtEdtXMZW->clear();
        // One field serves both names: its caption reads 中文名 when the rules open it for a Chinese
        // name, and 英文名 when it is closed.
        lblXMZW->setText(rules.ChineseNameEnabled ? QStringLiteral("中文名")
                                                  : QStringLiteral("英文名"));
        lbl_CSD->setVisible(rules.BirthCountryStar);
        // The kinds offered for the second document depend on the first, so an earlier selection
        // and its number no longer apply and both are reset.
        cbbEdtQTZZLX->clear();
        cbbEdtQTZZLX->addItems(WithPleaseSelect(Lines(
            Dicts()->GetZZLXCodeDict()->GetCompanionKindNames(S(cbbEdtZZLX->currentText())))));
        cbbEdtQTZZLX->setCurrentIndex(0);
        edtEdtQTZZHM->clear();
    } catch (const std::exception& e) {
        LogEditViewError("cbbEdtZZLXChange", e);
    }
}

// First hides the stars concerned and then shows those an employee needs, so the result does not
// depend on the previous state. The leaving-date star needs two facts at once: an employee, and
// status 1. An employee with status 0 gets the other four stars without it.
void TfrmNsrEditView::cbbEdtSFGYChange() {
    for (QLabel* l : {lbl_RZSGRQ, lbl_LZRQ, lbl_DH, lbl_SCRJSJ, lbl_YJLJSJ}) l->setVisible(false);
    if (cbbEdtSFGY->currentText() != QStringLiteral("是")) return;
    for (QLabel* l : {lbl_RZSGRQ, lbl_DH, lbl_SCRJSJ, lbl_YJLJSJ}) l->setVisible(true);
    if (FNsrzt == 1) lbl_LZRQ->setVisible(true);
}

// Both checked states are written because the buttons are checkable: clicking one that is already
// down would toggle it up and leave neither checked. SetDataToView uses the same method to show
// the stored status.
void TfrmNsrEditView::btnZCClick() {
    btnZC->setChecked(true);
    btnFZC->setChecked(false);
    FNsrzt = 0;
    lbl_LZRQ->setVisible(false);
}

void TfrmNsrEditView::btnFZCClick() {
    btnZC->setChecked(false);
    btnFZC->setChecked(true);
    FNsrzt = 1;
    // The same rule as in cbbEdtSFGYChange, applied from the status side, so it does not matter
    // whether the employee choice or the status is changed first.
    if (cbbEdtSFGY->currentText() == QStringLiteral("是")) lbl_LZRQ->setVisible(true);
}

// Unticking also clears the certificate number, so a number cannot stay behind in a locked field
// and reach the record through GetDataFromView.
void TfrmNsrEditView::chbEdtSFCJClick() {
    const bool on = chbEdtSFCJ->isChecked();
    edtEdtCJZH->setEnabled(on);
    if (!on) edtEdtCJZH->clear();
    lbl_CJZH->setVisible(on);
}

void TfrmNsrEditView::chbEdtSFLSClick() {
    const bool on = chbEdtSFLS->isChecked();
    edtEdtLSZH->setEnabled(on);
    if (!on) edtEdtLSZH->clear();
}

// Puts the working record into the controls. The order matters: nationality before document kind,
// kind before the fields it resets, then locks, corrections and the read-only state on top of
// them.
void TfrmNsrEditView::SetDataToView() {
    try {
        auto dicts = Dicts();
        auto zzlx = dicts->GetZZLXCodeDict();
        auto gjdq = dicts->GetGJDQCodeDict();
        payeecore::INsrItem& p = *FNsrItem;
        // A status other than 0 is shown as not normal, and FNsrzt becomes 1.
        if (p.GetNSRZT() != 0)
            btnFZCClick();
        else
            btnZCClick();
        edtEdtXM->setText(Q(p.GetPropTextByName("XM")));
        dtpEdtCSNY->SetDate(ToQDate(p.GetCSNY()));
        if (FIsForeign) SetCountryText(cbbEdtGJ, p.GetGJ());
        const QString kind = Q(zzlx->GetNameByCode(p.GetZZLX()));
        cbbEdtZZLX->blockSignals(true);
        // A person being edited may have a kind that this form does not offer. It is added to the
        // list, because SetComboName would otherwise fall back to entry 0 and show a different
        // kind.
        if (FEditMode == 1 && !kind.isEmpty() && cbbEdtZZLX->findText(kind) < 0)
            cbbEdtZZLX->addItem(kind);
        SetComboName(cbbEdtZZLX, kind);
        cbbEdtZZLX->blockSignals(false);
        // Called by hand because the signals were blocked. It runs exactly once, with the stored
        // nationality and kind both in place.
        cbbEdtZZLXChange();
        edtEdtZZHM->setText(Q(p.GetZZHM()));
        // Has to follow cbbEdtZZLXChange, which fills the list searched here.
        SetComboName(cbbEdtQTZZLX, Q(zzlx->GetNameByCode(p.GetQTZZLX())));
        edtEdtQTZZHM->setText(Q(p.GetQTZZHM()));
        SetComboName(cbbEdtXB, Q(NameOfCode(dicts->GetNSRXBCodeDict(), 
                                   rtl::IntToStr(p.GetXB()))));
        SetComboName(cbbEdtXL, Q(NameOfCode(dicts->GetXELICodeDict(), p.GetXL())));
        SetComboName(cbbEdtZW, Q(NameOfCode(dicts->GetZIWUCodeDict(), p.GetZW())));
        for (auto [box, on] : {std::pair{chbEdtSFCJ, p.GetSFCJ()}, std::pair{chbEdtSFLS, p.GetSFLS()},
                               std::pair{chbEdtSFGL, p.GetSFGL()}})
            box->setChecked(on);
        edtEdtCJZH->setEnabled(p.GetSFCJ());
        edtEdtLSZH->setEnabled(p.GetSFLS());
        lbl_CJZH->setVisible(p.GetSFCJ());
        edtEdtNSRSBH->setText(Q(p.GetNSRSBH()));
        edtEdtCJZH->setText(Q(p.GetCJZH()));
        edtEdtLSZH->setText(Q(p.GetLSZH()));
        edtEdtBZ->setText(Q(p.GetNSRBZ()));
        auto tree = dicts->GetJZDZCodeDict();
        // Turns the stored codes into names level by level. Each lookup needs the codes of the
        // levels above it, so a city code is resolved within its province and a street within all
        // three levels above.
        auto address = [&](viewlib::TVertListControl* v, const std::string& s,
                           const std::string& c, const std::string& d, const std::string& j) {
            if (!tree) return;
            v->SetSelText(1, Q(tree->GetProvinceNameByCode(s)));
            v->SetSelText(2, Q(tree->GetCityNameByCode(s, c)));
            v->SetSelText(3, Q(tree->GetDistrictNameByCode(s, c, d)));
            v->SetSelText(4, Q(tree->GetStreetNameByCode(s, c, d, j)));
        };
        address(vlcEdtLXDZ_SHENG, p.GetLXDZ_SHENG(), p.GetLXDZ_SHI(), p.GetLXDZ_QX(),
                p.GetLXDZ_JD());
        address(vlcEdtHJSZD_SHENG, p.GetHJSZD_SHENG(), p.GetHJSZD_SHI(), p.GetHJSZD_QX(),
                p.GetHJSZD_JD());
        address(vlcEdtNEWLXDZ_SHENG, p.GetNEWLXDZ_SHENG(), p.GetNEWLXDZ_SHI(), p.GetNEWLXDZ_QX(),
                p.GetNEWLXDZ_JD());
        edtEdtLXDZ->setText(Q(p.GetLXDZ()));
        cbbEdtHJSZD_XXDZ->setText(Q(p.GetHJSZD_XXDZ()));
        edtEdtNEWLXDZ_XXDZ->setText(Q(p.GetNEWLXDZ_XXDZ()));
        edtEdtLXDH->setText(Q(p.GetLXDH()));
        edtEdtDZYX->setText(Q(p.GetDZYX()));
        cbbEdtKHYH->SetText(Q(NameOfCode(dicts->GetBanksCodeDict(), p.GetKHYH())));
        edtEdtYHZH->setText(Q(p.GetYHZH()));
        dtpEdtRZSGRQ->SetDate(ToQDate(p.GetRZSGRQ()));
        dtpEdtLZRQ->SetDate(ToQDate(p.GetLZRQ()));
        SetComboName(cbbEdtSFGY, Q(dicts->GetSIFUCodeDict()->GetTextByValue(p.GetSFGY() ? 1 : 0)));
        // Called explicitly because currentIndexChanged stays silent when the stored answer is the
        // one already selected, and the stars would then not be set.
        cbbEdtSFGYChange();
        // The number of decimals matches what TypedTextError accepts for each field, four for the
        // share and two for the amount, so a value as loaded passes its own check.
        edtEdtGRTZBL->setText(Q(p.GetGRTZBL().ToString(4)));
        edtEdtGRGBZE->setText(Q(p.GetGRGBZE().ToString(2)));
        edtEdtGH->setText(Q(p.GetGH()));
        SetCountryText(cbbEdtCSD, p.GetCSD());
        // Comes after cbbEdtZZLXChange, which clears the name field when the kind does not allow
        // it.
        if (FIsForeign) {
            edtEdtXMZW->setText(Q(p.GetXMZW()));
            dtpEdtSCRJSJ->SetDate(ToQDate(p.GetSCRJSJ()));
            dtpEdtYJLJSJ->SetDate(ToQDate(p.GetYJLJSJ()));
        }
        // Locks by the verification state.
        const TRzztLocks locks = RzztLocksOf(p.GetRZZT(), FIsForeign);
        edtEdtXM->setEnabled(locks.XM);
        cbbEdtZZLX->setEnabled(locks.ZZLX);
        edtEdtZZHM->setEnabled(locks.ZZHM);
        // For a mainland person with verification state 0 the box keeps the state that
        // cbbEdtZZLXChange gave it. In the other cases the verification locks decide.
        if (p.GetRZZT() != 0 || FIsForeign) cbbEdtGJ->setEnabled(locks.GJ);
        // A stored nationality that does not fit the document kind is corrected.
        const std::string code = p.GetZZLX();
        if (FEditMode == 1 && p.VerifyZzlxGj(code, p.GetGJ()) == -1) {
            const TZzlxRules rules = ZzlxRulesOf(code);
            // The correction changes the working record and the box together where the kind fixes
            // the nationality. Where it does not, the user has to choose and the record is left as
            // it is. The caller's object is not touched until a save.
            if (rules.Nationality == TGJFix::China) {
                cbbEdtGJ->SetText(Q(gjdq->GetNameByCode(gjdq->GetChinaCode())));
                p.SetGJ(gjdq->GetChinaCode());
                cbbEdtGJ->setEnabled(false);
            } else if (rules.Nationality == TGJFix::Taiwan) {
                cbbEdtGJ->SetText(Q(gjdq->GetNameByCode(gjdq->GetTaiwanCode())));
                p.SetGJ(gjdq->GetTaiwanCode());
                cbbEdtGJ->setEnabled(false);
            } else {
                cbbEdtGJ->setEnabled(true);
                cbbEdtGJ->SetText(QString::fromUtf8(PleaseSelectText));
            }
            // Makes InputFingerprint return an empty text from now on, so closing counts the
            // repaired record as changed although the user typed nothing.
            FAutoFixed = true;
        }
        // The verification locks above may have opened the nationality box again. If the kind
        // fixes the nationality and the box shows exactly that, it is locked once more.
        const TZzlxRules rules = ZzlxRulesOf(code);
        if ((rules.Nationality == TGJFix::Taiwan && cbbEdtGJ->Text() == Q(gjdq->GetNameByCode(gjdq->GetTaiwanCode()))) ||
            (rules.Nationality == TGJFix::China && cbbEdtGJ->Text() == Q(gjdq->GetNameByCode(gjdq->GetChinaCode()))))
            cbbEdtGJ->setEnabled(false);
        RebuildNationalityChoices(code);
        // A record with this state at 1 is shown for reading: saving is disabled and the inputs
        // are locked, while closing remains possible.
        if (p.GetSBZT() == 1) {
            btnSave->setEnabled(false);
            SetControlsEnabled(false);
        }
    } catch (const std::exception& e) {
        LogEditViewError("SetDataToView", e);
    }
    // The snapshot is the inputs themselves, also after a repair: a repaired person then never
    // matches it and closing asks.
    FInputSnapshot = withholdview::GetFormInputText(this) + QString::number(FNsrzt);
}

// Passing true would also open inputs that the document kind or the verification state had locked,
// so the rules would have to be applied again afterwards.
void TfrmNsrEditView::SetControlsEnabled(bool on) {
    for (QWidget* w : scrlArea->widget()->findChildren<QWidget*>())
        if (!qobject_cast<QToolButton*>(w) && !qobject_cast<QLabel*>(w)) w->setEnabled(on);
    btnZC->setEnabled(on);
    btnFZC->setEnabled(on);
}

// The status is appended because it lives in FNsrzt, so switching the status alone already counts
// as a change. The snapshot taken at loading ends in that digit and is therefore not empty, which
// is why the empty text of a repaired record cannot equal it.
QString TfrmNsrEditView::InputFingerprint() const {
    if (FAutoFixed) return {};
    return withholdview::GetFormInputText(const_cast<TfrmNsrEditView*>(this)) +
           QString::number(FNsrzt);
}

// Validates an input when it loses the focus and redirects wheel turns to the scroll area. Wheel
// events are swallowed, since a combo box under the pointer would otherwise change its selection
// while the user scrolls.
bool TfrmNsrEditView::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut && watched->isWidgetType() && watched != this)
        ValidateControl(static_cast<QWidget*>(watched));
    if (e->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        FormMouseWheel(wheel->angleDelta().y());
        return true;
    }
    return Tfrm_CustomedDlg::eventFilter(watched, e);
}

bool TfrmNsrEditView::FormMouseWheel(int delta) {
    QScrollBar* bar = scrlArea->verticalScrollBar();
    const int step = FWheel.Step(delta, QApplication::wheelScrollLines(), bar->singleStep());
    // With a step of zero neither the scroll position nor the focus changes.
    if (step == 0) return false;
    bar->setValue(bar->value() + step);
    // Takes the focus away from the field being edited. That field's FocusOut then goes through
    // eventFilter and validates it.
    pnlJBXX->setFocus();
    return true;
}

// Checks one field against the record's rules and shows the result as its hint. The whole form is
// copied into the record first, so rules that compare fields see current values. The record may
// hold refused values afterwards, which is harmless to the caller because it is the working copy.
void TfrmNsrEditView::ValidateControl(QWidget* control) {
    const std::string name = "TfrmNsrEditView.OnControlExit";
    framework::DebugEnter(name);
    try {
        if (!FNsrItem) throw rtl::Exception("没有人员对象");
        auto* search = dynamic_cast<viewlib::TIntelligentSearch*>(control);
        const QString field = search ? search->ExtraTag : FieldOf(control);
        auto funcs = framework::GlobalVarsBaseFuncs();
        std::string params;
        funcs->SetParamValue(params, "VERIFY_PROP", S(field));
        GetDataFromView();
        // For kind 201 a new or changed number makes the record refresh itself, and its sex and
        // birth date are then shown. When an existing person's number still equals the stored one,
        // the refresh is skipped and leaving the field does not replace what stands in those two
        // inputs.
        if (control == edtEdtZZHM && CurrentZZLX() == "201" &&
            (FEditMode == 0 || !FOldNsrItem || S(edtEdtZZHM->text().trimmed()) !=
                                                    FOldNsrItem->GetZZHM())) {
            funcs->SetParamValue(params, "COL_USERCHANGE", "ZZHM");
            FNsrItem->RefreshData(params);
            SetComboName(cbbEdtXB, Q(NameOfCode(Dicts()->GetNSRXBCodeDict(), 
                                       rtl::IntToStr(FNsrItem->GetXB()))));
            dtpEdtCSNY->SetDate(ToQDate(FNsrItem->GetCSNY()));
        }
        // The verdict is taken before the typed text is examined, but the typed-text message wins
        // when both fail.
        std::string prop;
        const bool failed = FNsrItem->Vieify(prop, params) == -1;
        // A text that is no value at all is refused as typed, before the record's own rules
        // see the empty value it leaves.
        QString hint = TypedTextError(control);
        if (hint.isEmpty() && failed) hint = Q(FNsrItem->GetLastError()->GetErrorMsg());
        // The hint is written in the passing case too: an empty text removes the one from an
        // earlier failure. DoCheckViewData reads these hints back to decide whether saving may go
        // on.
        if (auto* e = dynamic_cast<viewlib::TUlvEdit*>(control)) e->SetCustomedHintText(hint);
        else if (auto* c = dynamic_cast<viewlib::TUlvComboBox*>(control)) c->SetCustomedHintText(hint);
        else if (auto* d = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(control)) d->SetHintText(hint);
        else if (auto* v = dynamic_cast<viewlib::TVertListControl*>(control)) v->SetCustomedHintText(hint);
        else if (search) search->SetCustomedHintText(hint);
        // The please-select text is an entry of the list and not a country or bank, so the box is
        // emptied after the check.
        if (search && search->Text() == QString::fromUtf8(PleaseSelectText)) search->SetText({});
    } catch (const std::exception& e) {
        LogEditViewError("OnControlExit", e);
    }
    framework::DebugLeave(name);
}

// Catches text that the controls cannot turn into a value. The record would just see an empty date
// or a zero amount, and so could not tell a typing mistake from a blank field.
QString TfrmNsrEditView::TypedTextError(QWidget* control) {
    const QString caption = control->property("caption").toString();
    if (auto* d = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(control)) {
        if (d->TextIsDate()) return {};
        // If 2020-13-45 is typed as the birth date and the control does not take it as a date, the
        // message reads 人员[出生日期]“2020-13-45”不是有效的日期。 Both values go into one arg call, so a
        // percent sign in the typed text is not taken for a placeholder.
        return QStringLiteral("人员[%1]“%2”不是有效的日期。").arg(caption, d->Text().trimmed());
    }
    auto* e = dynamic_cast<viewlib::TUlvEdit*>(control);
    if (!e) return {};
    // The amount takes two decimals, the share (a percentage) four.
    if (control->objectName() == QLatin1String("edtEdtGRGBZE"))
        return viewlib::TEditRules::AmountError(caption, e->text(), true, 2);
    if (control->objectName() == QLatin1String("edtEdtGRTZBL"))
        return viewlib::TEditRules::AmountError(caption, e->text(), true, 4);
    return {};
}

// Copies the controls into the working record. It is called on every validation and again before
// saving, so it has to stay repeatable and must not show messages.
void TfrmNsrEditView::GetDataFromView() {
    try {
        auto dicts = Dicts();
        auto zzlx = dicts->GetZZLXCodeDict();
        auto gjdq = dicts->GetGJDQCodeDict();
        payeecore::INsrItem& p = *FNsrItem;
        p.SetNSRZT(FNsrzt);
        p.SetXM(S(edtEdtXM->text().trimmed()));
        // isVisibleTo asks whether the panel would be visible if the form were, so it tests the
        // hiding done for mainland persons and not whether the window is on screen. A hidden field
        // leaves the record's value alone.
        if (pnlJcxxMid->isVisibleTo(this)) p.SetXMZW(S(edtEdtXMZW->text().trimmed()));
        p.SetGJ(gjdq->GetCodeByNameOrExt(S(cbbEdtGJ->Text())));
        p.SetZZLX(zzlx->GetCodeByName(S(cbbEdtZZLX->currentText())));
        p.SetZZHM(S(edtEdtZZHM->text().trimmed()));
        if (pnlJcxxMid->isVisibleTo(this)) {
            p.SetQTZZLX(zzlx->GetCodeByName(S(cbbEdtQTZZLX->currentText())));
            p.SetQTZZHM(S(edtEdtQTZZHM->text().trimmed()));
        }
        // A text without a matching code gives -1, which keeps a missing choice apart from the
        // real codes.
        p.SetXB(rtl::StrToIntDef(CodeOfName(dicts->GetNSRXBCodeDict(), S(cbbEdtXB->currentText())), -1));
        p.SetCSNY(FromQDate(dtpEdtCSNY->Date()));
        p.SetXL(CodeOfName(dicts->GetXELICodeDict(), S(cbbEdtXL->currentText())));
        p.SetZW(CodeOfName(dicts->GetZIWUCodeDict(), S(cbbEdtZW->currentText())));
        p.SetNSRSBH(S(edtEdtNSRSBH->text().trimmed()));
        p.SetSFCJ(chbEdtSFCJ->isChecked());
        p.SetSFLS(chbEdtSFLS->isChecked());
        p.SetSFGL(chbEdtSFGL->isChecked());
        p.SetCJZH(S(edtEdtCJZH->text().trimmed()));
        p.SetLSZH(S(edtEdtLSZH->text().trimmed()));
        p.SetNSRBZ(S(edtEdtBZ->text().trimmed()));
        auto tree = dicts->GetJZDZCodeDict();
        // The reverse of the helper in SetDataToView, working from names to codes. The setters
        // come as member pointers so that one body serves the three addresses. Without a tree it
        // returns early and the stored codes survive.
        auto address = [&](viewlib::TVertListControl* v, auto setS, auto setC, auto setD,
                           auto setJ) {
            if (!tree) return;
            const std::string a = S(v->SelText(1)), b = S(v->SelText(2)), c = S(v->SelText(3)),
                              d = S(v->SelText(4));
            (p.*setS)(tree->GetProvinceCodeByName(a));
            (p.*setC)(tree->GetCityCodeByName(a, b));
            (p.*setD)(tree->GetDistrictCodeByName(a, b, c));
            (p.*setJ)(tree->GetStreetCodeByName(a, b, c, d));
        };
        using P = payeecore::INsrItem;
        address(vlcEdtLXDZ_SHENG, &P::SetLXDZ_SHENG, &P::SetLXDZ_SHI, &P::SetLXDZ_QX,
                &P::SetLXDZ_JD);
        if (vlcEdtHJSZD_SHENG->isVisibleTo(this))
            address(vlcEdtHJSZD_SHENG, &P::SetHJSZD_SHENG, &P::SetHJSZD_SHI, &P::SetHJSZD_QX,
                    &P::SetHJSZD_JD);
        address(vlcEdtNEWLXDZ_SHENG, &P::SetNEWLXDZ_SHENG, &P::SetNEWLXDZ_SHI, &P::SetNEWLXDZ_QX,
                &P::SetNEWLXDZ_JD);
        p.SetLXDZ(S(edtEdtLXDZ->text().trimmed()));
        if (cbbEdtHJSZD_XXDZ->isVisibleTo(this))
            p.SetHJSZD_XXDZ(S(cbbEdtHJSZD_XXDZ->text().trimmed()));
        p.SetLXDH(S(edtEdtLXDH->text().trimmed()));
        p.SetDZYX(S(edtEdtDZYX->text().trimmed()));
        p.SetKHYH(CodeOfName(dicts->GetBanksCodeDict(), S(cbbEdtKHYH->Text())));
        p.SetYHZH(S(edtEdtYHZH->text().trimmed()));
        p.SetNEWLXDZ_XXDZ(S(edtEdtNEWLXDZ_XXDZ->text().trimmed()));
        p.SetRZSGRQ(FromQDate(dtpEdtRZSGRQ->Date()));
        p.SetLZRQ(FromQDate(dtpEdtLZRQ->Date()));
        p.SetSFGY(dicts->GetSIFUCodeDict()->GetYesNoValue(S(cbbEdtSFGY->currentText())) == 1);
        // A text that is no amount never gets this far into a save: its field refuses it
        // (TypedTextError); while typing it counts as 0 for the record's other checks.
        auto amount = [](const QString& text) {
            return viewlib::TEditRules::CurrencyOf(text.trimmed()).value_or(rtl::Currency());
        };
        p.SetGRGBZE(amount(edtEdtGRGBZE->text()));
        p.SetGRTZBL(amount(edtEdtGRTZBL->text()));
        p.SetGH(S(edtEdtGH->text().trimmed()));
        p.SetCSD(gjdq->GetCodeByNameOrExt(S(cbbEdtCSD->Text())));
        if (pnlCRJ->isVisibleTo(this)) {
            p.SetSCRJSJ(FromQDate(dtpEdtSCRJSJ->Date()));
            p.SetYJLJSJ(FromQDate(dtpEdtYJLJSJ->Date()));
        }
        p.SetSFJWRY(FIsForeign);
        // SetDataToView locks the form for a record with this state at 1, so whatever is written
        // back from the inputs carries 0.
        p.SetSBZT(0);
        // If an existing person in verification state 3 is given another name, the state goes back
        // to 0. The comparison is with the original object, so typing the old name back before
        // this state was reset has no effect on it.
        if (FEditMode == 1 && FOldNsrItem && p.GetRZZT() == 3 &&
            p.GetXM() != FOldNsrItem->GetXM())
            p.SetRZZT(0);
        p.SetSFCJLSGL(false);
    } catch (const std::exception& e) {
        LogEditViewError("GetDataFromView", e);
    }
}

// Validates every enabled input, not stopping at the first failure, so that each gets its own
// hint. Disabled inputs are passed over because the user could not correct them.
bool TfrmNsrEditView::DoCheckViewData() {
    QWidget* first = nullptr;
    QString firstHint;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->isEnabled()) continue;
        QString hint;
        bool checked = true;
        if (auto* e = dynamic_cast<viewlib::TUlvEdit*>(w)) {
            ValidateControl(w);
            hint = e->CustomedHintText();
        } else if (auto* s = dynamic_cast<viewlib::TIntelligentSearch*>(w)) {
            ValidateControl(w);
            hint = s->CustomedHintText();
        } else if (auto* c = dynamic_cast<viewlib::TUlvComboBox*>(w)) {
            ValidateControl(w);
            hint = c->CustomedHintText();
        } else if (auto* v = dynamic_cast<viewlib::TVertListControl*>(w)) {
            ValidateControl(w);
            hint = v->CustomedHintText();
        } else if (auto* t = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(w)) {
            ValidateControl(w);
            hint = t->HintText();
        } else {
            checked = false;
        }
        // Remembers the first failing input in the order of the object tree; later failures are
        // visible through their hints alone.
        if (checked && !hint.isEmpty() && !first) {
            first = w;
            firstHint = hint;
        }
    }
    // One refusal, one box: the first field's reason (shown at once, not only when the field
    // has the focus again), else the record's own.
    if (first) {
        ShowMessage(firstHint.toStdString());
        first->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // With empty parameters the record is verified without naming a single property, after the
    // fields have passed one by one.
    std::string prop;
    if (FNsrItem->Vieify(prop, "") == -1) {
        ShowMessage(FNsrItem->GetLastError()->GetErrorMsg());
        return false;
    }
    return true;
}

// Asks the manager for its verdict on the filled record, so GetDataFromView has to have run.
// Returns true when the save may go on, possibly after the user has agreed.
bool TfrmNsrEditView::CheckData() {
    framework::DebugEnter("TfrmNsrEditView.CheckData");
    bool ok = false;
    try {
        rtl::Ref<payeecore::ITaxNsrManager> manager = GetTaxNsrManager();
        auto funcs = framework::GlobalVarsBaseFuncs();
        std::string params = FEditMode == 0 ? "SAVETYPE=INSERT;" : "SAVETYPE=UPDATE;";
        payeecore::INsrItem& p = *FNsrItem;
        // Checked for new persons alone: an existing one would find its own document kind and
        // number in the list.
        if (FEditMode == 0 &&
            manager->GetAllNsrItems()->IndexOfZZLXZZHM(p.GetZZLX(), p.GetZZHM()) >= 0) {
            ShowMessage(DuplicatePersonText(
                NameOfCode(Dicts()->GetZZLXCodeDict(), p.GetZZLX()), p.GetZZHM()));
            framework::DebugLeave("TfrmNsrEditView.CheckData");
            return false;
        }
        if (FOldNsrItem) {
            if (p.GetZZLX() != FOldNsrItem->GetZZLX())
                funcs->SetParamValue(params, "COL_USERCHANGE", "ZZLX");
            if (p.GetZZHM() != FOldNsrItem->GetZZHM())
                funcs->SetParamValue(params, "COL_USERCHANGE", "ZZHM");
        }
        // Tells the manager whether the work number was edited. For an existing person that means
        // it differs from the stored one; for a new person it means it is not blank. An unchanged
        // 007 gives 0, while 007 on a new person gives 1.
        const bool gh = FEditMode == 1 ? (FOldNsrItem && p.GetGH() != FOldNsrItem->GetGH())
                                       : !rtl::Trim(p.GetGH()).empty();
        funcs->SetParamValue(params, "EDITGH", gh ? "1" : "0");
        std::string caption;
        const int32_t result = manager->VerifyObject(&p, caption, params);
        const std::string message = manager->GetErrorInfo()->GetErrorMsg();
        // 0 passes silently, 1 passes with a message, and 4 leaves the decision to the user. Any
        // other result refuses the save.
        switch (result) {
            case 0:
                ok = true;
                break;
            case 1:
                if (!message.empty()) ShowMessage(message);
                ok = true;
                break;
            case 4:
                ok = framework::GlobalVarsUIService()->Confirm(message, "") == svclib::mrYes;
                break;
            default:
                if (!message.empty()) ShowMessage(message);
                ok = false;
        }
    } catch (const std::exception& e) {
        LogEditViewError("CheckData", e);
        ok = false;
    }
    framework::DebugLeave("TfrmNsrEditView.CheckData");
    return ok;
}

// Runs the checks, the questions, the save and the update of the shared objects in that order.
// Returns true just when all of it went through; the callers close the form on that.
bool TfrmNsrEditView::DoSave() {
    framework::DebugEnter("TfrmNsrEditView.DoSave");
    bool ok = false;
    try {
        // The steps sit in a lambda so that each can give up with a plain return while DebugLeave
        // still runs at one place. ok is set on the last line, so an early return means not saved.
        [&] {
            if (!DoCheckViewData()) return;
            // Repeated after the field checks, because validating the document number may have put
            // a new sex and birth date into the controls.
            GetDataFromView();
            if (!CheckData()) return;
            payeecore::INsrItem& p = *FNsrItem;
            const std::string kind = p.GetQTZZLX(), number = p.GetQTZZHM();
            const std::string question = OtherDocQuestion(
                kind, number, NameOfCode(Dicts()->GetZZLXCodeDict(), kind));
            if (!question.empty() &&
                framework::GlobalVarsUIService()->Confirm(question, "") != svclib::mrYes)
                return;
            // Copied before the save, so the log line below compares against the values from
            // before it, whatever the save does to the original object.
            std::string oldName, oldKind, oldNumber;
            if (FEditMode == 1 && FOldNsrItem) {
                oldName = FOldNsrItem->GetXM();
                oldKind = FOldNsrItem->GetZZLX();
                oldNumber = FOldNsrItem->GetZZHM();
            }
            rtl::Ref<payeecore::ITaxNsrManager> manager = GetTaxNsrManager();
            rtl::Ref<payeecore::INsrItems> list = manager->NewNsrItems();
            list->AddNsr(FNsrItem);
            const int32_t result = manager->SaveObjects(
                list.Get(), FEditMode == 0 ? "SAVETYPE=INSERT;" : "SAVETYPE=UPDATE;", false,
                nullptr);
            const std::string message = manager->GetErrorInfo()->GetErrorMsg();
            // A message is shown whatever the result; -1 alone marks the save as failed, so a
            // successful one can carry a notice.
            if (!message.empty()) ShowMessage(message);
            if (result == -1) return;
            // A new person joins the manager's working list as this very object. For an existing
            // one the values are copied into the caller's object, so holders of that object see
            // the change without reloading.
            if (FEditMode == 0) {
                manager->GetWorkNsrItems()->AddNsr(FNsrItem);
            } else if (FOldNsrItem) {
                if (oldName != p.GetXM())
                    // The root's business-log operation takes no text here: the line goes to
                    // the log of the service library.
                    framework::DebugWriteLog(NameChangeLogLine(
                        oldName, NameOfCode(Dicts()->GetZZLXCodeDict(), oldKind), oldNumber,
                        p.GetXM()));
                FOldNsrItem->CopyFrom(FNsrItem.Get());
            }
            ok = true;
        }();
    } catch (const std::exception& e) {
        LogEditViewError("DoSave", e);
        ok = false;
    }
    framework::DebugLeave("TfrmNsrEditView.DoSave");
    return ok;
}

void TfrmNsrEditView::btnSaveClick() {
    if (!DoSave()) return;
    // Cleared before done, so that closing after a successful save does not ask about unsaved
    // data.
    FCheckClose = false;
    done(1);
}

// Returns true when the form may close. Without changes it agrees at once; otherwise the user
// chooses between saving, discarding and staying.
bool TfrmNsrEditView::FormCloseQuery() {
    if (!FCheckClose) return true;
    const QString current = InputFingerprint();
    if (current == FInputSnapshot) return true;
    // closeEvent and reject both come through here, and inputs that were already asked about are
    // not asked about again until they change.
    FInputSnapshot = current;
    const int32_t answer = framework::GlobalVarsUIService()->AskThree(
        "提示消息", "您的数据尚未保存,是否保存?", "保存;不保存;取消");
    if (answer == 1) {
        // A refused or failed save keeps the form open, so the user can correct the inputs.
        if (!DoSave()) return false;
        FCheckClose = false;
        // reject reads this result and ends the dialog with 1, so closing by way of the question
        // reports the save just as the save button does.
        setResult(1);
        return true;
    }
    return answer == 2;
}

void TfrmNsrEditView::closeEvent(QCloseEvent* e) {
    // The disabled close button stands for a load or preload still in progress, and the window
    // frame's close is refused for the same time.
    if (!btn_Close->isEnabled() || !FormCloseQuery()) {
        e->ignore();
        return;
    }
    Tfrm_CustomedDlg::closeEvent(e);
}

void TfrmNsrEditView::reject() {
    if (FClosing) return;
    // Blocks a second entry while the question is open, since its event loop can deliver another
    // close request. The flag is reset before the dialog ends, so staying in the form leaves
    // closing possible later.
    FClosing = true;
    const bool may = btn_Close->isEnabled() && FormCloseQuery();
    FClosing = false;
    if (!may) return;
    if (result() == 1)
        done(1);
    else
        Tfrm_CustomedDlg::reject();
}

// Switches the name field to the rare-character font, shows the panel at its configured place and
// opens the page for looking up such characters.
void TfrmNsrEditView::labSPZClick() {
    try {
        const std::filesystem::path folder = std::filesystem::path(FRareFontFile).parent_path();
        for (const char* f : {RareFontFile1, RareFontFile2}) {
            const int id =
                QFontDatabase::addApplicationFont(QString::fromStdString((folder / f).string()));
            // addApplicationFont returns -1 when a file cannot be loaded; just the valid ids are
            // kept for the destructor.
            if (id >= 0) FRareFontIds.push_back(id);
        }
        edtEdtXM->setFont(QFont(QStringLiteral("方正中等线_GBK_扩充")));
        FRareFontLoaded = true;
        pnlSPZ->setVisible(true);
        auto app = framework::GlobalVarsSubAppInfo();
        rtl::TIniFile ini(app->GetPath() + "SpzConfig.ini");
        const std::string configured = ini.ReadString("spz", "url", "");
        std::string address, action;
        int32_t port = 0, timeout = 0;
        if (auto platform = framework::GlobalVarsPlatformManager())
            platform->GetHttpServerInfo(address, action, port, timeout, app->GetCode());
        const std::string url = RareCharUrl(configured, address, port);
        const int t = ini.ReadInteger("spz", "t", 0), l = ini.ReadInteger("spz", "l", 0),
                  w = ini.ReadInteger("spz", "w", 0), h = ini.ReadInteger("spz", "h", 0);
        QRect r = pnlSPZ->geometry();
        // Only positive settings override the current geometry. With h set to 400 and the rest
        // missing, the height alone changes. moveTop and moveLeft keep the size, while setWidth
        // and setHeight keep the top left corner.
        if (t > 0) r.moveTop(t);
        if (l > 0) r.moveLeft(l);
        if (w > 0) r.setWidth(w);
        if (h > 0) r.setHeight(h);
        pnlSPZ->setGeometry(r);
        framework::DebugWriteLog("生僻字URL:" + url);
        std::string reason;
        // The address is opened only if this check accepts it against the server address of the
        // platform; otherwise the reason goes to the log and the font change stays in effect.
        if (RareCharUrlAllowed(url, address, reason)) {
            if (OpenUrl) OpenUrl(url);
        } else {
            framework::DebugLogError(reason, url);
        }
    } catch (const std::exception& e) {
        LogEditViewError("labSPZClick", e);
    }
}

// Shows the form for a new person in mode 0, or for the given one in mode 1. Returns what
// ShowModal gives, which a completed save sets to 1, or -1 if something throws.
int ShowNsrEditView(payeecore::INsrItem* person, int mode) {
    framework::DebugEnter("ShowNsrEditView");
    int result = 0;
    try {
        rtl::Ref<payeecore::ITaxNsrManager> manager = GetTaxNsrManager();
        if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
        TfrmNsrEditView dialog(QApplication::activeWindow());
        dialog.FEditMode = mode;
        // The form edits a separate record, filled from the person in edit mode. Giving up
        // therefore leaves the caller's object as it was.
        dialog.FNsrItem = manager->NewNsrItem();
        if (mode != 0 && person)
            dialog.FNsrItem->CopyFrom(person);
        // Refers to the caller's object itself, not a copy: it is the basis for detecting changes
        // and the target that DoSave updates.
        dialog.FOldNsrItem = person;
        // Has to be set before ShowModal, because the first show event builds the choices and
        // hides panels according to it.
        dialog.FIsForeign = manager->GetQueryCondition()->GetOption5() == 1;
        result = dialog.ShowModal();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowNsrEditView]") + e.what());
        result = -1;
    }
    framework::DebugLeave("ShowNsrEditView");
    return result;
}

}  // namespace payeeview
