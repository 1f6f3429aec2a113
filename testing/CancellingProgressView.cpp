/*
 * Counts positions down: with 2, the third SetPosition call cancels.
 */
#include "testing/CancellingProgressView.h"

namespace testsupport {

void TCancellingProgressView::SetPosition(int32_t) { --FLeft; }

bool TCancellingProgressView::GetCancelled() { return FLeft < 0; }

}  // namespace testsupport
