#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace host {

// The progress view of the desktop: a small window with the caption, a bar and a "取消" button,
// modal to the whole application while shown.
// Managers poll GetCancelled; every change pumps the event queue so the window repaints and the
// button is heard while the caller works in the GUI thread. A caption holding "%d" counters gets
// them filled with position and maximum ("导入[%d/%d]" shows "导入[3/10]").
class THostProgressView : public rtl::TInterfacedObject<svclib::IProgressView> {
public:
    // `runInterval` is the pace of RunTo, one step per interval.
    explicit THostProgressView(int runIntervalMs = 200);
    ~THostProgressView() override;

    void Start(std::string_view caption, int32_t max, std::string_view title) override;
    void SetCaption(std::string_view caption) override;
    std::string GetCaption() override { return FCaption; }
    void SetTitle(std::string_view title) override;
    std::string GetTitle() override { return FTitle; }
    void SetMax(int32_t max) override;
    int32_t GetMax() override { return FMax; }
    void SetPosition(int32_t pos) override;
    int32_t GetPosition() override { return FPosition; }
    void StepIt() override;
    void RunTo(int32_t from, int32_t to) override;
    void StopRun() override;
    void BeginSubRange(int32_t from, int32_t to) override;
    void EndSubRange() override;
    void Show() override;
    void Hide() override;
    bool GetVisible() override;
    bool GetCancelled() override;
    void Finish() override;
    std::string ClassName() const override { return "THostProgressView"; }

    // The window once made, for tests that click its button.
    QDialog* Window() const { return FWindow; }
    // The object name of its window: while one shows, work is running in the GUI thread.
    static constexpr const char* WindowName = "HostProgressView";

private:
    QDialog* EnsureWindow();
    void Update();

    QPointer<QDialog> FWindow;
    QLabel* FLabel = nullptr;
    QProgressBar* FBar = nullptr;
    QPushButton* FCancel = nullptr;
    std::unique_ptr<QTimer> FRun;
    std::string FCaption, FTitle;
    int32_t FMax = 0, FPosition = 0, FRunTo = 0;
    int32_t FSubFrom = -1, FSubTo = -1;
    bool FCancelled = false;
};

}  // namespace host
