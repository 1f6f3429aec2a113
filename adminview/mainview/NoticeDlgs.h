#pragma once

#include <filesystem>

#include <QString>

#include "viewlib/forms/DlgBase.h"

class QLabel;

namespace viewlib {
class TUlvSpeedButton;
}

// The earlier layout's notices: the expired USB-key certificate and the lapsed filing for
// declaration by department.
namespace adminview {

// Where the certificate vendor's help lies; the installation configures it.
struct TCAVendorLinks {
    QString AssistantDownload;
    QString SelfServicePortal;
    QString ServiceWindows;
    QString Hotline;
};

// Section "CAVendor" of the layout's "SysConfig.ini": AssistantUrl, PortalUrl, WindowsUrl and
// Hotline; empty texts for a missing file or key.
TCAVendorLinks ReadCAVendorLinks(const std::filesystem::path& sysConfig);

// "YYYY年MM月DD日" of a "YYYYMMDD" text; the text itself when it is not eight digits.
QString ExpiryDateText(const QString& yyyymmdd);

class Tfrm_SHCAOverdue : public viewlib::Tfrm_CustomedDlg {
public:
    Tfrm_SHCAOverdue(const QString& expiry, const TCAVendorLinks& links,
                     QWidget* parent = nullptr);

    QLabel* lblDate;
    QLabel* lblAssistant;
    QLabel* lblPortal;
    QLabel* lblWindows;
    viewlib::TUlvSpeedButton* btnOK;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString FExpiry;
};

// Shows the notice modally; true.
bool ShowSHCAOverdue(const QString& expiry, const TCAVendorLinks& links);

class TFrmFBMBACancelHint : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TFrmFBMBACancelHint(QWidget* parent = nullptr);
    viewlib::TUlvSpeedButton* btnOK;
};

void ShowFBMBACancelHint();

}  // namespace adminview
