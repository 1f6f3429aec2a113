#pragma once

#include <QLabel>
#include <QPushButton>
#include <functional>

#include "viewlib/baseforms/DUDICustomDlg.h"

// The certificate-vendor tip: which certificates may be used, the vendor's page and the
// consultation telephone line.
namespace shellview::forms {

class TUlvLabel;

inline constexpr const char* JSTipCaption = "提示";
inline constexpr const char* JSTipVendorUrl = "https://ca.kelmora.cn/info";
inline constexpr const char* JSTipPhone = "12366";

// The entry build on the entry dialog base; the main window's build on its dialog base. The
// texts and actions are the same.
template <class Base>
class TJSTipOf : public Base {
public:
    explicit TJSTipOf(QWidget* owner = nullptr);
    QLabel* Label4 = nullptr;  // "CA官网"
    QPushButton* btnSave = nullptr;
    // Opens the vendor's page with the desktop's browser; tests replace it.
    std::function<void(const QString& url)> OpenUrl;
    void Label4Click();
    void btnSaveClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

using Tfrm_JSTip = TJSTipOf<Tfrm_CustomDlgNew>;
using Tfrm_DUDIJSTip = TJSTipOf<Tfrm_DUDICustomDlg>;

// Shows the tip modally, frees it; false.
bool ShowJSTip(QWidget* owner = nullptr);

}  // namespace shellview::forms
