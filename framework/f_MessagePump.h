#pragma once

#include <functional>

namespace framework {

// Lets the pending events of the user interface run. The block operations call it between
// their statements so that the interface stays responsive; a host with an event loop installs
// its own (the default does nothing). Not locked: set it at start-up. Each plug-in carries its
// own pump.
using TMessagePump = std::function<void()>;
void SetMessagePump(TMessagePump pump);
void ProcessMessages();

}  // namespace framework
