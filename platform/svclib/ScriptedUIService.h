#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Interface.h"
#include "svclib/DialogButtons.h"
#include "svclib/IUIService.h"
#include "svclib/SilentProgressView.h"

namespace svclib {

// A UI service for tests: each dialog is recorded and takes the next queued answer; with the
// queue empty it answers as the headless service does (mrOk, mrNo, 0, empty). Header-only, so a
// test that links only the interface headers can register it with a factory under the GUID of
// IUIService and the name "Default", where the accessors find it before creating their own.
class TScriptedUIService : public rtl::TInterfacedObject<IUIService> {
public:
    enum class Call {
        ShowMessage,
        Confirm,
        ConfirmWithCheck,
        SelectFolder,
        SelectOpenFile,
        SelectSaveFile,
        AskThree,
        ShowResultText,
        ShowResultWindow
    };

    // One dialog as it was asked. For ConfirmWithCheck the caption is the check box text; for the
    // file and folder choices Text is the initial path and Filter the filter; for the dialogs with
    // buttons Caption is the title and Filter the button captions.
    struct Record {
        Call What;
        MsgKind Kind = mkInfo;
        std::string Text;
        std::string Caption;
        std::string Filter;
    };

    struct Answer {
        int32_t Result = mrOk;
        std::string Text;
        bool SetChecked = false;
        bool Checked = false;
    };

    // The answer of the next ShowMessage, Confirm, ConfirmWithCheck, AskThree or ShowResultWindow.
    void QueueResult(int32_t result) { FAnswers.push_back({result, {}, false, false}); }
    // The answer of the next ConfirmWithCheck including the state it leaves the box in.
    void QueueCheck(int32_t result, bool checked) {
        FAnswers.push_back({result, {}, true, checked});
    }
    // The path that the next SelectFolder, SelectOpenFile or SelectSaveFile returns.
    void QueueText(std::string text) { FAnswers.push_back({mrOk, std::move(text), false, false}); }

    const std::vector<Record>& Records() const { return FRecords; }
    // Of each result window in turn, the bytes of the file it was handed as it showed them (the
    // caller may remove the file once the window is closed); empty for a text.
    const std::vector<std::string>& ShownFiles() const { return FShown; }
    size_t PendingAnswers() const { return FAnswers.size(); }
    void Clear() {
        FRecords.clear();
        FAnswers.clear();
        FShown.clear();
    }

    int32_t ShowMessage(std::string_view text, std::string_view caption, MsgKind kind) override {
        FRecords.push_back({Call::ShowMessage, kind, std::string(text), std::string(caption), {}});
        return Next(Answer{mrOk, {}, false, false}).Result;
    }
    int32_t Confirm(std::string_view text, std::string_view caption) override {
        FRecords.push_back(
            {Call::Confirm, mkQuestion, std::string(text), std::string(caption), {}});
        return Next(Answer{mrNo, {}, false, false}).Result;
    }
    int32_t ConfirmWithCheck(std::string_view text, std::string_view checkText,
                             bool& checked) override {
        FRecords.push_back(
            {Call::ConfirmWithCheck, mkQuestion, std::string(text), std::string(checkText), {}});
        Answer a = Next(Answer{0, {}, false, false});
        if (a.SetChecked) checked = a.Checked;
        return a.Result;
    }
    std::string SelectFolder(std::string_view caption, std::string_view initial) override {
        FRecords.push_back(
            {Call::SelectFolder, mkInfo, std::string(initial), std::string(caption), {}});
        return Next(Answer{}).Text;
    }
    std::string SelectOpenFile(std::string_view caption, std::string_view filter,
                               std::string_view initial) override {
        FRecords.push_back({Call::SelectOpenFile, mkInfo, std::string(initial),
                            std::string(caption), std::string(filter)});
        return Next(Answer{}).Text;
    }
    std::string SelectSaveFile(std::string_view caption, std::string_view filter,
                               std::string_view initial) override {
        FRecords.push_back({Call::SelectSaveFile, mkInfo, std::string(initial),
                            std::string(caption), std::string(filter)});
        return Next(Answer{}).Text;
    }
    rtl::Ref<IProgressView> GetProgressView() override { return FProgressView; }
    // New views are silent ones the test can look at afterwards.
    rtl::Ref<IProgressView> NewProgressView() override {
        FNewViews.push_back(rtl::MakeRef<TSilentProgressView>());
        return FNewViews.back();
    }
    const std::vector<rtl::Ref<IProgressView>>& NewViews() const { return FNewViews; }
    // Without a queued answer the three-button question and the result window answer their last
    // button, as the headless service does.
    int32_t AskThree(std::string_view title, std::string_view text,
                     std::string_view captions) override {
        FRecords.push_back({Call::AskThree, mkQuestion, std::string(text), std::string(title),
                            std::string(captions)});
        return Next(Answer{LastButton(captions, "确定"), {}, false, false}).Result;
    }
    void ShowResultText(std::string_view text, std::string_view title,
                        std::string_view buttonCaption) override {
        FRecords.push_back({Call::ShowResultText, mkInfo, std::string(text), std::string(title),
                            std::string(buttonCaption)});
    }
    int32_t ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                             std::string_view title) override {
        FRecords.push_back({Call::ShowResultWindow, mkInfo, std::string(fileOrText),
                            std::string(title), std::string(buttons)});
        FShown.push_back(FileText(fileOrText));
        return Next(Answer{LastButton(buttons, "确定"), {}, false, false}).Result;
    }
    // The clipboard is a text the test sets.
    std::string GetClipboardText() override { return ClipboardText; }
    void SetClipboardText(std::string_view text) override { ClipboardText = text; }
    std::string ClipboardText;
    // Lets a test watch the progress with a view of its own.
    void SetProgressView(rtl::Ref<IProgressView> view) { FProgressView = std::move(view); }
    std::string ClassName() const override { return "TScriptedUIService"; }

private:
    static std::string FileText(std::string_view fileOrText) {
        if (fileOrText.empty() || fileOrText.find('\n') != std::string_view::npos) return {};
        std::ifstream in{std::filesystem::path(fileOrText), std::ios::binary};
        if (!in) return {};
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Answer Next(Answer fallback) {
        if (FAnswers.empty()) return fallback;
        Answer a = std::move(FAnswers.front());
        FAnswers.pop_front();
        return a;
    }

    std::vector<Record> FRecords;
    std::deque<Answer> FAnswers;
    std::vector<std::string> FShown;
    std::vector<rtl::Ref<IProgressView>> FNewViews;
    rtl::Ref<IProgressView> FProgressView = rtl::MakeRef<TSilentProgressView>();
};

}  // namespace svclib
