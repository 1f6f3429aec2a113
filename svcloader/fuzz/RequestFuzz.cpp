// Requests from outside: any text gets a reply envelope that parses back, with ASCII only, and
// nothing faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "svcloader/core/f_UlvKHD_ManagerImpl.h"

// Drives both manager entry points with the same input, then the request accessors, and aborts
// when a reply is no object with "success" or a parsed request cannot be written and read back.
// One manager serves every input of the process, so whatever it keeps carries over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Detach gives up the counted reference, so nothing here releases the manager.
    static auto* manager = [] {
        auto ref = rtl::MakeRef<svcloader::TUlv_KHD_Manager>();
        return ref.Detach();
    }();
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    for (bool withDataBase : {false, true}) {
        std::string reply;
        if (withDataBase)
            manager->WithDataBase(request, reply);
        else
            manager->NoDataBase(request, reply);
        // With exceptions off, malformed text yields a discarded value, which also fails
        // is_object().
        const auto back = svcloader::TJson::parse(reply, nullptr, false);
        if (!back.is_object() || !back.contains("success")) std::abort();
        for (unsigned char c : reply)
            if (c >= 0x80) std::abort();
    }
    // The members as the operations read them.
    svcloader::TJson parsed;
    if (svcloader::ParseRequest(request, parsed)) {
        svcloader::RequestKhdId(parsed);
        const std::string text = svcloader::RequestText(parsed, "nsrsbh");
        svcloader::RequestBool(parsed, "updateQyxx");
        const auto back = svcloader::TJson::parse(svcloader::WriteReplyText(parsed), nullptr, false);
        if (back.is_discarded()) std::abort();
    }
    return 0;
}
