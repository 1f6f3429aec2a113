#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

// The runs of the benchmark programs: whole runs timed by the wall clock, their medians and the
// goal lines main prints beside a raw anchor or a peer measured in the same process.
namespace benchenv {

// A benchmark's check of the result of its work: a failure says what and ends the program with
// exit code 1.
// The statics are left as they are: their destructors would run against services already gone.
inline void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n", what.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

// Goals. Every goal line says whether its figure met the goal ("(target at most 1.5: met)"), and
// a missed goal makes the program end with GoalsExitCode(), so that a round marks it failed.
// ULV_BENCH_GOALS=0 prints the figures unjudged: the tests of the checks run the sanitizer build
// on a few rows, where no goal means anything. ULV_BENCH_GOALS=miss judges every goal missed,
// whatever its figure: the tests run each program so once, and it must then end with code 3, so
// that a program that judges no goal or ends with 0 whatever it missed fails its test.
inline bool JudgeGoals() {
    const char* text = std::getenv("ULV_BENCH_GOALS");
    return !(text && std::strcmp(text, "0") == 0);
}
inline bool PlantMissedGoals() {
    const char* text = std::getenv("ULV_BENCH_GOALS");
    return text && std::strcmp(text, "miss") == 0;
}
inline int& MissedGoals() {
    static int missed = 0;
    return missed;
}
// " (target at most 1.5: met)" for `figure` against `goal`; `unit` follows the goal (" MB").
inline std::string Goal(double figure, double goal, bool atMost, int digits = 1,
                        const char* unit = "") {
    char text[128];
    const bool met = !PlantMissedGoals() && (atMost ? figure <= goal : figure >= goal);
    const char* verdict = !JudgeGoals() ? "not judged" : met ? "met" : "missed";
    if (JudgeGoals() && !met) ++MissedGoals();
    std::snprintf(text, sizeof text, " (target at %s %.*f%s: %s)", atMost ? "most" : "least",
                  digits, goal, unit, verdict);
    return text;
}
inline std::string AtMost(double figure, double goal, int digits = 1, const char* unit = "") {
    return Goal(figure, goal, true, digits, unit);
}
inline std::string AtLeast(double figure, double goal, int digits = 1, const char* unit = "") {
    return Goal(figure, goal, false, digits, unit);
}
// What main returns: 0, or 3 with a line naming how many goals were missed (1 is a failed check).
inline int GoalsExitCode() {
    if (MissedGoals() == 0) return 0;
    std::printf("%d goal%s missed\n", MissedGoals(), MissedGoals() == 1 ? "" : "s");
    std::fflush(nullptr);
    return 3;
}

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

// The runs of a benchmark: five by default, ULV_BENCH_REPETITIONS for fewer in the long scaling
// runs.
inline int Repetitions() {
    const char* text = std::getenv("ULV_BENCH_REPETITIONS");
    const int repetitions = text ? std::atoi(text) : 0;
    return repetitions > 0 ? repetitions : 5;
}

// ULV_BENCH_FAULT=1 plants a fault in the result of the timed work, after the clock and before
// the benchmark's check of it: the check must then stop the program with exit code 1. The tests
// of bench/ run every program so on small data.
inline bool PlantFault() {
    const char* text = std::getenv("ULV_BENCH_FAULT");
    return text && *text && std::strcmp(text, "0") != 0;
}
// A program with several checks on one run names its faults: ULV_BENCH_FAULT=`name` plants that
// one alone, so that each check gets caught by a test of its own; 1 plants every one.
inline bool PlantFault(const char* name) {
    const char* text = std::getenv("ULV_BENCH_FAULT");
    return text && (std::strcmp(text, "1") == 0 || std::strcmp(text, name) == 0);
}

// Each run handles all the records once, one run per call of the benchmark: RunRounds repeats
// them.
inline void WholeRuns(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(1);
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
    // The fastest and the slowest run.
    std::pair<double, double> Range(const std::string& name) const {
        const auto& runs = FRuns.at(name);
        const auto [low, high] = std::minmax_element(runs.begin(), runs.end());
        return {*low, *high};
    }
    // "name: median s over N runs (x us a row) (target at most t s: met), anchor: median s,
    // ratio r (target at most t: met)"; a target of 0 prints none. `rows` gives the cost per row.
    // A line with a ratio goal is judged by its ratio alone: the seconds move with the machine
    // (its disk, its SQLite) and its load, and the anchor run beside the product moves with them.
    void Print(const std::string& name, const std::string& anchor, double ratioTarget,
               double secondsTarget = 0, int64_t rows = 0) const {
        const auto run = Median(name);
        if (!run) return;
        std::string line = Head(name, *run);
        if (rows > 0)
            line += " (" + Fixed(*run * 1e6 / static_cast<double>(rows), 2) + " us a row)";
        if (secondsTarget > 0 && ratioTarget > 0 && Median(anchor))
            line += " (target at most " + Fixed(secondsTarget, 1) + " s: judged by the ratio)";
        else if (secondsTarget > 0)
            line += AtMost(*run, secondsTarget, 1, " s");
        if (const auto raw = Median(anchor)) {
            line += ", " + Head(anchor, *raw) + ", ratio " + Fixed(*run / *raw, 2);
            if (ratioTarget > 0) line += AtMost(*run / *raw, ratioTarget);
        }
        std::printf("%s\n", line.c_str());
    }
    // "name: median s over N runs, peer: median s over M runs, peer/name r times (target at
    // least t: met)": for a peer program this one must beat by a factor.
    void PrintAgainst(const std::string& name, const std::string& peer, double minRatio) const {
        const auto run = Median(name);
        const auto other = Median(peer);
        if (!run || !other) return;
        std::string line = Head(name, *run) + ", " + Head(peer, *other) + ", " +
                           Fixed(*other / *run, 2) + " times faster";
        if (minRatio > 0) line += AtLeast(*other / *run, minRatio);
        std::printf("%s\n", line.c_str());
    }

    // "name: median ms (min-max) median of N (target at most t ms: met)": a step timed in
    // milliseconds, against its goal.
    void PrintMs(const std::string& name, double targetMs) const {
        const auto run = Median(name);
        if (!run) return;
        const auto [low, high] = Range(name);
        std::printf("%s: %s ms (%s-%s) median of %zu%s\n", name.c_str(),
                    Fixed(*run * 1e3, 2).c_str(), Fixed(low * 1e3, 2).c_str(),
                    Fixed(high * 1e3, 2).c_str(), Runs(name),
                    AtMost(*run * 1e3, targetMs, 0, " ms").c_str());
    }

private:
    // "name: median s (min-max) median of N".
    std::string Head(const std::string& name, double median) const {
        const auto [low, high] = Range(name);
        return name + ": " + Fixed(median, 3) + " s (" + Fixed(low, 3) + "-" + Fixed(high, 3) +
               ") median of " + std::to_string(FRuns.at(name).size());
    }
    static std::string Fixed(double value, int digits) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        return text;
    }
    std::map<std::string, std::vector<double>> FRuns;
};

// The time an iteration of every run the reporter below printed, by the benchmark's name with
// its arguments ("BM_ScrollStep", "BM_Open/1000"): what main judges of the benchmarks that repeat
// a short step themselves.
inline TRunTimes& Reported() {
    static auto* times = new TRunTimes;  // left to the process's end, as the checks' statics
    return *times;
}

// The console's table, keeping every run's time in Reported().
class TReportingConsole : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Reported().Add(
                name, run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// One reporter kept for the process: the library's own default reporter does not outlive a call.
inline benchmark::ConsoleReporter& Reporter() {
    static auto* reporter =
        new TReportingConsole(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                    : benchmark::ConsoleReporter::OO_Tabular);
    return *reporter;
}

// Runs the benchmark `name` (with its arguments, "BM_Open/1000").
inline void RunMatching(const std::string& name) {
    benchmark::RunSpecifiedBenchmarks(&Reporter(), "^" + name + "(/|$)");
}

// Runs every benchmark the command line's filter picks.
inline void RunAll() { benchmark::RunSpecifiedBenchmarks(&Reporter()); }

// Runs `names` (benchmarks registered with WholeRuns, in this order) once each per round, for
// Repetitions() rounds: a product and its anchor alternate run by run, so that the load of a
// shared machine falls on both alike instead of on whichever ran later. --benchmark_filter
// still picks among them.
inline void RunRounds(const std::vector<std::string>& names) {
    std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all") filter = ".";
    const std::regex chosen(filter);
    for (int round = 0; round < Repetitions(); ++round) {
        for (const auto& name : names) {
            if (!std::regex_search(name, chosen)) continue;
            RunMatching(name);
        }
    }
}

// Runs `names` (benchmarks that repeat themselves) once each, after the rounds.
inline void RunEachOnce(const std::vector<std::string>& names) {
    std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all") filter = ".";
    const std::regex chosen(filter);
    for (const auto& name : names)
        if (std::regex_search(name, chosen)) RunMatching(name);
}

}  // namespace benchenv
