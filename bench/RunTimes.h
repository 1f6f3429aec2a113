#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The runs of the benchmark programs: whole runs timed by the wall clock, their medians and the
// goal lines main prints beside a raw anchor or a peer measured in the same process.
namespace benchenv {

// The process's resident memory in MB from /proc/self/status: `VmRSS` now or `VmHWM`, the
// highest since the start or since ResetPeakRss; 0 when it cannot be read.
inline double StatusMb(const char* key) {
    double mb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(key);
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
                mb = std::strtod(line + length + 1, nullptr) / 1024.0;
                break;
            }
        }
        std::fclose(f);
    }
    return mb;
}
inline double CurrentRssMb() { return StatusMb("VmRSS"); }
inline double PeakRssSoFarMb() { return StatusMb("VmHWM"); }
// Lowers VmHWM to the current resident memory, so that the peak of what follows can be read.
inline void ResetPeakRss() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Wall seconds since construction, for the ratios of the best runs a benchmark prints.
class TStopwatch {
public:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    }

private:
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

// Each run handles all the records once; five runs for a median (ULV_BENCH_REPETITIONS for
// fewer in the long scaling runs).
inline void WholeRuns(benchmark::internal::Benchmark* b) {
    const char* text = std::getenv("ULV_BENCH_REPETITIONS");
    const int repetitions = text ? std::atoi(text) : 0;
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(repetitions > 0 ? repetitions : 5);
}

// The wall seconds of every run of each benchmark, for the medians and ratios main prints.
class TRunTimes {
public:
    void Add(const std::string& name, double seconds) { FRuns[name].push_back(seconds); }
    size_t Runs(const std::string& name) const {
        auto it = FRuns.find(name);
        return it == FRuns.end() ? 0 : it->second.size();
    }
    // Nothing when the benchmark did not run.
    std::optional<double> Median(const std::string& name) const {
        auto it = FRuns.find(name);
        if (it == FRuns.end() || it->second.empty()) return std::nullopt;
        std::vector<double> runs = it->second;
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }
    // "name: median s over N runs (x us a row), anchor: median s, ratio r (target at most t)";
    // a target of 0 prints none. `rows` gives the cost per row.
    void Print(const std::string& name, const std::string& anchor, double ratioTarget,
               double secondsTarget = 0, int64_t rows = 0) const {
        const auto run = Median(name);
        if (!run) return;
        std::string line = Head(name, *run);
        if (rows > 0) line += " (" + Fixed(*run * 1e6 / static_cast<double>(rows), 2) + " us a row)";
        if (secondsTarget > 0) line += " (target at most " + Fixed(secondsTarget, 1) + " s)";
        if (const auto raw = Median(anchor)) {
            line += ", " + anchor + ": " + Fixed(*raw, 3) + " s, ratio " + Fixed(*run / *raw, 2);
            if (ratioTarget > 0) line += " (target at most " + Fixed(ratioTarget, 1) + ")";
        }
        std::printf("%s\n", line.c_str());
    }
    // "name: median s over N runs, peer: median s over M runs, peer/name r times (target at
    // least t)": for a peer program this one must beat by a factor.
    void PrintAgainst(const std::string& name, const std::string& peer, double minRatio) const {
        const auto run = Median(name);
        const auto other = Median(peer);
        if (!run || !other) return;
        std::string line = Head(name, *run) + ", " + Head(peer, *other) + ", " +
                           Fixed(*other / *run, 2) + " times faster";
        if (minRatio > 0) line += " (target at least " + Fixed(minRatio, 1) + ")";
        std::printf("%s\n", line.c_str());
    }

private:
    std::string Head(const std::string& name, double median) const {
        return name + ": " + Fixed(median, 3) + " s median of " +
               std::to_string(FRuns.at(name).size());
    }
    static std::string Fixed(double value, int digits) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        return text;
    }
    std::map<std::string, std::vector<double>> FRuns;
};

}  // namespace benchenv
