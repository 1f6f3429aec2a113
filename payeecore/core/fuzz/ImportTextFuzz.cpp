// libFuzzer target of the import texts: any rule is split within its bounds, and any text taken
// for a row's error or cell list is read or left as it was, never read outside; what the lists
// write reads back. The input split at tabs is also read as the cells of a person row of each
// import.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_ColumnInfoImpl.h"
#include "payeecore/core/f_NsrImportRow.h"
#include "payeecore/core/f_NsrImportText.h"

namespace {

class TLookup final : public payeecore::INsrImportLookup {
public:
    std::string ZZLXCodeByName(std::string_view name) override {
        return name == "居民身份证" ? "201" : "";
    }
};

constexpr const char* Props[] = {"ZZLX", "ZZHM", "XB",   "CSNY",       "LZRQ",
                                 "XMZW", "BMID", "GJ",   "LXDZ_SHENG", "LXDZ"};

rtl::Ref<framework::TColumnInfos> Columns() {
    auto columns = rtl::MakeRef<framework::TColumnInfos>();
    for (const char* prop : Props) {
        rtl::Ref<framework::IColumnInfo> column = rtl::MakeRef<framework::TColumnInfo>();
        column->SetCaption(prop);
        column->SetPropName(prop);
        columns->Add(column);
    }
    return columns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const auto columns = Columns();
    static const payeecore::TNsrTemplatePlan templatePlan = [] {
        std::vector<payeecore::TExcelColumnInfoRec> mapping;
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(Props)); ++i) {
            payeecore::TExcelColumnInfoRec entry;
            entry.PropName = Props[i];
            entry.ExcelColIndex = i;
            mapping.push_back(entry);
        }
        return payeecore::MakeNsrTemplatePlan(mapping, *columns);
    }();
    static const payeecore::TNsrRulePlan rulePlan =
        payeecore::MakeNsrRulePlan({Props, Props + std::size(Props)}, *columns);
    std::vector<std::string> cells;
    for (size_t at = 0; cells.size() < std::size(Props);) {
        const size_t tab = input.find('\t', at);
        cells.emplace_back(input.substr(at, tab == std::string_view::npos ? tab : tab - at));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    payeecore::TNsrImportCodes codes;
    codes.SFZ = "201";
    codes.ForeignNameKinds = "|227|";
    TLookup lookup;
    payeecore::TNsrTemplateRow templateRow;
    payeecore::ParseNsrTemplateRow(templatePlan, cells, codes, lookup, templateRow);
    payeecore::TNsrRuleRow ruleRow;
    payeecore::ParseNsrRuleRow(rulePlan, cells, codes, ruleRow);
    if (templateRow.Values.size() != std::size(Props) || ruleRow.Values.size() != std::size(Props))
        std::abort();

    const auto elements = payeecore::SplitImportRule(input);
    if (elements.size() > payeecore::MaxImportRuleElements) std::abort();
    for (const auto& element : elements) {
        if (element.empty()) std::abort();
        (void)payeecore::RuleCaption(element);
    }
    (void)payeecore::ErrorDetailsText(input);
    (void)payeecore::FirstRowId(input);
    const std::string added = payeecore::AddRowError(input, 4, "错误", "XM");
    if (added != input && payeecore::AddRowError(added, 9, "again", "XM") != added) std::abort();
    (void)payeecore::SetRowIds(input, 3);
    (void)payeecore::AddCellValue(input, 1, 2, input);
    return 0;
}
