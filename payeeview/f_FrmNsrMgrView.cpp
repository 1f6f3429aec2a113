/*
 * Builds and drives a person list screen: a menu bar with two tabs, a folding search panel,
 * counters, a paged grid and a footer. The constructor lays out and wires the controls, then calls
 * FormCreate; each show runs InitForm, which starts a timer whose handler does the first load.
 * Searches, tab switches and edits go through LoadData, which has NsrManager fill its work list,
 * and ShowGridData then copies the current page into GridViewer. Mouse moves set link flags that a
 * click reads. Handlers mostly log exceptions instead of letting them escape into Qt.
 */
#include "payeeview/f_FrmNsrMgrView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "payeeview/f_FrmNsrEditView.h"
#include "payeeview/f_PayeeViewPublic.h"
#include "payeeview/f_frmNsrPlxg.h"
#include "rtl/Exceptions.h"
#include "viewlib/views/KTDKDJHint.h"
#include "rtl/Text.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/views/f_FrmColumnSet.h"

namespace payeeview {

namespace {

// Height of pnlMenu while the search panel is folded; LayoutMenuHeight adds the other parts to it.
constexpr int MenuHeight = 50;

void LogMgrViewError(std::string_view name, const std::exception& e) {
    framework::DebugLogError("[TfrmNsrMgrView." + std::string(name) + "]" + e.what());
}

// Runs a step; an exception is logged under the step's name and shows nothing.
template <class F>
void Guard(std::string_view name, F&& body) {
    // Nothing is rolled back: what the body changed before the throw stays changed, and the code
    // after the Guard call still runs. Exceptions not derived from std::exception pass through.
    try {
        body();
    } catch (const std::exception& e) {
        LogMgrViewError(name, e);
    }
}

QLabel* Label(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    return l;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}


viewlib::TPopControl* Pop(QWidget* parent, const char* name, const char* text) {
    auto* p = Named<viewlib::TPopControl>(parent, name);
    p->Text = QString::fromUtf8(text);
    p->setFixedSize(96, 32);
    return p;
}

// The object name is a working key here, not decoration: PopSelect finds the action by it, so it
// must be unique among the view's actions.
QAction* Item(QObject* owner, const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), owner);
    a->setObjectName(name);
    return a;
}

// An empty date edit gives an invalid QDate and so the caller's fallback. SearchValues passes the
// lowest date for the start and the highest for the end, which leaves an unset side of the range
// open.
rtl::TDateTime FromQDateOr(const QDate& d, rtl::TDateTime unset) {
    return d.isValid() ? rtl::EncodeDate(d.year(), d.month(), d.day()) : unset;
}

// Refilling drops the user's choice and selects the first item, so a caller that wants another
// default must set it afterwards, as InitControlsValue does for cbxNSRZT_search.
void FillCombo(viewlib::TUlvComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
}

rtl::Ref<framework::IUserConfig> UserConfig() { return framework::GlobalVarsUserConfig(); }

}  // namespace

// --- the notice

TForm1::TForm1(QWidget* parent) : Tfrm_DlgBase(parent) {
    // The body and footer panels, pnlBody and pnl_Bottom, are made by the base class; this
    // constructor puts its layouts into them.
    setObjectName("Form1");
    SetTitle(QStringLiteral("【人员信息采集】功能说明"));
    resize(760, 520);
    auto* column = new QVBoxLayout(pnlBody);
    column->setContentsMargins(30, 16, 30, 8);
    column->setSpacing(8);
    // Returns the label so that a caller can still adjust it, as the centred heading just below
    // does.
    auto add = [&](const char* text, bool bold = false, bool wrap = false) {
        auto* l = new QLabel(QString::fromUtf8(text), pnlBody);
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        l->setWordWrap(wrap);
        column->addWidget(l);
        return l;
    };
    add("特 别 说 明", true)->setAlignment(Qt::AlignCenter);
    // The pieces are separate labels with no spacing between them, so they read as one line; the
    // stretch at the end keeps them together on the left.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (const char* t : {"办理", "2019年相关业务时", "，对人员信息采集有新的相关要求，请仔细阅读以下说明："}) {
        auto* l = new QLabel(QString::fromUtf8(t), pnlBody);
        row->addWidget(l);
    }
    row->addStretch(1);
    column->addLayout(row);
    add("1.特殊身份证件的信息采集", true);
    add("        根据国家税务总局相关规定，2019年1月1日起，Tavrelin将不再支持以军官证、士兵证、武警警官证"
        "进行人员信息采集和申报表填写，无有效居民身份证的军官等特殊人员，需由本人携带相关证件，前往办税服务厅"
        "进行信息采集，办理完毕后扣缴义务人方可通过Tavrelin【更多操作】中的【特殊情形处理】添加该人员。",
        false, true);
    add("2.任职受雇日期的核实完善", true);
    add("        任职受雇日期将用于计算员工的专项附加扣除的可扣除额，请确保员工信息如实填写。", false, true);
    add("3.采集信息的报送", true);
    // This sentence runs on into the label added after the row, because text cannot wrap from one
    // label into the next. Changing the wording means changing both parts together.
    auto* last = new QHBoxLayout;
    last->setSpacing(0);
    for (const char* t : {"        人员信息目前为提前采集，请在", "2019年1月1日",
                          "政策生效后，及时通过点击【报送】和【获取反馈】按钮完成报"}) {
        last->addWidget(new QLabel(QString::fromUtf8(t), pnlBody));
    }
    last->addStretch(1);
    column->addLayout(last);
    add("送，避免影响后续的业务办理。");
    column->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("我知道了"), pnl_Bottom);
    btnClose->setObjectName("btnClose");
    btnClose->setFixedSize(100, 32);
    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    bottom->addStretch(1);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

// --- the view

TfrmNsrMgrView::TfrmNsrMgrView(QWidget* owner) : Tfrm_CustomedViewer(owner) {
    setObjectName("frmNsrMgrView");
    setWindowTitle(QStringLiteral("人员信息采集"));
    // Without this Qt would not paint the palette's Window colour for a child widget, and the
    // white set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 8);
    column->setSpacing(6);

    // Menu bar: tabs, actions, search toggle.
    pnlMenu = Named<QWidget>(this, "pnlMenu");
    auto* menuColumn = new QVBoxLayout(pnlMenu);
    menuColumn->setContentsMargins(0, 8, 0, 0);
    menuColumn->setSpacing(6);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    btnChinese = Button(pnlMenu, "btnChinese", "境内人员");
    btnForeigner = Button(pnlMenu, "btnForeigner", "境外人员");
    // The two tabs are not in an exclusive group. A click toggles just the clicked button, even
    // off again, so SwitchTab sets the checked state of both.
    for (QPushButton* b : {btnChinese, btnForeigner}) {
        b->setCheckable(true);
        b->setFixedSize(96, 32);
        bar->addWidget(b);
    }
    bar->addSpacing(12);
    btnAdd = Button(pnlMenu, "btnAdd", "添加");
    btnAdd->setFixedSize(72, 32);
    bar->addWidget(btnAdd);
    btnImport = Pop(pnlMenu, "btnImport", "导入");
    btnExport = Pop(pnlMenu, "btnExport", "导出");
    btnBSDJ = Button(pnlMenu, "btnBSDJ", "报送");
    btnHQFK = Button(pnlMenu, "btnHQFK", "获取反馈");
    btnClerkSyn = Button(pnlMenu, "btnClerkSyn", "同步人员");
    btnTopAdvance = Pop(pnlMenu, "btnTopAdvance", "更多操作");
    bar->addWidget(btnImport);
    bar->addWidget(btnExport);
    for (QPushButton* b : {btnBSDJ, btnHQFK, btnClerkSyn}) {
        b->setFixedHeight(32);
        b->setMinimumWidth(72);
        bar->addWidget(b);
    }
    bar->addWidget(btnTopAdvance);
    bar->addStretch(1);
    btnSearch = Button(pnlMenu, "btnSearch", "展开查询条件");
    btnSearch->setCheckable(true);
    btnSearch->setFixedHeight(32);
    bar->addWidget(btnSearch);
    menuColumn->addLayout(bar);

    pnlSearch = Named<QWidget>(pnlMenu, "pnlSearch");
    auto* grid = new QGridLayout(pnlSearch);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Next free slot of the search grid, counted over the visible fields.
    int cell = 0;
    // Adds a caption and its field at the next slot. A hidden field is put in the grid without
    // using up the slot, so the next visible field shares its cell; making a hidden one visible
    // later would need a slot of its own.
    auto place = [&](const char* caption, QWidget* w, bool visible = true) {
        auto* l = new QLabel(QString::fromUtf8(caption), pnlSearch);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w->setFixedHeight(28);
        w->setMinimumWidth(150);
        // Each row has four slots of two columns, caption then field. Slot 5, for example, gives
        // row 1 and columns 2 and 3.
        const int r = cell / 4, c = (cell % 4) * 2;
        grid->addWidget(l, r, c);
        grid->addWidget(w, r, c + 1);
        l->setVisible(visible);
        w->setVisible(visible);
        if (visible) ++cell;
    };
    edtGH_search = Named<viewlib::TUlvEdit>(pnlSearch, "edtGH_search");
    edtXM_search = Named<viewlib::TUlvEdit>(pnlSearch, "edtXM_search");
    edtNSRSBH_search = Named<viewlib::TUlvEdit>(pnlSearch, "edtNSRSBH_search");
    cbxZZLX_search = Named<viewlib::TUlvComboBox>(pnlSearch, "cbxZZLX_search");
    edtZZHM_search = Named<viewlib::TUlvEdit>(pnlSearch, "edtZZHM_search");
    cbxNSRZT_search = Named<viewlib::TUlvComboBox>(pnlSearch, "cbxNSRZT_search");
    cbxRZZT_search = Named<viewlib::TUlvComboBox>(pnlSearch, "cbxRZZT_search");
    cbxSBZT_search = Named<viewlib::TUlvComboBox>(pnlSearch, "cbxSBZT_search");
    cbxSFJCLSGL_search = Named<viewlib::TUlvComboBox>(pnlSearch, "cbxSFJCLSGL_search");
    cbxSFGDTZZ_search = Named<viewlib::TUlvComboBox>(pnlSearch, "cbxSFGDTZZ_search");
    cbxSFGY_search = Named<viewlib::TUlvComboBox>(pnlSearch, "cbxSFGY_search");
    dtGXSJ_Q = Named<viewlib::TktXPTolvikDateEdit>(pnlSearch, "dtGXSJ_Q");
    dtGXSJ_Z = Named<viewlib::TktXPTolvikDateEdit>(pnlSearch, "dtGXSJ_Z");
    place("工号:", edtGH_search);
    place("姓名:", edtXM_search);
    place("纳税人识别号:", edtNSRSBH_search);
    place("证照类型:", cbxZZLX_search, false);
    place("证照号码:", edtZZHM_search);
    place("人员状态:", cbxNSRZT_search);
    place("身份验证状态:", cbxRZZT_search);
    place("报送状态:", cbxSBZT_search);
    place("是否残孤烈:", cbxSFJCLSGL_search);
    place("是否股东、投资者:", cbxSFGDTZZ_search, false);
    place("是否雇员:", cbxSFGY_search);
    place("更新时间:", dtGXSJ_Q);
    place("至", dtGXSJ_Z);
    chbBYWSR = new QCheckBox(QStringLiteral("本月无收入"), pnlSearch);
    chbBYWSK = new QCheckBox(QStringLiteral("本月无税款"), pnlSearch);
    chbSYWSR = new QCheckBox(QStringLiteral("上月无收入"), pnlSearch);
    chbSYWSK = new QCheckBox(QStringLiteral("上月无税款"), pnlSearch);
    auto* checks = new QHBoxLayout;
    // The order must match the list in the loop below, since the names are handed out by position.
    const char* checkNames[] = {"chbBYWSR", "chbBYWSK", "chbSYWSR", "chbSYWSK"};
    int i = 0;
    for (QCheckBox* c : {chbBYWSR, chbBYWSK, chbSYWSR, chbSYWSK}) {
        c->setObjectName(checkNames[i++]);
        // They stay hidden until InitForm finds the edition code Hvk2.
        c->setVisible(false);
        checks->addWidget(c);
    }
    checks->addStretch(1);
    btn1 = Button(pnlSearch, "btn1", "查询");
    btn6 = Button(pnlSearch, "btn6", "重置");
    for (QPushButton* b : {btn1, btn6}) {
        b->setFixedSize(72, 28);
        checks->addWidget(b);
    }
    // Rounds up to the first row below the fields: the 11 visible fields fill rows 0 to 2, and (11
    // + 3) / 4 gives row 3. The span of 8 covers all four caption and field pairs.
    grid->addLayout(checks, (cell + 3) / 4, 0, 1, 8);
    pnlSearch->setVisible(false);
    menuColumn->addWidget(pnlSearch);
    column->addWidget(pnlMenu);

    // Month, counters and the notice button.
    pnlCount = Named<QWidget>(this, "pnlCount");
    auto* counts = new QHBoxLayout(pnlCount);
    counts->setContentsMargins(0, 0, 0, 0);
    counts->setSpacing(16);
    // Stays empty until InitForm writes the month.
    lblSDYF = Label(pnlCount, "lblSDYF", "");
    lblSDYF->setToolTip(QStringLiteral("月份请到首页设置"));
    counts->addWidget(lblSDYF);
    counts->addWidget(Label(pnlCount, "lblZRSCaption", "总人数："));
    lblZRS = Label(pnlCount, "lblZRS", "0");
    lblZRS->setToolTip(
        QStringLiteral("总人数是指在职的境内人员和境外人员的合计人数，不包括离职（非正常）人员"));
    counts->addWidget(lblZRS);
    counts->addWidget(Label(pnlCount, "lblBYZJCaption", "本月新增："));
    lblBYZJ = Label(pnlCount, "lblBYZJ", "0");
    counts->addWidget(lblBYZJ);
    counts->addWidget(Label(pnlCount, "lblFZCZTCaption", "本月减少："));
    lblFZCZT = Label(pnlCount, "lblFZCZT", "0");
    counts->addWidget(lblFZCZT);
    counts->addStretch(1);
    pnlRight = Named<QWidget>(pnlCount, "pnlRight");
    auto* right = new QHBoxLayout(pnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    btnGNSM = Button(pnlRight, "btnGNSM", "功能说明");
    btnGNSM->setFlat(true);
    right->addWidget(btnGNSM);
    // InitForm shows the panel once the manager has been initialised and the columns are built, so
    // a failed start leaves the notice button hidden.
    pnlRight->setVisible(false);
    counts->addWidget(pnlRight);
    column->addWidget(pnlCount);

    pnlGrid = Named<QWidget>(this, "pnlGrid");
    // The stretch factor gives the grid the spare height of the window.
    column->addWidget(pnlGrid, 1);

    auto* bottom = new QHBoxLayout;
    lblWXTS = Label(this, "lblWXTS", "");
    lblWXTS->setStyleSheet("color: #E6A23C;");
    bottom->addWidget(lblWXTS, 1);
    lblPageRecCount = Label(this, "lblPageRecCount", "共0条记录");
    bottom->addWidget(lblPageRecCount);
    bottom->addWidget(Label(this, "lblPageNumCaption", "每页"));
    edtPageNum = Named<QLineEdit>(this, "edtPageNum");
    // Lets through digits and the empty text only. The range is not checked here but by
    // PageNumChanged while typing and PageNumOnExit on leaving the box.
    edtPageNum->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
    edtPageNum->setFixedWidth(60);
    bottom->addWidget(edtPageNum);
    btnPagePre = Button(this, "btnPagePre", "上一页");
    lblPageInfo = Label(this, "lblPageInfo", "0/0");
    btnPageNext = Button(this, "btnPageNext", "下一页");
    bottom->addWidget(btnPagePre);
    bottom->addWidget(lblPageInfo);
    bottom->addWidget(btnPageNext);
    btnSBBBS = Button(this, "btnSBBBS", "下一步，报表填写");
    btnSBBBS->setFixedHeight(32);
    bottom->addWidget(btnSBBBS);
    column->addLayout(bottom);

    tmFormInit = new QTimer(this);
    tmFormInit->setObjectName("tmFormInit");
    // One shot per start: InitForm starts it on each successful show, and the load then runs from
    // the event loop after the show event has returned.
    tmFormInit->setSingleShot(true);
    tmFormInit->setInterval(100);
    connect(tmFormInit, &QTimer::timeout, this, [this] { tmFormInitTimer(); });

    // These actions sit in no menu. InitPopControl copies their text, name and state into the
    // pop-up buttons, and a picked entry comes back through PopSelect, which triggers the action.
    N_ImportFile = Item(this, "N_ImportFile", "导入文件");
    N_ModuleDownload = Item(this, "N_ModuleDownload", "模板下载");
    DoExportSelected = Item(this, "DoExportSelected", "选中人员");
    DoExportAll = Item(this, "DoExportAll", "全部人员");
    miModify = Item(this, "miModify", "修改");
    // Kept out of the pop-up; editing one person starts from the name link or a double click
    // instead.
    miModify->setVisible(false);
    miDel = Item(this, "miDel", "删除");
    N6 = Item(this, "N6", "批量修改");
    N12 = Item(this, "N12", "查询已复制人员");
    CustomShowCol = Item(this, "CustomShowCol", "自定义显示列");
    HideUnNomalNSR = Item(this, "HideUnNomalNSR", "隐藏非正常人员");
    ShowUnNomalNSR = Item(this, "ShowUnNomalNSR", "显示非正常人员");
    NYCSFZ = Item(this, "NYCSFZ", "特殊情形处理");

    connect(N12, &QAction::triggered, this, [this] { N12Click(); });
    connect(NYCSFZ, &QAction::triggered, this, [this] { NYCSFZClick(); });
    connect(N_ImportFile, &QAction::triggered, this, [this] { DoImportExcel(); });
    // A batch change reloads the list only if BatchModifyNSR reports true, while the counters are
    // refreshed either way.
    connect(N6, &QAction::triggered, this, [this] {
        if (BatchModifyNSR(SelectedPersons())) LoadData(false);
        ShowCounts();
    });
    connect(miDel, &QAction::triggered, this, [this] {
        DeleteNSR();
        ShowCounts();
    });
    connect(DoExportSelected, &QAction::triggered, this, [this] { DoExportSelectedClick(); });
    connect(DoExportAll, &QAction::triggered, this, [this] { DoExportAllClick(); });
    connect(N_ModuleDownload, &QAction::triggered, this, [this] { DownloadTemplate(); });
    connect(CustomShowCol, &QAction::triggered, this, [this] { CustomShowColClick(); });
    connect(miModify, &QAction::triggered, this, [this] {
        ModifyNSR();
        ShowCounts();
    });
    connect(HideUnNomalNSR, &QAction::triggered, this, [this] { HideUnNomalNSRClick(); });
    connect(ShowUnNomalNSR, &QAction::triggered, this, [this] { ShowUnNomalNSRClick(); });
    connect(btnClerkSyn, &QPushButton::clicked, this, [this] { SyncClerks(); });
    connect(btnBSDJ, &QPushButton::clicked, this, [this] { SubmitPersons(); });
    connect(btnHQFK, &QPushButton::clicked, this, [this] { FetchFeedback(); });
    connect(btnSBBBS, &QPushButton::clicked, this, [this] { OpenReportFill(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddNSR(); });
    connect(btnChinese, &QPushButton::clicked, this, [this] { btnChineseClick(); });
    connect(btnForeigner, &QPushButton::clicked, this, [this] { btnForeignerClick(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnGNSM, &QPushButton::clicked, this, [this] { btnGNSMClick(); });
    connect(btn1, &QPushButton::clicked, this, [this] { LoadData(true); });
    connect(btn6, &QPushButton::clicked, this, [this] { ClearQueryCondition(); });
    connect(btnPagePre, &QPushButton::clicked, this, [this] { btnPagePreClick(); });
    connect(btnPageNext, &QPushButton::clicked, this, [this] { btnPageNextClick(); });
    connect(edtPageNum, &QLineEdit::textEdited, this, [this] { edtPageNumChange(); });
    connect(edtPageNum, &QLineEdit::editingFinished, this, [this] { edtPageNumExit(); });
    // One handler serves all three buttons, because the entry's name alone identifies the action.
    for (viewlib::TPopControl* p : {btnImport, btnExport, btnTopAdvance})
        p->OnPopSelect = [this](viewlib::TPopControl*, const viewlib::TPopRec& rec) {
            PopSelect(rec);
        };
    // textEdited is not emitted by setText, so writing the cleaned text back does not call this
    // again. Typing or pasting 12张3 leaves 123.
    connect(edtZZHM_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only characters up to code 128 are taken.
        QString kept;
        for (QChar c : text)
            if (c.unicode() <= 128) kept += c;
        // Writing only when something was dropped keeps the cursor where it is during normal
        // typing.
        if (kept != text) edtZZHM_search->setText(kept);
    });
    // The editor is called through this replaceable function; RunEditor returns 0 when it is
    // empty.
    EditPerson = [](payeecore::INsrItem* person, int mode) {
        return ShowNsrEditView(person, mode);
    };
    // Comes last because it builds the grid on pnlGrid and measures the menu, which both need the
    // controls above.
    FormCreate();
}

TfrmNsrMgrView::~TfrmNsrMgrView() {
    // The grid goes first: its handlers capture this view and read NsrManager. The panel it was
    // built on still exists here, since Qt deletes child widgets later, in the base destructor.
    GridViewer.reset();
    NsrManager = nullptr;
    shellview::forms::UseCustomHint(false);
}

// AddNSR calls this with no person and mode 0, ModifyNSR with the chosen person and mode 1. Both
// take a result of 1 as a sign to reload the list.
int TfrmNsrMgrView::RunEditor(payeecore::INsrItem* person, int mode) {
    // The editor's hint manager switches the balloons itself; the view's come back afterwards.
    shellview::forms::UseCustomHint(false);
    // Restoring in a destructor covers the normal return and an exception from the editor alike.
    struct TBalloonsBack {
        ~TBalloonsBack() { shellview::forms::UseCustomHint(true); }
    } back;
    return EditPerson ? EditPerson(person, mode) : 0;
}

// An exception here skips the remaining steps and is only logged, so the view can exist without
// NsrManager or GridViewer. That is why many methods test both before use.
void TfrmNsrMgrView::FormCreate() {
    Guard("FormCreate", [&] {
        NsrManager = GetTaxNsrManager();
        shellview::forms::UseCustomHint(true);
        AutoCreateVST();
        LayoutMenuHeight();
        // Option5 holds the tab, 0 for btnChinese and 1 for btnForeigner. It must agree with the
        // checked button below, because InitColumns picks the column file by it.
        if (NsrManager) NsrManager->GetQueryCondition()->SetOption5(0);
        btnChinese->setChecked(true);
        TemplateFile = framework::GlobalVarsSubAppInfo()->GetHelpPath() + "zy/人员信息.xls";
    });
}

// Creates the grid and connects its events. The handlers look up NsrManager and the columns at the
// time of the call, so they keep working after InitColumns replaces the columns.
void TfrmNsrMgrView::AutoCreateVST() {
    Guard("AutoCreateVST", [&] {
        GridViewer = std::make_unique<viewlib::TVSTGridViewer>(pnlGrid);
        auto& e = GridViewer->Events;
        e.OnDblClick = [this](framework::IBusinessObject*, int) { GridDblClick(); };
        // Gives a real comparison for GH only and reports equality for every other property.
        // CreateGridColumn sets a compare type of its own for GH as well.
        e.OnCompare = [](const QVariant& a, const QVariant& b, const QString& prop) {
            if (prop != "GH") return 0;
            return framework::GlobalVarsBaseFuncs()->CompareStr(S(a.toString()), S(b.toString()));
        };
        e.OnGetText = [this](framework::IBusinessObject*, framework::IBusinessObject* row,
                             QString& text, int column, int) {
            // Called from inside Qt's painting and layout: nothing may leave it.
            try {
                auto person =
                    rtl::Query<payeecore::INsrItem>(rtl::Ref<framework::IBusinessObject>(row));
                viewlib::TVSTColumn* c = GridViewer->Columns.GetColumn(column);
                // The check column has no property name, so its text is left untouched here.
                if (person && c && !c->PropName.isEmpty() && NsrManager)
                    text = Q(NsrManager->GetCaptionText(person.Get(), S(c->PropName)));
            } catch (const std::exception& ex) {
                // A failing cell is shown blank rather than with leftover text.
                text.clear();
                LogMgrViewError("GridGetText", ex);
            }
        };
        e.OnPaintText = [this](int row, int column, bool footer, bool, QFont& font,
                               QColor& color) {
            if (footer) return;
            try {
                // GridMouseMove measures link texts with this same family and size. Change both
                // together, or the clickable width no longer fits the drawn text.
                font.setFamily(QStringLiteral("微软雅黑"));
                font.setPixelSize(14);
                payeecore::INsrItem* person = PersonAt(row);
                viewlib::TVSTColumn* c = GridViewer->Columns.GetColumn(column);
                if (!person || !c) return;
                // The colour depends on the column's property and the person's SBZT and RZZT
                // values, so a status change shows at the next repaint.
                color = QColor::fromRgb(
                    CellColor(S(c->PropName), person->GetSBZT(), person->GetRZZT()));
            } catch (const std::exception& ex) {
                LogMgrViewError("GridPaintText", ex);
            }
        };
        e.OnSort = [this](viewlib::TVSTColumn* c, bool asc) { GridHeaderClick(c, asc); };
        GridViewer->SetStyle(4);
        GridViewer->SetShowFooter(false);
        GridViewer->SetFooterHeight(0);
        GridViewer->SetCheckBoxes(true);
        GridViewer->SetShowSelectAll(true);
        // Both parts of the grid: the name link lies in the frozen one.
        for (QTreeView* tree : {GridViewer->Frame().Main(), GridViewer->Frame().Fixed()}) {
            // Without tracking, Qt reports mouse moves only while a button is held, and links
            // would not react to hovering.
            tree->viewport()->setMouseTracking(true);
            tree->viewport()->installEventFilter(this);
        }
    });
}

// Qt calls this for every show, not just the first, so returning to the view refills the controls
// and starts another load.
void TfrmNsrMgrView::showEvent(QShowEvent* e) {
    Tfrm_CustomedViewer::showEvent(e);
    FormShow();
}

void TfrmNsrMgrView::FormShow() {
    Guard("FormShow", [&] {
        std::string message;
        bool closeFlag = false;
        // InitForm logs its own exceptions and leaves the message empty then; a message comes back
        // only when the manager's Init reports failure.
        InitForm(message, closeFlag);
        if (!message.empty()) ShowMessage(message);
        if (closeFlag) close();
        lblWXTS->setText(Q(TipLineText(SystemParam("sfrz"), SystemParam("qzsbbs"))));
    });
}

// Prepares the view for a show. The order matters: entry visibility is set before InitPopControl
// copies it, and the manager is initialised before the columns and the timer. If Init fails, the
// method leaves early, so no columns are built and no load is started.
void TfrmNsrMgrView::InitForm(std::string& message, bool& closeFlag) {
    closeFlag = false;
    Guard("InitForm", [&] {
        // Exactly one of the two entries is offered: show while people are hidden, hide while they
        // are not.
        const bool hidden = UserConfig()->GetHideNsr();
        ShowUnNomalNSR->setVisible(hidden);
        HideUnNomalNSR->setVisible(!hidden);
        N12->setVisible(false);
        N6->setVisible(true);
        InitPopControl();
        InitControlsValue();
        const std::string sdyf = framework::GlobalVarsSystemBusinessInfo()->GetSDYF();
        // Six characters are split into year and month, so 202401 becomes 2024年01月. A value of
        // another length is shown as it is.
        lblSDYF->setText(Q(sdyf.size() == 6 ? sdyf.substr(0, 4) + "年" + sdyf.substr(4, 2) + "月"
                                            : sdyf));
        // The surrounding Guard logs this and skips the rest, the timer included.
        if (!NsrManager) throw rtl::Exception("创建纳税人管理接口失败！");
        std::string unused;
        if (NsrManager->Init(unused, framework::GlobalVarsUIService()->GetProgressView().Get()) !=
            0) {
            message = NsrManager->GetErrorInfo()->GetErrorMsg();
            return;
        }
        InitColumns();
        rtl::Ref<host::IPlatformManager> platform = framework::GlobalVarsPlatformManager();
        const bool hvk2 = platform && platform->GetEditionCode() == "Hvk2";
        if (hvk2) {
            for (QCheckBox* c : {chbBYWSR, chbBYWSK, chbSYWSR, chbSYWSK}) c->setVisible(true);
            // Assigned, not added up, so repeated shows keep the menu at the same height.
            FExtraHeight = 24;
            LayoutMenuHeight();
        }
        pnlRight->setVisible(true);
        // Nothing is clicked before the first load has run: an action started earlier would have
        // the load run inside its own waits and lose what it was about to show. A later show (the
        // host's page switch) keeps what is open over the view usable.
        if (!FFirstLoadDone) setEnabled(false);
        // Starting a timer that is still running restarts it, so two quick shows lead to one load.
        // Its handler enables the view again.
        tmFormInit->start();
        // The counters panel in the colours of the management editions.
        if (hvk2)
            for (QLabel* l : {lblZRS, lblBYZJ, lblFZCZT})
                l->setStyleSheet("color: rgb(172,130,73); background: rgb(255,242,216);");
    });
}

void TfrmNsrMgrView::InitPopControl() {
    Guard("InitPopControl", [&] {
        // The entries are copies of the actions' text, name and visibility. A later change to an
        // action does not reach the button until its entries are built again.
        auto fill = [](viewlib::TPopControl* pop, std::initializer_list<QAction*> items) {
            pop->ClearItems();
            for (QAction* a : items)
                pop->AddItem({a->text(), a->objectName(), a->isVisible(), true});
        };
        fill(btnImport, {N_ImportFile, N_ModuleDownload});
        fill(btnExport, {DoExportSelected, DoExportAll});
        // UpdateActionStates rebuilds this button from the same list of actions, so a new entry
        // must be added in both places.
        fill(btnTopAdvance, {miModify, miDel, N6, N12, CustomShowCol, HideUnNomalNSR,
                             ShowUnNomalNSR, NYCSFZ});
    });
}

void TfrmNsrMgrView::PopSelect(const viewlib::TPopRec& rec) {
    // A name that matches no action is ignored.
    if (auto* a = findChild<QAction*>(rec.ItemName)) a->trigger();
}

// Refills the drop-down lists and clears the dates, on every show and tab switch. Text boxes and
// check boxes keep their content; ClearQueryCondition is what empties those.
void TfrmNsrMgrView::InitControlsValue() {
    Guard("InitControlsValue", [&] {
        auto dicts = CodeDicts();
        auto zzlx = dicts->GetZZLXCodeDict();
        // The names offered depend on the tab, so ForeignTab must be set before this runs.
        FillCombo(cbxZZLX_search, WithPleaseSelect(Lines(
                                      ForeignTab ? zzlx->GetNonMainlandNamesText()
                                                 : zzlx->GetMainlandNamesText())));
        auto nsrzt = dicts->GetNSRZTCodeDict();
        FillCombo(cbxNSRZT_search, WithPleaseSelect(Lines(nsrzt->GetNamesText())));
        // While people are being hidden, the status filter starts at the name for code 0 instead
        // of the first entry.
        if (UserConfig()->GetHideNsr())
            cbxNSRZT_search->setCurrentText(Q(nsrzt->GetNameByCode("0")));
        // Without a manager both lists stay empty, and the boxes offer just what WithPleaseSelect
        // adds.
        QStringList rzzt, sbzt;
        if (NsrManager) {
            for (const auto& n : NsrManager->GetRZZTNames()) rzzt << Q(n);
            for (const auto& n : NsrManager->GetSBZTNames()) sbzt << Q(n);
        }
        FillCombo(cbxRZZT_search, WithPleaseSelect(rzzt));
        FillCombo(cbxSBZT_search, WithPleaseSelect(sbzt));
        auto sifu = dicts->GetSIFUCodeDict();
        const QStringList yesNo = Lines(sifu->GetAllText());
        for (auto* box : {cbxSFJCLSGL_search, cbxSFGDTZZ_search, cbxSFGY_search})
            FillCombo(box, yesNo.isEmpty() ? WithPleaseSelect({}) : yesNo);
        // A default QDate is invalid, which SearchValues reads as no limit.
        dtGXSJ_Q->SetDate({});
        dtGXSJ_Z->SetDate({});
    });
}

// Resets the fields only. The grid keeps its rows until the next search.
void TfrmNsrMgrView::ClearQueryCondition() {
    Guard("ClearQueryCondition", [&] {
        for (viewlib::TUlvEdit* e : {edtGH_search, edtXM_search, edtNSRSBH_search, edtZZHM_search})
            e->clear();
        for (auto* box : {cbxZZLX_search, cbxRZZT_search, cbxSBZT_search, cbxSFJCLSGL_search,
                          cbxSFGDTZZ_search, cbxSFGY_search})
            box->setCurrentIndex(0);
        cbxNSRZT_search->setCurrentIndex(0);
        // Same default as in InitControlsValue, so that a reset does not bring hidden people back
        // into the next search.
        if (UserConfig()->GetHideNsr())
            cbxNSRZT_search->setCurrentText(
                Q(NameOfCode(CodeDicts()->GetNSRZTCodeDict(), "0")));
        for (QCheckBox* c : {chbBYWSR, chbBYWSK, chbSYWSR, chbSYWSK}) c->setChecked(false);
        dtGXSJ_Q->SetDate({});
        dtGXSJ_Z->SetDate({});
    });
}

// Takes a snapshot of the search fields. The drop-down values are still display names; LoadData
// supplies the lookups that turn them into codes.
TSearchValues TfrmNsrMgrView::SearchValues() const {
    TSearchValues v;
    v.GH = S(edtGH_search->text());
    v.XM = S(edtXM_search->text());
    v.NSRSBH = S(edtNSRSBH_search->text());
    // isVisible also needs every parent to be visible, so a folded search panel gives an empty
    // name here as well.
    v.ZZLXName = cbxZZLX_search->isVisible() ? S(cbxZZLX_search->currentText()) : std::string();
    v.ZZHM = S(edtZZHM_search->text());
    v.NSRZTName = S(cbxNSRZT_search->currentText());
    v.RZZTName = S(cbxRZZT_search->currentText());
    v.SBZTName = S(cbxSBZT_search->currentText());
    v.SFJCLSGLName = S(cbxSFJCLSGL_search->currentText());
    v.SFGDTZZName = std::string();  // hidden in this view
    v.SFGYName = S(cbxSFGY_search->currentText());
    v.BYWSR = chbBYWSR->isChecked();
    v.BYWSK = chbBYWSK->isChecked();
    v.SYWSR = chbSYWSR->isChecked();
    v.SYWSK = chbSYWSK->isChecked();
    // With both dates empty the range runs from MinDateTime to MaxSearchDate and so excludes
    // nobody by date.
    v.GXSJ_Q = FromQDateOr(dtGXSJ_Q->Date(), rtl::MinDateTime);
    v.GXSJ_Z = FromQDateOr(dtGXSJ_Z->Date(), MaxSearchDate());
    return v;
}

// The central reload: checks the fields, writes them into the manager's query condition, has the
// manager fill its work list and shows page 1. A null progress view is passed when withProgress is
// false, as after a tab switch. A failure is logged and not reported to the caller.
void TfrmNsrMgrView::LoadData(bool withProgress) {
    framework::DebugEnter("TfrmNsrMgrView.LoadData");
    try {
        const TSearchValues values = SearchValues();
        // An empty text means the range is accepted. A refusal returns before the condition is
        // touched, so the grid still matches the last search.
        const std::string refused = CheckUpdateRange(values);
        if (!refused.empty()) {
            ShowMessage(refused);
            // Enter and leave are paired by hand, so each early return needs its own DebugLeave.
            framework::DebugLeave("TfrmNsrMgrView.LoadData");
            return;
        }
        if (!NsrManager) throw rtl::Exception("创建纳税人管理接口失败！");
        auto dicts = CodeDicts();
        // The lambdas capture locals by reference, which is fine because SetQueryCondition uses
        // them inside this call; they must not be stored beyond it.
        TSearchLookups lookups;
        lookups.ZZLXCode = [&](const std::string& n) {
            return CodeOfName(dicts->GetZZLXCodeDict(), n);
        };
        // A name whose code is not a number, such as one without a match, becomes -1.
        lookups.NSRZTCode = [&](const std::string& n) {
            return static_cast<int32_t>(
                rtl::StrToIntDef(CodeOfName(dicts->GetNSRZTCodeDict(), n), -1));
        };
        lookups.RZZTCode = [&](const std::string& n) { return NsrManager->GetRZZTCodeByName(n); };
        lookups.SBZTCode = [&](const std::string& n) { return NsrManager->GetSBZTCodeByName(n); };
        lookups.YesNo = [&](const std::string& n) {
            return static_cast<int32_t>(dicts->GetSIFUCodeDict()->GetYesNoValue(n));
        };
        rtl::Ref<payeecore::INsrQueryCondition> condition = NsrManager->GetQueryCondition();
        // This fills the manager's own condition object, the one that also carries the tab in
        // Option5.
        SetQueryCondition(values, lookups, *condition);
        rtl::Ref<svclib::IProgressView> progress;
        if (withProgress) progress = framework::GlobalVarsUIService()->GetProgressView();
        NsrManager->LoadObjects(NsrManager->GetWorkNsrItems().Get(), true,
                                rtl::Query<framework::IQueryCondition>(condition).Get(),
                                progress.Get());
        UpdateActionStates();
        // The first argument resets to page 1, since the old page index belongs to the previous
        // result.
        ShowGridData(true, false);
        ScrollGridToLeft();
    } catch (const std::exception& e) {
        LogMgrViewError("LoadData", e);
    }
    framework::DebugLeave("TfrmNsrMgrView.LoadData");
}

// Reads the same user entry that edtPageNumExit writes, so a new size appears here at the next
// ShowGridData. ConfiguredPageSize settles the choice between the user's value and the system's.
int32_t TfrmNsrMgrView::PageSize() const {
    auto app = framework::GlobalVarsSubAppInfo();
    return ConfiguredPageSize(app->ReadUserConfig("SysConfig", "PageSize", "0"),
                              app->ReadSysConfigDat("SysConfig", "PageSize", "1000"));
}

// Copies the manager's current page into the grid and refreshes the footer and counters; it runs
// no query. The catch sits between BeginUpdate and EndUpdate so that a logged failure still ends
// the update and the grid does not stay frozen.
void TfrmNsrMgrView::ShowGridData(bool resetToFirstPage, bool applySort) {
    if (!GridViewer || !NsrManager) return;
    UpdateActionStates();
    GridViewer->BeginUpdate();
    try {
        edtPageNum->setText(QString::number(PageSize()));
        rtl::Ref<payeecore::INsrPageInfo> page = NsrManager->GetPageInfo();
        // Page numbers start at 1, not 0.
        if (resetToFirstPage) page->SetPageIndex(1);
        lblPageInfo->setText(Q(PageInfoText(page->GetPageIndex(), page->GetPageCount())));
        // Counts the whole work list, not just the rows of this page.
        lblPageRecCount->setText(Q(RecordCountText(NsrManager->GetWorkNsrItems()->GetCount())));
        // The list holds the current page only, so grid row numbers are relative to the page.
        // Clearing it also drops the references that kept the old rows alive, and pointers from
        // PersonAt must not be used past this point.
        GridViewer->DataList.clear();
        rtl::Ref<payeecore::INsrItems> rows = NsrManager->GetPageNsrItems();
        if (applySort && rows) SortBySavedColumn(rows.Get());
        for (int32_t i = 0; rows && i < rows->GetCount(); ++i)
            GridViewer->DataList.push_back(
                rtl::Query<framework::IBusinessObject>(rows->GetNsrItem(i)));
        GridViewer->RefreshData();
        ShowCounts();
    } catch (const std::exception& e) {
        LogMgrViewError("ShowGridData", e);
    }
    GridViewer->EndUpdate();
}

// Export, delete and modify need at least one person in the work list. The pop-up holds copies of
// the action states, so it is rebuilt each time to pass them on.
void TfrmNsrMgrView::UpdateActionStates() {
    const bool any = NsrManager && NsrManager->GetWorkNsrItems()->GetCount() > 0;
    btnExport->setEnabled(any);
    miDel->setEnabled(any);
    miModify->setEnabled(any);
    // The entries follow their menu items.
    Guard("UpdateActionStates", [&] {
        btnTopAdvance->ClearItems();
        for (QAction* a : {miModify, miDel, N6, N12, CustomShowCol, HideUnNomalNSR,
                           ShowUnNomalNSR, NYCSFZ})
            btnTopAdvance->AddItem({a->text(), a->objectName(), a->isVisible(), a->isEnabled()});
    });
}

void TfrmNsrMgrView::ShowCounts() {
    if (!NsrManager) return;
    // The total is the sum of two separate counts: 120 and 5 are shown as 125.
    lblZRS->setText(
        QString::number(NsrManager->GetCurSdyfNsrCount() + NsrManager->GetCurSdyfFGYCount()));
    lblBYZJ->setText(QString::number(NsrManager->GetCurSdyfNewIncNsrCount()));
    lblFZCZT->setText(QString::number(NsrManager->GetCurSdyfDecNsrCount()));
}

void TfrmNsrMgrView::ScrollGridToLeft() {
    if (GridViewer) GridViewer->Frame().HorzBar()->setValue(0);
}

void TfrmNsrMgrView::btnPagePreClick() {
    Guard("btnPagePreClick", [&] {
        NsrManager->GetPageInfo()->Prior();
        // Passing false keeps the page that Prior has just chosen; true would jump back to page 1.
        ShowGridData(false, false);
    });
}

void TfrmNsrMgrView::btnPageNextClick() {
    Guard("btnPageNextClick", [&] {
        NsrManager->GetPageInfo()->Next();
        ShowGridData(false, false);
    });
}

void TfrmNsrMgrView::edtPageNumChange() {
    std::string text = S(edtPageNum->text()), message;
    // Both arguments are changed in place: an empty message accepts the typed text, otherwise the
    // text has become the replacement that is put into the box.
    PageNumChanged(text, message);
    if (message.empty()) return;
    ShowMessage(message);
    edtPageNum->setText(Q(text));
}

void TfrmNsrMgrView::edtPageNumExit() {
    Guard("edtPageNumExit", [&] {
        const int32_t size = PageNumOnExit(S(edtPageNum->text()));
        rtl::Ref<payeecore::INsrPageInfo> page = NsrManager->GetPageInfo();
        // editingFinished also fires when the box merely loses focus, so an unchanged size only
        // rewrites the number and spares the reload.
        if (size == page->GetPageSize()) {
            edtPageNum->setText(QString::number(size));
            return;
        }
        // Must be saved before ShowGridData, which fills the box from the stored value again.
        framework::GlobalVarsSubAppInfo()->WriteUserConfig("SysConfig", "PageSize",
                                                          rtl::IntToStr(size));
        page->SetPageSize(size);
        // The old page may not exist at the new size: 5000 records make five pages of 1000 but one
        // page of 5000.
        ShowGridData(true, false);
    });
}

// Loads the column set of the current tab. Option5 must already hold that tab, which is why
// SwitchTab sets it first.
void TfrmNsrMgrView::InitColumns() {
    Guard("InitColumns", [&] {
        if (!NsrManager || !GridViewer) return;
        GridViewer->Columns.Clear();
        rtl::Ref<framework::IColumnInfos> columns = NsrManager->GetColumnInfos();
        columns->Clear();
        const bool foreign = NsrManager->GetQueryCondition()->GetOption5() == 1;
        const std::string file = foreign ? "NSRJCXXB_WJR.dat" : "NSRJCXXB_ZGJ.dat";
        // Each tab has its own key, so column choice and sort order are stored separately for the
        // two.
        ColumnSetKey = foreign ? "NSRJCXXB_WJR" : "NSRJCXXB_ZGJ";
        columns->Init(framework::GlobalVarsSubAppInfo()->GetColumnInfoPath() + file);
        FShownColumns = rtl::MakeRef<framework::TColumnInfos>();
        // The saved settings are applied to this second list rather than to the manager's.
        // CustomShowColClick starts from the manager's list again, so columns switched off earlier
        // can still be offered.
        FShownColumns->Assign(columns.Get());
        if (auto sets = ColumnSetManager()) sets->ApplyColumnSetItems(ColumnSetKey, FShownColumns.Get());
        BuildGridColumns(*FShownColumns);
    });
}

void TfrmNsrMgrView::BuildGridColumns(framework::IColumnInfos& columns) {
    GridViewer->Columns.Clear();
    // The check column comes first and gets no property name, which is how the text handler tells
    // it apart.
    viewlib::TVSTColumn* check = GridViewer->Columns.Add();
    check->SetFixed(true);
    check->SetWidth(30);
    check->SetCompareType(3);
    rtl::Ref<admincore::IColumnSetManager> sets = ColumnSetManager();
    rtl::Ref<admincore::IColumnSetItems> items = sets ? sets->GetColumnSetItems() : nullptr;
    for (int32_t i = 0; i < columns.GetCount(); ++i) {
        rtl::Ref<framework::IColumnInfo> c = columns.GetItem(i);
        // A column that is hidden but exported is still created, as an invisible one; a column
        // that is neither is left out.
        if (!c || !(c->GetVisible() || c->GetIsExport())) continue;
        CreateGridColumn(*c);
        if (items)
            if (auto item = items->FindByFieldName(c->GetFieldName()))
                GridViewer->Columns.GetColumn(GridViewer->Columns.Count() - 1)
                    ->SetData(rtl::Query<rtl::IInterface>(item));
    }
    // Called once, after every column has been defined.
    GridViewer->BuildColumns();
}

void TfrmNsrMgrView::CreateGridColumn(framework::IColumnInfo& d) {
    viewlib::TVSTColumn* c = GridViewer->Columns.Add();
    c->SetTag(Q(d.GetTag()));
    c->SetVisible(d.GetVisible());
    c->SetCaption(Q(d.GetCaption()));
    c->SetPropName(Q(d.GetPropName()));
    c->SetFixed(d.GetFix());
    c->SetWidth(d.GetWidth());
    // Default for the column types below that set no alignment of their own.
    c->SetAlignment(0);
    // Maps the column type to alignment and comparison. Within type 0, GH gets compare type 2 and
    // everything else 1; a type not listed is compared like ordinary type 0 text.
    switch (d.GetColumnType()) {
        case 0:
            c->SetCompareType(d.GetPropName() == "GH" ? 2 : 1);
            break;
        case 10:
            c->SetAlignment(1);
            c->SetCompareType(2);
            break;
        case 3:
            c->SetAlignment(1);
            c->SetCompareType(0);
            break;
        case 11:
            c->SetCompareType(1);
            c->SetDataType(3);
            break;
        default:
            c->SetCompareType(1);
            break;
    }
}

void TfrmNsrMgrView::SortBySavedColumn(payeecore::INsrItems* list) {
    rtl::Ref<admincore::IColumnSetManager> sets = ColumnSetManager();
    if (!sets || !list) return;
    admincore::TColSortDirection direction = admincore::sdNull;
    std::string field;
    sets->GetSortColumn(direction, field);
    // Without a saved direction or field the list keeps the order it came in.
    if (direction == admincore::sdNull || field.empty()) return;
    list->SortBy(field, "", direction == admincore::sdAsc, 0);
}

// Stores the clicked column as the only sort column, then sorts. On page 1 the whole work list is
// sorted and divided into pages again; on any other page just that page's rows are sorted and the
// user stays there.
void TfrmNsrMgrView::GridHeaderClick(viewlib::TVSTColumn* column, bool ascending) {
    Guard("GridHeaderClick", [&] {
        rtl::Ref<admincore::IColumnSetManager> sets = ColumnSetManager();
        if (!sets || !column) return;
        rtl::Ref<admincore::IColumnSetItems> items = sets->GetColumnSetItems();
        // Clearing first makes sure that no more than one column carries a direction.
        items->ClearSortDirection();
        if (auto item = items->FindByFieldName(S(column->PropName)))
            item->SetSortDirection(ascending ? admincore::sdAsc : admincore::sdDesc);
        sets->SaveColumnSetItems(ColumnSetKey, items.Get());
        rtl::Ref<payeecore::INsrPageInfo> page = NsrManager->GetPageInfo();
        // On page 3, for instance, this reorders the rows of page 3 and moves nobody between
        // pages.
        if (page->GetPageIndex() != 1) {
            ShowGridData(false, true);
            return;
        }
        rtl::Ref<payeecore::INsrItems> work = NsrManager->GetWorkNsrItems();
        rtl::Ref<svclib::IProgressView> progress;
        // Null when no window of the application is active, hence the checks before use.
        QWidget* main = QApplication::activeWindow();
        // Lists of up to 1000 people are sorted without progress or locking the window.
        if (work->GetCount() > 1000) {
            progress = framework::GlobalVarsUIService()->GetProgressView();
            progress->Start("正在排序，请稍候...", 100, "进度");
            progress->SetPosition(30);
            if (main) main->setEnabled(false);
        }
        try {
            SortBySavedColumn(work.Get());
        } catch (...) {
            if (progress) progress->Finish();
            if (main) main->setEnabled(true);
            throw;
        }
        if (progress) progress->Finish();
        if (main) main->setEnabled(true);
        // The pages must be divided again after the sort, or they would still show the old order.
        page->Rebuild();
        ShowGridData(true, true);
    });
}

// Returns a borrowed pointer, or null if the row has no person. It is valid only until the grid's
// list is refilled; code that may reload in the meantime needs its own Ref, as ModifyNSR takes.
payeecore::INsrItem* TfrmNsrMgrView::PersonAt(int row) const {
    if (!GridViewer) return nullptr;
    framework::IBusinessObject* object = GridViewer->Model().RowAt(row);
    if (!object) return nullptr;
    payeecore::INsrItem* person = nullptr;
    object->QueryInterface(payeecore::INsrItem::IID, reinterpret_cast<void**>(&person));
    if (person) person->Release();  // the grid's list keeps it alive
    return person;
}

// Works out whether the mouse is over the text of a link and stores it for GridCellClick. All
// three flags are cleared first, so at most one is set. An x of -1, meaning no cell, never counts
// as over.
void TfrmNsrMgrView::GridMouseMove(int row, int column, int x, QWidget* area) {
    SBZTLinkHot = XMLinkHot = RZZTLinkHot = false;
    FHotRow = row;
    FHotColumn = column;
    payeecore::INsrItem* person = PersonAt(row);
    viewlib::TVSTColumn* c = GridViewer ? GridViewer->Columns.GetColumn(column) : nullptr;
    if (person && c) {
        const std::string prop = S(c->PropName);
        if (IsLinkCell(prop, person->GetRZZT())) {
            const QString text = GridViewer->Model().CellText(row, column);
            QFont font(QStringLiteral("微软雅黑"));
            font.setPixelSize(14);
            const int width = QFontMetrics(font).horizontalAdvance(text);
            // The text starts after the cell's margin.
            const bool over = x >= 4 && x <= 4 + width;
            if (over) {
                if (prop == "SBZT") SBZTLinkHot = true;
                else if (prop == "XM") XMLinkHot = true;
                else RZZTLinkHot = true;
            }
        }
    }
    if (!GridViewer) return;
    // Callers that do not name a viewport get the main part of the grid.
    if (!area) area = GridViewer->Frame().Main()->viewport();
    const Qt::CursorShape shape =
        SBZTLinkHot || XMLinkHot || RZZTLinkHot ? Qt::PointingHandCursor : Qt::ArrowCursor;
    // The grid's frame puts up the column's cursor after this view has seen the move.
    if (c) c->Cursor = shape;
    area->setCursor(shape);
}

// Watches the viewports of both grid parts and passes every event on to the base class, so the
// grid's own selection and scrolling still work.
bool TfrmNsrMgrView::eventFilter(QObject* watched, QEvent* e) {
    if (!GridViewer || (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonRelease))
        return Tfrm_CustomedViewer::eventFilter(watched, e);
    for (QTreeView* tree : {GridViewer->Frame().Main(), GridViewer->Frame().Fixed()}) {
        if (watched != tree->viewport()) continue;
        auto* m = static_cast<QMouseEvent*>(e);
        const QModelIndex index = tree->indexAt(m->pos());
        // Turns the position into one relative to the cell: the mouse at 130 in a cell starting at
        // 100 gives 30.
        const int x = index.isValid() ? m->pos().x() - tree->visualRect(index).left() : -1;
        // Runs for a release as well, so a click is judged by where the button was let go and not
        // by an older move.
        GridMouseMove(index.isValid() ? index.row() : -1, index.column(), x, tree->viewport());
        if (e->type() == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton &&
            index.isValid())
            GridCellClick(PersonAt(index.row()));
    }
    return Tfrm_CustomedViewer::eventFilter(watched, e);
}

void TfrmNsrMgrView::GridCellClick(payeecore::INsrItem* person) {
    if (!person) return;
    // Only SBZT 3 has a text to show; a click on the link in another state does nothing here.
    if (SBZTLinkHot && person->GetSBZT() == 3) ShowMessage(person->GetFKXX());
    if (RZZTLinkHot) {
        const std::string text = RZZTClickText(person->GetRZZT());
        if (!text.empty()) ShowMessage(text);
    }
    // Stays last: ModifyNSR may reload the list and drop the references behind person, which must
    // not be used afterwards.
    if (XMLinkHot) {
        // ModifyNSR works on the selection, so the clicked row has to become the selection first.
        GridViewer->SelectRows({FHotRow});
        ModifyNSR();
        ShowCounts();
    }
}

void TfrmNsrMgrView::GridDblClick() {
    ModifyNSR();
    ShowCounts();
}

// The order matters. ForeignTab decides which names InitControlsValue offers, Option5 decides
// which columns InitColumns loads, and LoadData needs both the fresh filters and the columns.
void TfrmNsrMgrView::SwitchTab(int32_t tab) {
    btnChinese->setChecked(tab == 0);
    btnForeigner->setChecked(tab == 1);
    ForeignTab = tab;
    if (NsrManager) NsrManager->GetQueryCondition()->SetOption5(static_cast<uint8_t>(tab));
    InitControlsValue();
    InitColumns();
    LoadData(false);
}

void TfrmNsrMgrView::btnChineseClick() {
    Guard("btnChineseClick", [&] { SwitchTab(0); });
}

void TfrmNsrMgrView::btnForeignerClick() {
    Guard("btnForeignerClick", [&] { SwitchTab(1); });
}

// The menu has a fixed height, so this must run whenever FSearchShown or FExtraHeight changes.
// Folded with an extra height of 24 it is 50 + 24 = 74.
void TfrmNsrMgrView::LayoutMenuHeight() {
    int height = MenuHeight + FExtraHeight;
    if (FSearchShown) height += pnlSearch->sizeHint().height();
    pnlMenu->setFixedHeight(height);
}

void TfrmNsrMgrView::btnSearchClick() {
    // This flag is the authority; the button's own toggled state is overwritten from it below.
    FSearchShown = !FSearchShown;
    pnlSearch->setVisible(FSearchShown);
    btnSearch->setChecked(FSearchShown);
    btnSearch->setText(FSearchShown ? QStringLiteral("收折查询条件")
                                    : QStringLiteral("展开查询条件"));
    LayoutMenuHeight();
}

void TfrmNsrMgrView::SetAbnormalEntries(bool hidden) {
    HideUnNomalNSR->setVisible(!hidden);
    ShowUnNomalNSR->setVisible(hidden);
    // The pop-up entries are copies, so the swap becomes visible only once they are rebuilt.
    UpdateActionStates();
}

void TfrmNsrMgrView::HideUnNomalNSRClick() {
    Guard("HideUnNomalNSRClick", [&] {
        // The choice is stored in the user configuration, from which InitForm and the filter
        // defaults read it.
        UserConfig()->SetHideNsr(true);
        ShowMessage(HideAbnormalText(NsrManager->GetAbnormalCount(nullptr)));
        SetAbnormalEntries(true);
        // The load takes its filter from this box, so it must be set before LoadData for the
        // hiding to take effect.
        cbxNSRZT_search->setCurrentText(Q(NameOfCode(CodeDicts()->GetNSRZTCodeDict(), "0")));
        LoadData(true);
    });
}

void TfrmNsrMgrView::ShowUnNomalNSRClick() {
    Guard("ShowUnNomalNSRClick", [&] {
        UserConfig()->SetHideNsr(false);
        ShowMessage(ShowAbnormalText(NsrManager->GetAbnormalCount(nullptr)));
        SetAbnormalEntries(false);
        // Back to the first entry, so the status box no longer holds the list to code 0.
        cbxNSRZT_search->setCurrentIndex(0);
        LoadData(true);
    });
}

void TfrmNsrMgrView::CustomShowColClick() {
    Guard("CustomShowColClick", [&] {
        if (!NsrManager || !GridViewer) return;
        rtl::Ref<framework::IColumnInfos> all = NsrManager->GetColumnInfos();
        auto list = rtl::MakeRef<framework::TColumnInfos>();
        list->Assign(all.Get());
        // Runs backwards because a removal shifts the items behind it, and a forward loop would
        // skip one.
        for (int32_t i = list->GetCount() - 1; i >= 0; --i) {
            rtl::Ref<framework::IColumnInfo> c = list->GetItem(i);
            // The same rule as in BuildGridColumns: columns neither visible nor exported are not
            // offered.
            if (!c->GetVisible() && !c->GetIsExport()) list->Remove(c.Get());
        }
        withholdview::Tfrm_ColumnSet dialog(this);
        // The dialog gets the same list as input and output. If it is cancelled, that list is
        // dropped and FShownColumns stays as it was.
        if (!dialog.Execute(list.Get(), ColumnSetKey, false, list.Get())) return;
        FShownColumns = list;
        BuildGridColumns(*FShownColumns);
        ShowGridData(false, false);
    });
}

void TfrmNsrMgrView::N12Click() {
    Guard("N12Click", [&] { QueryNsrByClipboard(); });
}

// Fills the work list from the clipboard instead of the search fields, which are not read here. On
// failure the manager's message is shown and the grid is not refreshed. The exception is logged by
// the Guard in N12Click.
void TfrmNsrMgrView::QueryNsrByClipboard() {
    if (!NsrManager) throw rtl::Exception("创建纳税人管理接口失败！");
    std::string params;
    framework::GlobalVarsBaseFuncs()->SetParamValue(params, "IsForeigner", ForeignTab == 1 ? "1" : "0");
    rtl::Ref<svclib::IProgressView> progress = framework::GlobalVarsUIService()->GetProgressView();
    if (NsrManager->LoadDataByClipboard(NsrManager->GetWorkNsrItems().Get(), params,
                                        progress.Get()) != 0) {
        ShowMessage(NsrManager->GetErrorInfo()->GetErrorMsg());
        return;
    }
    UpdateActionStates();
    ShowGridData(true, false);
    ScrollGridToLeft();
}

std::string TfrmNsrMgrView::AgentKey() const {
    // Added to configuration keys so that notices, tips and the last fetch time are remembered per
    // id: id 12 gives IsShowGNSMView12.
    return rtl::IntToStr(framework::GlobalVarsKJYWRID());
}

// Does the work after a show while the view is disabled, so the user cannot start an action in the
// middle of it. The outer catch makes sure that a logged failure still reaches the lines that
// enable the view again.
void TfrmNsrMgrView::tmFormInitTimer() {
    tmFormInit->stop();
    setEnabled(false);
    try {
        // Has its own catch so that a failed dictionary update does not prevent the load.
        try {
            if (auto tree = CodeDicts()->GetJZDZCodeDict()) tree->UpdateDict(0);
        } catch (const std::exception& e) {
            LogMgrViewError("DoOnTimeShowView", e);
        }
        // Comes before the load, so that the list is read after the results have been fetched.
        if (SystemParam("GZ_SFYZCXKG") == "Y") GetIdentityVerifyResult();
        LoadData(true);
        ShowNotice(true);
        ShowRYDJTips();
        ShowSFZ15Tipss();
    } catch (const std::exception& e) {
        LogMgrViewError("DoOnTimeShowView", e);
    }
    FFirstLoadDone = true;
    setEnabled(true);
}

void TfrmNsrMgrView::ShowNotice(bool onlyOnce) {
    Guard("ShowNotice", [&] {
        const std::string key = "IsShowGNSMView" + AgentKey();
        // Any stored value counts as already shown. With onlyOnce false the notice opens
        // regardless.
        if (onlyOnce && !UserConfig()->ReadValue("ShowGNSMView_New", key, "").empty()) return;
        TForm1 notice(window());
        notice.ShowModal();
        // Written after the dialog has closed, so an exception while showing it leaves the notice
        // due again.
        UserConfig()->WriteValue("ShowGNSMView_New", key, "1");
    });
}

void TfrmNsrMgrView::ShowRYDJTips() {
    Guard("ShowRYDJTips", [&] {
        const std::string key = "IsShowRYDJTips" + AgentKey();
        if (!UserConfig()->ReadValue("ShowRYDJTips", key, "").empty()) return;
        rtl::Ref<payeecore::INsrItems> month = NsrManager->GetNsrItems();
        bool failed = false;
        // Stops at the first person with RZZT 3 and NSRZT 0; one is enough for the tip.
        for (int32_t i = 0; i < month->GetCount() && !failed; ++i) {
            auto p = month->GetNsrItem(i);
            failed = p->GetRZZT() == 3 && p->GetNSRZT() == 0;
        }
        if (!failed) return;
        bool checked = false;
        framework::GlobalVarsUIService()->ConfirmWithCheck(
            "当前存在“身份验证状态”为“验证不通过”的人员，请及时修正身份信息，并重新报送采集。",
            "不再提示", checked);
        // Remembered only if the box was ticked; otherwise the tip returns at the next load after
        // a show for as long as such a person exists.
        if (checked) UserConfig()->WriteValue("ShowRYDJTips", key, "1");
    });
}

void TfrmNsrMgrView::ShowSFZ15Tipss() {
    Guard("ShowSFZ15Tipss", [&] {
        rtl::Ref<payeecore::INsrItems> month = NsrManager->GetNsrItems();
        for (int32_t i = 0; i < month->GetCount(); ++i) {
            auto p = month->GetNsrItem(i);
            // One message covers the whole list, so the loop ends at the first match. Nothing is
            // stored, and the message repeats until no such number is left.
            if (p->GetZZLX() == "201" && p->GetZZHM().size() == 15) {
                ShowMessage("根据要求，使用居民身份证采集的人员，身份证件号码必须为18位。系统当前存在"
                            "15位的人员，请修改为18位并重新报送。");
                return;
            }
        }
    });
}

// Returns borrowed pointers under the same rule as PersonAt. A row without a person throws instead
// of being skipped, so no caller acts on just a part of the selection.
std::vector<payeecore::INsrItem*> TfrmNsrMgrView::SelectedPersons() {
    std::vector<payeecore::INsrItem*> out;
    if (!GridViewer) return out;
    for (framework::IBusinessObject* row : GridViewer->GetMainList()) {
        payeecore::INsrItem* person = nullptr;
        if (!row) throw rtl::Exception("表格数据的关联对象为nil！");
        row->QueryInterface(payeecore::INsrItem::IID, reinterpret_cast<void**>(&person));
        if (!person) throw rtl::Exception("表格数据的关联对象为nil！");
        person->Release();
        out.push_back(person);
    }
    return out;
}

void TfrmNsrMgrView::AddNSR() {
    try {
        const int result = RunEditor(nullptr, 0);
        if (result == 1) LoadData(true);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TfrmNsrMgrView.btnAddClick]") + e.what());
    }
}

// Sends the selection to the right editor: none gives a message, several go to the batch change if
// its entry is visible, and a single person opens the editor.
void TfrmNsrMgrView::ModifyNSR() {
    try {
        const std::vector<payeecore::INsrItem*> selected = SelectedPersons();
        if (selected.empty()) {
            ShowMessage("没有选择修改的数据！");
            return;
        }
        if (selected.size() > 1) {
            if (!N6->isVisible())
                ShowMessage("同时只能对一位人员进行修改，您选择了多位，请重新选择。");
            else if (BatchModifyNSR(selected))
                LoadData(false);
            return;
        }
        // Remembered before the editor opens, because the selection may be different once it
        // closes.
        const int row = GridViewer->FirstSelectedRow();
        // Holds a reference of its own, so the person survives if the grid's list is refilled
        // while the editor is open.
        rtl::Ref<payeecore::INsrItem> person(selected.front());
        const int result = RunEditor(person.Get(), 1);
        if (row >= 0) GridViewer->SelectRows({row});
        if (result == 1) LoadData(true);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TfrmNsrMgrView.ModifyNSR]") + e.what());
    }
}

// Collects the people with RZZT 1 and asks the manager for their results. VerifyFetchDue compares
// the stored time of the last fetch with now and decides whether to ask at all.
void TfrmNsrMgrView::GetIdentityVerifyResult() {
    try {
        auto config = UserConfig();
        const std::string key = AgentKey();
        if (!VerifyFetchDue(config->ReadValue("GetIdentityVerifyResult", key, ""), Now())) return;
        rtl::Ref<payeecore::INsrItems> month = NsrManager->GetNsrItems();
        rtl::Ref<payeecore::INsrItems> list = NsrManager->NewNsrItems();
        rtl::Ref<svclib::IProgressView> progress =
            framework::GlobalVarsUIService()->GetProgressView();
        progress->Start("正在查询需要进行身份验证的人员信息，请稍后", month->GetCount(), "进度");
        try {
            for (int32_t i = 0; i < month->GetCount(); ++i) {
                progress->SetPosition(i + 1);
                auto p = month->GetNsrItem(i);
                if (p->GetRZZT() != 1) continue;
                // The request works on copies in a separate list, not on the objects in the
                // manager's own list.
                rtl::Ref<payeecore::INsrItem> copy = NsrManager->NewNsrItem();
                copy->CopyFrom(p.Get());
                list->AddNsr(copy);
                // Keeps the progress display alive during the loop. Other events may run here too;
                // tmFormInitTimer has disabled the view by then, so clicks in it do not start a
                // second action.
                QCoreApplication::processEvents();
            }
        } catch (...) {
            // Closes the progress display before the outer catch logs the exception; otherwise it
            // would stay on screen.
            progress->Finish();
            throw;
        }
        progress->Finish();
        const int32_t result = NsrManager->GetIdentityVerifyResult(
            list.Get(), framework::GlobalVarsUIService()->GetProgressView().Get());
        if (result != 0) ShowMessage(NsrManager->GetErrorInfo()->GetErrorMsg());
        // The time is stored whatever result was returned, so the next request waits until it is
        // due again. An exception skips this line, and the next show tries again.
        config->WriteValue("GetIdentityVerifyResult", key,
                           rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TfrmNsrMgrView.GetIdentityVerifyResult]") +
                                 e.what());
    }
}

// --- the export

int32_t ShowNSRInfoMgr(int32_t, int32_t, int32_t) {
    framework::DebugEnter("ShowNSRInfoMgr");
    // Returned unchanged if there is no host window service or the view cannot be created.
    int32_t handle = -1;
    try {
        // Every call makes a new view, which belongs to the host.
        auto* view = new TfrmNsrMgrView(nullptr);
        host::IHostWindows* windows = viewlib::HostWindows();
        handle = windows ? windows->RegisterWindow(view) : -1;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowNSRInfoMgr]") + e.what());
    }
    framework::DebugLeave("ShowNSRInfoMgr");
    return handle;
}

}  // namespace payeeview
