// The start notices' rules and dialogs, and the sibling tool's parameters.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "adminview/mainview/Mindle.h"
#include "adminview/mainview/StartNotices.h"
#include "rtl/Exceptions.h"
#include "viewlib/baseforms/PngImageState.h"
#include "viewlib/baseforms/tests/FakeHost.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/tests/QtTestApp.h"
#include "winapi/TempDir.h"

namespace adminview {
namespace {

// Date values count in days, so an hour is 1/24: At(2018, 6, 1, 8) is midnight plus 0.333.
// Dividing by 24.0 keeps it from becoming an integer division, which would turn hours below 24
// into 0.
rtl::TDateTime At(int y, int m, int d, int hour = 0) {
    return rtl::EncodeDate(y, m, d) + hour / 24.0;
}

TEST(StartNoticesTest, TheNoticeWindowIsReadFromItsDocument) {
    // A time may carry a clock part or be a bare date, which then means midnight: 2018-06-30 ends
    // the window as that day begins, not as it closes.
    const auto window = ParseNoticeWindow(
        "<Notice><StartTime>2018-06-01 08:00:00</StartTime><EndTime>2018-06-30</EndTime></Notice>");
    ASSERT_TRUE(window);
    EXPECT_DOUBLE_EQ(window->Start, At(2018, 6, 1, 8));
    EXPECT_DOUBLE_EQ(window->End, At(2018, 6, 30));
    // A missing end, a document that breaks off and a text one byte over MaxNoticeFileSize all
    // give no window instead of an error.
    EXPECT_FALSE(ParseNoticeWindow("<Notice><StartTime>2018-06-01</StartTime></Notice>"));
    EXPECT_FALSE(ParseNoticeWindow("<Notice><StartTime>"));
    EXPECT_FALSE(ParseNoticeWindow(std::string(MaxNoticeFileSize + 1, ' ')));
    // Unlike a missing element, an element that is present but holds no date throws, so callers
    // have to be ready for both outcomes.
    EXPECT_THROW(ParseNoticeWindow("<N><StartTime>soon</StartTime><EndTime>x</EndTime></N>"),
                 rtl::Exception);
}

TEST(StartNoticesTest, ThePictureNoticeIsDueInsideItsWindowOnly) {
    // Both ends of the window are exclusive. With 1 June to 1 July, a moment equal to either bound
    // is not due, while 15 June is.
    const TNoticeWindow window{At(2018, 6, 1), At(2018, 7, 1)};
    struct TCase {
        const char* Name;
        TNoticeConditions When;
        bool Due;
    };
    // Apart from the time, three conditions must hold together: a region code starting with 61
    // (6101 passes, 6201 does not), the platform's consent, and a system other than 13. Each
    // refused case breaks just one condition, so a failure names the rule that changed.
    const TCase cases[] = {
        {"inside", {"6101", true, "93", At(2018, 6, 15)}, true},
        {"at the start", {"61", true, "93", At(2018, 6, 1)}, false},
        {"at the end", {"61", true, "93", At(2018, 7, 1)}, false},
        {"after", {"61", true, "93", At(2018, 7, 2)}, false},
        {"another region", {"6201", true, "93", At(2018, 6, 15)}, false},
        {"platform says no", {"61", false, "93", At(2018, 6, 15)}, false},
        {"system 13", {"61", true, "13", At(2018, 6, 15)}, false},
    };
    for (const TCase& c : cases) EXPECT_EQ(NoticeDue(c.When, window), c.Due) << c.Name;
}

TEST(StartNoticesTest, TheJiangsuNoticeShowsItsGroupsPictureBeforeTheCutOver) {
    struct TCase {
        const char* Code;
        rtl::TDateTime Now;
        int Picture;
    };
    // Each group has its own cut-over, and the picture stops at midnight of that day: 23210001
    // still gets picture 1 on 30 September at 23:00 and gets 0 on 1 October. The result 0 means no
    // picture, which is also the answer for a code outside the groups, a code cut short such as
    // 2321, and an empty one.
    const TCase cases[] = {
        {"23210001", At(2016, 9, 30, 23), 1}, {"23210001", At(2016, 10, 1), 0},
        {"23298000", At(2016, 10, 31), 2},    {"23298000", At(2016, 11, 1), 0},
        {"23202", At(2016, 11, 30), 3},       {"23202", At(2016, 12, 1), 0},
        {"23215", At(2016, 1, 1), 0},         {"2321", At(2016, 1, 1), 0},
        {"", At(2016, 1, 1), 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(JSOnlineTipsPicture(c.Code, c.Now), c.Picture) << c.Code << " " << c.Now;
}

TEST(StartNoticesTest, TheOneTimeNoticeNeedsPersonsAndIsMarkedWithoutThem) {
    int marks = 0;
    const auto mark = [&] { ++marks; };
    // With persons present the flag decides: "0" makes the notice due and "1" suppresses it.
    // Neither call may run the mark, as that is left to the closing of the dialog.
    EXPECT_TRUE(AppNoticeDue(3, "0", mark));
    EXPECT_FALSE(AppNoticeDue(3, "1", mark));
    EXPECT_EQ(marks, 0);
    // Without persons there is nobody to notify, so the notice is not due, yet it is marked at
    // once since no dialog will be there to do it.
    EXPECT_FALSE(AppNoticeDue(0, "0", mark));
    EXPECT_EQ(marks, 1);
}

TEST(StartNoticesTest, TheCountDownEnablesTheButtonAndClosingMarksTheNotice) {
    shellview::forms::testhost::TFakeHost host;
    int marks = 0;
    // The counter is process-wide and may hold what an earlier dialog left, so it is set before
    // the dialog is built and put back at the end of the test.
    AppNoticeCountDown() = AppNoticeSeconds;
    auto* dialog = new Tfrm_AppNotice([&] { ++marks; });
    dialog->show();
    EXPECT_EQ(dialog->btnClose->text(), "我已知道（5秒）");
    EXPECT_FALSE(dialog->btnClose->isEnabled());
    EXPECT_TRUE(dialog->tmrCountDown->isActive());
    QStringList captions;
    for (int i = 0; i < 5; ++i) {
        // The ticks are called directly instead of waiting for the timer, which makes the five
        // seconds instant and the captions exact.
        dialog->tmrCountDownTimer();
        captions << dialog->btnClose->text();
    }
    EXPECT_EQ(captions, QStringList({"我已知道（4秒）", "我已知道（3秒）", "我已知道（2秒）",
                                     "我已知道（1秒）", "我已知道（0秒）"}));
    // The fifth tick brings the counter to 0. This both unlocks the button and stops the timer;
    // until then the user cannot dismiss the notice with it.
    EXPECT_TRUE(dialog->btnClose->isEnabled());
    EXPECT_FALSE(dialog->tmrCountDown->isActive());
    // The click runs the mark and hides the dialog without destroying it, so the test still owns
    // the object and deletes it.
    QTest::mouseClick(dialog->btnClose, Qt::LeftButton);
    EXPECT_EQ(marks, 1);
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
    // The count-down belongs to the process: a second dialog starts where the first ended.
    auto* again = new Tfrm_AppNotice({});
    again->show();
    // The counter stood at 0 when the first dialog ended, so one more tick takes it to -1. No mark
    // is passed in here, as this dialog is never clicked.
    again->tmrCountDownTimer();
    EXPECT_EQ(again->btnClose->text(), "我已知道（-1秒）");
    delete again;
    AppNoticeCountDown() = AppNoticeSeconds;
}

TEST(StartNoticesTest, ThePictureNoticeIsSizedToItsPictureAndNeedsIt) {
    shellview::forms::testhost::TFakeHost host;
    const auto folder = winapi::NewTempFolder("notice");
    QImage picture(400, 260, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "Notice.png").string())));
    auto* notice = new TfrmNotice(folder / "Notice.png");
    EXPECT_EQ(notice->lblSysTitle->text(), "通知公告");
    EXPECT_EQ(notice->width(), 400);
    // The client area takes the picture's size, and the title panel comes on top of it: 400 wide,
    // and 260 plus the panel's height.
    EXPECT_EQ(notice->height(), notice->pnl_Titile->height() + 260);
    delete notice;
    // The constructor itself throws when the picture cannot be loaded, so no half-built notice
    // exists that would have to be shown or freed.
    EXPECT_THROW(TfrmNotice(folder / "missing.png"), std::runtime_error);
    std::filesystem::remove_all(folder);
}

TEST(StartNoticesTest, TheJiangsuDialogShowsThePictureOfItsGroupAndClosesOnOk) {
    shellview::forms::testhost::TFakeHost host;
    for (int picture : {1, 2, 3, 0}) {
        auto* tips = new Tfrm_OnlineTips(picture);
        tips->show();
        EXPECT_EQ(tips->size(), QSize(642, 491));
        // Pictures 1 to 3 select the image state of the same number. A 0 falls back to state 1, so
        // the dialog is never blank even if opened without a group.
        EXPECT_EQ(tips->imgTips->CurrentState(), picture == 0 ? 1 : picture);
        QTest::mouseClick(tips->btnOk, Qt::LeftButton);
        EXPECT_FALSE(tips->isVisible());
        delete tips;
    }
}

std::string Decoded(const std::string& piece) {
    return QByteArray::fromBase64(QByteArray::fromStdString(piece)).toStdString();
}

TEST(MindleTest, TheParametersArePiecesOfBase64) {
    TMindleInput input;
    input.UserDataPath = "/home/user/.local/share/ulv";
    input.TaxNumber = "91320100MA1";
    std::vector<std::string> plain;
    // Each piece is encoded on its own, so the list is decoded piece by piece. With no run mode
    // and no companies their pieces are left out entirely, and an unset application domain comes
    // out as DUDI2.1.
    for (const auto& piece : GetMindleParams(input)) plain.push_back(Decoded(piece));
    EXPECT_EQ(plain, (std::vector<std::string>{"dkdjpath=/home/user/.local/share/ulv",
                                               "AppDomain=DUDI2.1", "qysh=91320100MA1"}));

    input.RunMode = "hvk";
    input.AppDomain = "DUDI3";
    input.Companies = {{"91320100MA1", "南京云杉/科技", "23201", "南京市税务局", "6510"}};
    // The optional pieces frame the fixed ones: the run mode goes to the front, which moves
    // AppDomain from index 1 to index 2, and the company list goes last.
    const auto pieces = GetMindleParams(input);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(Decoded(pieces[0]), "runmode=hvk");
    EXPECT_EQ(Decoded(pieces[2]), "AppDomain=DUDI3");
    EXPECT_EQ(Decoded(pieces[4]),
              "nsrlist=[\n  {\n    \"nsrsbh\": \"91320100MA1\",\n"
              "    \"nsrmc\": \"\\u5357\\u4eac\\u4e91\\u6749\\/\\u79d1\\u6280\",\n"
              "    \"swjgdm\": \"23201\",\n"
              "    \"swjgmc\": \"\\u5357\\u4eac\\u5e02\\u7a0e\\u52a1\\u5c40\",\n"
              "    \"hydm\": \"6510\"\n  }\n]");
    EXPECT_EQ(MindleCompanyJson({}), "[]");
}

TEST(MindleTest, OnlyAnXmlGuideIsTaken) {
    // Only the extension is judged, without regard to case; the file need not exist for this test.
    EXPECT_TRUE(GuideFileNameValid("Guide/myGuide.xml"));
    EXPECT_TRUE(GuideFileNameValid("Guide/MYGUIDE.XML"));
    EXPECT_FALSE(GuideFileNameValid("Guide/myGuide.txt"));
    EXPECT_FALSE(GuideFileNameValid("Guide/myGuide"));
}

}  // namespace
}  // namespace adminview
