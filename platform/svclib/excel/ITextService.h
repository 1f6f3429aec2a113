#pragma once

#include <string>
#include <string_view>

#include "excel/IExcelSheet.h"
#include "rtl/Interface.h"

namespace svclib {

// Reads and writes text tables. Reading takes UTF-8 or GBK (or UTF-16 with a byte-order mark),
// separated by tabs when the first line holds one, else by commas, with quoted fields. Saving
// writes UTF-8: ".csv" comma-separated with a byte-order mark, any other name tab-separated;
// fields holding the separator, quotes or line breaks are quoted; the file is mode 0600. No
// operation throws.
struct ITextService : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{95BC65E1-024A-480A-B40D-EAF20780236E}")
    virtual std::string GetLastError() = 0;
    // The table of the open file, or a new empty one after Close (and at the start).
    virtual rtl::Ref<IExcelSheet> GetTable() = 0;
    virtual bool Open(std::string_view fileName) = 0;
    virtual bool Save(std::string_view fileName) = 0;
    virtual void Close() = 0;
    // As Open, but the table is read only up to row `rowLimit` (from 0, exclusive; 0 or less:
    // all): an import that takes a bounded number of rows asks for no more (HasMoreRows).
    virtual bool OpenRows(std::string_view fileName, int32_t rowLimit) = 0;

protected:
    ~ITextService() = default;
};

}  // namespace svclib
