#pragma once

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

}  // namespace framework
