/*
 * Writes deduction records out as JSON documents, posts such documents, and brings JSON answers
 * back in two stages. The first stage, ReadFeedbackAnswer or ReadDownloadAnswer, checks bounds and
 * form and yields plain structs, refusing the whole answer at the first malformed element. The
 * second, RowOf, SetDownloadedFields and TakeRecordSubs, writes those structs into record objects
 * through SetFields, which throws TDownloadRefusal for a value it will not take. TakeRecordSubs
 * copies KJYWRID, NSRID and ND from the record, so the record must carry them before it is called.
 */
#include "deductcore/core/f_ZXFJKCExchange.h"

#include <nlohmann/json.hpp>

#include "deductcore/core/f_ZXFJKCChecks.h"
#include "deductcore/core/f_ZXFJKCRecords.h"

#include "framework/f_GlobalVarsGetters.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"

namespace deductcore {

namespace {

using TJson = nlohmann::json;

// Fields the receiving side sets itself.
bool Local(std::string_view name) {
    // The list works both ways: FieldsOf leaves these names out of a document and SetFields skips
    // them in an answer, so a download cannot move a record to another NSRID.
    return name == "KJYWRID" || name == "NSRID" || name == "GXSJ" || name == "MXXH";
}

template <class Row>
TJson FieldsOf(Row& row, const std::vector<framework::TFieldColumn<Row>>& columns) {
    TJson fields = TJson::object();
    for (const auto& c : columns)
        if (!Local(c.Name)) fields[c.Name] = row.GetPropTextByName(c.Name);
    return fields;
}

// At least the number of values, objects and arrays of the text: its separators and openings
// outside strings, plus one. Counted before the parser allocates anything.
size_t ItemsAtLeast(std::string_view text) {
    // For {"a":[1,2]} the count runs 1, then 2 at the brace, 3 at the bracket and 4 at the comma,
    // matching one object, one array and two numbers. An empty container is counted one too high:
    // [] gives 2.
    size_t items = 1;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            // Separators inside a string are text: in "x\",y" the escaped quote does not end the
            // string, so the comma after it is not counted.
            inString = true;
        } else if (c == ',' || c == '[' || c == '{') {
            ++items;
        }
    }
    return items;
}

// The answer parsed once its size, depth and items are known to be within the bounds.
std::optional<TJson> Bounded(std::string_view text, const TAnswerBounds& bounds) {
    if (!AnswerWithinBounds(text, bounds)) return std::nullopt;
    TJson parsed = TJson::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// A missing name and a value that is not a string both read as empty text, so the number 2 is not
// taken for "2". Callers that need the value must test for empty.
std::string Str(const TJson& object, const char* name) {
    if (!object.is_object()) return {};
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Strict where Str is lenient: one number, null or nested value refuses the whole object, while {}
// gives an empty list. nlohmann keeps keys sorted and the last of duplicate keys, so the pairs
// come in key order, not in the order of the text.
std::optional<std::vector<std::pair<std::string, std::string>>> Fields(const TJson& object) {
    if (!object.is_object()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> fields;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().is_string()) return std::nullopt;
        fields.emplace_back(it.key(), it.value().get<std::string>());
    }
    return fields;
}

constexpr const char* GJJDKSub = "gjjdk";
constexpr const char* SYDKSub = "sydk";
constexpr const char* GTSYRSub = "gtsyr";

// The sub-rows of an object's "s"; none when it has none, nothing when they are not of the form.
std::optional<std::vector<TExchangeSub>> Subs(const TJson& object) {
    std::vector<TExchangeSub> subs;
    const auto it = object.find("s");
    if (it == object.end()) return subs;
    if (!it->is_array()) return std::nullopt;
    for (const TJson& sub : *it) {
        const std::string table = Str(sub, "t");
        // The const operator[] needs an existing key, hence the contains test; without "f" a null
        // goes to Fields, which refuses it.
        auto fields = Fields(sub.is_object() && sub.contains("f") ? sub["f"] : TJson());
        if (table.empty() || table.size() > 16 || !fields) return std::nullopt;
        subs.push_back({table, std::move(*fields)});
    }
    return subs;
}

// Fields are written one at a time, so a refusal midway leaves those before it already set on the
// row.
template <class Row>
void SetFields(Row& row, const std::vector<std::pair<std::string, std::string>>& fields) {
    for (const auto& [name, text] : fields) {
        // A name the row does not know is skipped, not refused, so extra fields in an answer do
        // not stop it.
        if (Local(name) || row.PropKindByName(name) == framework::pkUnknown) continue;
        // Judged before the setter trims its ends.
        if (row.PropKindByName(name) == framework::pkString)
            if (std::string message = TextError(name, text); !message.empty())
                throw TDownloadRefusal(message);
        // Should the setter throw on ND with "20x5", the refusal reads 【扣除年度】的值“20x5”不正确。
        try {
            row.SetPropTextByName(name, text);
        } catch (const std::exception&) {
            // The conversion's own text names classes and echoes the value whole.
            throw TDownloadRefusal("【" + std::string(FieldLabel(name)) + "】的值“" +
                                   ShownValue(text) + "”不正确。");
        }
    }
}

struct TLabel {
    std::string_view Name, Label;
};
// Every field of the deduction records, as the editors and the workbook call it.
constexpr TLabel Labels[] = {
    {"KJYWRID", "扣缴义务人"}, {"NSRID", "纳税人"}, {"ND", "扣除年度"}, {"SDYF", "所得月份"},
    {"GH", "工号"}, {"XM", "姓名"}, {"ZZLX", "身份证件类型"}, {"ZZHM", "身份证件号码"},
    {"SBZT", "报送状态"}, {"SBZTMC", "报送状态"}, {"SFZDLL", "是否只读"}, {"FKXX", "反馈信息"},
    {"GXSJ", "更新时间"}, {"POXM", "配偶姓名"}, {"POZZLX", "配偶身份证件类型"},
    {"POZZHM", "配偶身份证件号码"}, {"SFYPO", "有无配偶"}, {"DSZN", "是否独生子女"},
    {"FTFS", "分摊方式"}, {"BNDYKCJE", "本年度月扣除金额"}, {"MXXH", "明细序号"},
    {"KCYXQQ", "扣除有效期起"}, {"KCYXQZ", "扣除有效期止"}, {"CJLY", "采集来源"},
    {"BGLX", "变更类型"}, {"RXSJ", "入学时间起"}, {"BYSJ", "(预计)毕业时间"},
    {"JYJD", "教育阶段"}, {"JXJYLX", "继续教育类型"}, {"ZSQDSJ", "发证(批准)日期"},
    {"ZSMC", "证书名称"}, {"ZSBH", "证书编号"}, {"FZJG", "发证机关"}, {"ZNXM", "子女姓名"},
    {"ZNZZLX", "子女身份证件类型"}, {"ZNZZHM", "子女身份证件号码"}, {"ZNCSNY", "出生日期"},
    {"ZNGJDQ", "国籍(地区)"}, {"SJYJD", "当前受教育阶段"}, {"SJYRQQ", "受教育日期起"},
    {"SJYRQZ", "受教育日期止"}, {"JYZZRQ", "教育终止日期"}, {"JDGJDQ", "就读国家(地区)"},
    {"JDXX", "就读学校名称"}, {"FPBL", "分配比例"}, {"GX", "关系"},
    {"FWZLDZ_SHENG", "房屋坐落地址(省)"}, {"FWZLDZ_SHI", "房屋坐落地址(市)"},
    {"FWZLDZ_QX", "房屋坐落地址(区县)"}, {"FWZLDZ_JD", "房屋坐落地址(街道)"},
    {"FWZLDZ_XXDZ", "房屋坐落详细地址"}, {"FWZSLX", "房屋证书类型"}, {"FWZSBH", "房屋证书号码"},
    {"ZSHM", "房屋证书号码"}, {"JKR", "贷款人是否本人"},
    {"HQST", "婚前各自首套贷款且婚后分别扣除50%"}, {"KCBL", "扣除比例"}, {"DKLB", "贷款类别"},
    {"DKFS", "贷款类型"}, {"JRJGMC", "贷款银行"}, {"DKHTBH", "贷款合同编号"},
    {"SCHKRQ", "首次还款日期"}, {"DKQX", "贷款期限(月数)"}, {"ZHHKYF", "最后还款月份"},
    {"GZCS", "主要工作城市"}, {"CZFLX", "出租方类型"}, {"CZFMC", "出租方姓名(单位名称)"},
    {"CZFZZLX", "出租方身份证件类型"}, {"CZFTYSHXYDM", "出租方证件号码(统一社会信用代码)"},
    {"FWXXDZ", "房屋坐落楼牌号"}, {"ZFZLHTBH", "住房租赁合同编号"}, {"ZLRQQ", "租赁日期起"},
    {"ZLRQZ", "租赁日期止"}, {"ZJJE", "租金费用"}, {"GJDQ", "国籍(地区)"},
    {"YNSRGX", "与纳税人关系"}, {"CSRQ", "出生日期"}, {"GRFDJE", "个人负担金额"},
    {"YLZCZJE", "医疗支出总金额"},
};

// The pointer leads into `answer`, which must outlive it. An empty array still gives a pointer, so
// an answer without rows stays distinct from a refused one.
const TJson* DataArray(const TJson& answer) {
    auto it = answer.find("data");
    return it != answer.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

std::string_view FieldLabel(std::string_view name) {
    for (const TLabel& l : Labels)
        if (l.Name == name) return l.Label;
    // An unknown name comes back as the caller's own view, valid only as long as its text; a label
    // is a literal and has no such limit.
    return name;
}

std::string ShownValue(std::string_view text, size_t chars) { return rtl::ShownText(text, chars); }

bool AnswerWithinBounds(std::string_view text, const TAnswerBounds& bounds) {
    // Each limit is inclusive. The size is compared first, so an oversized text is refused without
    // either scan.
    return text.size() <= bounds.Bytes && rtl::JsonNestingWithin(text, size_t(bounds.Depth)) &&
           ItemsAtLeast(text) <= bounds.Items;
}

std::string RecordDocument(const TKindDef& def, IUlv_ZXFJKC_SBZB& record) {
    TJson rows = TJson::array();
    auto list = record.GetSBMXBs();
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        auto row = list->GetSBMXB(i);
        // The first table that holds the row names it, and its index goes out as text in "t". A
        // row no table holds is left out of the document.
        for (size_t t = 0; t < def.RowTables.size(); ++t) {
            if (!def.RowTables[t].Holds(*row)) continue;
            TJson out = {{"t", std::to_string(t)}, {"f", FieldsOf(*row, def.RowTables[t].Columns)}};
            // A house's loans; an item without a loan kind holds none.
            if (auto house = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(row)) {
                // Every house row gets an "s", [] when neither loan has a kind; other rows have
                // none, which Subs reads as an empty list too.
                TJson subs = TJson::array();
                for (const auto& [name, item] :
                     {std::pair{GJJDKSub, house->GetGJJDKItem()}, {SYDKSub, house->GetSYDKItem()}})
                    if (item && !item->GetDKFS().empty())
                        subs.push_back({{"t", name}, {"f", FieldsOf(*item, DKFSColumns())}});
                out["s"] = std::move(subs);
            }
            rows.push_back(std::move(out));
            break;
        }
    }
    // NSRID is filtered out of "record", so the person is identified by zzlx, zzhm and xm beside
    // it.
    TJson document = {{"zzlx", record.GetZZLX()},
                      {"zzhm", record.GetZZHM()},
                      {"xm", record.GetXM()},
                      {"record", FieldsOf(record, def.MainColumns)},
                      {"rows", rows}};
    if (auto elderly = rtl::Query<IUlv_ZXFJKC_SYLRZB>(&record)) {
        TJson subs = TJson::array();
        auto others = elderly->GetGTSYRs();
        for (int32_t i = 0; others && i < others->GetCount(); ++i)
            if (auto other = others->GetGTSYR(i))
                subs.push_back({{"t", GTSYRSub}, {"f", FieldsOf(*other, GTSYRColumns())}});
        document["s"] = std::move(subs);
    }
    // dump throws on text that is not valid UTF-8, so the record's texts must be valid before they
    // get here.
    return document.dump();
}

std::optional<std::vector<TExchangeFeedback>> ReadFeedbackAnswer(std::string_view text,
                                                                 const TAnswerBounds& bounds) {
    const std::optional<TJson> answer = Bounded(text, bounds);
    const TJson* data = answer ? DataArray(*answer) : nullptr;
    if (!data) return std::nullopt;
    std::vector<TExchangeFeedback> rows;
    for (const TJson& r : *data) {
        if (!r.is_object()) return std::nullopt;
        // Beyond being an object, the element is not checked. A missing "zt" becomes an empty Zt,
        // which the caller has to expect.
        rows.push_back({Str(r, "zzlx"), Str(r, "zzhm"), Str(r, "zt"), Str(r, "fkxx")});
    }
    return rows;
}

std::optional<std::vector<TExchangeRecord>> ReadDownloadAnswer(std::string_view text,
                                                               const TAnswerBounds& bounds) {
    const std::optional<TJson> answer = Bounded(text, bounds);
    const TJson* data = answer ? DataArray(*answer) : nullptr;
    if (!data) return std::nullopt;
    std::vector<TExchangeRecord> records;
    for (const TJson& r : *data) {
        if (!r.is_object()) return std::nullopt;
        // A download's record names its kind and carries its fields and rows; anything else
        // (a feedback's row among them) is not a download.
        const auto main = r.find("record");
        const auto rows = r.find("rows");
        if (!r.contains("kind") || main == r.end() || rows == r.end() || !rows->is_array())
            return std::nullopt;
        TExchangeRecord record{
            Str(r, "kind"), Str(r, "zzlx"), Str(r, "zzhm"), Str(r, "xm"), {}, {}, {}};
        auto fields = Fields(*main);
        auto recordSubs = Subs(r);
        if (!fields || !recordSubs) return std::nullopt;
        record.Fields = std::move(*fields);
        record.Subs = std::move(*recordSubs);
        for (const TJson& row : *rows) {
            const std::string table = Str(row, "t");
            auto rowFields = Fields(row.is_object() && row.contains("f") ? row["f"] : TJson());
            auto rowSubs = row.is_object() ? Subs(row) : std::nullopt;
            // The index must be one digit: "2" becomes 2, while "" and "10" refuse the answer, so
            // a kind's tables past the tenth could not be addressed. Whether the kind has that
            // table is settled in RowOf.
            if (table.size() != 1 || table[0] < '0' || table[0] > '9' || !rowFields || !rowSubs)
                return std::nullopt;
            record.Rows.push_back({size_t(table[0] - '0'), std::move(*rowFields), std::move(*rowSubs)});
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Fails in two ways: a manager that cannot be had throws rtl::Exception, while a request that
// cannot be built or sent returns nothing with `error` set. Callers need to handle both.
std::optional<std::string> PostDocument(const char* action, const std::string& document,
                                        framework::IErrorInfo& error) {
    auto funcs = framework::GlobalVarsBaseFuncs();
    std::string params;
    funcs->SetParamValue(params, "YBLSH", funcs->NewSerialNo());
    std::string request;
    auto ca = framework::GlobalVarsCAManager();
    if (!ca) throw rtl::Exception("创建CA管理接口失败！");
    // `request` has two roles: on success the envelope to send, on failure the reason, replaced by
    // a general text when empty.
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
    // A larger answer is refused while it arrives, before it fills memory or is parsed.
    info->SetMaxAnswerBytes(static_cast<int64_t>(MaxAnswerBytes));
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
    // Guards the unchecked index below: with two tables, Table 2 is already out of range.
    if (exchanged.Table >= def.RowTables.size()) return nullptr;
    auto row = def.RowTables[exchanged.Table].NewRow();
    SetFields(*row, exchanged.Fields);
    if (auto house = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(row))
        for (const TExchangeSub& sub : exchanged.Subs) {
            // A sub-row under another name, or for an item the house does not have, is dropped
            // without a refusal.
            auto item = sub.Table == GJJDKSub  ? house->GetGJJDKItem()
                        : sub.Table == SYDKSub ? house->GetSYDKItem()
                                               : nullptr;
            if (item) SetFields(*item, sub.Fields);
        }
    return row;
}

void SetDownloadedFields(IUlv_ZXFJKC_SBZB& record,
                         const std::vector<std::pair<std::string, std::string>>& fields) {
    SetFields(record, fields);
}

void TakeRecordSubs(IUlv_ZXFJKC_SBZB& record, const std::vector<TExchangeSub>& subs) {
    auto elderly = rtl::Query<IUlv_ZXFJKC_SYLRZB>(&record);
    auto others = elderly ? elderly->GetGTSYRs() : nullptr;
    if (!others) return;
    // Cleared before reading, so an empty `subs` leaves no co-supporter and a refusal in the loop
    // leaves a partly filled list.
    others->Clear();
    for (const TExchangeSub& sub : subs) {
        if (sub.Table != GTSYRSub) continue;
        auto other = rtl::MakeRef<TGTSYR>();
        SetFields(*other, sub.Fields);
        // Set after SetFields: an exchanged ND would otherwise stand, and KJYWRID and NSRID are
        // skipped there, so the co-supporter would not be tied to this record.
        other->SetKJYWRID(record.GetKJYWRID());
        other->SetNSRID(record.GetNSRID());
        other->SetND(record.GetND());
        others->AddGTSYR(other);
    }
}

}  // namespace deductcore
