// libFuzzer target of the stored column mapping read from "UserConfig.ini": any text is read or
// refused without throwing and within its bounds, and what was read writes and reads back the
// same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtl/Text.h"
#include "viewlib/import/f_ImportExcelRole.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace withholdview::import;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto entries = ReadStoredMapping(input);
    if (entries.size() > MaxStoredMappingEntries) std::abort();
    TExcelColumnInfoRecs records;
    for (const auto& e : entries) {
        if (e.PropName.size() > MaxStoredMappingText || e.ExcelCaption.size() > MaxStoredMappingText)
            std::abort();
        TExcelColumnInfoRec rec;
        rec.PropName = e.PropName;
        rec.ExcelCaption = e.ExcelCaption;
        rec.Caption = e.Caption;
        rec.IsMust = e.Required;
        records.push_back(rec);
    }
    const auto back = ReadStoredMapping(WriteStoredMapping(records));
    if (back.size() != records.size()) std::abort();
    // Texts that are not UTF-8 are written with replacement characters; the others come back.
    for (size_t i = 0; i < back.size(); ++i) {
        const auto& r = records[i];
        const bool valid = rtl::IsValidUtf8(r.PropName) && rtl::IsValidUtf8(r.ExcelCaption) &&
                           rtl::IsValidUtf8(r.Caption);
        if (!back[i].Full || back[i].Required != r.IsMust ||
            (valid && (back[i].PropName != r.PropName || back[i].ExcelCaption != r.ExcelCaption ||
                       back[i].Caption != r.Caption)))
            std::abort();
    }
    return 0;
}
