/*
 * Lays out the start-up splash as a title, a subtitle and, at the bottom, a status label that
 * stays empty until SetStatus fills it; Status reads the same label back.
 */
#include "Splash.h"

#include "host/InstallLayout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace host {

TSplash::TSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("HostSplash");
    setFixedSize(480, 280);
    setAutoFillBackground(true);
    // The selector matches the object name set above, so renaming one without the other loses the
    // gradient.
    setStyleSheet("#HostSplash{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #2a6fbf,"
                  "stop:1 #174a86);}QLabel{color:white;}");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 48, 32, 24);
    auto* title = new QLabel(QString::fromLatin1(ProductCode), this);
    title->setStyleSheet("font-size:28px;font-weight:bold;");
    auto* subtitle = new QLabel(QStringLiteral("个人所得税扣缴申报"), this);
    subtitle->setStyleSheet("font-size:15px;");
    FStatus = new QLabel(this);
    FStatus->setObjectName("SplashStatus");
    FStatus->setStyleSheet("font-size:12px;");
    layout->addWidget(title);
    layout->addWidget(subtitle);
    // The stretch takes the spare height and keeps the status line at the bottom edge.
    layout->addStretch(1);
    layout->addWidget(FStatus);
}

void TSplash::SetStatus(std::string_view text) {
    FStatus->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

QString TSplash::Status() const { return FStatus->text(); }

}  // namespace host
