// The import row check over any cell texts: eight cells separated by NUL bytes, with lookups
// that accept every text so that every check is reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "withholdcore/details/f_Ulv_YKYJ_JMXXImportRow.h"

namespace {

class TAnyLookup : public withholdcore::details::IJMImportLookup {
public:
    std::string ZZLXCodeByName(std::string_view name) override { return Echo(name); }
    withholdcore::details::TJMImportPerson PersonByDocument(std::string_view,
                                                            std::string_view zzhm) override {
        withholdcore::details::TJMImportPerson person;
        person.Found = !zzhm.empty() && zzhm.front() != 'X';
        person.NSRID = std::string(zzhm);
        person.NSRZT = zzhm.size() % 3 == 0 ? 1 : 0;
        person.Registered = zzhm.size() % 5 != 0;
        return person;
    }
    std::string SDXMCodeByName(std::string_view name) override { return Echo(name); }
    std::string JMSXCode(std::string_view text) override { return Echo(text); }
    std::string JMXZCode(int32_t, std::string_view, std::string_view,
                         std::string_view text) override {
        return Echo(text);
    }

private:
    // A text beginning with "?" is unknown.
    static std::string Echo(std::string_view text) {
        return !text.empty() && text.front() == '?' ? std::string() : std::string(text);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    withholdcore::details::TJMImportCells cells;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (auto& cell : cells) {
        const size_t end = input.find('\0');
        cell = std::string(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    TAnyLookup lookup;
    const auto row = withholdcore::details::CheckJMImportRow(cells, lookup);
    // A row that passes carries an amount that is not negative and has at most two decimals.
    if (row.Message.empty() && (row.JMJE < rtl::Currency() || row.JMJE != row.JMJE.Round(2)))
        __builtin_trap();
    return 0;
}
