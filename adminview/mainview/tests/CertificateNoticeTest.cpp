// The certificate timer over the USB-key manager: what it reads of the manager, the expiry day
// it hands to the notice, and the window's timer reaching the notice with the manager's day.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "FakeMainViewWorld.h"
#include "adminview/mainview/CertificateNotice.h"
#include "adminview/mainview/MainViewStart.h"
#include "adminview/mainview/f_MainViewer.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview {
namespace {

// A USB-key manager that answers the timer's questions from its fields.
class TKeyAnswers : public rtl::TInterfacedObject<framework::ISHCAManager> {
public:
    // The defaults describe a verified key that has not expired and reports no day. The three
    // fields are read at the moment of each call, so a test can change them after handing the
    // manager over and the next question sees the new value.
    bool Verified = true;
    bool OverDate = false;
    std::string Date;

    bool GetIdentityVerified() override { return Verified; }
    bool IsOverDate() override { return OverDate; }
    std::string GetOverDate() override { return Date; }
    // Not asked by the timer.
    int32_t Init(std::string_view) override { return 0; }
    int32_t VeryPassWord(std::string_view) override { return -1; }
    int32_t ResetPassWord(std::string_view, std::string_view) override { return -1; }
    int32_t SavePassWord() override { return -1; }
    bool Encrypt(const std::string&, const std::string&) override { return false; }
    bool CheckSession() override { return false; }
    std::string GetRevenueEncCertFile() override { return {}; }
    std::string GetCANumber() override { return {}; }
    std::string GetPassWord() override { return {}; }
    bool IsEngineLoaded() override { return true; }
    int32_t GetLastCode() override { return 0; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return {}; }
    bool GetSHCARember() override { return false; }
    bool GetDebugModel() override { return false; }
    std::string GetVerifiedCANumber() override { return {}; }
    void SetPassWord(std::string_view) override {}
    void SetIdentityVerified(bool) override {}
    void SetVerifiedCANumber(std::string_view) override {}
    int32_t SecurityCheck(framework::IKjywrInfo*, svclib::IProgressView*) override { return -1; }
    rtl::Ref<framework::ISHCAPasswordViewer> GetViewer() override { return {}; }
    void SetViewer(rtl::Ref<framework::ISHCAPasswordViewer>) override {}
    int32_t SecurityCheckWhenRegiste(framework::IKjywrInfo*, std::string_view,
                                     svclib::IProgressView*) override {
        return -1;
    }
    bool IdentifyVerify(framework::IKjywrInfo*, svclib::IProgressView*) override { return false; }
};

// The notice over `keys` (none when empty), recording the days shown and the lines logged.
struct TNoticeRecorder {
    // Empty until a test assigns it. The first lambda of Notice looks at it on every question, so
    // a manager set after construction is still found, and leaving it empty is how a test plays
    // the case without a manager.
    rtl::Ref<TKeyAnswers> Keys;
    std::vector<QString> Shown;
    std::vector<std::string> Logs;
    // Declared last so that Keys, Shown and Logs exist before it and outlive it. Its lambdas hold
    // this recorder's address, so the recorder has to stay where it was built: in a copy they
    // would still write to the first object.
    TCertificateNotice Notice{TCertificateNoticeEnv{
        [this] { return Keys ? rtl::Query<framework::ISHCAManager>(Keys.Get())
                             : rtl::Ref<framework::ISHCAManager>(); },
        [this](const QString& day) { Shown.push_back(day); },
        [this](std::string_view text) { Logs.emplace_back(text); }}};
};

// The day is cut out, not parsed: "20190531235959" keeps its first eight characters. Anything else
// gives an empty day instead of a partial one: seven digits are too few, "2019-05-31" has a dash
// in fifth place, and "2019053x120000" is long enough but its eighth character is no digit.
TEST(CertificateNoticeTest, ExpiryDayIsTheFirstEightDigitsOfTheManagersDate) {
    const struct {
        const char* Reported;
        const char* Day;
    } cases[] = {{"20190531235959", "20190531"}, {"20190531", "20190531"}, {"", ""},
                 {"2019053", ""},                {"2019-05-31", ""},       {"2019053x120000", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CertificateExpiryDay(c.Reported).toStdString(), c.Day) << c.Reported;
}

// A missing manager counts as passed and not expired, so neither answer gives the window a reason
// to warn. The absence shows only in the log, with one line for each of the three calls.
TEST(CertificateNoticeTest, WithoutAManagerNothingIsShownAndEachQuestionIsLogged) {
    TNoticeRecorder r;
    EXPECT_TRUE(r.Notice.IdentityCheckPassed());
    EXPECT_FALSE(r.Notice.CertificateExpired());
    r.Notice.ShowOverdue();
    EXPECT_TRUE(r.Shown.empty());
    ASSERT_EQ(r.Logs.size(), 3u);
    // rfind with start position 0 can match only at the very beginning, so this tests that the
    // line starts with the tag, not that it contains it somewhere.
    for (const std::string& line : r.Logs)
        EXPECT_EQ(line.rfind("[Tfrm_MainViewer.tmrSHCATimer]", 0), 0u) << line;
}

// The last case separates the two questions: the manager says expired, so CertificateExpired is
// true, yet its empty date yields no day and ShowOverdue shows nothing.
TEST(CertificateNoticeTest, TheManagersAnswersAndDayReachTheNotice) {
    const struct {
        const char* Case;
        bool Verified, OverDate;
        const char* Date;
        bool Passed, Expired;
        std::vector<QString> Shown;
    } cases[] = {
        {"verified and valid", true, false, "20300101000000", true, false, {"20300101"}},
        {"not verified, expired", false, true, "20190531235959", false, true, {"20190531"}},
        {"expired without a day read", true, true, "", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // A new recorder for each case, so days and log lines of an earlier case cannot satisfy a
        // later one.
        TNoticeRecorder r;
        r.Keys = rtl::MakeRef<TKeyAnswers>();
        r.Keys->Verified = c.Verified;
        r.Keys->OverDate = c.OverDate;
        r.Keys->Date = c.Date;
        EXPECT_EQ(r.Notice.IdentityCheckPassed(), c.Passed);
        EXPECT_EQ(r.Notice.CertificateExpired(), c.Expired);
        r.Notice.ShowOverdue();
        EXPECT_EQ(r.Shown, c.Shown);
        // Showing and logging exclude each other: with a day shown the log must stay empty, and
        // without one at least one line must say so.
        EXPECT_EQ(r.Logs.empty(), !c.Shown.empty());
    }
}

// The window's world with the notice over a manager, as the running host binds it.
class TCertificateWorld : public testworld::TFakeMainViewWorld {
public:
    // The overrides below pass the window's three questions to this notice, so the test runs
    // window, notice and manager together and reads the outcome from Shown.
    TNoticeRecorder Recorder;
    bool IdentityCheckPassed() override { return Recorder.Notice.IdentityCheckPassed(); }
    bool CertificateExpired() override { return Recorder.Notice.CertificateExpired(); }
    void ShowCertificateOverdue() override { Recorder.Notice.ShowOverdue(); }
};

TEST(CertificateNoticeTest, TheWindowsTimerWarnsAndShowsTheExpiryOnce) {
    TCertificateWorld world;
    // The configuration and the key are in place before the window is built, so whatever it reads
    // while being constructed already finds them. The world is declared first because the window
    // keeps working with its address.
    world.Sys["UseCA"] = "1";
    world.Recorder.Keys = rtl::MakeRef<TKeyAnswers>();
    world.Recorder.Keys->Verified = false;
    world.Recorder.Keys->OverDate = true;
    world.Recorder.Keys->Date = "20190531235959";
    Tfrm_MainViewer viewer(nullptr, &world);
    QTimer* timer = viewer.SHCATimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    // The start enables it; here it fires at once.
    timer->setInterval(0);
    timer->start();
    // The timer can fire only while events are processed. The macro does that while it waits for
    // the first day to arrive, so a plain comparison here would run too early.
    QTRY_COMPARE(world.Recorder.Shown.size(), size_t(1));
    EXPECT_EQ(world.Recorder.Shown[0], QString("20190531"));
    // Comparing the whole list proves that the failed identity check gave exactly one message and
    // that the expiry went to the notice, not to a message box.
    EXPECT_EQ(world.Messages, std::vector<std::string>{TextNoIdentityCheck});
    // It runs once.
    QTest::qWait(50);
    // At interval 0 a repeating timer would have fired many times during the wait, so an inactive
    // timer and a count still at one show that it stops after its first run.
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(world.Recorder.Shown.size(), 1u);
}

}  // namespace
}  // namespace adminview
