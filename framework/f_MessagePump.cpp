#include "framework/f_MessagePump.h"

#include <utility>

#include "rtl/PluginOwned.h"

namespace framework {

namespace {

TMessagePump& Pump() {
    static rtl::TPluginOwned<TMessagePump> pump;
    return pump.Get();
}

}  // namespace

void SetMessagePump(TMessagePump pump) { Pump() = std::move(pump); }

void ProcessMessages() {
    if (Pump()) Pump()();
}

}  // namespace framework
