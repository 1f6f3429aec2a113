/*
 * Decides which start notices are due and builds the dialogs that show them. The deciding
 * functions take the time, codes and stored flag as arguments, so they touch neither clock nor
 * settings; the dialogs only display and report back. The count-down dialog shares one
 * process-wide counter with its timer, and its button unlocks when that counter reaches zero.
 */
#include "adminview/mainview/StartNotices.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QXmlStreamReader>
#include <array>
#include <stdexcept>

#include "viewlib/baseforms/PngImageState.h"
#include "viewlib/panel/VornPanel.h"

namespace adminview {

std::optional<TNoticeWindow> ParseNoticeWindow(std::string_view xml) {
    // Checked before the parser starts, so an oversized text costs no parsing.
    if (xml.size() > MaxNoticeFileSize) return std::nullopt;
    QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    std::optional<std::string> start, end;
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Only the document element's children count; deeper nesting is no notice.
            if (depth > 8) return std::nullopt;
            // readElementText reads through the element's end tag, so the EndElement branch never
            // sees it and depth is lowered by hand. For a root with StartTime, depth goes 1, 2 and
            // back to 1, which lets the sibling EndTime be found at depth 2 again. A child element
            // inside either one raises a reader error, which the check after the loop turns into
            // no notice.
            if (depth == 2 && reader.name() == QLatin1String("StartTime"))
                start = reader.readElementText().trimmed().toStdString(), --depth;
            else if (depth == 2 && reader.name() == QLatin1String("EndTime"))
                end = reader.readElementText().trimmed().toStdString(), --depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Both times are required; malformed XML discards even times that were already read.
    if (reader.hasError() || !start || !end) return std::nullopt;
    return TNoticeWindow{rtl::ParseTolerantDateTime(*start), rtl::ParseTolerantDateTime(*end)};
}

bool NoticeDue(const TNoticeConditions& when, const TNoticeWindow& window) {
    // Both bounds are exclusive: a time equal to Start or End is not due.
    return when.RegionCode.starts_with("61") && when.PlatformAllows && when.SystemCode != "13" &&
           when.Now > window.Start && when.Now < window.End;
}

int JSOnlineTipsPicture(std::string_view taxOfficeCode, rtl::TDateTime now) {
    struct TGroup {
        // Groups with fewer than ten prefixes leave the remaining entries empty, and the search
        // has to skip those.
        std::array<std::string_view, 10> Prefixes;
        int Month;
        int Picture;
    };
    // Each group pairs office prefixes with the month of 2016 whose first day ends its notice. For
    // example, a code starting with "23210" gives picture 1 up to the end of 30 September 2016 and
    // 0 from 1 October on.
    static constexpr TGroup Groups[] = {
        {{"23210"}, 10, 1},
        {{"23201", "23203", "23205", "23216", "23217", "23298", "23212", "23213", "23204", "23206"},
         11, 2},
        {{"23207", "23208", "23209", "23211", "23202"}, 12, 3}};
    const std::string_view prefix = taxOfficeCode.substr(0, 5);
    // substr merely shortens when the code is too short, so the length is checked here; an empty
    // code would otherwise equal the empty filler entries.
    if (prefix.size() < 5) return 0;
    for (const TGroup& g : Groups)
        for (std::string_view p : g.Prefixes)
            if (!p.empty() && p == prefix)
                return now < rtl::EncodeDate(2016, g.Month, 1) ? g.Picture : 0;
    return 0;
}

// `markShown` is called without a check, so it must hold a function whenever `persons` can be zero
// or less. That branch ignores `newApp`.
bool AppNoticeDue(int persons, const std::string& newApp, const std::function<void()>& markShown) {
    if (persons <= 0) {
        markShown();
        return false;
    }
    return newApp != "1";
}

int& AppNoticeCountDown() {
    // Initialised on the first call only; the returned reference lets the timer tick lower the
    // same value for every later caller.
    static int left = AppNoticeSeconds;
    return left;
}

namespace {

QFont NoticeFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QPushButton* BottomButton(QWidget* parent, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setFont(NoticeFont(13));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

TfrmNotice::TfrmNotice(const std::filesystem::path& picture, QWidget* owner)
    : Tfrm_DUDICustomDlg(owner) {
    setObjectName(QStringLiteral("TfrmNotice"));
    SetTitle(QStringLiteral("通知公告"));
    QPixmap image;
    // Thrown before any child widget is made, so a caller never gets a notice without its picture.
    if (!image.load(QString::fromStdString(picture.string())))
        throw std::runtime_error("the notice's picture cannot be read: " + picture.string());
    imgMain = new QLabel(pnlDlgClient);
    imgMain->setObjectName(QStringLiteral("imgMain"));
    imgMain->setPixmap(image);
    imgMain->setGeometry(0, 0, image.width(), image.height());
    pnl_bottom->hide();
    // With the bottom panel hidden, title bar plus picture make up the whole height, so the dialog
    // fits the image exactly.
    resize(image.width(), pnl_Titile->height() + image.height());
}

QImage OnlineTipsPicture(int picture) {
    static const char* const Months[] = {"", "2016年10月1日", "2016年11月1日", "2016年12月1日"};
    QImage image(626, 380, QImage::Format_ARGB32);
    image.fill(QColor(248, 250, 253));
    QPainter p(&image);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setFont(NoticeFont(22, true));
    p.drawText(QRect(0, 30, image.width(), 40), Qt::AlignCenter, QStringLiteral("江苏省税务局公告"));
    p.setFont(NoticeFont(16));
    // A number outside 1 to 3 must not index Months; it gets the wording "近期" instead of a date.
    const QString when = picture >= 1 && picture <= 3 ? QString::fromUtf8(Months[picture])
                                                      : QStringLiteral("近期");
    p.drawText(QRect(40, 100, image.width() - 80, 240), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("尊敬的扣缴义务人：\n\n自%1起，您所在地区的个人所得税扣缴申报将"
                              "启用新的申报渠道，请及时关注主管税务机关的通知，按期完成申报。")
                   .arg(when));
    return image;
}

Tfrm_OnlineTips::Tfrm_OnlineTips(int picture, QWidget* owner) : Tfrm_DUDICustomDlg(owner) {
    setObjectName(QStringLiteral("Tfrm_OnlineTips"));
    SetTitle(QStringLiteral("江苏公告"));
    resize(642, 491);
    imgTips = new shellview::forms::TPNGImageState(pnlDlgClient);
    imgTips->setObjectName(QStringLiteral("imgTips"));
    // All three states are filled up front, and the index set afterwards picks the one to show.
    imgTips->SetPngState1(OnlineTipsPicture(1));
    imgTips->SetPngState2(OnlineTipsPicture(2));
    imgTips->SetPngState3(OnlineTipsPicture(3));
    imgTips->SetStateIndex(picture);
    imgTips->setGeometry(8, 8, 626, 380);
    btnOk = BottomButton(pnl_bottom, QStringLiteral("确定"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->resize(88, 30);
    // Centred from the dialog's width set above: (642 - 88) / 2 = 277.
    btnOk->move((width() - btnOk->width()) / 2, 10);
    connect(btnOk, &QPushButton::clicked, this, [this] { close(); });
}

Tfrm_AppNotice::Tfrm_AppNotice(std::function<void()> markShown, QWidget* owner)
    : Tfrm_DUDICustomDlg(owner), FMarkShown(std::move(markShown)) {
    setObjectName(QStringLiteral("Tfrm_AppNotice"));
    SetTitle(QStringLiteral("通知"));
    resize(520, 330);
    lblText = new QLabel(pnlDlgClient);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setFont(NoticeFont(14));
    lblText->setWordWrap(true);
    lblText->setText(QStringLiteral(
        "尊敬的扣缴义务人：\n　　根据国家税务总局的要求，Borvane已升级为Tavrel。新上线的员工身份"
        "信息验证功能正在试用中，验证结果当前仅供参考。请您自行核对员工身份信息，确保申报信息的真实"
        "准确。\n　　详细功能操作，请参见【人员信息采集】菜单界面的“功能说明”部分。"));
    lblText->setGeometry(24, 16, 472, 200);
    btnClose = BottomButton(pnl_bottom, QString(AppNoticeCaption).replace("%d", "5"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->resize(140, 30);
    // Stays locked until the count-down ends, so the click handler, which marks the notice as
    // shown, cannot run earlier.
    btnClose->setEnabled(false);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (FMarkShown) FMarkShown();
        close();
    });
    // Owned by the dialog, so the timer and its callback to `this` end with it.
    tmrCountDown = new QTimer(this);
    tmrCountDown->setInterval(1000);
    connect(tmrCountDown, &QTimer::timeout, this, [this] { tmrCountDownTimer(); });
}

void Tfrm_AppNotice::showEvent(QShowEvent* e) {
    Tfrm_DUDICustomDlg::showEvent(e);
    // Placed here rather than in the constructor, because it is computed from the panel's size at
    // the time of showing.
    btnClose->move((pnl_bottom->width() - btnClose->width()) / 2,
                   (pnl_bottom->height() - btnClose->height()) / 2);
    // Starting on show keeps the seconds from running while the dialog exists but is not yet
    // visible.
    tmrCountDown->start();
}

// From a counter of 5, the first tick shows 4 and the fifth shows 0, stops the timer and enables
// the button.
void Tfrm_AppNotice::tmrCountDownTimer() {
    int& left = AppNoticeCountDown();
    --left;
    btnClose->setText(QString(AppNoticeCaption).replace("%d", QString::number(left)));
    if (left <= 0) {
        tmrCountDown->stop();
        btnClose->setEnabled(true);
    }
}

}  // namespace adminview
