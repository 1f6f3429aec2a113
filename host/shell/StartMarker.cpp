/*
 * Watches paint events across the application and appends one timed line to a file for each new
 * window name. FromEnvironment creates the marker and installs it as the application's event
 * filter; eventFilter then does the work until a write fails or the marker goes.
 */
#include "StartMarker.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

TStartMarker::TStartMarker(const std::filesystem::path& file) {
    FFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (FFd < 0)
        std::fprintf(stderr, "ulvhost: start marker %s: %s\n", file.c_str(), std::strerror(errno));
}

TStartMarker::~TStartMarker() {
    // The application object may already be gone when the marker is destroyed.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    if (FFd >= 0) ::close(FFd);
}

std::unique_ptr<TStartMarker> TStartMarker::FromEnvironment() {
    const char* file = std::getenv(StartMarkerVariable);
    if (!file || !*file || !QCoreApplication::instance()) return nullptr;
    auto marker = std::make_unique<TStartMarker>(file);
    // A filter on the application object sees the events of its widgets, so no window has to
    // register itself.
    QCoreApplication::instance()->installEventFilter(marker.get());
    return marker;
}

bool TStartMarker::eventFilter(QObject* watched, QEvent* event) {
    // The widget test must come before the cast below. A child's paint counts for its top-level
    // window.
    if (FFd < 0 || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    // A window painted before it has a name is marked by its class.
    QString name = window->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(window->metaObject()->className());
    // Names are the key: two windows sharing one name give a single line.
    if (!FMarked.insert(name).second) return false;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    // One write per line, at the end of the file whoever else appends.
    const std::string line = std::to_string(now) + " " + name.toStdString() + "\n";
    // A short or failed write ends the trace: with FFd at -1 the first test above lets later
    // events pass.
    if (::write(FFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        ::close(FFd);
        FFd = -1;
    }
    // False lets the paint go on to its widget.
    return false;
}

}  // namespace host
