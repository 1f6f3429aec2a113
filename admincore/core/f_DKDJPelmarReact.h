#pragma once

#include "admincore/api/f_DKDJPelmarReactIntf.h"
#include "rtl/Interface.h"

namespace admincore {

// The portal link of a client that runs without a host portal: every step succeeds and changes
// nothing, the host keeps one company at a time and lists none of its own.
rtl::Ref<IDKDJPelmarReact> NewPelmarReact();

}  // namespace admincore
