/*
 * Builds the home page's controls in the constructor, then drives them from show events, posted
 * window messages, two timers and clicks. Decisions are left to FRules: the page hands it a month
 * or a line index and paints the TMonthOutcome or TPendingView that comes back. The first show
 * sets the month, builds the cells and starts the news worker, which TimerDisMess polls. Refreshes
 * and other follow-ups are posted to the page itself, so they run from the event loop and not
 * inside the handler that asked for them.
 */
#include "shellview/home/f_Ulv_HomePage.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "host/window/IHostWindows.h"
#include "rtl/PluginOwned.h"
#include "viewlib/views/FrmRQ.h"
#include "viewlib/cells/CellPictures.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/cells/f_MainViewData.h"

namespace shellview::home {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

constexpr int MonthPickerWidth = 120;

QFont PageFont(int points, bool bold = false) {
    QFont f(U("微软雅黑"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

QPixmap CalendarIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x66, 0x66, 0x66));
    p.drawRect(1, 3, 13, 11);
    p.fillRect(1, 3, 14, 3, QColor(0x42, 0x85, 0xF4));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.fillRect(3 + c * 4, 8 + r * 3, 2, 2, QColor(0x99, 0x99, 0x99));
    return pm;
}

}  // namespace

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    SetColour(0x333333);
}

// Acts on release, not on press: the pointer must still be inside the label, so dragging off it
// before letting go cancels the click. An unset OnClick does nothing.
void TLinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick();
}

void TLinkLabel::enterEvent(QEnterEvent*) { SetColour(0xFF0000); }
void TLinkLabel::leaveEvent(QEvent*) { SetColour(0x333333); }

// The number is padded with zeros to six hex digits: 0x0000FF gives "#0000ff", where "#ff" would
// not be a valid colour.
void TLinkLabel::SetColour(uint32_t rgb) {
    setStyleSheet(QStringLiteral("color: #%1;").arg(rgb, 6, 16, QLatin1Char('0')));
}

Tfrm_UlvHomePage::Tfrm_UlvHomePage(IHomeWorld& world, rtl::Ref<svclib::IBaseFuncs> funcs,
                                   TToday today)
    : FWorld(world), FRules(world), FToday(today) {
    setObjectName(QStringLiteral("Tfrm_UlvHomePage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(PageFont(9));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 8, 16, 12);
    page->setSpacing(8);

    // The month bar.
    pnlSDYF = new QWidget(this);
    auto* bar = new QHBoxLayout(pnlSDYF);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(U("税款所属月份"), pnlSDYF);
    caption->setFont(PageFont(10, true));
    bar->addWidget(caption);
    dtSDYF = new QDateEdit(pnlSDYF);
    dtSDYF->setObjectName(QStringLiteral("dtSDYF"));
    dtSDYF->setDisplayFormat(U(MonthFormat));
    dtSDYF->setReadOnly(true);
    // Only a click opens the year/month picker: no caret or selected section.
    dtSDYF->setFocusPolicy(Qt::NoFocus);
    dtSDYF->setButtonSymbols(QAbstractSpinBox::NoButtons);
    dtSDYF->setFixedWidth(MonthPickerWidth);
    dtSDYF->setCursor(Qt::PointingHandCursor);
    dtSDYF->installEventFilter(this);
    // Stays hidden until FormShow ends, so the field's default date is not seen before the month
    // is set.
    dtSDYF->hide();
    bar->addWidget(dtSDYF);
    imgSDYF = new QLabel(pnlSDYF);
    imgSDYF->setPixmap(CalendarIcon());
    imgSDYF->setCursor(Qt::PointingHandCursor);
    imgSDYF->installEventFilter(this);
    bar->addWidget(imgSDYF);
    bar->addSpacing(16);
    lblWXTS =
        new QLabel(U("温馨提示：本版面只用于办理2019年及之后的申报业务，2018年及之前的业务请在导"
                     "航栏中切换版面申报"),
                   pnlSDYF);
    lblWXTS->setStyleSheet(QStringLiteral("color: #E64A3B;"));
    bar->addWidget(lblWXTS, 1);
    page->addWidget(pnlSDYF);

    // The cells.
    grdViewers = new QWidget(this);
    grdViewers->setObjectName(QStringLiteral("grdViewers"));
    FGrid = new QGridLayout(grdViewers);
    FGrid->setContentsMargins(0, 0, 0, 0);
    FGrid->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        FGrid->setRowStretch(i, 1);
        FGrid->setColumnStretch(i, 1);
    }
    page->addWidget(grdViewers, 3);

    // The pending items.
    pnlNews = new QWidget(this);
    pnlNews->setObjectName(QStringLiteral("pnlNews"));
    pnlNews->setStyleSheet(
        QStringLiteral("#pnlNews { border: 1px solid #E8E8E8; background: white; }"));
    auto* news = new QVBoxLayout(pnlNews);
    news->setContentsMargins(12, 8, 12, 8);
    news->setSpacing(8);
    auto* head = new QHBoxLayout();
    auto* heading = new QLabel(U("待处理事项"), pnlNews);
    heading->setFont(PageFont(11, true));
    head->addWidget(heading);
    labNum = new QLabel(QStringLiteral("(0)"), pnlNews);
    labNum->setStyleSheet(QStringLiteral("color: #E64A3B;"));
    head->addWidget(labNum);
    head->addStretch(1);
    imgmore = new QLabel(pnlNews);
    imgmore->setPixmap(TitleMark());
    head->addWidget(imgmore);
    labMore = new TLinkLabel(pnlNews);
    labMore->setText(U("更多>>>"));
    labMore->OnClick = [this] { labMoreClick(); };
    head->addWidget(labMore);
    news->addLayout(head);
    pnlNewCent = new QLabel(U(TextNoPending), pnlNews);
    pnlNewCent->setObjectName(QStringLiteral("pnlNewCent"));
    pnlNewCent->setAlignment(Qt::AlignCenter);
    pnlNewCent->setStyleSheet(QStringLiteral("color: #999999;"));
    pnlNewCent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    news->addWidget(pnlNewCent, 1);
    pnlNewDis = new QWidget(pnlNews);
    auto* lines = new QGridLayout(pnlNewDis);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setColumnStretch(0, 1);
    for (int i = 0; i < 5; ++i) {
        labMess[i] = new TLinkLabel(pnlNewDis);
        // i is captured by value, so each label keeps its own line index.
        labMess[i]->OnClick = [this, i] { ShowPending(FRules.OpenMessage(i)); };
        labdate[i] = new QLabel(pnlNewDis);
        labdate[i]->setStyleSheet(QStringLiteral("color: #999999;"));
        labdate[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lines->addWidget(labMess[i], i, 0);
        lines->addWidget(labdate[i], i, 1);
        labMess[i]->hide();
        labdate[i]->hide();
    }
    lines->setVerticalSpacing(6);
    news->addWidget(pnlNewDis);
    // The lines stay under the heading.
    news->addStretch(0);
    page->addWidget(pnlNews, 2);
    ShowPending({});

    // The year/month picker floats over the page.
    pnlSDYFSelect = new QWidget(this);
    pnlSDYFSelect->hide();
    FrmRQ = new forms::TFrmRQ(pnlSDYFSelect, std::move(funcs), today);
    pnlSDYFSelect->resize(FrmRQ->size());
    FrmRQ->SetOnSelect([this](QLabel* year, QLabel* month) { PeriodSelected(year, month); });

    // Searched by part of the name: the key "Clerk" finds "imgClerk". The first hit wins, so the
    // order matters once a key fits two names, as "Income" would.
    FImgContainer = {
        {QStringLiteral("imgSuffix"), CellPicture(QColor(0x8E, 0x6B, 0xE8), U("类"))},
        {QStringLiteral("imgIncomeQuery"), CellPicture(QColor(0x26, 0xA6, 0x9A), U("查"))},
        {QStringLiteral("imgIncomeFill"), CellPicture(QColor(0x2E, 0xB8, 0x72), U("扣"))},
        {QStringLiteral("imgClerk"), CellPicture(QColor(0x42, 0x85, 0xF4), U("人"))},
        {QStringLiteral("imgDeclare"), CellPicture(QColor(0xF5, 0x9A, 0x23), U("综"))},
        {QStringLiteral("imgPayTax"), CellPicture(QColor(0xE6, 0x4A, 0x3B), U("税"))}};
    FImgTitle = TitleMark();
    FImgWarn = WarnMark();

    MsgTimer = new QTimer(this);
    MsgTimer->setInterval(1000);
    connect(MsgTimer, &QTimer::timeout, this, [this] { MsgTimerTimer(); });
    TimerDisMess = new QTimer(this);
    TimerDisMess->setInterval(1000);
    connect(TimerDisMess, &QTimer::timeout, this, [this] { TimerDisMessTimer(); });
}

// Joins the worker while FRules and the controls still exist; members are destroyed only after
// this body.
Tfrm_UlvHomePage::~Tfrm_UlvHomePage() { FRules.JoinNewsWorker(); }

// Queues the message and returns before it is handled. Qt owns the event from here on and drops it
// if the page is destroyed first.
void Tfrm_UlvHomePage::PostToSelf(uint32_t msg) {
    QCoreApplication::postEvent(this, new host::TWindowMessageEvent(msg, 0, 0));
}

// Messages known to HandleMessage end here, others go on to the base class. Activation queues a
// refresh and is still passed on.
bool Tfrm_UlvHomePage::event(QEvent* e) {
    if (e->type() == host::TWindowMessageEvent::EventType()) {
        auto* m = static_cast<host::TWindowMessageEvent*>(e);
        if (HandleMessage(m->Msg)) return true;
    }
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return Tfrm_ViewBase::event(e);
}

bool Tfrm_UlvHomePage::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == dtSDYF || watched == imgSDYF) && e->type() == QEvent::MouseButtonPress) {
        imgSDYFClick();
        return true;
    }
    return Tfrm_ViewBase::eventFilter(watched, e);
}

// FShown is set before FormShow runs, so a show event arriving during it does not start the
// first-show work again.
void Tfrm_UlvHomePage::showEvent(QShowEvent* e) {
    Tfrm_ViewBase::showEvent(e);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    FormActivate();
}

// atEnd shows the date field from its destructor, so on leaving the method in any way, an
// exception included. It is declared first to keep the field hidden while everything below runs.
void Tfrm_UlvHomePage::FormShow() {
    struct ShowPicker {
        QDateEdit* picker;
        ~ShowPicker() { picker->show(); }
    } atEnd{dtSDYF};
    dtSDYF->setDisplayFormat(U(MonthFormat));
    if (const QDate month = FRules.FirstShowMonth(); month.isValid()) dtSDYF->setDate(month);
    FRules.FirstShowServices();
    BuildFunctionCells();
    ShowPending(FRules.GetMessages(false));
    // Only queued here: the AfterShow work waits for the event loop while the rest of this method
    // goes on.
    PostToSelf(MsgAfterShow);
    FRules.StartNewsThread();
    TimerDisMess->start();
    FRules.HandOverToken();
}

void Tfrm_UlvHomePage::FormActivate() { PostToSelf(MsgRefresh); }

bool Tfrm_UlvHomePage::HandleMessage(uint32_t msg) {
    switch (msg) {
        case MsgAfterShow:
            // Queued before AfterShow is called, so the request stands whatever AfterShow does and
            // however long it takes.
            PostToSelf(MsgSetMainView);
            FRules.AfterShow();
            return true;
        // The page is the timer's context object: if it is destroyed within the 100 ms, the lambda
        // is not run.
        case MsgSetMainView:
            // Once the host has the page in its registry.
            QTimer::singleShot(100, this, [this] { FWorld.SetMainViewHandle(this); });
            return true;
        // Starting a running QTimer restarts it, so several switches in quick succession lead to
        // one fetch, a second after the last.
        case MsgCompanySwitched:
            MsgTimer->start();
            return true;
        case MsgRefresh:
            THomePageRules::RefreshCounters(FRefreshList);
            FWorld.RefreshFrameInfo();
            return true;
        case MsgPersonsChanged:
            FWorld.ReinitPersons();
            FWorld.CloseAllOtherForms();
            return true;
        default:
            return false;
    }
}

// Stopping first makes the repeating timer fire just once per company switch.
void Tfrm_UlvHomePage::MsgTimerTimer() {
    MsgTimer->stop();
    FRules.StartNewsThread();
    TimerDisMess->start();
}

// While PollFlag is false, the timer simply comes again a second later. It is stopped before the
// news is taken over, so a further tick cannot enter that step again.
void Tfrm_UlvHomePage::TimerDisMessTimer() {
    if (FRules.PollFlag()) {
        TimerDisMess->stop();
        ShowPending(FRules.OnNewsArrived());
    }
}

void Tfrm_UlvHomePage::labMoreClick() { ShowPending(FRules.ShowAllMessages()); }

// Count feeds the number in the heading, Lines the five rows. With Count 7 and five lines the
// heading reads (7) and all rows are filled; with three lines, rows 3 and 4 are cleared and
// hidden. Lines beyond the fifth are ignored.
void Tfrm_UlvHomePage::ShowPending(const TPendingView& view) {
    labNum->setText(QStringLiteral("(%1)").arg(view.Count));
    const bool any = view.Count > 0;
    pnlNewCent->setText(any ? QString() : U(TextNoPending));
    pnlNewCent->setVisible(!any);
    pnlNewDis->setVisible(any);
    imgmore->setVisible(any);
    labMore->setVisible(any);
    for (int i = 0; i < 5; ++i) {
        const bool shown = i < static_cast<int>(view.Lines.size());
        labMess[i]->setText(shown ? view.Lines[i].Text : QString());
        labdate[i]->setText(shown ? view.Lines[i].Date : QString());
        labMess[i]->setVisible(shown);
        labdate[i]->setVisible(shown);
    }
}

// --- month

void Tfrm_UlvHomePage::imgSDYFClick() {
    // dtSDYF lies inside pnlSDYF, so its lower left corner is first mapped to page coordinates: a
    // corner at (100, 34) puts the panel at (98, 32).
    const QPoint corner = dtSDYF->mapTo(this, QPoint(0, dtSDYF->height()));
    pnlSDYFSelect->move(corner - QPoint(2, 2));
    pnlSDYFSelect->raise();
    FrmRQ->SetPickerVisible(true);
}

// The null labels tell three cases apart. Both labels make a final choice; the year alone moves
// the shown date without asking the rules or closing the picker; no year goes to the month before
// today.
void Tfrm_UlvHomePage::PeriodSelected(QLabel* year, QLabel* month) {
    const QDate shown = dtSDYF->date();
    if (year && month) {
        int m = 1;
        // The month comes from the label's position, not its text: label 3 with the year "2019"
        // gives 2019-03-01. Without a match it stays 1.
        for (int i = 1; i <= 12; ++i)
            if (FrmRQ->MonthLabel(i) == month) m = i;
        dtSDYF->setDate(QDate(year->text().trimmed().toInt(), m, 1));
        FrmRQ->SetPickerVisible(false);
        dtSDYFCloseUp();
        if (year->text().trimmed().toInt() > FToday().year())
            year->setText(QString::number(FToday().year()));
    } else if (year) {
        dtSDYF->setDate(QDate(year->text().trimmed().toInt(), shown.month(), 1));
    } else {
        dtSDYF->setDate(FRules.PriorMonthOfToday());
        dtSDYFCloseUp();
        FrmRQ->SetPickerVisible(false);
    }
    dtSDYF->setDisplayFormat(U(MonthFormat));
}

// MonthChosen has the last word: a valid Picker date replaces the one shown, an invalid one leaves
// it alone. A refresh is queued only when the outcome says Switched.
void Tfrm_UlvHomePage::dtSDYFCloseUp() {
    const TMonthOutcome outcome = FRules.MonthChosen(dtSDYF->date());
    if (outcome.Picker.isValid()) dtSDYF->setDate(outcome.Picker);
    if (outcome.HideRQ) FrmRQ->SetPickerVisible(false);
    if (outcome.Switched) PostToSelf(MsgRefresh);
}

// --- cells

const QPixmap* Tfrm_UlvHomePage::Picture(const QString& key) const {
    return FindCellImage(FImgContainer, key);
}

void Tfrm_UlvHomePage::DrawPicture(QPainter& canvas, const QPixmap* picture, TRectI& r) const {
    DrawCellImage(canvas, picture, r);
}

// Starts from nothing, so it can be called again. Deleting a cell also takes it out of the grid;
// FCells must be emptied because its size decides the next cell's place.
void Tfrm_UlvHomePage::BuildFunctionCells() {
    for (TFlowGridCell* cell : FCells) delete cell;
    FCells.clear();
    FRefreshList.clear();
    const TDrawKeyIconEvent picture = [this](QPainter& canvas, const QString& key, TRectI& r) {
        DrawPicture(canvas, Picture(key), r);
    };
    const TDrawIndexIconEvent warn = [this](QPainter& canvas, uint8_t, TRectI& r) {
        DrawPicture(canvas, &FImgWarn, r);
    };
    auto add = [this](TFlowGridCell* cell) {
        // Fills row by row, three to a row: the fifth cell has place 4 and lands in row 1, column
        // 1. The order of the calls below is therefore the order on the page.
        const int place = static_cast<int>(FCells.size());
        FGrid->addWidget(cell, place / 3, place % 3);
        FCells.push_back(cell);
        return cell;
    };
    auto keyed = [&](TFlowGridCell* cell, const char* key) {
        cell->FlowCell()->SetIconKey(QString::fromLatin1(key));
        cell->FlowCell()->SetOnDrawIcon(picture);
        return add(cell);
    };
    TFlowGridCell* title = add(new TTitleCell(grdViewers));
    title->FlowCell()->SetTitle(U("常用功能"));
    title->FlowCell()->SetOnDrawIcon([this](QPainter& canvas, const QString&, TRectI& r) {
        DrawPicture(canvas, &FImgTitle, r);
    });
    add(new TPlainCell(grdViewers));
    TFlowGridCell* single = add(new TSingleSubCell(grdViewers));
    single->FlowCell()->GetSubList()->SetHorizontal(true);
    single->FlowCell()->SetHandCursor(false);
    TFlowGridCell* person = keyed(new TNaturalPersonCell(grdViewers), "Clerk");
    for (int i = 1; i <= 2; ++i) person->FlowCell()->GetSubList()->GetItem(i)->SetOnDrawIcon(warn);
    // The one cell whose counters MsgRefresh updates; a further cell with counters has to be added
    // to this list.
    FRefreshList.emplace_back(person);
    keyed(new TDeductionCollectionCell(grdViewers), "IncomeFill");
    keyed(new TIntegratedDeclareCell(grdViewers), "Declare");
    keyed(new TClassifiedDeclareCell(grdViewers), "Suffix");
    keyed(new TNonResidentDeclareCell(grdViewers), "Suffix");
    keyed(new TPayTaxCell(grdViewers), "PayTax");
}

// world and funcs count only when a page is created; a call that finds the page alive ignores them
// and shows it again.
bool ShowHomePage(IHomeWorld& world, const std::function<bool(QWidget*)>& show,
                  rtl::Ref<svclib::IBaseFuncs> funcs) {
    // The host destroys the page with its others; the pointer goes with the plug-in's free.
    static rtl::TPluginOwned<QPointer<Tfrm_UlvHomePage>> shown;
    QPointer<Tfrm_UlvHomePage>& page = shown.Get();
    // QPointer turns null when the host deletes the page, so the next call makes a new one.
    if (!page) page = new Tfrm_UlvHomePage(world, std::move(funcs));
    return show(page);
}

}  // namespace shellview::home
