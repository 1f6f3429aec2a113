#include "svclib/UIService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "svclib/Debugger.h"
#include "svclib/ScriptedUIService.h"
#include "winapi/TempDir.h"

namespace svclib {
namespace {

TEST(LogUIServiceTest, AnswersWithoutDecidingAndLogsTheTexts) {
    auto debugger = rtl::MakeRef<TDebugger>(winapi::NewTempFolder("uilog"));
    auto ui = rtl::MakeRef<TLogUIService>(debugger);
    EXPECT_EQ(ui->ShowMessage("保存成功", "提示", mkInfo), mrOk);
    EXPECT_EQ(ui->Confirm("确定删除所选人员吗？", "确认"), mrNo);
    bool checked = true;
    EXPECT_EQ(ui->ConfirmWithCheck("覆盖？", "不再提示", checked), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(ui->SelectFolder("选择文件夹", "/tmp"), "");
    EXPECT_EQ(ui->SelectOpenFile("打开", "*.xlsx", ""), "");
    EXPECT_EQ(ui->SelectSaveFile("保存", "*.xlsx", ""), "");

    auto view = ui->GetProgressView();
    ASSERT_TRUE(view);
    EXPECT_EQ(ui->GetProgressView().Get(), view.Get());
    view->Start("导入[%d/%d]", 3, "导入");
    view->StepIt();
    view->Show();
    EXPECT_EQ(view->GetPosition(), 1);
    EXPECT_FALSE(view->GetVisible());
    EXPECT_FALSE(view->GetCancelled());

    std::ifstream in(debugger->CurrentFile());
    std::stringstream text;
    text << in.rdbuf();
    for (const char* logged : {"保存成功 | 提示", "确定删除所选人员吗？", "选择文件夹"}) {
        EXPECT_NE(text.str().find(logged), std::string::npos) << logged;
    }
}

TEST(ScriptedUIServiceTest, QueuedAnswersInOrderThenDefaults) {
    auto ui = rtl::MakeRef<TScriptedUIService>();
    ui->QueueResult(mrYes);
    ui->QueueCheck(1, true);
    ui->QueueText("/data/in.xlsx");
    ui->QueueResult(mrCancel);

    EXPECT_EQ(ui->Confirm("继续？", "确认"), mrYes);
    bool checked = false;
    EXPECT_EQ(ui->ConfirmWithCheck("覆盖？", "不再提示", checked), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(ui->SelectOpenFile("打开", "*.xlsx", "/data"), "/data/in.xlsx");
    EXPECT_EQ(ui->ShowMessage("出错了", "错误", mkError), mrCancel);
    EXPECT_EQ(ui->PendingAnswers(), 0u);

    // Queue empty: the headless answers.
    EXPECT_EQ(ui->Confirm("again", ""), mrNo);
    EXPECT_EQ(ui->ShowMessage("info", "", mkInfo), mrOk);
    EXPECT_EQ(ui->SelectFolder("folder", ""), "");
    checked = true;
    EXPECT_EQ(ui->ConfirmWithCheck("q", "c", checked), 0);
    EXPECT_TRUE(checked);

    using Call = TScriptedUIService::Call;
    const auto& records = ui->Records();
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[0].What, Call::Confirm);
    EXPECT_EQ(records[0].Text, "继续？");
    EXPECT_EQ(records[0].Caption, "确认");
    EXPECT_EQ(records[1].Caption, "不再提示");
    EXPECT_EQ(records[2].What, Call::SelectOpenFile);
    EXPECT_EQ(records[2].Filter, "*.xlsx");
    EXPECT_EQ(records[2].Text, "/data");
    EXPECT_EQ(records[3].What, Call::ShowMessage);
    EXPECT_EQ(records[3].Kind, mkError);
    EXPECT_EQ(records[3].Caption, "错误");
    ui->Clear();
    EXPECT_TRUE(ui->Records().empty());
}

// The dialogs with buttons, headless and scripted: without an answer each takes its last button,
// the one that decides nothing; the error box is a message of the error kind.
// A result window handed a file keeps what it showed, as a caller removes its report once the
// window is closed; a text shows no file.
TEST(ScriptedUIServiceTest, AResultWindowKeepsTheFileItShowed) {
    auto scripted = rtl::MakeRef<TScriptedUIService>();
    const auto report = winapi::NewTempFolder("uireport") / "report.txt";
    std::ofstream(report, std::ios::binary) << "共读取[2]条信息\r\n行:3 ";
    scripted->ShowResultWindow(report.string(), "继续导入;取消", "结果");
    std::filesystem::remove(report);
    scripted->ShowResultWindow("导入完成。", "关闭", "结果");
    EXPECT_EQ(scripted->ShownFiles(), (std::vector<std::string>{"共读取[2]条信息\r\n行:3 ", ""}));
    scripted->Clear();
    EXPECT_TRUE(scripted->ShownFiles().empty());
}

TEST(UIServiceButtonsTest, HeadlessAndScriptedAnswerTheLastButtonUnlessTold) {
    auto debugger = rtl::MakeRef<TDebugger>(winapi::NewTempFolder("uilog"));
    auto headless = rtl::MakeRef<TLogUIService>(debugger);
    auto scripted = rtl::MakeRef<TScriptedUIService>();
    struct Case {
        const char* Captions;
        int32_t Last;
    };
    for (const Case& c : {Case{"保存;不保存;取消", 3}, Case{"继续导入;取消", 2},
                          Case{"", 1}, Case{";;确定;", 1}}) {
        for (IUIService* ui : {static_cast<IUIService*>(headless.Get()),
                               static_cast<IUIService*>(scripted.Get())}) {
            EXPECT_EQ(ui->AskThree("提示", "是否保存？", c.Captions), c.Last) << c.Captions;
            EXPECT_EQ(ui->ShowResultWindow("导入结果", c.Captions, "结果"), c.Last) << c.Captions;
        }
    }
    headless->ShowResultText("共导入20人", "导入结果", "关闭");
    EXPECT_EQ(headless->ShowError("文件格式不正确"), mrOk);
    auto a = headless->NewProgressView(), b = headless->NewProgressView();
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_NE(a.Get(), headless->GetProgressView().Get());

    std::ifstream in(debugger->CurrentFile());
    std::stringstream text;
    text << in.rdbuf();
    for (const char* logged : {"询问（取消）：是否保存？", "结果：共导入20人 | 导入结果",
                               "错误：文件格式不正确"}) {
        EXPECT_NE(text.str().find(logged), std::string::npos) << logged;
    }

    scripted->Clear();
    scripted->QueueResult(2);
    scripted->QueueResult(1);
    EXPECT_EQ(scripted->AskThree("提示", "是否保存？", "保存;不保存;取消"), 2);
    EXPECT_EQ(scripted->ShowResultWindow("/tmp/result.txt", "继续导入;取消", "导入结果"), 1);
    scripted->ShowResultText("共导入20人", "导入结果", "关闭");
    EXPECT_EQ(scripted->ShowError("文件格式不正确"), mrOk);
    auto view = scripted->NewProgressView();
    view->Start("导入", 5, "进度");
    ASSERT_EQ(scripted->NewViews().size(), 1u);
    EXPECT_EQ(scripted->NewViews()[0]->GetMax(), 5);

    using Call = TScriptedUIService::Call;
    const auto& r = scripted->Records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].What, Call::AskThree);
    EXPECT_EQ(r[0].Caption, "提示");
    EXPECT_EQ(r[0].Filter, "保存;不保存;取消");
    EXPECT_EQ(r[1].What, Call::ShowResultWindow);
    EXPECT_EQ(r[1].Text, "/tmp/result.txt");
    EXPECT_EQ(r[1].Caption, "导入结果");
    EXPECT_EQ(r[2].What, Call::ShowResultText);
    EXPECT_EQ(r[2].Filter, "关闭");
    EXPECT_EQ(r[3].What, Call::ShowMessage);
    EXPECT_EQ(r[3].Kind, mkError);
    EXPECT_EQ(r[3].Text, "文件格式不正确");
}

}  // namespace
}  // namespace svclib
