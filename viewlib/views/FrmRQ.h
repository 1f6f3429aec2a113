#pragma once

#include <functional>

#include <QDate>
#include <QLabel>
#include <QWidget>

#include "rtl/Interface.h"
#include "svclib/IBaseFuncs.h"

namespace viewlib {
class TPNGImageButtonEx;
}

// The year and month drop-down under the income-month picker of the home page and the main
// window: it lives in a panel the page owns and closes when the user presses outside that panel.
namespace shellview::forms {

class TFrmRQ : public QWidget {
public:
    // The year label (null when the user asked for the current month) and the month label.
    using TSelect = std::function<void(QLabel* year, QLabel* month)>;
    using TToday = std::function<QDate()>;

    // The prior month comes from `funcs`, by default the common functions of the global
    // variables. Throws rtl::Exception "AParent can not nil!" without a panel.
    explicit TFrmRQ(
        QWidget* parentPanel, rtl::Ref<svclib::IBaseFuncs> funcs = nullptr,
        TToday today = [] { return QDate::currentDate(); });
    ~TFrmRQ() override;

    void SetOnSelect(TSelect onSelect) { FOnSelect = std::move(onSelect); }
    void SetOnMouseLeave(std::function<void()> onLeave) { FOnMouseLeave = std::move(onLeave); }
    // Shows or hides the parent panel; while shown the click watcher runs.
    void SetPickerVisible(bool visible);
    bool Shown() const { return FShown; }
    bool Watching() const { return FWatching; }

    QLabel* lblNF = nullptr;
    QLabel* lblDQSJ = nullptr;
    QLabel* MonthLabel(int month) const { return FMonths[month - 1]; }
    viewlib::TPNGImageButtonEx* btnPagePre = nullptr;
    viewlib::TPNGImageButtonEx* btnPageNext = nullptr;

    void btnPagePreClick() { StepYear(-1); }
    void btnPageNextClick() { StepYear(1); }
    void lblDQSJClick();
    void YFChange(QLabel* month);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void FormShow();
    void StepYear(int delta);
    void Watch(bool on);
    QString CurrentYear() const;

    QWidget* FPanel;
    rtl::Ref<svclib::IBaseFuncs> FFuncs;
    TToday FToday;
    TSelect FOnSelect;
    std::function<void()> FOnMouseLeave;
    QLabel* FMonths[12] = {};
    bool FShown = false;
    bool FWatching = false;
};

}  // namespace shellview::forms
