#pragma once

#include <cstdint>
#include <string_view>

#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace framework {

// The silent progress view for operations whose caller passes none: shows nothing, counts
// nothing (every number 0, every text empty, never visible, never cancelled).
class TDefaultProgressView : public rtl::TInterfacedObject<svclib::IProgressView> {
public:
    std::string ClassName() const override { return "TDefaultProgressView"; }

    void Start(std::string_view, int32_t, std::string_view) override {}
    void SetCaption(std::string_view) override {}
    std::string GetCaption() override { return {}; }
    void SetTitle(std::string_view) override {}
    std::string GetTitle() override { return {}; }
    void SetMax(int32_t) override {}
    int32_t GetMax() override { return 0; }
    void SetPosition(int32_t) override {}
    int32_t GetPosition() override { return 0; }
    void StepIt() override {}
    void RunTo(int32_t, int32_t) override {}
    void StopRun() override {}
    void BeginSubRange(int32_t, int32_t) override {}
    void EndSubRange() override {}
    void Show() override {}
    void Hide() override {}
    bool GetVisible() override { return false; }
    bool GetCancelled() override { return false; }
    void Finish() override {}
};

// `view` itself, or a new silent view when it is empty, so callers never test for nil.
rtl::Ref<svclib::IProgressView> ProgressViewOrDefault(rtl::Ref<svclib::IProgressView> view);

// Finishes the view (and with `pump` lets the messages run) for a scope that is ending: called
// from destructors, so a failure of the view is dropped, never raised.
void FinishQuietly(svclib::IProgressView& view, bool pump = false) noexcept;

// A progress view (the silent one for nil) that is finished on every way out of a scope.
class TFinishedProgress {
public:
    explicit TFinishedProgress(svclib::IProgressView* view)
        : FView(ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(view))) {}
    TFinishedProgress(svclib::IProgressView* view, std::string_view caption, int32_t max,
                      std::string_view title)
        : TFinishedProgress(view) {
        FView->Start(caption, max, title);
    }
    ~TFinishedProgress() { FinishQuietly(*FView); }
    TFinishedProgress(const TFinishedProgress&) = delete;
    TFinishedProgress& operator=(const TFinishedProgress&) = delete;

    svclib::IProgressView* operator->() const { return FView.Get(); }

private:
    rtl::Ref<svclib::IProgressView> FView;
};

}  // namespace framework
