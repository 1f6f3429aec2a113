// The tax-deferred pension import row check over any cell texts: eleven cells separated by NUL
// bytes, with lookups that accept most texts so that every check is reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXImportRow.h"

namespace {

class TAnyLookup : public withholdcore::details::ISYYLBXImportLookup {
public:
    // A text beginning with "?" is unknown.
    std::string ZZLXCodeByName(std::string_view name) override {
        return !name.empty() && name.front() == '?' ? std::string() : std::string(name);
    }
    withholdcore::details::TJMImportPerson PersonByDocument(std::string_view,
                                                            std::string_view zzhm) override {
        withholdcore::details::TJMImportPerson person;
        person.Found = !zzhm.empty() && zzhm.front() != 'X';
        person.NSRID = std::string(zzhm);
        person.NSRZT = zzhm.size() % 3 == 0 ? 1 : 0;
        return person;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    withholdcore::details::TSYYLBXImportCells cells;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (auto& cell : cells) {
        const size_t end = input.find('\0');
        cell = std::string(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    TAnyLookup lookup;
    const auto row = withholdcore::details::CheckSYYLBXImportRow(cells, lookup);
    // A row that passes carries amounts that are not negative, with at most two decimals, a
    // four-character code and months in order.
    if (row.Message.empty()) {
        for (const rtl::Currency& amount : {row.NDBF, row.YDBF, row.BQKCJE})
            if (amount < rtl::Currency() || amount != amount.Round(2)) __builtin_trap();
        if (row.SBKCYF_Q > row.SBKCYF_Z || row.SYYLZHBH.empty()) __builtin_trap();
    }
    return 0;
}
