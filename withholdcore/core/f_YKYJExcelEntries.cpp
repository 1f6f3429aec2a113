#include "withholdcore/core/f_YKYJExcelEntries.h"

#include <nlohmann/json.hpp>

#include "rtl/JsonDepth.h"
#include "rtl/Text.h"

namespace withholdcore {

namespace {

using Json = nlohmann::json;

// The list as an array; a discarded value when it is not one or is too long to read.
Json ReadList(std::string_view list) {
    if (list.size() > MaxEntryListBytes) return Json(Json::value_t::discarded);
    if (rtl::Trim(list).empty()) return Json::array();
    Json parsed = rtl::ParseOutsideJson<Json>(list);
    if (!parsed.is_array()) return Json(Json::value_t::discarded);
    return parsed;
}

std::string TextOf(const Json& entry, const char* name) {
    auto it = entry.find(name);
    if (it == entry.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

// Workbook texts may hold bytes that are no UTF-8; they must not cost the entry.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::vector<TErrorEntry> ReadErrorEntries(std::string_view list) {
    std::vector<TErrorEntry> entries;
    const Json parsed = ReadList(list);
    if (parsed.is_discarded()) return entries;
    for (const Json& entry : parsed) {
        if (entries.size() >= MaxEntryCount) break;
        if (!entry.is_object()) continue;
        entries.push_back({TextOf(entry, "PropName"), TextOf(entry, "ErrorMsg"),
                           TextOf(entry, "Type") == "Error"});
    }
    return entries;
}

bool AddImportError(std::string& list, std::string_view prop, std::string_view message,
                    int64_t rowId) {
    Json parsed = ReadList(list);
    if (parsed.is_discarded() || parsed.size() >= MaxEntryCount) return false;
    for (const Json& entry : parsed) {
        if (entry.is_object() && TextOf(entry, "PropName") == prop) return false;
    }
    Json entry = Json::object();
    entry["RowId"] = rowId;
    entry["ErrorMsg"] = std::string(message);
    entry["PropName"] = std::string(prop);
    entry["Type"] = "Error";
    parsed.push_back(std::move(entry));
    list = Dump(parsed);
    return true;
}

std::optional<int64_t> FirstErrorRowId(std::string_view list) {
    const Json parsed = ReadList(list);
    if (parsed.is_discarded() || parsed.empty() || !parsed[0].is_object()) return std::nullopt;
    auto it = parsed[0].find("RowId");
    if (it == parsed[0].end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_string()) {
        int64_t value = 0;
        if (rtl::TryStrToInt64(rtl::Trim(it->get<std::string>()), value)) return value;
    }
    return std::nullopt;
}

std::string ErrorDetailsText(std::string_view list) {
    std::string text;
    int32_t number = 0;
    for (const TErrorEntry& entry : ReadErrorEntries(list)) {
        text += std::to_string(++number) + "、" + entry.Message + ";";
    }
    return text;
}

std::string ExcelContentText(int32_t row, const std::vector<std::string>& values) {
    Json cells = Json::array();
    for (size_t i = 0; i < values.size(); ++i) {
        cells.push_back({{"RowId", row}, {"ColId", static_cast<int64_t>(i)}, {"Value", values[i]}});
    }
    return Dump(cells);
}

}  // namespace withholdcore
