// The goal lines of the benchmark programs: each says met or missed by its figure, and a missed
// goal makes the program's end non-zero.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../RunTimes.h"

namespace {

// Checks the verdict texts, the count of missed goals and the exit code that the benchmark goal
// helpers produce. Judging a figure returns or prints a verdict and, on a miss, raises the counter
// behind MissedGoals(), which GoalsExitCode() turns into 0 or 3. That counter and ULV_BENCH_GOALS
// are shared by the whole process, so the fixture resets both around each test.
class GoalsTest : public ::testing::Test {
protected:
    // Clearing beforehand also drops a value inherited from the shell; "0" there would turn the
    // expected verdicts into "not judged".
    void SetUp() override {
        unsetenv("ULV_BENCH_GOALS");
        benchenv::MissedGoals() = 0;
    }
    void TearDown() override {
        unsetenv("ULV_BENCH_GOALS");
        benchenv::MissedGoals() = 0;
    }
};

TEST_F(GoalsTest, EachLineSaysMetOrMissedByItsFigure) {
    struct Case {
        double Figure, Goal;
        bool AtMost;
        const char* Unit;
        const char* Line;
        int Missed;
    };
    // The bound itself counts as met: 1.5 against at most 1.5 adds no miss.
    const Case cases[] = {
        {1.2, 1.5, true, "", " (target at most 1.5: met)", 0},
        {1.5, 1.5, true, "", " (target at most 1.5: met)", 0},
        {1.84, 1.5, true, "", " (target at most 1.5: missed)", 1},
        {480, 500, true, " MB", " (target at most 500.0 MB: met)", 0},
        {12, 10, false, "", " (target at least 10.0: met)", 0},
        {9.9, 10, false, "", " (target at least 10.0: missed)", 1},
    };
    for (const Case& c : cases) {
        // Misses add up over calls, so without this reset a row would also see the misses of
        // earlier rows.
        benchenv::MissedGoals() = 0;
        EXPECT_EQ(benchenv::Goal(c.Figure, c.Goal, c.AtMost, 1, c.Unit), c.Line) << c.Figure;
        EXPECT_EQ(benchenv::MissedGoals(), c.Missed) << c.Figure;
    }
}

TEST_F(GoalsTest, AMissedGoalEndsTheProgramNonZero) {
    EXPECT_EQ(benchenv::GoalsExitCode(), 0);
    benchenv::TRunTimes runs;
    runs.Add("one add, many stored", 1.84);
    runs.Add("one add, few stored", 1.0);
    testing::internal::CaptureStdout();
    // 1.84 s over 1.0 s gives the ratio 1.84, above 1.5, which is the single miss counted below.
    runs.Print("one add, many stored", "one add, few stored", 1.5);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_NE(line.find("ratio 1.84 (target at most 1.5: missed)"), std::string::npos) << line;
    testing::internal::CaptureStdout();
    // The call prints the count itself, hence the capture around it.
    EXPECT_EQ(benchenv::GoalsExitCode(), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 goal missed\n");
}

TEST_F(GoalsTest, PlantedMissesCountEveryJudgedGoalAndEndTheProgramNonZero) {
    // With "miss", figures well inside their goals (0.5 of 1, 20 of 10) are still counted as
    // missed.
    setenv("ULV_BENCH_GOALS", "miss", 1);
    EXPECT_EQ(benchenv::AtMost(0.5, 1), " (target at most 1.0: missed)");
    EXPECT_EQ(benchenv::AtLeast(20, 10), " (target at least 10.0: missed)");
    testing::internal::CaptureStdout();
    EXPECT_EQ(benchenv::GoalsExitCode(), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2 goals missed\n");
}

TEST_F(GoalsTest, AStepTheReporterTimedIsJudgedInMilliseconds) {
    struct Case {
        double Seconds, GoalMs;
        const char* Verdict;
    };
    // Times are added in seconds but judged in milliseconds: 0.0171 s is 17.1 ms, over 16.
    const Case cases[] = {{0.012, 16, "(target at most 16 ms: met)"},
                          {0.0171, 16, "(target at most 16 ms: missed)"}};
    for (const Case& c : cases) {
        benchenv::TRunTimes times;
        times.Add("BM_Step", c.Seconds);
        testing::internal::CaptureStdout();
        times.PrintMs("BM_Step", c.GoalMs);
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_NE(line.find(c.Verdict), std::string::npos) << line;
    }
    // What the step did not run for prints no line and judges nothing.
    benchenv::MissedGoals() = 0;
    testing::internal::CaptureStdout();
    benchenv::TRunTimes().PrintMs("BM_Step", 16);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(benchenv::MissedGoals(), 0);
}

TEST_F(GoalsTest, ALineWithARatioGoalIsJudgedByItsRatioAlone) {
    benchenv::TRunTimes runs;
    runs.Add("month run", 2.0);
    runs.Add("raw same writes", 1.8);
    testing::internal::CaptureStdout();
    // 2.0 s exceeds the 1.5 s goal, yet 2.0 / 1.8 = 1.11 stays within 1.2, so nothing is missed.
    runs.Print("month run", "raw same writes", 1.2, 1.5);
    std::string line = testing::internal::GetCapturedStdout();
    EXPECT_NE(line.find("(target at most 1.5 s: judged by the ratio)"), std::string::npos) << line;
    EXPECT_NE(line.find("ratio 1.11 (target at most 1.2: met)"), std::string::npos) << line;
    EXPECT_EQ(benchenv::MissedGoals(), 0);
    // Without the anchor's runs the seconds are all there is to judge.
    testing::internal::CaptureStdout();
    // No ratio can be formed here, so 2.0 s against 1.5 s raises the counter from 0 to 1.
    runs.Print("month run", "an anchor that did not run", 1.2, 1.5);
    line = testing::internal::GetCapturedStdout();
    EXPECT_NE(line.find("(target at most 1.5 s: missed)"), std::string::npos) << line;
    EXPECT_EQ(benchenv::MissedGoals(), 1);
}

TEST_F(GoalsTest, UnjudgedFiguresFailNothing) {
    // "0" switches judging off: 9 against at most 1 leaves the counter and exit code at 0.
    setenv("ULV_BENCH_GOALS", "0", 1);
    EXPECT_EQ(benchenv::AtMost(9, 1), " (target at most 1.0: not judged)");
    EXPECT_EQ(benchenv::GoalsExitCode(), 0);
}

}  // namespace
