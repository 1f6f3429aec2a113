#pragma once

#include <cstdint>
#include <string>

#include "rtl/Interface.h"

namespace framework {

struct IKjywrInfo;

// The PIN dialog of the USB-key checks, as the USB-key manager sees it. The entry views register
// theirs with ISHCAManager::SetViewer at start and take it back (SetViewer(nullptr)) before they
// unload. The interface has no identifier of its own (the null GUID): it is never asked for.
struct ISHCAPasswordViewer : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{00000000-0000-0000-0000-000000000000}")
    // Asks the user for the PIN of `agent`'s key, offering `pin` as the entry. 0 when the user
    // confirmed (then `pin` holds the trimmed entry), -1 otherwise and when `agent` is empty.
    // `agent` is borrowed.
    virtual int32_t ShowViewer(IKjywrInfo* agent, std::string& pin) = 0;

protected:
    ~ISHCAPasswordViewer() = default;
};

}  // namespace framework
