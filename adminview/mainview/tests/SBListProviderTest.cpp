// The declaration list provider and the feedback result display over small stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "outside/zedur/ZedurDeclares.h"
#include "adminview/mainview/SBListProvider.h"
#include "outside/zedur/IDeclareInfo.h"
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

TEST(AdminSBListProviderTest, PeriodsOfAKindSortedAndLookedUp) {
    auto info = rtl::MakeRef<TStoreSBInfo>();
    for (auto [sdyf, kind] : {std::pair{"201905", "SB0603"}, {"201903", "SB0603"},
                              {"201904", "SB0636"}, {"201901", "SB0603"}})
        info->Store->Add(rtl::MakeRef<zedur::TDeclareInfo>(zedur::TDeclareRow{.Kind = kind, .SDYF = sdyf}));
    TSBListProvider provider(*info);
    std::vector<std::string> periods;
    provider.GetSBPeriods(periods, "SB0603");
    EXPECT_EQ(periods, (std::vector<std::string>{"201901", "201903", "201905"}));
    struct TCase {
        const char* Month;
        const char* Kind;
        bool Has;
    } cases[] = {{"201903", "SB0603", true}, {"201904", "SB0603", false},
                 {"201904", "SB0636", true}, {"201903", "SB0611", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(provider.HasSBRecord(c.Month, c.Kind), c.Has) << c.Month << " " << c.Kind;
}

TEST(AdminSBListProviderTest, FeedbackResultShowsFileOrTextOrNothing) {
    std::vector<std::string> shown;
    auto& ui = viewlib::ResultInfoUi();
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
    EXPECT_FALSE(std::filesystem::exists(file));
    result.IsFile = false;
    result.Text = "201903 SB0603 已受理";
    ShowFeedbackResult("上次网络反馈结果", result, "关闭");
    result.Text.clear();
    ShowFeedbackResult("上次网络反馈结果", result, "关闭");
    result.IsFile = true;
    ShowFeedbackResult("上次网络反馈结果", result, "关闭");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("view:上次网络反馈结果:", 0), 0u);
    EXPECT_NE(shown[0].find("申报成功"), std::string::npos);
    EXPECT_EQ(shown[1], "box:201903 SB0603 已受理");
    ui = saved;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace adminview
