#include "svclib/UIService.h"

#include "svclib/DialogButtons.h"
#include "svclib/SilentProgressView.h"

namespace svclib {

TLogUIService::TLogUIService(rtl::Ref<IDebugger> debugger)
    : FDebugger(std::move(debugger)), FProgressView(rtl::MakeRef<TSilentProgressView>()) {}

void TLogUIService::Log(std::string_view what, std::string_view text, std::string_view caption) {
    if (!FDebugger) return;
    std::string line = "UI ";
    line += what;
    line += "：";
    line += text;
    FDebugger->WriteLine(line, caption, 0);
}

int32_t TLogUIService::ShowMessage(std::string_view text, std::string_view caption, MsgKind kind) {
    static constexpr const char* Kinds[] = {"信息", "警告", "错误", "询问"};
    Log(kind >= mkInfo && kind <= mkQuestion ? Kinds[kind] : "信息", text, caption);
    return mrOk;
}

int32_t TLogUIService::Confirm(std::string_view text, std::string_view caption) {
    Log("确认（否）", text, caption);
    return mrNo;
}

int32_t TLogUIService::ConfirmWithCheck(std::string_view text, std::string_view checkText,
                                        bool& /*checked*/) {
    Log("确认（否）", text, checkText);
    return 0;
}

std::string TLogUIService::SelectFolder(std::string_view caption, std::string_view initial) {
    Log("选择文件夹（取消）", caption, initial);
    return {};
}

std::string TLogUIService::SelectOpenFile(std::string_view caption, std::string_view /*filter*/,
                                          std::string_view initial) {
    Log("打开文件（取消）", caption, initial);
    return {};
}

std::string TLogUIService::SelectSaveFile(std::string_view caption, std::string_view /*filter*/,
                                          std::string_view initial) {
    Log("保存文件（取消）", caption, initial);
    return {};
}

rtl::Ref<IProgressView> TLogUIService::GetProgressView() { return FProgressView; }

rtl::Ref<IProgressView> TLogUIService::NewProgressView() {
    return rtl::MakeRef<TSilentProgressView>();
}

int32_t TLogUIService::AskThree(std::string_view title, std::string_view text,
                                std::string_view captions) {
    const int32_t last = LastButton(captions, "确定");
    Log("询问（" + SplitButtonCaptions(captions, "确定").back() + "）", text, title);
    return last;
}

void TLogUIService::ShowResultText(std::string_view text, std::string_view title,
                                   std::string_view /*buttonCaption*/) {
    Log("结果", text, title);
}

int32_t TLogUIService::ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                                        std::string_view title) {
    Log("结果（" + SplitButtonCaptions(buttons, "确定").back() + "）", fileOrText, title);
    return LastButton(buttons, "确定");
}

}  // namespace svclib
