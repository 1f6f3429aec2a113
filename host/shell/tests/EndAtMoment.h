#pragma once

// Ends the process of a stage the way a clerk's host can be ended while a piece of work runs:
// the main window closed by the window manager, SIGTERM, or exit() called on a thread of its
// own while the GUI thread works on. The work's own message pumps (its progress view repaints)
// run the watch, so the end comes while the work is in flight: its progress window shows its
// caption and has come at least part of the way.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "../HostApp.h"
#include "XDesktop.h"

namespace host::qttest {

enum class TEnd { Close, Term, Exit };

// The status a stage ended by exit() ends with.
inline constexpr int ExitEndStatus = 37;
// The line a stage writes when the moment has come, just before it ends.
inline constexpr const char* EndingLine = "end road: the work is in flight, ending now\n";

// The moment: the host's progress window shows `Caption` with its bar at `Share` of its range
// or further (0: as soon as the caption shows).
struct TMomentWatch {
    const char* Caption;
    double Share;
};

// A workbook's persons being saved, the first hundred written in the save's transaction.
inline constexpr TMomentWatch PersonsBeingSaved{"正在保存人员信息", 0.5};
// The month's wages being calculated, half of the persons done.
inline constexpr TMomentWatch MonthBeingCalculated{"正在计算工资薪金所得税款", 0.5};
// The month's declaration on its way to the tax server.
inline constexpr TMomentWatch DeclarationBeingSent{"正在发送申报信息", 0};
// A report fill's imported incomes being saved, half of them written.
inline constexpr TMomentWatch IncomeBeingSaved{"正在保存[", 0.5};
// Persons being submitted to the tax server (报送).
inline constexpr TMomentWatch PersonsBeingSubmitted{"正在发送报送", 0};
// A workbook of persons being read.
inline constexpr TMomentWatch PersonsBeingRead{"正在读取人员信息", 0};
// The month's declaration feedback being asked of the tax server.
inline constexpr TMomentWatch FeedbackBeingFetched{"正在获取反馈", 0};

class TEndAtMoment {
public:
    TEndAtMoment(THostApp& app, TEnd end, TMomentWatch moment)
        : FApp(app), FEnd(end), FMoment(moment) {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Watch(); });
        FTimer.start();
    }
    TEndAtMoment(const TEndAtMoment&) = delete;
    TEndAtMoment& operator=(const TEndAtMoment&) = delete;

    // Whether the end was made (only a close lets the stage see it).
    bool Ended() const { return FEnded; }
    // Whether the X server showed the progress window of the moment after the close: a window
    // Qt counts as shown may still be missing from the screen.
    bool ShownOnScreen() const { return FShownOnScreen; }
    // Whether the window manager's close came to the main window while the work ran.
    bool CloseCame() const { return FCloseCame; }
    // The captions of the progress windows the watch saw, for a moment that never came.
    const std::string& Seen() const { return FSeen; }

private:
    bool InFlight() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            FProgress = w;
            auto* bar = w->isVisible() ? w->findChild<QProgressBar*>() : nullptr;
            if (!bar) continue;
            bool captioned = false;
            for (auto* label : w->findChildren<QLabel*>()) {
                captioned = captioned || label->text().contains(QString::fromUtf8(FMoment.Caption));
                const std::string text = label->text().toStdString();
                if (!text.empty() && FSeen.find(text) == std::string::npos) FSeen += text + "; ";
            }
            const int range = bar->maximum() - bar->minimum();
            if (captioned && bar->value() - bar->minimum() >= FMoment.Share * range) return true;
        }
        return false;
    }

    void Watch() {
        // After a close the work goes on: its window is watched until the screen shows it.
        if (FEnded) {
            FShownOnScreen = FProgress && MappedOnScreen(FProgress);
            if (FShownOnScreen || !FProgress || !FProgress->isVisible()) FTimer.stop();
            return;
        }
        if (!InFlight()) return;
        FEnded = true;
        if (FEnd != TEnd::Close) FTimer.stop();
        // One write: nothing of it waits in a buffer when the process ends.
        if (::write(STDERR_FILENO, EndingLine, std::char_traits<char>::length(EndingLine)) < 0) {
        }
        switch (FEnd) {
            case TEnd::Close:
                // The title bar's close button: the window manager asks the window to close. The
                // work waits here until the request has come to the window: a short work would
                // otherwise be over before it came.
                FTimer.stop();
                FCloseCame = CloseByWindowManager(FApp.Frame());
                FTimer.start();
                break;
            case TEnd::Term:
                ::kill(::getpid(), SIGTERM);
                // The signal is taken at once; the work must not go on meanwhile.
                for (;;) ::pause();
            case TEnd::Exit:
                // A thread of its own ends the process while this one works on.
                std::thread([] { std::exit(ExitEndStatus); }).detach();
                break;
        }
    }

    THostApp& FApp;
    TEnd FEnd;
    TMomentWatch FMoment;
    QTimer FTimer;
    bool FEnded = false;
    QPointer<QWidget> FProgress;
    bool FShownOnScreen = false;
    bool FCloseCame = false;
    std::string FSeen;
};

}  // namespace host::qttest
