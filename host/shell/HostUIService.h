#pragma once

#include <functional>
#include <string>

#include "rtl/Interface.h"
#include "svclib/IUIService.h"

class QMessageBox;
class QString;

// The dialogs of the process under the host: real Qt dialogs; messages go through the host's
// message box (which tests replace).
namespace host {

// The standard buttons of a message box read as a Chinese desktop's do ("是", "否", "确定", "取消").
void UseChineseButtonTexts(QMessageBox& box);
// Wide enough for its title beside a window manager's buttons, however short its text: the
// text's column at least MinTextWidth. Call it after the box's last change of layout.
inline constexpr int MinTextWidth = 240;
void KeepTitleReadable(QMessageBox& box);
// The host's information box: "提示", the text, "确定".
void ShowInfoBox(const QString& text);

// Loads Qt's own Chinese texts (standard dialogs and buttons) into the application, once;
// false when the translation files are not installed (the texts stay English).
bool InstallChineseQtTexts();

class THostUIService : public rtl::TInterfacedObject<svclib::IUIService> {
public:
    explicit THostUIService(std::function<void(const std::string&)> messageBox);

    int32_t ShowMessage(std::string_view text, std::string_view caption,
                        svclib::MsgKind kind) override;
    int32_t Confirm(std::string_view text, std::string_view caption) override;
    int32_t ConfirmWithCheck(std::string_view text, std::string_view checkText,
                             bool& checked) override;
    std::string SelectFolder(std::string_view caption, std::string_view initial) override;
    std::string SelectOpenFile(std::string_view caption, std::string_view filter,
                               std::string_view initial) override;
    std::string SelectSaveFile(std::string_view caption, std::string_view filter,
                               std::string_view initial) override;
    rtl::Ref<svclib::IProgressView> GetProgressView() override { return FProgress; }
    rtl::Ref<svclib::IProgressView> NewProgressView() override;
    int32_t AskThree(std::string_view title, std::string_view text,
                     std::string_view captions) override;
    void ShowResultText(std::string_view text, std::string_view title,
                        std::string_view buttonCaption) override;
    // A text naming an existing file shows the file's text (at most 4 MiB of it), read as
    // UTF-8 when it is UTF-8, else in the 8-bit encoding the reports are written in. A button
    // "保存" (here and in ShowResultText) saves the text to a file the user chooses.
    int32_t ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                             std::string_view title) override;
    std::string GetClipboardText() override;
    void SetClipboardText(std::string_view text) override;

    std::string ClassName() const override { return "THostUIService"; }

private:
    std::function<void(const std::string&)> FMessageBox;
    rtl::Ref<svclib::IProgressView> FProgress;
};

}  // namespace host
