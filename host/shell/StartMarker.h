#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>
#include <set>

// An opt-in trace of the host's start for whoever times it from outside the process: the first
// paint of each top-level window, appended to a file. Off unless the environment names the file.
namespace host {

// The environment variable naming the marker's file; unset or empty, the host writes none.
inline constexpr const char* StartMarkerVariable = "ULV_START_MARKER";

// Appends one line "<steady clock in nanoseconds> <window's object name>" to its file at the
// first paint of each top-level window name (the splash, the main frame, the entry plug-in's
// first window...). The clock is the system's monotonic one, which another process reads alike.
// The file is made 0600 when missing; a file that cannot be opened leaves the marker idle and
// says so on standard error. Never throws.
class TStartMarker : public QObject {
public:
    explicit TStartMarker(const std::filesystem::path& file);
    ~TStartMarker() override;
    TStartMarker(const TStartMarker&) = delete;
    TStartMarker& operator=(const TStartMarker&) = delete;

    // The marker the environment asks for, watching the whole application; none when unset.
    static std::unique_ptr<TStartMarker> FromEnvironment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FFd = -1;
    std::set<QString> FMarked;
};

}  // namespace host
