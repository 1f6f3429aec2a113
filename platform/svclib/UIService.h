#pragma once

#include <string>
#include <string_view>

#include "rtl/Interface.h"
#include "svclib/IDebugger.h"
#include "svclib/IUIService.h"

namespace svclib {

// The UI service of headless runs: every dialog becomes a log line and gets the answer that
// takes no decision for the user: messages mrOk, questions mrNo (ConfirmWithCheck 0, the box
// unchanged), file and folder choices cancelled (empty), dialogs with buttons their last button
// ("取消"). The progress views are silent.
class TLogUIService : public rtl::TInterfacedObject<IUIService> {
public:
    explicit TLogUIService(rtl::Ref<IDebugger> debugger);

    int32_t ShowMessage(std::string_view text, std::string_view caption, MsgKind kind) override;
    int32_t Confirm(std::string_view text, std::string_view caption) override;
    int32_t ConfirmWithCheck(std::string_view text, std::string_view checkText,
                             bool& checked) override;
    std::string SelectFolder(std::string_view caption, std::string_view initial) override;
    std::string SelectOpenFile(std::string_view caption, std::string_view filter,
                               std::string_view initial) override;
    std::string SelectSaveFile(std::string_view caption, std::string_view filter,
                               std::string_view initial) override;
    rtl::Ref<IProgressView> GetProgressView() override;
    rtl::Ref<IProgressView> NewProgressView() override;
    int32_t AskThree(std::string_view title, std::string_view text,
                     std::string_view captions) override;
    void ShowResultText(std::string_view text, std::string_view title,
                        std::string_view buttonCaption) override;
    int32_t ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                             std::string_view title) override;
    // Without a desktop the clipboard is the process's own text.
    std::string GetClipboardText() override { return FClipboard; }
    void SetClipboardText(std::string_view text) override { FClipboard = text; }
    std::string ClassName() const override { return "TLogUIService"; }

private:
    void Log(std::string_view what, std::string_view text, std::string_view caption);

    rtl::Ref<IDebugger> FDebugger;
    rtl::Ref<IProgressView> FProgressView;
    std::string FClipboard;
};

}  // namespace svclib
