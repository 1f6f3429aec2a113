#pragma once

#include <string>

#include "rtl/Exceptions.h"

namespace workbook {

// A workbook that cannot be read or written. The message is the system's own Chinese text and
// names the file; Kind tells the callers whether another way of reading (conversion) may help.
class EWorkbookError : public rtl::EFileError {
public:
    enum class Kind {
        NotFound,   // no such file
        Format,     // not a format this library reads, or a damaged file
        Limit,      // larger than the reading limits allow
        Cancelled,  // the caller's cancel flag stopped the read (its time ran out)
        Unsafe,     // a package entry with an absolute name or ".."
        Io,         // the system refused to read or write
        Convert,    // the conversion program failed, is missing or timed out
    };
    EWorkbookError(Kind kind, const std::string& msg) : rtl::EFileError(msg), FKind(kind) {}
    Kind GetKind() const { return FKind; }

private:
    Kind FKind;
};

}  // namespace workbook
