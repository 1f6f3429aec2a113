#pragma once

#include "framework/f_TypedItems.h"

namespace payeecore {

// The person lists' common base is the framework's typed record list.
using framework::TTypedItems;

}  // namespace payeecore
