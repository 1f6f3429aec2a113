#pragma once

#include <string>
#include <string_view>

#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace svclib {

// Answers of message boxes, as the class library numbered them.
enum MsgResult : int32_t { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
enum MsgKind : int32_t { mkInfo = 0, mkWarning = 1, mkError = 2, mkQuestion = 3 };

// Dialogs of the process. The headless default logs the texts and gives the default answers; a
// scriptable implementation for tests records the texts and returns queued answers; the Qt one
// shows real dialogs.
struct IUIService : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{48E1C55B-0026-4FB0-9DCB-174156FD2DF5}")
    virtual int32_t ShowMessage(std::string_view text, std::string_view caption, MsgKind kind) = 0;
    // Yes/no question; mrYes or mrNo.
    virtual int32_t Confirm(std::string_view text, std::string_view caption) = 0;
    // Question with a check box: 1 when answered yes; `checked` carries the box in and out.
    virtual int32_t ConfirmWithCheck(std::string_view text, std::string_view checkText,
                                     bool& checked) = 0;
    // Empty when the user cancels.
    virtual std::string SelectFolder(std::string_view caption, std::string_view initial) = 0;
    virtual std::string SelectOpenFile(std::string_view caption, std::string_view filter,
                                       std::string_view initial) = 0;
    virtual std::string SelectSaveFile(std::string_view caption, std::string_view filter,
                                       std::string_view initial) = 0;
    // The shared progress view.
    virtual rtl::Ref<IProgressView> GetProgressView() = 0;
    // A new progress view of its own, beside the shared one.
    virtual rtl::Ref<IProgressView> NewProgressView() = 0;
    // Question with three buttons whose captions are separated by ";" ("保存;不保存;取消"): 1, 2 or
    // 3 for the button chosen; closing the box counts as the last button.
    virtual int32_t AskThree(std::string_view title, std::string_view text,
                             std::string_view captions) = 0;
    // A long result text in a window of its own, closed with one button.
    virtual void ShowResultText(std::string_view text, std::string_view title,
                                std::string_view buttonCaption) = 0;
    // A result (the text itself, or the file holding it) with buttons whose captions are separated
    // by ";" ("继续导入;取消"): the number of the button chosen, 1 for the first; closing the
    // window counts as the last button.
    virtual int32_t ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                                     std::string_view title) = 0;
    // The error box.
    int32_t ShowError(std::string_view text) { return ShowMessage(text, "错误", mkError); }
    // The text on the clipboard (empty when it holds none) and putting text there.
    virtual std::string GetClipboardText() = 0;
    virtual void SetClipboardText(std::string_view text) = 0;

protected:
    ~IUIService() = default;
};

}  // namespace svclib
