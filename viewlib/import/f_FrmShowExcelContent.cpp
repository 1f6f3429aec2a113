/*
 * Shows the outcome of an import in two tabs, faulty rows and correct rows, and lets the user
 * export, recheck or submit them. Each list belongs to a manager bound to its own grid viewer,
 * while the actual work is done by the three callbacks given to ShowForm. FShowFailures holds the
 * current tab and FSubmitted whether the correct rows were handed over; RefreshForm derives the
 * visible panels and buttons from these two. A change of state is followed by RefreshData,
 * RefreshCaption and RefreshForm in this order, so that the caption reads the page position after
 * it was reset.
 */
#include "viewlib/import/f_FrmShowExcelContent.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>

#include "framework/f_Debug.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridViewer.h"

namespace withholdview::import {

namespace {

const QColor ActiveTabColor(66, 133, 244);
const QColor InactiveTabColor(128, 128, 128);
constexpr int32_t MaxPageSize = 10000;

// Draws a white tick on a green disc. A QPixmap needs a running application object, so the picture
// is made on demand from the constructor and not as a static constant. Its 96 pixels are repeated
// in PlaceOver.
QPixmap CompletionPicture() {
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(82, 196, 26));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 88, 88));
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {{28, 50}, {43, 65}, {70, 35}};
    p.drawPolyline(tick, 3);
    return pixmap;
}

QPushButton* Button(const QString& text, QWidget* parent, int width = 110) {
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(width, 30);
    return b;
}

// The number of characters in decimal, so 0 counts as 1; the tab width depends on it.
int Digits(int n) { return static_cast<int>(QString::number(n).size()); }

}  // namespace

// Text that is empty, not a number, zero or negative gives the default size, and so does a number
// too long for 64 bits. The limit is applied before the narrowing to 32 bits: "25000" becomes
// 10000, " 50 " becomes 50.
int32_t ParsePageSize(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok || n <= 0) return ResultPageSize;
    return static_cast<int32_t>(std::min<qlonglong>(n, MaxPageSize));
}

TResultTab::TResultTab(const QString& caption, QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(2);
    Label = new QLabel(caption, this);
    Count = new QLabel(this);
    QFont font(QStringLiteral("微软雅黑"), 11);
    Label->setFont(font);
    Count->setFont(font);
    line->addStretch(1);
    line->addWidget(Label);
    line->addWidget(Count);
    line->addStretch(1);
    column->addLayout(line);
    Underline = new QFrame(this);
    Underline->setFixedHeight(2);
    Underline->setStyleSheet(QStringLiteral("background: rgb(66, 133, 244);"));
    column->addWidget(Underline);
    setFixedHeight(32);
}

// The width grows by 8 pixels per digit so that the count is not cut off: 7 gives 112 pixels, 128
// gives 104 + 24 = 128. The underline is hidden on the inactive tab, while the fixed height from
// the constructor keeps both tabs equally tall.
void TResultTab::SetState(int count, bool active) {
    setFixedWidth(104 + 8 * Digits(count));
    Count->setText(QStringLiteral("(%1)").arg(count));
    const QString color = (active ? ActiveTabColor : InactiveTabColor).name();
    Label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    Count->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    Underline->setVisible(active);
}

// Presses on the caption and the count arrive here too, because a QLabel with plain text ignores
// them and Qt passes them on to the parent.
void TResultTab::mousePressEvent(QMouseEvent*) {
    if (OnClick) OnClick();
}

TfrmYKYJShowExcelContent::TfrmYKYJShowExcelContent(QWidget* parent)
    : viewlib::Tfrm_CustomedViewer(parent) {
    setObjectName(QStringLiteral("frmYKYJShowExcelContent"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlResult = new QWidget(this);
    auto* result = new QVBoxLayout(pnlResult);
    result->setContentsMargins(12, 10, 12, 10);
    result->setSpacing(6);
    lblTitle = new QLabel(pnlResult);
    lblTitle->setFont(QFont(QStringLiteral("微软雅黑"), 11, QFont::Bold));
    result->addWidget(lblTitle);
    for (const QString& text :
         {QStringLiteral("正确数据您可点击【提交数据】按钮直接导入。"),
          QStringLiteral("错误数据您可直接在本地原文件修改后，点击【重新校验本地文件】，系统会对该文件"
                         "重新进行校验，无需再次上传。您也可以点击【导出错误数据】，修改后重新导入系统。")}) {
        auto* hint = new QLabel(text, pnlResult);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: rgb(102, 102, 102);"));
        result->addWidget(hint);
    }
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(12);
    pnlFail1 = new TResultTab(QStringLiteral("信息有误"), pnlResult);
    pnlSucc1 = new TResultTab(QStringLiteral("信息正确"), pnlResult);
    pnlFail1->OnClick = [this] { pnlFail1Click(); };
    pnlSucc1->OnClick = [this] { pnlSucc1Click(); };
    tabs->addWidget(pnlFail1);
    tabs->addWidget(pnlSucc1);
    tabs->addStretch(1);
    result->addLayout(tabs);
    pnlFail = new QWidget(pnlResult);
    pnlSucc = new QWidget(pnlResult);
    // Both panels get a layout before the viewers' frames are added below. Both have the full
    // stretch, and RefreshForm shows one of them at a time, so the visible one takes all the room.
    for (QWidget* panel : {pnlFail, pnlSucc}) {
        new QVBoxLayout(panel);
        panel->layout()->setContentsMargins(0, 0, 0, 0);
        result->addWidget(panel, 1);
    }
    FFailViewer = std::make_unique<viewlib::TVSTGridViewer>(pnlFail);
    FSuccViewer = std::make_unique<viewlib::TVSTGridViewer>(pnlSucc);
    pnlFail->layout()->addWidget(&FFailViewer->Frame());
    pnlSucc->layout()->addWidget(&FSuccViewer->Frame());

    auto* pages = new QHBoxLayout;
    pages->setSpacing(6);
    btnPagePre = Button(QStringLiteral("<"), pnlResult, 30);
    btnPageNext = Button(QStringLiteral(">"), pnlResult, 30);
    lblPageInfo = new QLabel(pnlResult);
    lblPageRecCount = new QLabel(pnlResult);
    auto* sizeCaption = new QLabel(QStringLiteral("  每页显示条数"), pnlResult);
    edtPageNum = new QLineEdit(pnlResult);
    edtPageNum->setFixedWidth(60);
    // Lets only digits be typed, but also an empty box; ParsePageSize deals with that case and
    // with the range.
    edtPageNum->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPageNum));
    btnPageNum = Button(QStringLiteral("确定"), pnlResult, 60);
    pages->addStretch(1);
    // The list mixes buttons, labels and a line edit, so its element type has to be named; it
    // could not be deduced from the braces.
    for (QWidget* w : std::initializer_list<QWidget*>{btnPagePre, lblPageInfo, btnPageNext,
                                                      lblPageRecCount, sizeCaption, edtPageNum,
                                                      btnPageNum})
        pages->addWidget(w);
    result->addLayout(pages);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnExportExcel = Button(QStringLiteral("导出错误数据"), pnlResult);
    btnReLoad = Button(QStringLiteral("修改后重新校验"), pnlResult, 130);
    btnSaveData = Button(QStringLiteral("提交数据"), pnlResult);
    btnCancel = Button(QStringLiteral("取消"), pnlResult, 80);
    for (QPushButton* b : {btnExportExcel, btnReLoad, btnSaveData, btnCancel}) buttons->addWidget(b);
    result->addLayout(buttons);
    root->addWidget(pnlResult, 1);

    // The completion page has no layout of its own: PlaceOver positions its button and picture. It
    // shares the root layout with pnlResult, and the two are shown in turn.
    pnlOver = new QWidget(this);
    auto* picture = new QLabel(pnlOver);
    picture->setPixmap(CompletionPicture());
    // PlaceOver finds the picture by this name, so the two strings must stay equal.
    picture->setObjectName(QStringLiteral("imgOver"));
    btnFinish = Button(QStringLiteral("完成"), pnlOver, 160);
    root->addWidget(pnlOver, 1);
    pnlOver->hide();

    connect(btnPagePre, &QPushButton::clicked, this, [this] { btnPagePreClick(); });
    connect(btnPageNext, &QPushButton::clicked, this, [this] { btnPageNextClick(); });
    connect(btnPageNum, &QPushButton::clicked, this, [this] { btnPageNumClick(); });
    connect(btnExportExcel, &QPushButton::clicked, this, [this] { btnExportExcelClick(); });
    connect(btnReLoad, &QPushButton::clicked, this, [this] { btnReLoadClick(); });
    connect(btnSaveData, &QPushButton::clicked, this, [this] { btnSaveDataClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { btnFinishClick(); });
}

// The body runs before the members are destroyed, so both viewers still exist while the managers
// let go of them.
TfrmYKYJShowExcelContent::~TfrmYKYJShowExcelContent() {
    // The managers may outlive the window: they lose their viewers first.
    if (FSuccess) FSuccess->InitGrid(nullptr);
    if (FFailure) FFailure->InitGrid(nullptr);
}

// Counts the list itself and gives 0 when the manager or its list is absent. RefreshCaption takes
// its numbers from the page info instead, which follows a changed list only after Rebuild.
int TfrmYKYJShowExcelContent::SuccessCount() const {
    return FSuccess && FSuccess->GetItems() ? FSuccess->GetItems()->GetCount() : 0;
}

int TfrmYKYJShowExcelContent::FailureCount() const {
    return FFailure && FFailure->GetItems() ? FFailure->GetItems()->GetCount() : 0;
}

// Binds the managers to their viewers and opens on the faulty rows if there are any, otherwise on
// the correct ones. The records are kept as a plain pointer and read again on each recheck, so
// they must live as long as the window can be used. Either manager may be null and then counts as
// an empty list.
void TfrmYKYJShowExcelContent::ShowForm(const std::string& fileName, rtl::Ref<IBaseVSTMgr> success,
                                        rtl::Ref<IBaseVSTMgr> failure,
                                        TExcelColumnInfoRecs* records,
                                        TExportErrorsEvent onExport, TReCheckEvent onReCheck,
                                        TSubmitEvent onSubmit) {
    framework::TDebugScope trace("TfrmYKYJShowExcelContent.ShowForm");
    FFileName = fileName;
    FSuccess = success;
    FFailure = failure;
    FRecords = records;
    FOnExport = std::move(onExport);
    FOnReCheck = std::move(onReCheck);
    FOnSubmit = std::move(onSubmit);
    if (FSuccess) FSuccess->InitGrid(FSuccViewer.get());
    if (FFailure) FFailure->InitGrid(FFailViewer.get());
    FShowFailures = FailureCount() > 0;
    RefreshData();
    RefreshCaption();
    RefreshForm();
}

void TfrmYKYJShowExcelContent::RefreshData() {
    framework::TDebugScope trace("TfrmYKYJShowExcelContent.RefreshData");
    if (auto* shown = Shown()) {
        // Back to the first page, since the position reached earlier may not exist in the list now
        // shown.
        shown->GetPageInfo()->SetPageIndex(1);
        shown->RefreshGrid();
    }
}

void TfrmYKYJShowExcelContent::RefreshCaption() {
    framework::TDebugScope trace("TfrmYKYJShowExcelContent.RefreshCaption");
    const int s = FSuccess ? FSuccess->GetPageInfo()->GetRecordCount() : 0;
    const int f = FFailure ? FFailure->GetPageInfo()->GetRecordCount() : 0;
    // The total is the sum of both lists: 100 correct and 3 faulty rows give 103, 100 and 3.
    lblTitle->setText(QStringLiteral("共读取【%1】条信息,其中【%2】信息正确,【%3】条信息有误")
                          .arg(s + f)
                          .arg(s)
                          .arg(f));
    if (auto* shown = Shown()) {
        auto page = shown->GetPageInfo();
        lblPageInfo->setText(QStringLiteral("%1/%2").arg(page->GetPageIndex()).arg(page->GetPageCount()));
        lblPageRecCount->setText(QStringLiteral("共%1条记录").arg(page->GetRecordCount()));
        edtPageNum->setText(QString::number(page->GetPageSize()));
    }
}

// Export and recheck belong to the faulty tab, submit to the correct one. The tab not in use is
// hidden when its list is empty, except that the correct tab stays reachable after a submit. The
// completion page replaces the result page only when FSubmitted is set and the correct tab is
// chosen; without FSubmitted neither page is touched here.
void TfrmYKYJShowExcelContent::RefreshForm() {
    framework::TDebugScope trace("TfrmYKYJShowExcelContent.RefreshForm");
    const int succ = SuccessCount(), fail = FailureCount();
    pnlFail1->SetState(fail, FShowFailures);
    pnlSucc1->SetState(succ, !FShowFailures);
    if (FShowFailures) {
        pnlFail1->setVisible(true);
        pnlSucc1->setVisible(succ > 0 || FSubmitted);
        pnlFail->show();
        pnlSucc->hide();
        btnExportExcel->show();
        btnReLoad->show();
        btnSaveData->hide();
        if (FSubmitted) {
            pnlOver->hide();
            pnlResult->show();
        }
    } else {
        pnlFail1->setVisible(fail > 0);
        pnlSucc1->setVisible(true);
        pnlSucc->show();
        pnlFail->hide();
        btnExportExcel->hide();
        btnReLoad->hide();
        btnSaveData->show();
        if (FSubmitted) {
            pnlResult->hide();
            pnlOver->show();
            PlaceOver();
        }
    }
}

// Works from the size pnlOver has at the moment, so it runs on each resize and again when the page
// is shown. The offsets 80 and 48 are half of the button's 160 and the picture's 96 pixels, which
// centres both.
void TfrmYKYJShowExcelContent::PlaceOver() {
    // "完成" below the centre of the page, the picture above it.
    const QPoint centre = pnlOver->rect().center();
    btnFinish->move(centre.x() - 80, centre.y() + 10);
    if (auto* picture = pnlOver->findChild<QLabel*>(QStringLiteral("imgOver")))
        picture->setGeometry(centre.x() - 48, centre.y() - 110, 96, 96);
}

void TfrmYKYJShowExcelContent::resizeEvent(QResizeEvent* e) {
    viewlib::Tfrm_CustomedViewer::resizeEvent(e);
    PlaceOver();
}

// The flag is set before the three refresh calls because RefreshForm reads it. Switching tabs also
// returns the list to its first page.
void TfrmYKYJShowExcelContent::pnlFail1Click() {
    FShowFailures = true;
    RefreshData();
    RefreshCaption();
    RefreshForm();
    pnlFail1->setFocus();
}

void TfrmYKYJShowExcelContent::pnlSucc1Click() {
    FShowFailures = false;
    RefreshData();
    RefreshCaption();
    RefreshForm();
    pnlSucc1->setFocus();
}

// Both page buttons come here with a step of -1 or 1. The caption is refreshed last, because it
// reads the new index back from the page info.
void TfrmYKYJShowExcelContent::MovePage(int32_t step) {
    if (auto* shown = Shown()) {
        // The page info keeps the index between 1 and the page count.
        auto page = shown->GetPageInfo();
        page->SetPageIndex(page->GetPageIndex() + step);
        shown->RefreshGrid();
        RefreshCaption();
    }
}

void TfrmYKYJShowExcelContent::btnPagePreClick() { MovePage(-1); }
void TfrmYKYJShowExcelContent::btnPageNextClick() { MovePage(1); }

void TfrmYKYJShowExcelContent::btnPageNumClick() {
    // The size goes to both managers, so the tabs keep the same page length. RefreshCaption then
    // rewrites the box from the page info, which replaces an entry that ParsePageSize had to
    // correct.
    const int32_t size = ParsePageSize(edtPageNum->text());
    for (IBaseVSTMgr* mgr : {FSuccess.Get(), FFailure.Get()})
        if (mgr) mgr->GetPageInfo()->SetPageSize(size);
    if (auto* shown = Shown()) shown->RefreshGrid();
    RefreshCaption();
}

void TfrmYKYJShowExcelContent::btnExportExcelClick() {
    // A count above 0 also proves that FFailure and its list are not null, so both can be used
    // below without a further test. The result of the export is not evaluated.
    if (FailureCount() == 0 || !FOnExport) return;
    int result = 0;
    FOnExport(FFailure->GetItems().Get(), FFailure->GetColumnInfos().Get(), result);
}

void TfrmYKYJShowExcelContent::btnSaveDataClick() {
    if (SuccessCount() == 0 || !FOnSubmit) return;
    // Starts as a failure, so a callback that returns without setting a result does not count as a
    // submit.
    int result = -1;
    pnlSucc->setUpdatesEnabled(false);
    // A second click while the rows are saved starts nothing.
    btnSaveData->setEnabled(false);
    try {
        // The reference returned by GetItems is a temporary that lives until the end of this call.
        // The callback gets a bare pointer, valid for that time through it.
        FOnSubmit(FSuccess->GetItems().Get(), result);
    } catch (const std::exception& e) {
        // A standard exception ends here as a failed submit, so the lines that switch painting and
        // the button back on are reached in that case too.
        framework::DebugLogError(std::string("[TfrmYKYJShowExcelContent.btnSaveDataClick]") +
                                 e.what());
        result = -1;
    }
    pnlSucc->setUpdatesEnabled(true);
    btnSaveData->setEnabled(true);
    // On failure the tab stays as it was and the user can submit again. On success RefreshForm
    // goes to the completion page, because the submit button is visible only on the correct tab.
    if (result != 0) return;
    FSubmitted = true;
    RefreshData();
    RefreshCaption();
    RefreshForm();
}

void TfrmYKYJShowExcelContent::btnReLoadClick() {
    if (FailureCount() == 0 || !FOnReCheck) return;
    int result = -1;
    TExcelColumnInfoRecs none;
    pnlFail->setUpdatesEnabled(false);
    btnReLoad->setEnabled(false);
    try {
        // The failure list exists, since its count was above 0, but the success manager may be
        // null and is then passed as null. The empty local records stand in when ShowForm was
        // given none.
        FOnReCheck(FFileName, FSuccess ? FSuccess->GetItems().Get() : nullptr,
                   FFailure->GetItems().Get(), FRecords ? *FRecords : none, result);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TfrmYKYJShowExcelContent.btnReLoadClick]") +
                                 e.what());
        result = -1;
    }
    pnlFail->setUpdatesEnabled(true);
    btnReLoad->setEnabled(true);
    if (result != 0) return;
    // The lists were rebuilt: the page infos count them anew.
    for (IBaseVSTMgr* mgr : {FSuccess.Get(), FFailure.Get()})
        if (mgr) mgr->GetPageInfo()->Rebuild();
    // The tab is chosen anew from the rebuilt lists: if 3 faulty rows are all corrected the count
    // is 0 and the correct tab opens, while with 1 left the faulty tab stays.
    FShowFailures = FailureCount() > 0;
    // Newly correct rows still have to be submitted, so the flag is dropped as soon as there are
    // any; otherwise RefreshForm would cover them with the completion page. With no correct rows
    // an earlier submit remains valid.
    FSubmitted = FSubmitted && SuccessCount() == 0;
    RefreshData();
    RefreshCaption();
    RefreshForm();
}

// Closes the window only when no faulty rows are left; otherwise it leads back to them.
void TfrmYKYJShowExcelContent::btnFinishClick() {
    if (FailureCount() == 0) {
        close();
        return;
    }
    // With the flag cleared RefreshForm no longer swaps the two pages, so they are swapped here
    // before the faulty tab is opened.
    FSubmitted = false;
    pnlOver->hide();
    pnlResult->show();
    pnlFail1Click();
}

void TfrmYKYJShowExcelContent::btnCancelClick() { close(); }

TfrmYKYJShowExcelContent* ShowImportExcelResult(QWidget* parent, const std::string& fileName,
                                                rtl::Ref<IBaseVSTMgr> success,
                                                rtl::Ref<IBaseVSTMgr> failure,
                                                TExcelColumnInfoRecs* records,
                                                TExportErrorsEvent onExport,
                                                TReCheckEvent onReCheck, TSubmitEvent onSubmit) {
    framework::TDebugScope trace("ShowImportExcelResult");
    auto* window = new TfrmYKYJShowExcelContent(nullptr);
    window->setParent(parent);
    if (parent) {
        // An existing layout of the parent is reused, and its margins are set to 0 as well, so
        // that the result fills the parent to its edges. The parent then owns the window; without
        // a parent it becomes a window of its own.
        if (!parent->layout()) new QVBoxLayout(parent);
        parent->layout()->setContentsMargins(0, 0, 0, 0);
        parent->layout()->addWidget(window);
    }
    window->ShowForm(fileName, success, failure, records, std::move(onExport),
                     std::move(onReCheck), std::move(onSubmit));
    // Needed even under a visible parent, because setParent hides a widget. It comes after
    // ShowForm so that the window appears with its data and the right tab in place.
    window->show();
    return window;
}

}  // namespace withholdview::import
