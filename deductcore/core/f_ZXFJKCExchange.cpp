#include "deductcore/core/f_ZXFJKCExchange.h"

#include <nlohmann/json.hpp>

#include "framework/f_GlobalVarsGetters.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/JsonDepth.h"

namespace deductcore {

namespace {

using TJson = nlohmann::json;

// Fields the receiving side sets itself.
bool Local(std::string_view name) {
    return name == "KJYWRID" || name == "NSRID" || name == "GXSJ" || name == "MXXH";
}

template <class Row>
TJson FieldsOf(Row& row, const std::vector<framework::TFieldColumn<Row>>& columns) {
    TJson fields = TJson::object();
    for (const auto& c : columns)
        if (!Local(c.Name)) fields[c.Name] = row.GetPropTextByName(c.Name);
    return fields;
}

// The answer parsed with its depth and size checked over the whole text first, and its values
// counted while it is read.
std::optional<TJson> Bounded(std::string_view text) {
    if (text.size() > MaxAnswerBytes || !rtl::JsonNestingWithin(text, MaxAnswerDepth))
        return std::nullopt;
    size_t items = 0;
    TJson::parser_callback_t count = [&](int, TJson::parse_event_t event, TJson&) {
        if (event == TJson::parse_event_t::value || event == TJson::parse_event_t::object_start ||
            event == TJson::parse_event_t::array_start)
            ++items;
        return items <= MaxAnswerItems;
    };
    TJson parsed = TJson::parse(text.begin(), text.end(), count, false);
    if (items > MaxAnswerItems || parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

std::string Str(const TJson& object, const char* name) {
    if (!object.is_object()) return {};
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::vector<std::pair<std::string, std::string>>> Fields(const TJson& object) {
    if (!object.is_object()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> fields;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().is_string()) return std::nullopt;
        fields.emplace_back(it.key(), it.value().get<std::string>());
    }
    return fields;
}

const TJson* DataArray(const TJson& answer) {
    auto it = answer.find("data");
    return it != answer.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

std::string RecordDocument(const TKindDef& def, IUlv_ZXFJKC_SBZB& record) {
    TJson rows = TJson::array();
    auto list = record.GetSBMXBs();
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        auto row = list->GetSBMXB(i);
        for (size_t t = 0; t < def.RowTables.size(); ++t) {
            if (!def.RowTables[t].Holds(*row)) continue;
            rows.push_back({{"t", std::to_string(t)}, {"f", FieldsOf(*row, def.RowTables[t].Columns)}});
            break;
        }
    }
    return TJson{{"zzlx", record.GetZZLX()},
                 {"zzhm", record.GetZZHM()},
                 {"xm", record.GetXM()},
                 {"record", FieldsOf(record, def.MainColumns)},
                 {"rows", rows}}
        .dump();
}

std::optional<std::vector<TExchangeFeedback>> ReadFeedbackAnswer(std::string_view text) {
    const std::optional<TJson> answer = Bounded(text);
    const TJson* data = answer ? DataArray(*answer) : nullptr;
    if (!data) return std::nullopt;
    std::vector<TExchangeFeedback> rows;
    for (const TJson& r : *data) {
        if (!r.is_object()) return std::nullopt;
        rows.push_back({Str(r, "zzlx"), Str(r, "zzhm"), Str(r, "zt"), Str(r, "fkxx")});
    }
    return rows;
}

std::optional<std::vector<TExchangeRecord>> ReadDownloadAnswer(std::string_view text) {
    const std::optional<TJson> answer = Bounded(text);
    const TJson* data = answer ? DataArray(*answer) : nullptr;
    if (!data) return std::nullopt;
    std::vector<TExchangeRecord> records;
    for (const TJson& r : *data) {
        if (!r.is_object()) return std::nullopt;
        TExchangeRecord record{Str(r, "kind"), Str(r, "zzlx"), Str(r, "zzhm"), Str(r, "xm"), {}, {}};
        auto main = Fields(r.contains("record") ? r["record"] : TJson::object());
        if (!main) return std::nullopt;
        record.Fields = std::move(*main);
        auto rows = r.find("rows");
        if (rows != r.end()) {
            if (!rows->is_array()) return std::nullopt;
            for (const TJson& row : *rows) {
                const std::string table = Str(row, "t");
                auto fields = Fields(row.is_object() && row.contains("f") ? row["f"] : TJson());
                if (table.size() != 1 || table[0] < '0' || table[0] > '9' || !fields)
                    return std::nullopt;
                record.Rows.push_back({size_t(table[0] - '0'), std::move(*fields)});
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::optional<std::string> PostDocument(const char* action, const std::string& document,
                                        framework::IErrorInfo& error) {
    auto funcs = framework::GlobalVarsBaseFuncs();
    std::string params;
    funcs->SetParamValue(params, "YBLSH", funcs->NewSerialNo());
    std::string request;
    auto ca = framework::GlobalVarsCAManager();
    if (!ca) throw rtl::Exception("创建CA管理接口失败！");
    if (ca->BuildSFPZRequest(params, document, request) != 0) {
        error.SetError(1, request.empty() ? "生成请求报文失败。" : request);
        return std::nullopt;
    }
    auto net = framework::GlobalVarsJsonNetManager();
    if (!net) throw rtl::Exception("创建网络管理接口失败！");
    auto info = net->NewNetInfo(action);
    if (!info) {
        error.Assign(net->GetErrorInfo().Get());
        return std::nullopt;
    }
    info->SetRequestText(request);
    if (net->HttpPost(info.Get()) != 0) {
        error.Assign(net->GetErrorInfo().Get());
        return std::nullopt;
    }
    return info->GetResponseText();
}

std::optional<TKind> KindOfCode(std::string_view code) {
    for (TKind kind : AllKinds)
        if (code == KindDef(kind).KCLX) return kind;
    return std::nullopt;
}

rtl::Ref<IUlv_ZXFJKC_SBMXB> RowOf(const TKindDef& def, const TExchangeRow& exchanged) {
    if (exchanged.Table >= def.RowTables.size()) return nullptr;
    auto row = def.RowTables[exchanged.Table].NewRow();
    for (const auto& [name, text] : exchanged.Fields)
        if (!Local(name) && row->PropKindByName(name) != framework::pkUnknown)
            row->SetPropTextByName(name, text);
    return row;
}

}  // namespace deductcore
