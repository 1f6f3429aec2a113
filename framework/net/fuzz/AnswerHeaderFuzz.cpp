// libFuzzer target of the header file of a server's answer: any bytes (UTF-8, GBK or neither)
// are read into a state, a code and a text, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/net/f_SBHeadFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using framework::TSBHead;
    const TSBHead head = framework::ReadSBHead(std::string(reinterpret_cast<const char*>(data), size));
    if (head.State != TSBHead::TState::Error && !(head.Code.empty() && head.Text.empty()))
        std::abort();
    if (head.BareCode.find_first_of(" \t\r\n") != std::string::npos) std::abort();
    return 0;
}
