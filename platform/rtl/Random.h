#pragma once

#include <cstdint>

namespace rtl {

// A number from 0 to limit − 1 (0 for a limit below 1), for progress steps and the like; not
// for secrets.
int32_t RandomBelow(int32_t limit);

}  // namespace rtl
