#include "payeecore/core/f_NsrImportText.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "framework/f_WorkbookImport.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"

namespace payeecore {

namespace {

using Json = nlohmann::ordered_json;


// The list of a row as an array; discarded when it is not one or too long to read.
Json ParseList(std::string_view text) {
    if (text.empty()) return Json::array();
    if (text.size() > MaxRowListBytes) return Json(Json::value_t::discarded);
    Json list = rtl::ParseOutsideJson<Json>(text);
    if (!list.is_array()) return Json(Json::value_t::discarded);
    return list;
}

std::string Dump(const Json& list) { return list.dump(-1, ' ', true); }

Json CellEntry(int32_t row, int32_t col, std::string_view value) {
    Json entry = Json::object();
    entry["rowId"] = row;
    entry["colId"] = col;
    entry["value"] = rtl::IsValidUtf8(value) ? std::string(value) : std::string();
    return entry;
}

}  // namespace

std::vector<std::string> SplitImportRule(std::string_view rule) {
    std::vector<std::string> elements;
    if (rule.size() > MaxImportRuleBytes) return elements;
    std::string current;
    bool quoted = false;
    bool started = false;
    auto finish = [&] {
        if (!current.empty()) elements.push_back(current);
        current.clear();
        started = false;
        quoted = false;
    };
    for (const char c : rule) {
        if (c == '\r' || c == '\n' || (c == '|' && !quoted)) {
            finish();
            if (elements.size() > MaxImportRuleElements) return {};
            continue;
        }
        if (!started && (c == ' ' || c == '\t')) continue;
        started = true;
        if (c == '"') quoted = !quoted;
        current += c;
    }
    finish();
    if (elements.size() > MaxImportRuleElements) return {};
    return elements;
}

std::string RuleCaption(std::string_view element) {
    return rtl::Trim(rtl::ReplaceAll(element, "*", ""));
}

std::string AddRowError(std::string_view errorMsg, int32_t row, std::string_view message,
                        std::string_view propName) {
    Json list = ParseList(errorMsg);
    if (list.is_discarded()) return std::string(errorMsg);
    for (const Json& entry : list) {
        if (!entry.is_object()) continue;
        auto name = entry.find("propName");
        if (name != entry.end() && name->is_string() &&
            name->get_ref<const std::string&>() == propName)
            return std::string(errorMsg);
    }
    Json entry = Json::object();
    entry["rowId"] = row + 1;
    entry["errorMsg"] = std::string(message);
    entry["propName"] = std::string(propName);
    list.push_back(std::move(entry));
    return Dump(list);
}

std::string SetRowIds(std::string_view errorMsg, int32_t rowNumber) {
    Json list = ParseList(errorMsg);
    if (list.is_discarded()) return std::string(errorMsg);
    for (Json& entry : list) {
        if (entry.is_object()) entry["rowId"] = rowNumber;
    }
    return list.empty() ? std::string(errorMsg) : Dump(list);
}

int32_t FirstRowId(std::string_view errorMsg) {
    Json list = ParseList(errorMsg);
    if (list.is_discarded() || list.empty() || !list[0].is_object()) return 0;
    auto id = list[0].find("rowId");
    if (id == list[0].end() || !id->is_number_integer()) return 0;
    const int64_t value = id->get<int64_t>();
    return value < 0 || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

std::string AddCellValue(std::string_view content, int32_t row, int32_t col,
                         std::string_view value) {
    Json list = ParseList(content);
    if (list.is_discarded()) return std::string(content);
    list.push_back(CellEntry(row, col, value));
    return Dump(list);
}

struct TCellList::TImpl {
    Json List = Json::array();
};

TCellList::TCellList() : FImpl(new TImpl) {}
TCellList::~TCellList() { delete FImpl; }

void TCellList::Add(int32_t row, int32_t col, std::string_view value) {
    FImpl->List.push_back(CellEntry(row, col, value));
}

std::string TCellList::Text() const {
    return FImpl->List.empty() ? std::string() : Dump(FImpl->List);
}

std::string ErrorDetailsText(std::string_view errorMsg) {
    Json list = ParseList(errorMsg);
    if (list.is_discarded()) return {};
    std::string text;
    int32_t number = 0;
    for (const Json& entry : list) {
        ++number;
        std::string message;
        if (entry.is_object()) {
            auto found = entry.find("errorMsg");
            if (found != entry.end() && found->is_string()) message = found->get<std::string>();
        }
        text += rtl::IntToStr(number) + "、" + message + ";";
    }
    return text;
}

void TImportReport::Add(std::string_view prefix, std::string_view message) {
    FReport.Refuse(prefix, message);
    ++FEntries;
}

std::string TImportReport::Close(int32_t rowsRead, int32_t accepted) const {
    return FReport.LinesThenCounts(rowsRead, accepted);
}

std::string FileInUseText(const std::string& fileName) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    return "\"" + name + "\"文件正在被使用，请先关闭该文件，再进行本操作。";
}

std::string RowPrefix(int32_t rowNumber) { return framework::RowLabel(rowNumber - 1); }

std::string CellPrefix(int32_t rowNumber, std::string_view title) {
    return rtl::Format("行:%d 列:%s ", {rowNumber, std::string(title)});
}

}  // namespace payeecore
