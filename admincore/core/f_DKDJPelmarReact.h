#pragma once

#include "admincore/api/f_DKDJPelmarReactIntf.h"
#include "rtl/Interface.h"

namespace admincore {

// The portal link over the host's portal; for a client that runs without one, a link whose every
// step succeeds and changes nothing, the host keeping one company at a time and listing none of
// its own.
rtl::Ref<IDKDJPelmarReact> NewPelmarReact();

}  // namespace admincore
