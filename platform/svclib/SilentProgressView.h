#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace svclib {

// A progress view that shows nothing: the headless and scripted UI services hand it out. It keeps
// what it is told, so callers that read back caption or position see their own values; it is
// never visible and never cancelled. Header-only, so that any test can use it.
class TSilentProgressView : public rtl::TInterfacedObject<IProgressView> {
public:
    void Start(std::string_view caption, int32_t max, std::string_view title) override {
        FCaption = caption;
        FTitle = title;
        FMax = max;
        FPosition = 0;
    }
    void SetCaption(std::string_view caption) override { FCaption = caption; }
    std::string GetCaption() override { return FCaption; }
    void SetTitle(std::string_view title) override { FTitle = title; }
    std::string GetTitle() override { return FTitle; }
    void SetMax(int32_t max) override { FMax = max; }
    int32_t GetMax() override { return FMax; }
    void SetPosition(int32_t pos) override { FPosition = pos; }
    int32_t GetPosition() override { return FPosition; }
    void StepIt() override { FPosition = std::min(FPosition + 1, std::max(FMax, 0)); }
    // Nothing moves on its own: the run only sets its start.
    void RunTo(int32_t from, int32_t) override { FPosition = from; }
    void StopRun() override {}
    void BeginSubRange(int32_t, int32_t) override {}
    void EndSubRange() override {}
    void Show() override {}
    void Hide() override {}
    bool GetVisible() override { return false; }
    bool GetCancelled() override { return false; }
    void Finish() override { FPosition = FMax; }
    std::string ClassName() const override { return "TSilentProgressView"; }

private:
    std::string FCaption, FTitle;
    int32_t FMax = 0;
    int32_t FPosition = 0;
};

}  // namespace svclib
