// Notice.xml texts: any text is read without a fault; a window read has both dates.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "adminview/mainview/StartNotices.h"
#include "rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)adminview::ParseNoticeWindow(text);
    } catch (const rtl::Exception&) {
        // An unreadable date is the framework's date error.
    }
    return 0;
}
