#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/DateTime.h"
#include "viewlib/baseforms/DUDICustomDlg.h"

class QLabel;
class QTimer;
class QPushButton;

namespace shellview::forms {
class TPNGImageState;
}

// The notices the earlier layout's main window shows when it starts: the picture notice of the
// installation with its validity window, the regional picture notice of the Jiangsu tax offices
// and the one-time notice with a count-down.
namespace adminview {

inline constexpr const char* NoticeFolder = "Startup/Notice";
inline constexpr const char* AppNoticeSection = "AppNotice";
inline constexpr const char* AppNoticeKey = "NewApp";
inline constexpr const char* AppNoticeCaption = "我已知道（%d秒）";
inline constexpr int AppNoticeSeconds = 5;
// "Notice.xml" larger than this is no notice.
inline constexpr std::uintmax_t MaxNoticeFileSize = 64 * 1024;

struct TNoticeWindow {
    rtl::TDateTime Start = 0;
    rtl::TDateTime End = 0;
};

// StartTime and EndTime of the notice text (children of the document element). Nothing for a
// text that is no such document or too large; a date that is not one throws rtl::EConvertError.
std::optional<TNoticeWindow> ParseNoticeWindow(std::string_view xml);

struct TNoticeConditions {
    std::string RegionCode;
    bool PlatformAllows = false;
    std::string SystemCode;
    rtl::TDateTime Now = 0;
};

// The picture notice is due: region "61…", the platform allows it, system code not "13", now
// strictly inside the window.
bool NoticeDue(const TNoticeConditions& when, const TNoticeWindow& window);

// The picture (1 to 3) of the Jiangsu notice for the tax office before its cut-over time; 0 when
// no notice is due.
int JSOnlineTipsPicture(std::string_view taxOfficeCode, rtl::TDateTime now);

// The one-time notice: with persons and "NewApp" not "1" it is shown (true); without persons
// "NewApp" becomes "1" without a dialog.
bool AppNoticeDue(int persons, const std::string& newApp, const std::function<void()>& markShown);

// The count-down of the one-time notice, which lives as long as the process.
int& AppNoticeCountDown();

class TfrmNotice : public shellview::forms::Tfrm_DUDICustomDlg {
public:
    // Throws std::runtime_error when the picture cannot be read.
    explicit TfrmNotice(const std::filesystem::path& picture, QWidget* owner = nullptr);
    QLabel* imgMain;
};

class Tfrm_OnlineTips : public shellview::forms::Tfrm_DUDICustomDlg {
public:
    // `picture`: 1 to 3; any other value shows state 0.
    explicit Tfrm_OnlineTips(int picture, QWidget* owner = nullptr);
    shellview::forms::TPNGImageState* imgTips;
    QPushButton* btnOk;
};

class Tfrm_AppNotice : public shellview::forms::Tfrm_DUDICustomDlg {
public:
    // `markShown` writes "NewApp" = "1".
    explicit Tfrm_AppNotice(std::function<void()> markShown, QWidget* owner = nullptr);
    QLabel* lblText;
    QPushButton* btnClose;
    QTimer* tmrCountDown;
    // One second of the count-down.
    void tmrCountDownTimer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::function<void()> FMarkShown;
};

// The pictures the Jiangsu notice shows (drawn: the installation brings none).
QImage OnlineTipsPicture(int picture);

}  // namespace adminview
