#include "adminview/mainview/f_MainViewer.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace adminview {

Tfrm_MainViewer::Tfrm_MainViewer(QWidget* owner) : QWidget(owner) {
    setObjectName("Tfrm_MainViewer");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    FTitle = new QLabel(QStringLiteral("代扣代缴 · 月度申报"), this);
    FTitle->setObjectName("lblTitle");
    QFont title(QStringLiteral("微软雅黑"));
    title.setPixelSize(22);
    title.setBold(true);
    FTitle->setFont(title);
    FCompany = new QLabel(this);
    FCompany->setObjectName("lblCompany");
    QFont text(QStringLiteral("微软雅黑"));
    text.setPixelSize(14);
    FCompany->setFont(text);
    layout->addWidget(FTitle);
    layout->addWidget(FCompany);
    layout->addStretch(1);
}

void Tfrm_MainViewer::SetCompany(const QString& name, const QString& taxNumber) {
    // The host hands over the taxpayer number alone when it switched without the company's name.
    FCompany->setText(name.isEmpty() ? QStringLiteral("扣缴义务人：%1").arg(taxNumber)
                                     : QStringLiteral("扣缴义务人：%1（%2）").arg(name, taxNumber));
}

QString Tfrm_MainViewer::CompanyText() const { return FCompany->text(); }

}  // namespace adminview
