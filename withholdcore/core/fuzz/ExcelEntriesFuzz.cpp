// libFuzzer target of the error and cell lists that rows carry between an import, the user's
// edits and a re-import: any text is read or refused without throwing, an entry added to a
// readable list is found there afterwards, and a cell list is written as the JSON library writes
// it. The input split at tabs is also read as the cells of an income row: one value per entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/f_ColumnInfoImpl.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeImportRow.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJExcelEntries.h"

namespace {

class TLookup final : public withholdcore::IIncomeImportLookup {
public:
    std::string SDXMCodeByName(std::string_view name) override {
        return name == "正常工资薪金" ? "0101" : "";
    }
    std::string SDXMNameByCode(std::string_view) override { return {}; }
    std::string ZZLXCodeByName(std::string_view name) override {
        return name == "居民身份证" ? "201" : "";
    }
};

// Key columns, an item, a text and two amounts, one of them a price.
const withholdcore::TIncomeImportPlan& Plan() {
    static const withholdcore::TIncomeImportPlan plan = [] {
        const char* captions[] = {"证照类型", "证照号码", "所得项目", "备注", "本期收入",
                                  "行权股票的每股市场价格"};
        const char* props[] = {"ZZLX", "ZZHM", "SDXM", "BZ", "SRE", "GPQQXQGPMGJG"};
        auto columns = rtl::MakeRef<framework::TColumnInfos>();
        std::vector<withholdcore::TExcelColumnInfoRec> mapping;
        for (int32_t i = 0; i < 6; ++i) {
            rtl::Ref<framework::IColumnInfo> column = rtl::MakeRef<framework::TColumnInfo>();
            column->SetCaption(captions[i]);
            column->SetPropName(props[i]);
            column->SetColumnType(i >= 4 ? withholdcore::ColumnMoney : 0);
            columns->Add(column);
            withholdcore::TExcelColumnInfoRec entry;
            entry.Caption = captions[i];
            entry.ExcelColIndex = i;
            mapping.push_back(entry);
        }
        withholdcore::TIncomeImportKinds kinds;
        kinds.Own = kinds.WageGroup = "01";
        kinds.NormalWage = "0101";
        kinds.Equity = true;
        return withholdcore::MakeIncomeImportPlan(mapping, *columns, kinds);
    }();
    return plan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> rowCells;
    for (size_t at = 0; rowCells.size() < 8;) {
        const size_t tab = input.find('\t', at);
        rowCells.emplace_back(input.substr(at, tab == std::string_view::npos ? tab : tab - at));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    TLookup lookup;
    withholdcore::TIncomeImportRow row;
    withholdcore::ParseIncomeRow(Plan(), rowCells, lookup, row);
    if (row.Values.size() != Plan().Columns.size()) std::abort();

    (void)withholdcore::FirstErrorRowId(input);
    (void)withholdcore::ErrorDetailsText(input);
    using Json = nlohmann::json;
    Json cells = Json::array();
    cells.push_back({{"RowId", 1}, {"ColId", 0}, {"Value", std::string(input)}});
    if (withholdcore::ExcelContentText(1, {std::string(input)}) !=
        cells.dump(-1, ' ', false, Json::error_handler_t::replace))
        std::abort();
    std::string list(input);
    if (withholdcore::AddImportError(list, "FUZZ_PROP", "x", 2)) {
        bool found = false;
        for (const auto& entry : withholdcore::ReadErrorEntries(list)) {
            found = found || entry.PropName == "FUZZ_PROP";
        }
        if (!found && withholdcore::ReadErrorEntries(list).size() < withholdcore::MaxEntryCount)
            std::abort();
    }
    return 0;
}
