#pragma once

#include <cstdint>

#include "framework/f_DefaultProgressView.h"

// A silent progress view whose user cancels once more than `positions` positions were set: a
// walk stops at a chosen row.
namespace testsupport {

class TCancellingProgressView : public framework::TDefaultProgressView {
public:
    explicit TCancellingProgressView(int32_t positions) : FLeft(positions) {}
    void SetPosition(int32_t position) override;
    bool GetCancelled() override;

private:
    int32_t FLeft;
};

}  // namespace testsupport
