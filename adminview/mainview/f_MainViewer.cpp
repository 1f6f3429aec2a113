#include "adminview/mainview/f_MainViewer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "adminview/mainview/MainViewRules.h"
#include "viewlib/views/FrmRQ.h"

namespace adminview {

namespace {

constexpr QEvent::Type CountRefreshEvent = static_cast<QEvent::Type>(QEvent::User + MsgCountRefresh);

const char* ReportName(const char* kind) {
    if (std::string_view(kind) == zedur::KindRestrictedShares) return "限售股转让所得报告表";
    if (std::string_view(kind) == zedur::KindSpecificIndustry) return "特定行业工资薪金报告表";
    return "扣缴所得税报告表";
}

QFont TextFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

Tfrm_MainViewer::Tfrm_MainViewer(QWidget* owner, IMainViewWorld* world)
    : QWidget(owner), FWorld(world) {
    setObjectName("Tfrm_MainViewer");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    FTitle = new QLabel(QStringLiteral("代扣代缴 · 月度申报"), this);
    FTitle->setObjectName("lblTitle");
    FTitle->setFont(TextFont(22, true));
    FCompany = new QLabel(this);
    FCompany->setObjectName("lblCompany");
    FCompany->setFont(TextFont(14));
    layout->addWidget(FTitle);
    layout->addWidget(FCompany);
    if (FWorld) CreatePeriodBar();
    layout->addStretch(1);
}

Tfrm_MainViewer::~Tfrm_MainViewer() = default;

void Tfrm_MainViewer::CreatePeriodBar() {
    FRules = std::make_unique<TMainViewerRules>(*FWorld);
    FRules->SetPostMessage([this](int msg) {
        QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(QEvent::User + msg)));
    });
    auto* bar = new QWidget(this);
    bar->setObjectName("pnlPeriod");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* caption = new QLabel(QStringLiteral("所得月份："), bar);
    caption->setFont(TextFont(14));
    dtSDYF = new QPushButton(bar);
    dtSDYF->setObjectName("dtSDYF");
    dtSDYF->setFont(TextFont(14, true));
    dtSDYF->setMinimumWidth(130);
    dtSDYF->setCursor(Qt::PointingHandCursor);
    // The month appears near the end of the start; until then the layout's month is not known.
    dtSDYF->setVisible(false);
    connect(dtSDYF, &QPushButton::clicked, this, [this] { dtSDYFClick(); });
    row->addWidget(caption);
    row->addWidget(dtSDYF);
    for (size_t i = 0; i < DeclareKinds.size(); ++i) {
        FStates[i] = new QLabel(bar);
        FStates[i]->setObjectName(QString("lblState%1").arg(DeclareKinds[i]));
        FStates[i]->setFont(TextFont(14));
        row->addSpacing(16);
        row->addWidget(FStates[i]);
    }
    row->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);

    pnlSDYFSelect = new QWidget(this);
    pnlSDYFSelect->setObjectName("pnlSDYFSelect");
    pnlSDYFSelect->hide();
    FPicker = new shellview::forms::TFrmRQ(pnlSDYFSelect, FWorld->BaseFuncs(),
                                           [world = FWorld] { return world->Today(); });
    pnlSDYFSelect->resize(FPicker->size());
    FPicker->SetOnSelect([this](QLabel* year, QLabel* month) { SDYFSelected(year, month); });
}

void Tfrm_MainViewer::SetCompany(const QString& name, const QString& taxNumber) {
    // The host hands over the taxpayer number alone when it switched without the company's name.
    FCompany->setText(name.isEmpty() ? QStringLiteral("扣缴义务人：%1").arg(taxNumber)
                                     : QStringLiteral("扣缴义务人：%1（%2）").arg(name, taxNumber));
}

QString Tfrm_MainViewer::CompanyText() const { return FCompany->text(); }

void Tfrm_MainViewer::RefreshDeclareState() {
    if (!FRules) return;
    try {
        FRules->RefreshDeclareState();
    } catch (const std::exception& e) {
        FWorld->Log(std::string("[Tfrm_MainViewer.RefreshDeclareState]") + e.what());
    }
    dtSDYF->setVisible(FRules->SDYF().isValid());
    Sync();
}

void Tfrm_MainViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RefreshDeclareState();
}

void Tfrm_MainViewer::customEvent(QEvent* event) {
    if (event->type() == CountRefreshEvent) ++FCountRefreshes;
    QWidget::customEvent(event);
}

void Tfrm_MainViewer::dtSDYFClick() {
    const bool show = !FPicker->Shown();
    if (show) {
        const QPoint under = dtSDYF->mapTo(this, QPoint(0, dtSDYF->height() + 2));
        pnlSDYFSelect->move(under);
        pnlSDYFSelect->raise();
    }
    FPicker->SetPickerVisible(show);
}

void Tfrm_MainViewer::SDYFSelected(QLabel* year, QLabel* month) {
    FRules->SetPickerVisible(FPicker->Shown());
    FRules->SetYearLabel(FPicker->lblNF->text());
    FRules->SDYFSelected(year ? std::optional<QString>(year->text()) : std::nullopt,
                         month ? std::optional<QString>(month->text()) : std::nullopt);
    Sync();
}

void Tfrm_MainViewer::Sync() {
    if (!FRules) return;
    dtSDYF->setText(FRules->SDYF().toString(SDYFFormat));
    if (!FRules->YearLabel().isEmpty()) FPicker->lblNF->setText(FRules->YearLabel());
    if (FPicker->Shown() != FRules->PickerVisible()) FPicker->SetPickerVisible(FRules->PickerVisible());
    TMainFrameBusiness& business = FRules->Business();
    for (size_t i = 0; i < DeclareKinds.size(); ++i) {
        const char* kind = DeclareKinds[i];
        const bool shown = business.KindShown(kind);
        FStates[i]->setVisible(shown && FRules->SDYF().isValid());
        if (!shown) continue;
        QString state;
        try {
            state = QString::fromStdString(business.GetDeclareStateText(kind));
        } catch (const std::exception& e) {
            FWorld->Log(std::string("[Tfrm_MainViewer.GetDeclareStateText]") + e.what());
        }
        FStates[i]->setText(QString::fromUtf8(ReportName(kind)) + QStringLiteral("：") + state);
    }
}

}  // namespace adminview
