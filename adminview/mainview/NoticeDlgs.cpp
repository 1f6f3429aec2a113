/*
 * Builds two modal notices, one for an expired certificate and one for a lapsed filing, on the
 * shared dialog base with its body and bottom panels. ReadCAVendorLinks fetches the addresses and
 * the hotline that the first notice shows, and AddLabel, AddLink and AddButton lay out the parts.
 * The certificate notice takes its expiry text when it is built but fills in the date only when it
 * is shown. Both dialogs close through their single button or the base dialog's own means.
 */
#include "adminview/mainview/NoticeDlgs.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "rtl/IniFile.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/panel/VornPanel.h"

namespace adminview {

namespace {

QString NoticeText(const char* s) { return QString::fromUtf8(s); }

// The parent owns the label, and the pointer is returned so that the caller can still change its
// format or name.
QLabel* AddLabel(QVBoxLayout* layout, QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

// A link label that opens its address with the shell; only web addresses are opened.
QLabel* AddLink(QVBoxLayout* layout, QWidget* parent, const QString& lead, const QString& caption,
                const QString& url, const char* name) {
    // Strict parsing makes a malformed address invalid instead of repairing it; the caption then
    // appears as plain text without a link.
    const QUrl address(url, QUrl::StrictMode);
    const bool web = address.isValid() && (address.scheme() == "https" || address.scheme() == "http");
    // The label is rich text, so lead, caption and address are escaped: a caption "A&B" is written
    // as "A&amp;B" and shows as "A&B".
    auto* label = AddLabel(layout, parent,
                           lead.toHtmlEscaped() + (web ? "<a href=\"" + address.toString(QUrl::FullyEncoded).toHtmlEscaped() + "\">" : QString()) +
                               caption.toHtmlEscaped() + (web ? "</a>" : QString()));
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Opens the address checked above, kept as a copy in the lambda, and not the text the signal
    // delivers. The label as context ends the connection with it.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [address](const QString&) { QDesktopServices::openUrl(address); });
    return label;
}

viewlib::TUlvSpeedButton* AddButton(QWidget* bottom, const QString& caption, int dialogWidth) {
    auto* button = new viewlib::TUlvSpeedButton(bottom);
    button->setObjectName("btnOK");
    button->setText(caption);
    // Centred by hand from the width passed in: 560 gives a left edge of 240, 520 gives 220. The
    // dialog must have its size before this call, and the button does not follow a later resize.
    button->setGeometry((dialogWidth - 80) / 2, 11, 80, 32);
    return button;
}

}  // namespace

TCAVendorLinks ReadCAVendorLinks(const std::filesystem::path& sysConfig) {
    std::error_code ec;
    // The error_code form reports a failed lookup as "not a regular file" instead of throwing, so
    // the caller gets empty links.
    if (!std::filesystem::is_regular_file(sysConfig, ec)) return {};
    const rtl::TIniFile ini(sysConfig);
    auto read = [&](const char* key) {
        return QString::fromStdString(ini.ReadString("CAVendor", key, ""));
    };
    // The values are matched to TCAVendorLinks by position, so this order has to follow the order
    // of its fields.
    return {read("AssistantUrl"), read("PortalUrl"), read("WindowsUrl"), read("Hotline")};
}

// Only length and digits are tested, not the calendar: "20240315" becomes "2024年03月15日", and
// "20241399" would be split the same way.
QString ExpiryDateText(const QString& d) {
    bool digits = d.size() == 8;
    for (QChar c : d) digits = digits && c.isDigit();
    if (!digits) return d;
    return d.mid(0, 4) + NoticeText("年") + d.mid(4, 2) + NoticeText("月") + d.mid(6, 2) +
           NoticeText("日");
}

Tfrm_SHCAOverdue::Tfrm_SHCAOverdue(const QString& expiry, const TCAVendorLinks& links,
                                   QWidget* parent)
    : Tfrm_CustomedDlg(parent), FExpiry(expiry) {
    setObjectName("Tfrm_SHCAOverdue");
    SetTitle(NoticeText("过期提醒"));
    resize(560, 420);
    auto* layout = new QVBoxLayout(pnlBody);
    layout->setContentsMargins(24, 12, 24, 12);
    auto* sentence = new QHBoxLayout();
    sentence->addWidget(new QLabel(NoticeText("您的CA证书已于"), pnlBody));
    // Left empty here; showEvent puts the date in.
    lblDate = new QLabel(pnlBody);
    lblDate->setObjectName("lblDate");
    lblDate->setStyleSheet("color:#e03c31;font-weight:bold;");
    sentence->addWidget(lblDate);
    sentence->addWidget(new QLabel(NoticeText("过期，请您及时更新CA证书。"), pnlBody));
    sentence->addStretch();
    layout->addLayout(sentence);
    AddLabel(layout, pnlBody, NoticeText("更新CA证书前") + NoticeText("必须先完成获取反馈操作。"));
    lblAssistant = AddLink(layout, pnlBody, NoticeText("方式一：下载并安装"),
                           NoticeText("协卡助手"), links.AssistantDownload, "lblAssistant");
    lblPortal = AddLink(layout, pnlBody, NoticeText("方式二：登录"), NoticeText("证书自助服务门户"),
                        links.SelfServicePortal, "lblPortal");
    lblWindows = AddLink(layout, pnlBody, NoticeText("方式三：携带相关资料至"),
                         NoticeText("CA服务窗口地址"), links.ServiceWindows, "lblWindows");
    AddLabel(layout, pnlBody,
             NoticeText("注意：更新证书前请先获取申报反馈，申报期内请勿更新证书。"));
    AddLabel(layout, pnlBody, NoticeText("服务热线：") + links.Hotline);
    layout->addStretch();
    btnOK = AddButton(pnl_Bottom, NoticeText("知道了"), width());
    connect(btnOK, &QAbstractButton::clicked, this, &QDialog::accept);
}

void Tfrm_SHCAOverdue::showEvent(QShowEvent* e) {
    Tfrm_CustomedDlg::showEvent(e);
    // Set on every show from the text kept at construction, after the base class has handled the
    // event.
    lblDate->setText(ExpiryDateText(FExpiry));
    // A notice the user must see: to the front, restored when minimised.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

// Blocks until the notice is closed; the result is true however the user closed it.
bool ShowSHCAOverdue(const QString& expiry, const TCAVendorLinks& links) {
    Tfrm_SHCAOverdue dialog(expiry, links);
    dialog.ShowModal();
    return true;
}

TFrmFBMBACancelHint::TFrmFBMBACancelHint(QWidget* parent) : Tfrm_CustomedDlg(parent) {
    setObjectName("TFrmFBMBACancelHint");
    SetTitle(NoticeText("重要提醒"));
    resize(520, 300);
    auto* layout = new QVBoxLayout(pnlBody);
    layout->setContentsMargins(24, 12, 24, 12);
    AddLabel(layout, pnlBody, NoticeText("尊敬的纳税人："));
    AddLabel(layout, pnlBody,
             NoticeText("您单位的“分部门申报功能”备案已失效，每个税款属期每") +
                 NoticeText("张申报表仅允许进行一次申报，请合理安排个税扣缴申报。"));
    auto* again = AddLabel(layout, pnlBody,
                           NoticeText("若需要重新使用") + NoticeText("<b>“分部门申报”</b>") +
                               NoticeText("，请至税局大厅重新备案。"));
    // Fixes the format so that the bold tags in this sentence are read as markup.
    again->setTextFormat(Qt::RichText);
    layout->addStretch();
    btnOK = AddButton(pnl_Bottom, NoticeText("确定"), width());
    connect(btnOK, &QAbstractButton::clicked, this, &QDialog::accept);
}

void ShowFBMBACancelHint() {
    TFrmFBMBACancelHint dialog;
    dialog.ShowModal();
}

}  // namespace adminview
