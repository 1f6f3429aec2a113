// The health insurance import's readers of cell texts: the money cell, the decimal test, the
// row check of a code and three amounts, and the parse of a whole sheet row, over any bytes. The
// input is four cells separated by NUL bytes: code, annual premium, monthly premium, deduction;
// the row parse takes the input's first nine NUL-separated cells as the sheet's columns.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXImportRow.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXItemImpl.h"

namespace {

// Every document type is known; a person is found when the number is "N1".
class TAnyLookup : public withholdcore::details::IImportPersonLookup {
public:
    std::string ZZLXCodeByName(std::string_view name) override { return std::string(name); }
    withholdcore::details::TJMImportPerson PersonByDocument(std::string_view,
                                                            std::string_view zzhm) override {
        withholdcore::details::TJMImportPerson p;
        p.Found = zzhm == "N1";
        p.NSRID = std::string(zzhm);
        return p;
    }
};

void ParseSheetRow(std::string_view input) {
    using namespace withholdcore;
    details::TSYJKBXImportCells cells;
    size_t start = 0;
    for (size_t i = 0; i < cells.size() && start <= input.size(); ++i) {
        const size_t end = std::min(input.find('\0', start), input.size());
        cells[i] = std::string(input.substr(start, end - start));
        start = end + 1;
    }
    TAnyLookup lookup;
    const auto parsed = details::ParseSYJKBXImportRow(cells, lookup, {});
    // An accepted row holds no amount below zero.
    if (parsed.Accepted() && (parsed.Value.NDBF < rtl::Currency() ||
                              parsed.Value.YDBF < rtl::Currency() ||
                              parsed.Value.BQKCJE < rtl::Currency()))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace withholdcore;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ParseSheetRow(input);
    std::vector<std::string_view> cells;
    size_t start = 0;
    while (cells.size() < 3) {
        const size_t end = input.find('\0', start);
        if (end == std::string_view::npos) break;
        cells.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    cells.push_back(input.substr(start));
    cells.resize(4);

    auto row = rtl::MakeRef<TUlv_YKYJ_SYJKBXItem>();
    row->SetSYSBM(cells[0]);
    row->SetBDSXRQ(1);
    void (TUlv_YKYJ_SYJKBXItem::*setters[])(rtl::Currency) = {
        &TUlv_YKYJ_SYJKBXItem::SetNDBF, &TUlv_YKYJ_SYJKBXItem::SetYDBF,
        &TUlv_YKYJ_SYJKBXItem::SetBQKCJE};
    for (size_t i = 0; i < 3; ++i) {
        rtl::Currency amount;
        details::IsDecimalText(cells[i + 1]);
        if (details::ParseImportAmount(cells[i + 1], amount) != details::TImportAmount::Ok)
            return 0;
        if (amount < rtl::Currency()) __builtin_trap();  // no text wraps below zero
        ((*row).*setters[i])(amount);
    }
    std::string field, message;
    row->Verify(field, message);
    IsValidSYSBM(cells[0]);
    return 0;
}
