// The declaration list provider and the feedback result display over small stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "outside/zedur/ZedurDeclares.h"
#include "adminview/mainview/SBListProvider.h"
#include "framework/BusinessObject.h"
#include "outside/zedur/IDeclareInfo.h"
#include "rtl/DateTime.h"
#include "viewlib/controls/ViewHelpers.h"
#include "winapi/TempDir.h"

namespace adminview {
namespace {

class TStoreSBInfo : public rtl::TInterfacedObject<zedur::ISBInfo> {
public:
    rtl::Ref<zedur::IDeclareInfos> Store = rtl::MakeRef<zedur::TDeclareInfos>();

    std::string CurrentSDYF() override { return "202002"; }
    std::string SystemMonth() override { return "202003"; }
    int32_t CountValue() override { return 0; }
    rtl::Ref<zedur::IDeclareInfo> CurrentDeclare() override { return nullptr; }
    rtl::Ref<zedur::IDeclareInfo> FindDeclare(std::string_view, std::string_view) override {
        return nullptr;
    }
    rtl::Ref<zedur::IDeclareInfos> AllDeclares() override { return Store; }
    rtl::Ref<zedur::IDeclareInfos> NewDeclareInfos() override {
        return rtl::MakeRef<zedur::TDeclareInfos>();
    }
    int32_t CreateDeclare(std::string_view, std::string_view, int32_t) override { return -1; }
    int32_t SaveDeclare(zedur::IDeclareInfo&) override { return -1; }
    std::string GetErrorMsg() override { return {}; }
    void Reload() override {}
};

// Plays back a result set by the test. Text is read in two ways: with IsFile set it is the path of
// a result file, otherwise it is the message itself. Fetch does nothing, as the tests start from a
// result that is already there.
class TResult : public rtl::TInterfacedObject<zedur::IDeclareFeedback> {
public:
    std::string Text;
    bool IsFile = false;
    int32_t Fetch(zedur::IDeclareInfos&, zedur::IDeclareInfos&, svclib::IProgressView*) override {
        return 0;
    }
    std::string LastResult() override { return Text; }
    bool LastResultIsFile() override { return IsFile; }
};

// A tax-office information item with its two update times and another date.
class TRevenueItem : public framework::TBusinessObject {
public:
    std::string FSWJGMC = "国家税务总局北京市海淀区税务局";
    // Both update times start at MinDateTime, while FYXQQ starts at 0. The display has to treat
    // either value as unset for the update times, but not for other dates.
    rtl::TDateTime FGXSJ = rtl::MinDateTime;
    rtl::TDateTime FNEWGXSJ = rtl::MinDateTime;
    rtl::TDateTime FYXQQ = 0;

    // The fields are published under names without the leading F, and these are the names the grid
    // columns ask for: column SWJGMC answers with FSWJGMC.
    ULV_PROPERTIES(TRevenueItem, framework::TBusinessObject) {
        ULV_PROP(SWJGMC, Str);
        ULV_PROP(GXSJ, DateTime);
        ULV_PROP(NEWGXSJ, DateTime);
        ULV_PROP(YXQQ, DateTime);
    }
};

TEST(AdminSBListProviderTest, RevenueValuesHideUnsetUpdateTimes) {
    const rtl::TDateTime set = rtl::EncodeDateTime(2019, 5, 31, 8, 30, 0);
    struct TCase {
        const char* Column;
        rtl::TDateTime Time;
        const char* Shown;
    };
    // Both 0 and MinDateTime blank an update time, whatever the case of the column name. The value
    // 1 is the nearest whole day that still shows: day 0 is 1899-12-30, so 1 gives 1899-12-31. A
    // column the item does not have gives an empty text and no error.
    const TCase cases[] = {
        {"GXSJ", rtl::MinDateTime, ""},
        {"gxsj", 0, ""},
        {"NEWGXSJ", 0, ""},
        {"NewGxsj", rtl::MinDateTime, ""},
        {"GXSJ", set, "2019-05-31 08:30:00"},
        {"NEWGXSJ", set, "2019-05-31 08:30:00"},
        {"GXSJ", 1, "1899-12-31 00:00:00"},
        // Other dates show as the item gives them.
        {"YXQQ", 0, "1899-12-30 00:00:00"},
        {"SWJGMC", 0, "国家税务总局北京市海淀区税务局"},
        {"NOSUCH", 0, ""},
    };
    TRevenueValueObject values;
    for (const TCase& c : cases) {
        auto item = rtl::MakeRef<TRevenueItem>();
        // All three dates get the case's time, so the column name alone decides which rule
        // applies: a 0 is blank under GXSJ but a full date under YXQQ.
        item->FGXSJ = item->FNEWGXSJ = item->FYXQQ = c.Time;
        const QVariant value = values.GetValue(item.Get(), c.Column);
        EXPECT_EQ(value.toString().toStdString(), c.Shown) << c.Column << " " << c.Time;
    }
    // A row without an item gives a null value, which is more than an empty text: the QVariant
    // holds nothing at all.
    EXPECT_TRUE(values.GetValue(nullptr, "GXSJ").isNull());
    // The grid cannot change an item.
    auto item = rtl::MakeRef<TRevenueItem>();
    values.SetValue(item.Get(), "SWJGMC", QString("改"));
    EXPECT_EQ(item->FSWJGMC, "国家税务总局北京市海淀区税务局");
}

TEST(AdminSBListProviderTest, PeriodsOfAKindSortedAndLookedUp) {
    auto info = rtl::MakeRef<TStoreSBInfo>();
    // The periods go in out of order, and one of another kind stands between them, so neither the
    // sorting nor the filter can pass by luck of insertion order.
    for (auto [sdyf, kind] : {std::pair{"201905", "SB0603"}, {"201903", "SB0603"},
                              {"201904", "SB0636"}, {"201901", "SB0603"}})
        info->Store->Add(rtl::MakeRef<zedur::TDeclareInfo>(zedur::TDeclareRow{.Kind = kind, .SDYF = sdyf}));
    TSBListProvider provider(*info);
    std::vector<std::string> periods;
    provider.GetSBPeriods(periods, "SB0603");
    // 201904 is absent because its only row is of kind SB0636; the other three come back in
    // ascending order.
    EXPECT_EQ(periods, (std::vector<std::string>{"201901", "201903", "201905"}));
    struct TCase {
        const char* Month;
        const char* Kind;
        bool Has;
    } cases[] = {{"201903", "SB0603", true}, {"201904", "SB0603", false},
                 {"201904", "SB0636", true}, {"201903", "SB0611", false}};
    // Month and kind must match on the same row. Store has 201904 and it has SB0603, but no row
    // with both, so that pair answers false.
    for (const TCase& c : cases)
        EXPECT_EQ(provider.HasSBRecord(c.Month, c.Kind), c.Has) << c.Month << " " << c.Kind;
}

TEST(AdminSBListProviderTest, FeedbackResultShowsFileOrTextOrNothing) {
    std::vector<std::string> shown;
    auto& ui = viewlib::ResultInfoUi();
    // ResultInfoUi gives a reference to shared hooks. The replacements below capture the local
    // list by reference, so they must not stay in place once this test has ended; the copy kept
    // here is what goes back.
    const viewlib::TResultInfoUi saved = ui;
    ui.MessageBox = [&](const QString& text) { shown.push_back("box:" + text.toStdString()); };
    ui.ResultView = [&](const QString& title, const QString& text, const QString& button) {
        shown.push_back("view:" + title.toStdString() + ":" + text.toStdString() + ":" +
                        button.toStdString());
    };
    const std::filesystem::path folder = winapi::NewTempFolder("feedback");
    const std::filesystem::path file = folder / "result.txt";
    std::ofstream(file) << "申报成功";

    TResult result;
    result.IsFile = true;
    result.Text = file.string();
    ShowFeedbackResult("上次网络反馈结果", result, "关闭");
    // Showing a file result uses the file up: its text goes to the view and the file is deleted,
    // so the caller must not expect to read it again.
    EXPECT_FALSE(std::filesystem::exists(file));
    result.IsFile = false;
    result.Text = "201903 SB0603 已受理";
    ShowFeedbackResult("上次网络反馈结果", result, "关闭");
    // An empty text shows nothing in either mode. The next two calls try it first as a message and
    // then as a file path, and neither may add an entry.
    result.Text.clear();
    ShowFeedbackResult("上次网络反馈结果", result, "关闭");
    result.IsFile = true;
    ShowFeedbackResult("上次网络反馈结果", result, "关闭");
    // Four calls leave two entries, the view and the box. The size is asserted because the lines
    // after it index into the list.
    ASSERT_EQ(shown.size(), 2u);
    // Searching backwards from position 0 can match at the start only, so this is a prefix test.
    // The content is then looked for anywhere in the entry, which leaves room for whatever the
    // view puts around it.
    EXPECT_EQ(shown[0].rfind("view:上次网络反馈结果:", 0), 0u);
    EXPECT_NE(shown[0].find("申报成功"), std::string::npos);
    EXPECT_EQ(shown[1], "box:201903 SB0603 已受理");
    ui = saved;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace adminview
