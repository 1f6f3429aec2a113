#pragma once

#include <string>
#include <string_view>

#include "rtl/Interface.h"

namespace svclib {

// Progress of a long operation: a caption with a "[%d/%d]" counter. Operations that take an
// optional view use a silent default when none is given.
struct IProgressView : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{561CB6B8-48AF-45E4-8D55-826A5F8A4BF3}")
    virtual void Start(std::string_view caption, int32_t max, std::string_view title) = 0;
    virtual void SetCaption(std::string_view caption) = 0;
    virtual std::string GetCaption() = 0;
    virtual void SetTitle(std::string_view title) = 0;
    virtual std::string GetTitle() = 0;
    virtual void SetMax(int32_t max) = 0;
    virtual int32_t GetMax() = 0;
    virtual void SetPosition(int32_t pos) = 0;
    virtual int32_t GetPosition() = 0;
    virtual void StepIt() = 0;
    // Moves on its own from `from` towards `to` while the caller works, until StopRun or `to`.
    virtual void RunTo(int32_t from, int32_t to) = 0;
    virtual void StopRun() = 0;
    // Maps the next positions to the sub-range [from, to] of a 0-100 scale.
    virtual void BeginSubRange(int32_t from, int32_t to) = 0;
    virtual void EndSubRange() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool GetVisible() = 0;
    // True once the user asked to stop.
    virtual bool GetCancelled() = 0;
    virtual void Finish() = 0;

protected:
    ~IProgressView() = default;
};

}  // namespace svclib
