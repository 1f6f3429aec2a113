/*
 * Shows one month's declaration record with its totals, a tree of the report and its schedules, a
 * memo for messages, and up to two action buttons. RefreshView is the hub: it fetches the record,
 * counts the schedule rows, checks whether the month can be declared, builds the tree rows from
 * those results and paints them. The steps pass data through members (DeclareInfo, the three
 * counts, Flags, ReportItems), so their order matters. A button or the one-shot timer sends an
 * action tag to DoAction, which calls the declare manager and, unless it stops early, ends in
 * another RefreshView. FBusy keeps actions from overlapping.
 */
#include "withholdview/calctax/f_FrmYKYJReportDeclare.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QVBoxLayout>
#include <filesystem>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/HeaderFit.h"
#include "withholdview/calctax/f_YKYJCalcTaxEnv.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_YKYJAccessors.h"
#include "withholdview/f_YKYJScheduleMgrs.h"
#include "withholdview/f_YKYJViewCenter.h"

namespace withholdview {

using namespace withholdcore;
using namespace calctax;

namespace {

// QPointer turns null by itself when Qt deletes the view, so a closed view never leaves a dangling
// pointer here.
constinit rtl::TPluginOwned<QPointer<Tfrm_YKYJReportDeclare>> GReportDeclare;
// A result file larger than this is not read into the memo.
constexpr std::uintmax_t MaxResultFileBytes = 4 << 20;
// Zero-based index of the last of the seven header captions set in the constructor. FillTree
// stores the mark under this column and TMarkDelegate paints it there, so it must move with the
// captions.
constexpr int MarkColumn = 6;

// fromStdString reads the bytes as UTF-8, so the strings passed in must be UTF-8 for the Chinese
// text to survive.
QString QText(const std::string& s) { return QString::fromStdString(s); }

void LogDeclareError(const char* op, const std::exception& e) {
    framework::DebugLogError(std::string("[Tfrm_YKYJReportDeclare.") + op + "]" + e.what());
}

// The object name is set only when one is given; captions and units stay unnamed, while labels
// whose text changes later get a name.
QLabel* AddRowLabel(QBoxLayout* row, QWidget* parent, const QString& text, const char* name = "") {
    auto* l = new QLabel(text, parent);
    if (*name) l->setObjectName(name);
    row->addWidget(l);
    return l;
}

// The can-declare mark: a green tick or a red cross, 20 x 20, at the left of the cell.
class TMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class paints first so that background and selection lie under the mark. The
    // delegate serves the whole tree, hence the column test.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        if (index.column() != MarkColumn) return;
        const QVariant mark = index.data(Qt::UserRole);
        // A cell without stored data gets no mark at all, which differs from a stored false, drawn
        // as a cross.
        if (!mark.isValid()) return;
        // Centres the 20-pixel box on the row. For a cell with top 0 and height 30, center().y()
        // is 14, so the box runs from y 4 to y 23.
        const QRect r(option.rect.left() + 4, option.rect.center().y() - 10, 20, 20);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool yes = mark.toBool();
        p->setPen(Qt::NoPen);
        p->setBrush(yes ? QColor(82, 196, 26) : QColor(245, 34, 45));
        p->drawEllipse(r);
        p->setPen(QPen(Qt::white, 2.2));
        if (yes) {
            p->drawPolyline(QPolygonF({QPointF(r.left() + 5, r.top() + 10.5),
                                       QPointF(r.left() + 8.5, r.top() + 14),
                                       QPointF(r.left() + 15, r.top() + 6.5)}));
        } else {
            // QRect's right and bottom are left + 19 and top + 19 here. For a box at 0,0 the
            // strokes run from 6,6 to 13,13 and from 13,6 to 6,13, so the cross is symmetrical.
            p->drawLine(r.topLeft() + QPoint(6, 6), r.bottomRight() - QPoint(6, 6));
            p->drawLine(QPoint(r.right() - 6, r.top() + 6), QPoint(r.left() + 6, r.bottom() - 6));
        }
        // The view uses the same painter for the cells that follow, so pen, brush and antialiasing
        // must not leak out.
        p->restore();
    }
};

}  // namespace

// Null before the first view is made and again after it has been destroyed; callers have to test
// it.
Tfrm_YKYJReportDeclare* ReportDeclareInstance() { return GReportDeclare.Get().data(); }

int32_t ShowReportDeclare(int32_t hostValue, QWidget* hostPanel) {
    return ShowStepView(GReportDeclare.Get(), "ShowReportDeclare", hostValue, hostPanel);
}

// Builds the widgets in code, connects the timer and buttons, and calls FormCreate last because
// that writes into lbl_NY. No record is loaded here; that waits for the first show event.
Tfrm_YKYJReportDeclare::Tfrm_YKYJReportDeclare(QWidget* owner) : Tfrm_CustomedViewer(owner) {
    setObjectName("frm_YKYJReportDeclare");
    PaintWhite(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);

    auto* head = new QHBoxLayout();
    lbl_NY = AddRowLabel(head, this, {}, "lbl_NY");
    QFont bold = lbl_NY->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    lbl_NY->setFont(bold);
    lblBBInfo = AddRowLabel(head, this, QStringLiteral("申报表报送"), "lblBBInfo");
    lblBBInfo->setFont(bold);
    head->addStretch(1);
    // The record's type and state with its actions on the heading line, the totals on their
    // own: on one line they do not fit a work panel of the usual width.
    AddRowLabel(head, this, QStringLiteral("申报类型："));
    lblSBLX = AddRowLabel(head, this, QStringLiteral("正常申报"), "lblSBLX");
    head->addSpacing(16);
    AddRowLabel(head, this, QStringLiteral("申报状态："));
    lblStatus = AddRowLabel(head, this, {}, "lblStatus");
    head->addSpacing(16);
    btnOne = new QPushButton(this);
    btnOne->setObjectName("btnOne");
    btnTwo = new QPushButton(this);
    btnTwo->setObjectName("btnTwo");
    // Both buttons start hidden and without caption; SetActionButtons gives them caption, tag and
    // visibility once a record is known.
    for (QPushButton* b : {btnOne, btnTwo}) {
        b->setMinimumSize(96, 30);
        b->hide();
        head->addWidget(b);
    }
    column->addLayout(head);

    auto* figures = new QHBoxLayout();
    // Adds caption, value and unit as three labels and returns only the value label, the one
    // ShowDeclareSummary rewrites. The text starts at 0, which stays if no record is found.
    auto figure = [&](const char* name, const char* prefix, const char* unit) {
        AddRowLabel(figures, this, QString::fromUtf8(prefix));
        QLabel* v = AddRowLabel(figures, this, QStringLiteral("0"), name);
        AddRowLabel(figures, this, QString::fromUtf8(unit));
        figures->addSpacing(16);
        return v;
    };
    lblRS = figure("lblRS", "申报总人数：", " 人");
    lblSRZE = figure("lblSRZE", "收入总额：", " 元");
    lblYNSE = figure("lblYNSE", "应纳税额：", " 元");
    lblYINGKJSE = figure("lblYINGKJSE", "应扣缴税额：", " 元");
    figures->addStretch(1);
    column->addLayout(figures);

    splBottom = new QSplitter(Qt::Vertical, this);
    splBottom->setObjectName("splBottom");
    VSTMain = new QTreeWidget(splBottom);
    VSTMain->setObjectName("VSTMain");
    VSTMain->setHeaderLabels({QStringLiteral("报表名称"), QStringLiteral("纳税人数"),
                              QStringLiteral("累计收入额"), QStringLiteral("应扣缴税额"),
                              QStringLiteral("已预缴税额"), QStringLiteral("应补(退)税额"),
                              QStringLiteral("是否可申报")});
    viewlib::SetVSTStyle(*VSTMain);
    VSTMain->setRootIsDecorated(true);
    VSTMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    VSTMain->header()->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background:#F4F6F9;border:0;border-right:1px solid #ECEDF1;"
        "border-bottom:1px solid #ECEDF1;padding:0 4px;}"));
    VSTMain->setColumnWidth(0, 268);
    for (int c = 1; c <= 6; ++c) VSTMain->setColumnWidth(c, 120);
    // Runs after the fixed widths are set, because a later setColumnWidth would undo the fitting
    // to the captions.
    viewlib::WidenToCaptions(*VSTMain->header());
    // A view does not take ownership of its delegate, so the tree is passed as parent to have it
    // deleted along with the tree.
    VSTMain->setItemDelegate(new TMarkDelegate(VSTMain));
    mmoInfo = new QPlainTextEdit(splBottom);
    mmoInfo->setObjectName("mmoInfo");
    mmoInfo->setReadOnly(true);
    mmoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    splBottom->setStretchFactor(0, 3);
    splBottom->setStretchFactor(1, 1);
    column->addWidget(splBottom, 1);

    tmrFK = new QTimer(this);
    tmrFK->setObjectName("tmrFK");
    tmrFK->setInterval(FeedbackDelayMs);
    // Single shot: one start gives one timeout, so the automatic feedback query is tried once per
    // FormShow and does not poll.
    tmrFK->setSingleShot(true);
    connect(tmrFK, &QTimer::timeout, this, &Tfrm_YKYJReportDeclare::tmrFKTimer);
    connect(btnOne, &QPushButton::clicked, this, &Tfrm_YKYJReportDeclare::btnOneClick);
    connect(btnTwo, &QPushButton::clicked, this, &Tfrm_YKYJReportDeclare::btnTwoClick);
    FormCreate();
}

// A failure is only logged: the view still opens, with an empty month heading if the month could
// not be read or formatted.
void Tfrm_YKYJReportDeclare::FormCreate() {
    try {
        SDYF = DeclareManager()->GetSDYF();
        lbl_NY->setText(QText(framework::GlobalVarsBaseFuncs()->FormatMonth(SDYF, "yyyy年mm月")));
    } catch (const std::exception& e) {
        LogDeclareError("FormCreate", e);
    }
}

void Tfrm_YKYJReportDeclare::showEvent(QShowEvent* e) {
    Tfrm_CustomedViewer::showEvent(e);
    // Qt sends a show event each time the view reappears. The flag limits loading to the first
    // one, and it is set before FormShow so that a show event arriving during the load cannot
    // start it again.
    if (FShown) return;
    FShown = true;
    FormShow();
}

void Tfrm_YKYJReportDeclare::FormShow() {
    // Lets the refreshes before the first button click add the record's feedback text to the memo;
    // both click handlers turn it off.
    ShowFeedbackInfo = true;
    RefreshView();
    // Started after the refresh because tmrFKTimer decides by the tag that SetActionButtons puts
    // on btnTwo.
    tmrFK->start();
}

// DoVerifyDeclare needs DeclareInfo, InitNodeItems needs the counts and Flags, and FillTree needs
// ReportItems, so the calls cannot be reordered. Each step logs its own exceptions, so a failed
// fetch does not keep the later steps from running.
void Tfrm_YKYJReportDeclare::RefreshView() {
    framework::TDebugScope trace("Tfrm_YKYJReportDeclare.RefreshView");
    try {
        auto declare = DeclareManager();
        // The manager's current record is cleared first so that the next call does not hand back
        // the one held from before an action.
        declare->ClearCurDeclareInfo();
        declare->GetCurDeclareInfo(DeclareInfo);
        ShowDeclareSummary();
        SetActionButtons();
    } catch (const std::exception& e) {
        LogDeclareError("RefreshView", e);
    }
    DoLoadData();
    DoVerifyDeclare();
    InitNodeItems();
    FillTree();
    PostRefreshMain(MainViewHandle);
}

void Tfrm_YKYJReportDeclare::ShowDeclareSummary() {
    // Without a record the labels keep the text they had.
    if (!DeclareInfo) return;
    lblRS->setText(QString::number(DeclareInfo->GetSBRS()));
    lblSRZE->setText(Amount(DeclareInfo->GetSRE()));
    lblYNSE->setText(Amount(DeclareInfo->GetYNSE()));
    lblYINGKJSE->setText(Amount(DeclareInfo->GetYINGKJSE()));
    // Only 0 and 1 change the caption; with another value the previous text stays.
    if (DeclareInfo->GetSBLX() == 0) lblSBLX->setText(QStringLiteral("正常申报"));
    if (DeclareInfo->GetSBLX() == 1) lblSBLX->setText(QStringLiteral("更正申报"));
    lblStatus->setText(QText(DeclareInfo->GetDeclareStateText()));
}

// Hides both buttons before anything else, so a missing record leaves no action on offer.
// ActionButtonsOf derives the two buttons from four state values of the record.
void Tfrm_YKYJReportDeclare::SetActionButtons() {
    btnOne->hide();
    btnTwo->hide();
    if (!DeclareInfo) return;
    const TActionButtons b = ActionButtonsOf(DeclareInfo->GetSBLX(), DeclareInfo->GetSBBZ(),
                                             DeclareInfo->GetSBFKBZ(), DeclareInfo->GetZFBZ());
    const std::pair<QPushButton*, const TActionButton*> pairs[] = {{btnOne, &b.One},
                                                                   {btnTwo, &b.Two}};
    for (const auto& [button, action] : pairs) {
        button->setText(action->Caption);
        // The tag is the action name that DoAction compares, such as Declare or FeedBack. The
        // click handlers and the timer read it back from this property, so the spelling must agree
        // in all these places.
        button->setProperty("ExtraTag", action->Tag);
        button->setVisible(action->Visible);
    }
}

// Fills JMSXCount, SYJKCount and SYYLCount for the schedule rows of the tree. Each query has its
// own try block inside step, so one failing schedule does not stop the other two.
void Tfrm_YKYJReportDeclare::DoLoadData() {
    framework::TDebugScope trace("Tfrm_YKYJReportDeclare.DoLoadData");
    rtl::Ref<svclib::IProgressView> progress;
    try {
        progress = framework::GlobalVarsUIService()->GetProgressView();
        if (progress) progress->Start("正在查询数据。。。", 100, "进度");
        TScheduleManagers m;
        // The view only counts: nothing is carried forward into the month.
        auto step = [&](int from, const char* name, int32_t& count, auto query) {
            // Zeroed before the query, so a failed Init or an exception shows 0 and not the figure
            // of an earlier refresh.
            count = 0;
            if (progress) progress->RunTo(from, 100);
            try {
                query();
            } catch (const std::exception& e) {
                framework::DebugLogError(std::string("[Tfrm_YKYJReportDeclare.") + name + "]" +
                                         e.what());
            }
            if (progress) progress->StopRun();
        };
        step(10, "QueryJMSXItem", JMSXCount, [&] {
            // Init returns 0 on success. The count is the sum of two lists: 3 filled entries in
            // the first and 2 in the second give 5.
            if (m.Reduction->Init(SDYF) == 0)
                JMSXCount = m.Reduction->GetJSSummarys()->GetFilledCount() +
                            m.Reduction->GetMSSummarys()->GetFilledCount();
        });
        step(30, "QuerySYJKItem", SYJKCount, [&] {
            if (m.Health->Init(SDYF, 0, false) == 0)
                SYJKCount = m.Health->GetSYJKBXSummarys()->GetFilledCount();
        });
        step(50, "QuerySYYLItem", SYYLCount, [&] {
            if (m.Pension->Init(SDYF, 0) == 0)
                SYYLCount = m.Pension->GetSYYLBXSummarys()->GetFilledCount();
        });
    } catch (const std::exception& e) {
        LogDeclareError("DoLoadData", e);
    }
    // Stands after the catch so that the progress display is closed on failure too.
    if (progress) progress->Finish();
}

// Sets Flags from the checks and appends the reasons for refusal to the memo. It never clears the
// memo, so a caller that wants only fresh lines must do that first, as the Declare action does.
void Tfrm_YKYJReportDeclare::DoVerifyDeclare() {
    framework::TDebugScope trace("Tfrm_YKYJReportDeclare.DoVerifyDeclare");
    Flags = {};
    try {
        // With no record, or with state 2, nothing is checked: Flags keep their default values and
        // the memo is left as it is, scroll position included.
        if (!DeclareInfo || DeclareInfo->GetSBBZ() == 2) return;
        auto calc = GetYKYJTaxCalcManager();
        if (calc) calc->Init(framework::GlobalVarsUIService()->GetProgressView().Get());
        auto declare = DeclareManager();
        if (!declare->CanDeclare()) {
            rtl::Ref<framework::IErrorInfo> error = declare->GetLastError();
            std::vector<std::string> lines;
            // Flags goes in by reference and is used afterwards for the tree marks and the declare
            // gate; the lines handed back are shown one by one.
            ApplyCanDeclareRefusal(error ? error->GetErrorMsg() : std::string(), Flags, lines);
            for (const std::string& line : lines) AddInfoLine(line);
        }
        TScheduleManagers m;
        // Pairs each flag, through a pointer to member, with the title used in its message. The
        // entries must stay in the same order as valid and errors below: reduction, health,
        // pension.
        const std::pair<bool TCheckFlags::*, const char*> schedules[] = {
            {&TCheckFlags::JMSXValid, "减免信息"},
            {&TCheckFlags::SYJKValid, "商业健康保险信息"},
            {&TCheckFlags::SYYLValid, "税延养老保险信息"}};
        const bool valid[] = {m.Reduction->GetCanDeclare(), m.Health->GetCanDeclare(),
                              m.Pension->GetCanDeclare()};
        framework::IErrorInfo* errors[] = {m.Reduction->GetLastError().Get(),
                                           m.Health->GetLastError().Get(),
                                           m.Pension->GetLastError().Get()};
        for (int i = 0; i < 3; ++i) {
            Flags.*schedules[i].first = valid[i];
            if (!valid[i])
                ShowActionResult(QString::fromUtf8(schedules[i].second), errors[i], false, false);
        }
        if (ShowFeedbackInfo && !DeclareInfo->GetSBFKXX().empty())
            AddInfoLine(DeclareInfo->GetSBFKXX());
    } catch (const std::exception& e) {
        LogDeclareError("DoVerifyDeclare", e);
    }
    // Also reached after a caught exception, so whatever lines were added by then are shown from
    // the top.
    ShowInfoFromItsStart();
}

void Tfrm_YKYJReportDeclare::ShowInfoFromItsStart() {
    // The heading says what the lines below it are: a long list must not hide it.
    mmoInfo->moveCursor(QTextCursor::Start);
    mmoInfo->verticalScrollBar()->setValue(0);
}

// Builds one top row with a child per income item, then up to three schedule rows beside it.
// Without a record the list stays empty and so does the tree.
void Tfrm_YKYJReportDeclare::InitNodeItems() {
    framework::TDebugScope trace("Tfrm_YKYJReportDeclare.InitNodeItems");
    ReportItems.clear();
    try {
        if (!DeclareInfo) return;
        auto top = std::make_unique<TReportItem>();
        top->Name = "综合所得预扣预缴表";
        top->RS = DeclareInfo->GetSBRS();
        top->SRE = DeclareInfo->GetSRE();
        top->YINGKJSE = DeclareInfo->GetYINGKJSE();
        top->YKJSE = DeclareInfo->GetYKJSE();
        top->YBTSE = DeclareInfo->GetYBTSE();
        top->CanDeclare = Flags.ReportValid;
        // Wages, labour, royalty, franchise, annual bonus, annuity.
        const auto m = ItemManagersInTabOrder();
        // The order here is the display order, while the index follows the tab order of the
        // managers. The bonus row comes second yet uses m[4]; each row's manager and flag must be
        // changed together.
        const std::tuple<const char*, rtl::Ref<IUlv_YKYJ_TaxItemManager>, bool> children[] = {
            {"正常工资薪金所得", m[0], Flags.WageValid},
            {"全年一次性奖金收入", m[4], Flags.BonusValid},
            {"年金领取", m[5], Flags.AnnuityValid},
            {"稿酬所得", m[2], Flags.RoyaltyValid},
            {"劳务报酬", m[1], Flags.LaborValid},
            {"特许权使用费", m[3], Flags.FranchiseValid}};
        for (const auto& [name, manager, valid] : children) {
            // An income item without a manager or without people gets no row.
            if (!manager || manager->GetSummarySBRS() <= 0) continue;
            auto child = std::make_unique<TReportItem>();
            child->Name = name;
            child->RS = manager->GetSummarySBRS();
            child->SRE = manager->GetSummarySRE();
            child->CanDeclare = valid;
            child->Level = 1;
            top->Children.push_back(std::move(child));
        }
        // The top row joins the list only once its children are complete; an exception before this
        // point leaves the tree without it.
        ReportItems.push_back(std::move(top));
        TScheduleManagers schedules;
        // Whether a row appears depends on the total number of entries, but the number shown is
        // the filled count from DoLoadData. A schedule with 4 entries of which none is filled is
        // listed with 0.
        auto schedule = [&](const char* name, bool listed, int32_t count, bool valid) {
            if (!listed) return;
            auto row = std::make_unique<TReportItem>();
            row->Name = name;
            row->RS = count;
            row->CanDeclare = valid;
            ReportItems.push_back(std::move(row));
        };
        schedule("减免事项附表",
                 schedules.Reduction->GetJSSummarys()->GetCount() +
                         schedules.Reduction->GetMSSummarys()->GetCount() >
                     0,
                 JMSXCount, Flags.JMSXValid);
        schedule("商业健康保险附表", schedules.Health->GetSYJKBXSummarys()->GetCount() > 0,
                 SYJKCount, Flags.SYJKValid);
        schedule("税延养老保险附表", schedules.Pension->GetSYYLBXSummarys()->GetCount() > 0,
                 SYYLCount, Flags.SYYLValid);
    } catch (const std::exception& e) {
        LogDeclareError("InitNodeItems", e);
    }
}

void Tfrm_YKYJReportDeclare::FillTree() {
    VSTMain->clear();
    auto fill = [](QTreeWidgetItem* node, const TReportItem& row) {
        node->setText(0, QText(row.Name));
        node->setText(1, QString::number(row.RS));
        // The main report is recognised by its name, so this text must equal the one InitNodeItems
        // assigns; otherwise all its amounts turn into dashes.
        const bool report = row.Level == 0 && row.Name == "综合所得预扣预缴表";
        const QString dash = QStringLiteral("--");
        // Income is shown for the report and its children. The three tax columns after it are
        // filled for the report alone, and schedule rows show dashes in all four.
        node->setText(2, row.Level > 0 || report ? Amount(row.SRE) : dash);
        node->setText(3, report ? Amount(row.YINGKJSE) : dash);
        node->setText(4, report ? Amount(row.YKJSE) : dash);
        node->setText(5, report ? Amount(row.YBTSE) : dash);
        // Stored as data and not as text: TMarkDelegate reads this role and draws the tick or
        // cross.
        node->setData(MarkColumn, Qt::UserRole, row.CanDeclare);
        for (int c = 1; c <= 5; ++c) node->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    };
    for (const auto& row : ReportItems) {
        // Constructing an item with a parent inserts it and gives the tree ownership; clear() at
        // the next fill deletes it.
        auto* node = new QTreeWidgetItem(VSTMain);
        fill(node, *row);
        for (const auto& child : row->Children) fill(new QTreeWidgetItem(node), *child);
    }
    VSTMain->expandAll();
}

void Tfrm_YKYJReportDeclare::AddInfoLine(const std::string& text) {
    if (!text.empty()) mmoInfo->appendPlainText(QText(text));
}

// Shows an outcome in one of three forms: a generic line when there is no message, the message
// itself, or, for error code 2, the contents of the file whose path is the message. The feedback
// flag matters only in the file case.
void Tfrm_YKYJReportDeclare::ShowActionResult(const QString& title, framework::IErrorInfo* error,
                                              bool clear, bool feedback) {
    if (clear) mmoInfo->clear();
    const std::string message = error ? error->GetErrorMsg() : std::string();
    const std::string head = title.toStdString();
    // A null error also ends here, because it yields an empty message; the code below can
    // therefore use error without testing it.
    if (message.empty()) {
        AddInfoLine(head + "数据不正确，请确认。");
        return;
    }
    if (error->GetErrorCode() != 2) {
        AddInfoLine(message);
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(message);
    // The error_code overload reports a bad or missing path as false instead of throwing, so it
    // ends in the plain refusal line.
    if (!fs::is_regular_file(file, ec)) {
        AddInfoLine(head + "数据不正确，不能申报。");
        return;
    }
    std::string content;
    // The limit is 4 << 20 = 4,194,304 bytes, inclusive. If the size cannot be read, file_size
    // returns the largest possible value, so the test fails and content stays empty.
    if (fs::file_size(file, ec) <= MaxResultFileBytes)
        content = framework::LoadReportText(file.string(), MaxResultFileBytes);
    content = rtl::ReplaceAll(content, "\r\n", "\n");
    // Like every temporary file, the result file goes once it is shown.
    fs::remove(file, ec);
    mmoInfo->setPlainText(QText(content));
    if (feedback && DeclareInfo && !DeclareInfo->GetSBFKXX().empty())
        AddInfoLine(DeclareInfo->GetSBFKXX());
    ShowInfoFromItsStart();
}

// Runs the action named by the tag. A refusal by the manager still ends in RefreshView, whereas
// failed checks, an unready declaration or an exception return before it and leave the view as it
// stands.
void Tfrm_YKYJReportDeclare::DoAction(const QString& action) {
    framework::TDebugScope trace("Tfrm_YKYJReportDeclare.DoAction");
    TBusyScope busy(FBusy);
    // Stops a second action while one is running, for instance when the timer fires during a
    // button's action.
    if (!busy.Taken()) return;
    try {
        auto declare = DeclareManager();
        rtl::Ref<svclib::IProgressView> progress =
            framework::GlobalVarsUIService()->GetProgressView();
        // Required for Declare and InvalidDeclare only; the other three actions go straight to the
        // manager. The certificate check comes first, and the token is not asked for if it fails.
        auto checks = [&]() {
            if (!TaxServerChecks().CaVerify()) return false;
            std::string reason;
            if (!TaxServerChecks().CheckToken(progress.Get(), reason)) {
                // No message: the operator cancelled the declaration password.
                if (!reason.empty()) ShowInfo(reason);
                return false;
            }
            return true;
        };
        // Result 0 means success. Any other value shows the manager's last error under the given
        // title and skips onSuccess, so the memo keeps its earlier lines.
        auto outcome = [&](int32_t result, const char* failed, auto onSuccess) {
            if (result != 0) {
                ShowManagerResult(QString::fromUtf8(failed), declare->GetLastError().Get());
            } else {
                onSuccess();
            }
        };
        IUlv_DeclareInfo* info = DeclareInfo.Get();
        if (action == QLatin1String("Declare")) {
            if (!checks()) return;
            // The month may have changed since the last refresh: check it as it is now.
            declare->ClearCurDeclareInfo();
            declare->GetCurDeclareInfo(DeclareInfo);
            // Fetching the record again may have replaced the object, so the raw pointer taken
            // above must be renewed before it goes to Declare.
            info = DeclareInfo.Get();
            // DoVerifyDeclare only appends, so reasons from an earlier check would otherwise stay
            // in the list.
            mmoInfo->clear();
            DoVerifyDeclare();
            // Tests the report and the three schedules. The flags per income item are not tested
            // here; in this view they only set the marks of the child rows.
            if (!Flags.ReportValid || !Flags.JMSXValid || !Flags.SYJKValid || !Flags.SYYLValid) {
                ShowInfo("请先检查申报数据。");
                return;
            }
            rtl::Ref<payeecore::INsrItems> uncalculated;
            if (auto calc = GetYKYJTaxCalcManager()) calc->UnCalcClerkList(uncalculated);
            // The list stays null if there is no calculation manager or it supplies none, hence
            // the null test before the count.
            if (uncalculated && uncalculated->GetCount() > 0) {
                ShowInfo("存在人员的税款未进行计算，不能申报，请重新进入[税款计算]进行计算。");
                return;
            }
            outcome(declare->Declare(info, progress.Get()), "申报失败", [&] {
                // On success too, the text to show comes from the manager's last error object,
                // possibly as a result file. It is read before RefreshView makes further calls to
                // the manager.
                ShowActionResult(QStringLiteral("申报结果"), declare->GetLastError().Get(), true,
                                 false);
            });
        } else if (action == QLatin1String("FeedBack")) {
            outcome(declare->FeedBack(info, progress.Get()), "获取反馈失败", [&] {
                ShowActionResult(QStringLiteral("反馈结果"), declare->GetLastError().Get(), true,
                                 false);
            });
        } else if (action == QLatin1String("StartAmend")) {
            // Starting and revoking an amendment show a fixed line, without consulting the last
            // error object on success.
            outcome(declare->StartAmend(info, progress.Get()), "更正失败", [&] {
                mmoInfo->clear();
                AddInfoLine("更正操作执行成功。");
            });
        } else if (action == QLatin1String("RevokeAmend")) {
            outcome(declare->RevokeAmend(info, progress.Get()), "撤销更正失败", [&] {
                mmoInfo->clear();
                AddInfoLine("撤销更正操作执行成功。");
            });
        } else if (action == QLatin1String("InvalidDeclare")) {
            if (!checks()) return;
            // The only action that passes true for feedback, so the record's feedback text is
            // added below the contents of a result file.
            outcome(declare->InvalidDeclare(info, progress.Get()), "作废失败", [&] {
                ShowActionResult(QStringLiteral("作废结果"), declare->GetLastError().Get(), true,
                                 true);
            });
        }
    } catch (const std::exception& e) {
        LogDeclareError("DoAction", e);
        return;
    }
    RefreshView();
}

void Tfrm_YKYJReportDeclare::btnOneClick() {
    // Tested before ShowFeedbackInfo is touched, so a click ignored during an action does not
    // change what that action's refresh will show.
    if (FBusy) return;
    // From the first click on, the refresh after an action no longer appends the record's feedback
    // text beneath the action's own result.
    ShowFeedbackInfo = false;
    DoAction(btnOne->property("ExtraTag").toString());
}

void Tfrm_YKYJReportDeclare::btnTwoClick() {
    if (FBusy) return;
    ShowFeedbackInfo = false;
    DoAction(btnTwo->property("ExtraTag").toString());
}

// Queries feedback without a click, but only when btnTwo carries that action. ShowFeedbackInfo is
// left alone, so unless a button was clicked before, the refresh that follows may still add the
// feedback text.
void Tfrm_YKYJReportDeclare::tmrFKTimer() {
    tmrFK->stop();
    if (FBusy) return;
    if (btnTwo->property("ExtraTag").toString() == QLatin1String("FeedBack"))
        DoAction(QStringLiteral("FeedBack"));
}

}  // namespace withholdview
