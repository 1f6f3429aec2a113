#include "framework/f_MessagePump.h"

#include <utility>

namespace framework {

namespace {

TMessagePump& Pump() {
    static TMessagePump pump;
    return pump;
}

}  // namespace

void SetMessagePump(TMessagePump pump) { Pump() = std::move(pump); }

void ProcessMessages() {
    if (Pump()) Pump()();
}

}  // namespace framework
