#include "HostProgressView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace host {

namespace {

QString ProgressText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// "导入[%d/%d]" with position and maximum; a caption without counters stays as it is.
QString Counted(const std::string& caption, int32_t pos, int32_t max) {
    QString out = ProgressText(caption);
    const int first = out.indexOf(QLatin1String("%d"));
    if (first < 0) return out;
    out.replace(first, 2, QString::number(pos));
    const int second = out.indexOf(QLatin1String("%d"), first);
    if (second >= 0) out.replace(second, 2, QString::number(max));
    return out;
}

// The progress window. Shown again it gets a new native window: a window mapped again a moment
// after it was unmapped races the window manager's withdrawal of it, which may then never manage
// it, and the window stays unmapped on the screen while it counts as shown (a token check hides
// the shared view and the declaration shows it again milliseconds later).
class TProgressWindow : public QDialog {
public:
    using QDialog::QDialog;
    void ShowAnew() {
        if (!isVisible() && testAttribute(Qt::WA_WState_Created)) destroy();
        show();
    }
};

}  // namespace

THostProgressView::THostProgressView(int runIntervalMs) : FRun(std::make_unique<QTimer>()) {
    FRun->setInterval(runIntervalMs);
    QObject::connect(FRun.get(), &QTimer::timeout, FRun.get(), [this] {
        if (FPosition >= FRunTo) {
            FRun->stop();
            return;
        }
        ++FPosition;
        Update();
    });
}

QDialog* THostProgressView::EnsureWindow() {
    // Made on first use, and only where widgets may live: a view asked for before the
    // application exists, or moved from a worker thread, just keeps its numbers.
    auto* app = QCoreApplication::instance();
    if (!app || !qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread())
        return nullptr;
    if (FWindow) return FWindow;
    FWindow = new TProgressWindow(nullptr, Qt::Dialog | Qt::WindowTitleHint);
    FWindow->setObjectName(WindowName);
    // The work runs in the GUI thread and pumps events for the bar and 取消: the windows behind
    // take no input meanwhile, or a click there would start a second action inside the first.
    FWindow->setWindowModality(Qt::ApplicationModal);
    FWindow->setWindowTitle(ProgressText(FTitle.empty() ? "进度" : FTitle));
    FWindow->setMinimumWidth(360);
    FLabel = new QLabel(FWindow);
    FBar = new QProgressBar(FWindow);
    FBar->setRange(0, 0);
    FCancel = new QPushButton(QStringLiteral("取消"), FWindow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(FWindow);
    layout->addWidget(FLabel);
    layout->addWidget(FBar);
    layout->addLayout(buttons);
    // The window's close box asks to stop as the button does.
    QObject::connect(FCancel, &QPushButton::clicked, FWindow, [this] { FCancelled = true; });
    QObject::connect(FWindow, &QDialog::rejected, FWindow, [this] { FCancelled = true; });
    return FWindow;
}

THostProgressView::~THostProgressView() {
    FRun->stop();
    // Without the application its windows are gone with it; from another thread the window's
    // own thread deletes it.
    auto* app = QCoreApplication::instance();
    if (!FWindow || !app) return;
    if (QThread::currentThread() == app->thread())
        delete FWindow.data();
    else
        FWindow->deleteLater();
}

void THostProgressView::Update() {
    if (!EnsureWindow()) return;
    FLabel->setText(Counted(FCaption, FPosition, FMax));
    if (FSubFrom >= 0) {
        FBar->setRange(0, 100);
        const int32_t span = FSubTo - FSubFrom;
        FBar->setValue(FMax > 0 ? FSubFrom + static_cast<int32_t>(int64_t{span} * FPosition / FMax)
                                : FSubFrom);
    } else {
        FBar->setRange(0, std::max(FMax, 0));
        FBar->setValue(std::clamp(FPosition, 0, std::max(FMax, 0)));
    }
    QCoreApplication::processEvents();
}

void THostProgressView::Start(std::string_view caption, int32_t max, std::string_view title) {
    FRun->stop();
    FCaption = caption;
    FMax = max;
    FPosition = 0;
    FCancelled = false;
    SetTitle(title);
    Show();
}

void THostProgressView::SetCaption(std::string_view caption) {
    FCaption = caption;
    Update();
}

void THostProgressView::SetTitle(std::string_view title) {
    FTitle = title;
    if (EnsureWindow()) FWindow->setWindowTitle(ProgressText(title.empty() ? "进度" : title));
}

void THostProgressView::SetMax(int32_t max) {
    FMax = max;
    Update();
}

void THostProgressView::SetPosition(int32_t pos) {
    FPosition = pos;
    Update();
}

void THostProgressView::StepIt() {
    FPosition = std::min(FPosition + 1, std::max(FMax, 0));
    Update();
}

void THostProgressView::RunTo(int32_t from, int32_t to) {
    FPosition = from;
    FRunTo = std::min(to, std::max(FMax, 0));
    Update();
    if (EnsureWindow()) FRun->start();
}

void THostProgressView::StopRun() { FRun->stop(); }

void THostProgressView::BeginSubRange(int32_t from, int32_t to) {
    FSubFrom = std::clamp(from, 0, 100);
    FSubTo = std::clamp(to, FSubFrom, 100);
    Update();
}

void THostProgressView::EndSubRange() {
    FSubFrom = FSubTo = -1;
    Update();
}

void THostProgressView::Show() {
    if (!EnsureWindow()) return;
    static_cast<TProgressWindow*>(FWindow.data())->ShowAnew();
    Update();
}

void THostProgressView::Hide() {
    if (EnsureWindow()) FWindow->hide();
}

bool THostProgressView::GetVisible() { return FWindow && FWindow->isVisible(); }

bool THostProgressView::GetCancelled() {
    // A manager that only polls still hears the button.
    if (EnsureWindow()) QCoreApplication::processEvents();
    return FCancelled;
}

void THostProgressView::Finish() {
    FRun->stop();
    FPosition = FMax;
    EndSubRange();
    Hide();
}

}  // namespace host
