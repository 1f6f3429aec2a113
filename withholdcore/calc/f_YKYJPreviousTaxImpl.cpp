/*
 * Downloads the accumulated figures of the current agent and month, stores them in
 * PreviousTaxTable and serves them as record lists, wage rows and sums. Download builds the
 * request, posts it, unpacks the answer and hands the rows to ReadRows. ReadRows loads the stored
 * rows for comparison before SaveObjects replaces them, so that order must stay. Loading and
 * saving both take their column order from the field table macros. Failures are told by -1 or
 * false, mostly with a user text in FLastError and the details in the debug log. FSums caches sums
 * by agent and month, and a successful Download empties it.
 */
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBStoredValue.h"
#include "dbgate/IDBValue.h"
#include "dbgate/TransactionScope.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/f_ServiceFramework.h"
#include "framework/net/f_NetIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Format.h"
#include "rtl/Random.h"
#include "rtl/JsonDepth.h"
#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"
#include "withholdcore/calc/f_YKYJPreviousTaxAnswer.h"
#include "withholdcore/core/f_Base64.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"

#include <nlohmann/json.hpp>

namespace withholdcore {

namespace {

namespace fs = std::filesystem;

constexpr const char* PreTaxDBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr const char* LoadFailedText = "查询往月累计数据失败。";
constexpr const char* ParseFailedText = "往月累计数据报文解析失败，请联系服务提供商。";
constexpr const char* UnpackFailedText = "解析反馈文件失败。原因：解压缩失败。";
constexpr const char* NoYwbwFileText = "下载累计数据异常：未找到正确的反馈文件。";
constexpr const char* BadYwbwText = "下载累计数据异常，报文格式错误。";
constexpr const char* RequestSchema = "TaxMLBw_GSGL_SB_00384_Request_V1.0.xsd";

// The amount a stored number's text parses to, worked out from the number: integers, and REALs
// that are whole cents (the text is then those cents), as every amount the tables keep. Others
// go by their text.
std::optional<rtl::Currency> StoredAmount(const dbgate::TCell& cell) {
    if (cell.Kind == dbgate::TCell::Type::Int) {
        // Integers from 10^14 upwards in size are left to the text parse, which keeps them out of
        // the scaling in FromInt.
        if (cell.Int <= -100000000000000 || cell.Int >= 100000000000000) return std::nullopt;
        return rtl::Currency::FromInt(cell.Int);
    }
    if (cell.Kind != dbgate::TCell::Type::Float) return std::nullopt;
    const double v = cell.Float;
    // Negative zero compares equal to 0 as well and becomes a plain zero.
    if (v == 0) return rtl::Currency();
    // Written as a negation so that NaN fails it too. The bound also keeps v * 100 well inside the
    // range of long long for the cast below.
    if (!(std::fabs(v) < 1e13)) return std::nullopt;
    const auto cents = static_cast<long long>(std::nearbyint(v * 100));
    // The cents must lead back to the very same double. 12.34 gives 1234 cents and returns to
    // 12.34, so it is taken; 0.125 gives 12 cents, which return 0.12, so its text is parsed
    // instead.
    if (static_cast<double>(cents) / 100 != v) return std::nullopt;
    return rtl::Currency::FromRaw(cents * (rtl::Currency::Scale / 100));
}

// The stored columns, in the order of the record's properties.
#define ULV_PRETAX_COLUMN_NAME(Name, Kind, CType, Column, Table, Access, Grid, Default) ", " #Name
// Three key columns, then the record's own fields in table order. InsertSQL counts its marks and
// SaveObject binds its values in this same order, so a key column added here needs a mark and a
// bound value there.
constexpr const char* StoredColumns =
    "KJYWRID, SDYF, NSRID" ULV_YKYJ_PRETAX_FIELDS(ULV_PRETAX_COLUMN_NAME);
#undef ULV_PRETAX_COLUMN_NAME

std::string SelectSQL(std::string_view columns = StoredColumns) {
    return std::string("SELECT ") + std::string(columns) + " FROM " + PreviousTaxTable +
           " WHERE KJYWRID = ? AND SDYF = ?";
}
std::string InsertSQL() {
    // Three marks for the keys and one for each row of the field table, 18 together. OR REPLACE
    // lets a later row displace an earlier one that clashes with it in a unique key, where a plain
    // INSERT would fail and end the save.
    std::string marks = "?, ?, ?";
#define ULV_PRETAX_MARK(Name, Kind, CType, Column, Table, Access, Grid, Default) marks += ", ?";
    ULV_YKYJ_PRETAX_FIELDS(ULV_PRETAX_MARK)
#undef ULV_PRETAX_MARK
    return std::string("INSERT OR REPLACE INTO ") + PreviousTaxTable + " (" + StoredColumns +
           ") VALUES (" + marks + ")";
}
std::string DeleteSQL() {
    return std::string("DELETE FROM ") + PreviousTaxTable + " WHERE KJYWRID = ? AND SDYF = ?";
}
std::string ExistsSQL() {
    // One row is enough to answer the question, so the read stops at the first.
    return std::string("SELECT 1 FROM ") + PreviousTaxTable +
           " WHERE KJYWRID = ? AND SDYF = ? LIMIT 1";
}
std::string SumsSQL() {
    // RebuildSums reads these three columns by position, so their order matters.
    return std::string("SELECT SDXM, SRE, MSSR FROM ") + PreviousTaxTable +
           " WHERE KJYWRID = ? AND SDYF = ?";
}

// A stored amount: two decimals, as the table keeps money.
dbgate::DBParam PreTaxParam(rtl::Currency value) { return value.Round(2); }
// The overloads let the bind macro in SaveObject use one name for whatever type a getter returns;
// the amounts take the one that rounds.
dbgate::DBParam PreTaxParam(int32_t value) { return value; }
dbgate::DBParam PreTaxParam(const std::string& value) { return value; }

void LogSQLFailure(std::string_view operation, std::string_view verb, std::string_view sql,
                   std::string_view reason) {
    // Writes to the debug log and leaves FLastError alone, so a caller sets the user's text
    // itself.
    framework::DebugLogFailedSQL(
        rtl::Format("TYKYJPreviousTaxManager.%s 执行SQL%s，原因：%s。",
                    {std::string(operation), std::string(verb), std::string(reason)}),
        sql);
}

int32_t PreTaxAgent() { return framework::GlobalVarsKJYWRID(); }
std::string PreTaxMonth() { return TUlv_YKYJ_TaxItemManager::CurrentSDYF(); }

bool IsWageGroupItem(codedict::ISDXMCodeDict& dict, std::string_view sdxm) {
    // Membership is decided by exclusion: an item belongs to the wage group unless the dictionary
    // calls it non-wage.
    return !dict.IsNonWageItem(sdxm);
}

// The member behind an amount property; null for the other properties.
rtl::Currency TYKYJPreviousTaxItem::*MoneyMember(std::string_view prop) {
// Expands to one comparison for each amount of the table, with case respected. SDXM and GXBZ have
// no amount entry and so end at the null below.
#define ULV_PRETAX_MONEY_MEMBER(Name, Element) \
    if (prop == #Name) return &TYKYJPreviousTaxItem::F##Name;
    ULV_YKYJ_PRETAX_AMOUNTS(ULV_PRETAX_MONEY_MEMBER)
#undef ULV_PRETAX_MONEY_MEMBER
    return nullptr;
}

rtl::Ref<codedict::ISDXMCodeDict> SDXMDict() {
    auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
    // Throwing here lets the callers use the dictionary without a null test.
    if (!dict) throw rtl::Exception("创建所得项目字典接口失败！");
    return dict;
}

// The file's bytes; nothing when it is larger than the readers take.
// Throws rtl::EFileError when it cannot be read.
std::optional<std::string> ReadBoundedFile(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) throw rtl::EFileError("无法读取反馈文件：" + file.filename().string());
    // The size is asked from the file system before reading, so an oversized file is not pulled
    // into memory. A caller can tell it from an empty file, which gives an empty string.
    if (size > pretax::MaxDocumentBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WritePrivateFile(const fs::path& file, std::string_view bytes) {
    // Binary mode keeps the archive's bytes free of newline translation.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw rtl::EFileError("无法写入文件：" + file.string());
    out.close();
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace

// --- TYKYJPreviousTaxItem

bool TYKYJPreviousTaxItem::Equals(IYKYJPreviousTaxItem* other) {
    // Null counts as different, which is how ReadRows comes to mark a row that has no stored
    // counterpart.
    if (!other) return false;
    if (other == static_cast<IYKYJPreviousTaxItem*>(this)) return true;
    try {
        // Properties are compared by their texts, and the other record is asked by name through
        // its interface, so it may be of another class. The first difference ends the loop.
        for (int32_t i = 0; i < PropCount(); ++i) {
            if (!rtl::SameText(GetPropText(i), other->GetPropTextByName(PropName(i)))) {
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        // A property that cannot be read makes the records unequal, so a failed comparison is
        // treated like a change.
        framework::DebugLogError(std::string("[TYKYJPreviousTaxItem.Equals]") + e.what());
        return false;
    }
}

// --- TYKYJPreviousTaxItems

rtl::Ref<IYKYJPreviousTaxItem> TYKYJPreviousTaxItems::GetPreviousTaxItem(int32_t index) {
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

const TYKYJPreviousTaxItems::TPositions* TYKYJPreviousTaxItems::PositionsOf(
    std::string_view nsrid) {
    // The index from person to list positions is built on the first lookup and used again while
    // FByPerson holds a value. The positions fit the list only as it stood then, so a change to
    // the entries must go with a reset of FByPerson.
    if (!FByPerson) {
        FByPerson.emplace();
        FByPerson->reserve(static_cast<size_t>(Count()));
        for (int32_t i = 0; i < Count(); ++i) {
            // Empty entries get no position, so the lookups below can use At(i) without a null
            // test. Positions are added in list order, and the results keep that order.
            if (const auto& item = At(i)) (*FByPerson)[item->GetNSRID()].push_back(i);
        }
    }
    auto it = FByPerson->find(nsrid);
    return it == FByPerson->end() ? nullptr : &it->second;
}

rtl::Ref<IYKYJPreviousTaxItems> TYKYJPreviousTaxItems::GetItemsByNsrID(std::string_view nsrid) {
    // An unknown person gets an empty list, not null. The new list shares the records with this
    // one.
    auto result = rtl::MakeRef<TYKYJPreviousTaxItems>();
    if (const TPositions* positions = PositionsOf(nsrid)) {
        for (int32_t i : *positions) result->Append(At(i));
    }
    return result;
}

rtl::Ref<IYKYJPreviousTaxItems> TYKYJPreviousTaxItems::GetZhsdItemsByNsrID(std::string_view nsrid) {
    // Fetched before the person is looked up, so a missing dictionary throws even for a person
    // without rows.
    auto dict = SDXMDict();
    auto result = rtl::MakeRef<TYKYJPreviousTaxItems>();
    if (const TPositions* positions = PositionsOf(nsrid)) {
        for (int32_t i : *positions) {
            const auto& item = At(i);
            if (IsWageGroupItem(*dict, item->GetSDXM())) result->Append(item);
        }
    }
    return result;
}

rtl::Ref<IYKYJPreviousTaxItem> TYKYJPreviousTaxItems::GetItemByNsrIDSDXM(std::string_view nsrid,
                                                                         std::string_view sdxm) {
    if (const TPositions* positions = PositionsOf(nsrid)) {
        for (int32_t i : *positions) {
            const auto& item = At(i);
            // With several records of the same item, the first in list order is the answer.
            if (rtl::SameText(item->GetSDXM(), sdxm)) return item;
        }
    }
    return {};
}

// --- TPreviousFiguresByPerson

TPreviousFiguresByPerson::TPreviousFiguresByPerson(std::vector<TPreviousFigures> rows)
    : FRows(std::move(rows)) {
    // Persons compared without ASCII case, as CompareText finds them equal; a stable sort keeps
    // each person's rows in the order they were read. Rows read through the table's key come
    // in person order already.
    const auto before = [](const TPreviousFigures& a, const TPreviousFigures& b) {
        return rtl::CompareText(a.NSRID, b.NSRID) < 0;
    };
    if (!std::is_sorted(FRows.begin(), FRows.end(), before)) {
        std::stable_sort(FRows.begin(), FRows.end(), before);
    }
}

// The span points into FRows and is good only while this object lives. The method is const but
// moves FNext, so threads must not share one object without a lock.
std::span<const TPreviousFigures> TPreviousFiguresByPerson::Of(std::string_view nsrid) const {
    struct TLess {
        bool operator()(const TPreviousFigures& row, std::string_view id) const {
            return rtl::CompareText(row.NSRID, id) < 0;
        }
    };
    // A run asks for its persons in order, so the person's rows mostly start where the last
    // answer ended: taken there when the row before is of a smaller person, without a search.
    size_t from = FNext;
    // With rows of A, A, B, C, asking for A gives positions 0 and 1 and sets FNext to 2. Asking
    // for B then starts at 2 at once, as row 2 is B's and row 1 is A's. Going back to A fails this
    // test and takes the search.
    const bool next = from < FRows.size() && rtl::CompareText(FRows[from].NSRID, nsrid) == 0 &&
                      (from == 0 || rtl::CompareText(FRows[from - 1].NSRID, nsrid) < 0);
    if (!next) {
        // For a person without rows this is the place where the rows would stand. The loop below
        // then does not move, the span is empty, and FNext stays at the next larger person.
        const auto found = std::lower_bound(FRows.begin(), FRows.end(), nsrid, TLess{});
        from = static_cast<size_t>(found - FRows.begin());
    }
    size_t to = from;
    while (to < FRows.size() && rtl::CompareText(FRows[to].NSRID, nsrid) == 0) ++to;
    FNext = to;
    return {FRows.data() + from, to - from};
}

// --- TYKYJPreviousTaxManager

TYKYJPreviousTaxManager::TYKYJPreviousTaxManager() : FLastError(framework::CreateErrorInfo()) {}

int32_t TYKYJPreviousTaxManager::LoadData(rtl::Ref<IYKYJPreviousTaxItems>& items,
                                          svclib::IProgressView*) {
    return framework::RunGuarded(FLastError.Get(), "TYKYJPreviousTaxManager.LoadData", [&] {
        if (!items) items = rtl::MakeRef<TYKYJPreviousTaxItems>();
        // A list passed in is used again; clearing it first means that a failed read leaves no
        // rows of an earlier load.
        items->Clear();
        return DoLoadData(*items);
    });
}

// The one row reader behind both loads. `reserve` is called once with the expected count; then,
// for each row, `item` names the record to fill and `done` runs after its columns are set. The
// record must stay alive from `item` to `done`. `columns` must be a valid select list; the rows
// are those of the current agent and month. Returns 0, or -1 with FLastError set.
template <class Reserve, class Item, class Done>
int32_t TYKYJPreviousTaxManager::ReadStoredRows(std::string_view columns, Reserve&& reserve,
                                                Item&& item, Done&& done) {
    auto db = framework::GlobalVarsMainDB(PreTaxDBFailedText);
    auto query = db->NewQuery();
    if (!query) {
        FLastError->SetError(1, PreTaxDBFailedText);
        framework::DebugLogError("TYKYJPreviousTaxManager.DoLoadData 创建查询接口失败，原因：" +
                                 db->GetLastError() + "。");
        return -1;
    }
    const std::string sql = SelectSQL(columns);
    query->SetSQL(sql);
    // Parameters count from 0 and follow the two marks in SelectSQL: agent, then month.
    query->SetParam(0, PreTaxAgent());
    query->SetParam(1, PreTaxMonth());
    if (!query->Open()) {
        FLastError->SetError(1, LoadFailedText);
        LogSQLFailure("DoLoadData", "失败", sql, query->GetLastError());
        return -1;
    }
    // The columns' properties and the fields found once, not on every row of a month's load.
    auto record = query->GetRecord();
    const auto& table = TYKYJPreviousTaxItem::StaticPropTable();
    // What is needed to move one column into a record. Money is null for a column that is no
    // amount, and Stored is null when the field does not offer its raw value; either one sends the
    // column down the text path.
    struct TColumn {
        const framework::TPropInfo* Prop;
        rtl::Ref<dbgate::IDBValue> Field;
        rtl::Currency TYKYJPreviousTaxItem::*Money;
        rtl::Ref<dbgate::IDBStoredValue> Stored;
    };
    std::vector<TColumn> fields;
    for (int32_t f = 0; f < query->GetFieldCount(); ++f) {
        // A column without a property of that name is not copied into the record. LoadWageFigures
        // counts on this for its alias and reads that column in its `done`.
        if (const auto* prop = table.Find(query->GetFieldName(f))) {
            auto field = record->Field(f);
            auto stored = rtl::Query<dbgate::IDBStoredValue>(field.Get());
            fields.push_back({prop, std::move(field), MoneyMember(prop->Name), std::move(stored)});
        }
    }
    // A negative count would turn into an enormous size_t, so it is raised to 0.
    reserve(static_cast<size_t>(std::max(query->GetRecordCount(), 0)));
    for (; !query->Eof(); query->Next()) {
        TYKYJPreviousTaxItem& row = item();
        for (const auto& column : fields) {
            // An amount stored as a number skips making its text and parsing it back.
            if (column.Money && column.Stored) {
                // No value here means the number is outside what StoredAmount takes, and the
                // column goes on to its text.
                if (const auto money = StoredAmount(column.Stored->AsCell())) {
                    row.*column.Money = *money;
                    continue;
                }
            }
            const std::string_view text = column.Field->AsText();
            // An amount goes by the same parse as the property's text setter, straight into
            // its member; a text that does not parse takes the setter for its error.
            if (column.Money) {
                if (const auto money = rtl::Currency::TryParse(text)) {
                    row.*column.Money = *money;
                    continue;
                }
            }
            row.SetPropValueText(*column.Prop, text);
        }
        done(*record);
    }
    return 0;
}

int32_t TYKYJPreviousTaxManager::DoLoadData(IYKYJPreviousTaxItems& items) {
    // Shared by the two callbacks: the first puts a fresh record here for each row, the second
    // adds it to the list. A reused record would leave the list with many references to the same
    // last row.
    rtl::Ref<TYKYJPreviousTaxItem> item;
    return ReadStoredRows(
        StoredColumns, [](size_t) {}, [&]() -> TYKYJPreviousTaxItem& {
            item = rtl::MakeRef<TYKYJPreviousTaxItem>();
            return *item;
        },
        [&](dbgate::IDBRecord&) { items.Add(rtl::Query<rtl::IInterface>(item.Get())); });
}

int32_t TYKYJPreviousTaxManager::LoadWageFigures(std::vector<TPreviousFigures>& rows) {
    // Done outside the guarded part, so the caller has no old rows even when the dictionary cannot
    // be had.
    rows.clear();
    return framework::RunGuarded(FLastError.Get(), "TYKYJPreviousTaxManager.LoadData", [&] {
        auto dict = SDXMDict();
        // One record takes every row's columns in turn: every column read is set on each row,
        // so nothing of the row before stays. Only the columns the wage step takes are read, and
        // the NSRID as stored (no record property has its alias): the step matches it to its
        // persons without case, which looking up each row's person would only repeat.
        auto item = rtl::MakeRef<TYKYJPreviousTaxItem>();
        return ReadStoredRows(
            "NSRID AS STORED_NSRID, SDXM, SRE, MSSR, ZXKC, ZXFJKC, QTKC, JMSE, YKJSE, ZYKCDJZE",
            [&](size_t count) { rows.reserve(count); },
            [&]() -> TYKYJPreviousTaxItem& { return *item; },
            [&](dbgate::IDBRecord& record) {
                // The test needs SDXM, so rows outside the wage group are dropped only after they
                // were read; the reserved count is thus an upper bound. The alias column is taken
                // by position below and must stay first in the select list.
                if (!IsWageGroupItem(*dict, item->FSDXM)) return;
                rows.push_back({record.Field(0)->AsString(), item->FSDXM, item->FSRE, item->FMSSR,
                                item->FZXKC, item->FZXFJKC, item->FQTKC, item->FJMSE,
                                item->FYKJSE, item->FZYKCDJZE});
            });
    });
}

int32_t TYKYJPreviousTaxManager::Download(std::string_view password,
                                          rtl::Ref<IYKYJPreviousTaxItems>& items,
                                          svclib::IProgressView* progress) {
    return framework::RunGuarded(FLastError.Get(), "TYKYJPreviousTaxManager.Download", [&] {
        if (!items) items = rtl::MakeRef<TYKYJPreviousTaxItems>();
        // Emptied before the transfer starts, so a failed download does not leave earlier records
        // in the caller's list.
        items->Clear();
        framework::TFinishedProgress view(progress, "正在下载累计数据，请稍候...", 100, "进度");
        return DoDownload(password, *items, *view.operator->());
    });
}

int32_t TYKYJPreviousTaxManager::DoDownload(std::string_view password, IYKYJPreviousTaxItems& items,
                                            svclib::IProgressView& progress) {
    // Runs the steps in order and stops with -1 at the first that fails. Errors of the network
    // manager are copied into FLastError, so the caller has one place to ask.
    auto net = GlobalVarsNetManager();
    if (!net) throw rtl::Exception("创建网络管理接口失败！");
    auto info = net->NewNetInfo("J078");
    if (!info) {
        FLastError->Assign(net->GetErrorInfo().Get());
        return -1;
    }
    // The three steps before the parsing are each below 10, which keeps the bar under 30 when the
    // sub-range starts.
    progress.SetPosition(rtl::RandomBelow(10));
    framework::ProcessMessages();
    const std::string request = GenerateRequest(password);
    if (request.empty()) return -1;
    progress.SetPosition(progress.GetPosition() + rtl::RandomBelow(10));
    info->SetRequestText(request);
    if (net->HttpPost(info.Get()) != 0) {
        FLastError->Assign(net->GetErrorInfo().Get());
        return -1;
    }
    progress.SetPosition(progress.GetPosition() + rtl::RandomBelow(10));
    framework::ProcessMessages();
    // ParseResponse sets its positions on a scale of its own, starting low again, so the sub-range
    // has to be opened first. It is closed before the result is tested, which covers a false
    // result as well.
    progress.BeginSubRange(progress.GetPosition(), 100);
    const bool parsed = ParseResponse(info->GetResponseText(), items, progress);
    progress.EndSubRange();
    if (!parsed) return -1;
    // ReadRows has replaced the stored rows by now, so sums worked out from the old ones are
    // dropped; the next Summary reads the table again.
    FSums.clear();
    return 0;
}

std::string TYKYJPreviousTaxManager::GetEncryptData() {
    auto agent = framework::GlobalVarsKjywrInfo();
    const std::string month = PreTaxMonth();
    // The month "202403" becomes "2024-03"; a text shorter than six characters is passed on
    // unchanged.
    const std::string period =
        month.size() >= 6 ? month.substr(0, 4) + "-" + month.substr(4, 2) : month;
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") +
           "<taxML xsi:type=\"cxZhsdYkyjWqsbsjRequest\" bbh=\"String\" xmlbh=\"String\" "
           "xmlmc=\"String\"  xsi:schemaLocation=\"" +
           rtl::TaxMLNamespace + " " + RequestSchema + "\"  xmlns=\"" + rtl::TaxMLNamespace +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + "<kjywrdjxh>" +
           rtl::XmlEscape(agent->GetDJXH()) + "</kjywrdjxh>\r\n<skssyf>" + rtl::XmlEscape(period) +
           "</skssyf>\r\n<bmbh>" + rtl::XmlEscape(agent->GetBMBH()) + "</bmbh></taxML>";
}

std::string TYKYJPreviousTaxManager::GenerateRequest(std::string_view password) {
    const std::string document = GetEncryptData();
    auto funcs = framework::GlobalVarsBaseFuncs();
    // The password and a fresh serial number travel as parameters, apart from the XML document
    // that holds the agent's numbers and the period.
    std::string params;
    funcs->SetParamValue(params, "SBMM", password);
    funcs->SetParamValue(params, "YBLSH", funcs->NewSerialNo());
    std::string request;
    // An empty string stands for failure, and DoDownload then stops before anything is posted.
    if (framework::GlobalVarsCAManager()->BuildSFPZRequest(params, document, request) != 0) {
        framework::DebugLogError("[CAManager.BuildSFPZRequest]获取认证头失败");
        return {};
    }
    return request;
}

// Returns false so that a parsing step can report and leave in one statement. The user sees the
// same text for any element; its name goes to the log.
bool TYKYJPreviousTaxManager::MissingElement(std::string_view name) {
    FLastError->SetError(1, ParseFailedText);
    framework::DebugLogError(
        rtl::Format("TYKYJPreviousTaxManager.ParseResponseFile 报文：%s节点【%s】不存在。",
                    {std::string("J078"), std::string(name)}));
    return false;
}

bool TYKYJPreviousTaxManager::ParseResponse(const std::string& answer, IYKYJPreviousTaxItems& items,
                                            svclib::IProgressView& progress) {
    // Peels the answer layer by layer: the JSON member "data" holds Base64 of an XML document,
    // whose "ywbw" holds Base64 of an archive, whose ywbw.xml holds the rows. A layer that fails
    // sets FLastError and ends the work before the stored rows are touched.
    progress.SetPosition(rtl::RandomBelow(10));
    using TJson = nlohmann::json;
    const TJson json = rtl::ParseOutsideJson<TJson>(answer);
    // For a JSON value that is no object, `data` is just the end iterator and must not be
    // followed. The string test matters as well, since get<std::string>() throws on another type.
    const auto data = json.is_object() ? json.find("data") : json.end();
    if (!json.is_object() || data == json.end() || !data->is_string()) {
        return MissingElement("data");
    }
    const std::string document = Base64DecodeStr(data->get<std::string>());
    // Text that decodes to nothing is reported like a missing member.
    if (document.empty()) return MissingElement("data");
    progress.SetPosition(20);

    const pretax::TAnswerDocument read = pretax::ReadAnswerDocument(document);
    if (!read.Refused.empty()) {
        FLastError->SetError(1, read.Refused);
        framework::DebugLogError("TYKYJPreviousTaxManager.ParseResponseFile " + read.Refused);
        return false;
    }
    // Without "taxML" or "xzjgbz" no flag was read, and Success would be false for another reason
    // than a failed answer, so these are reported first. A missing "ywbw" waits until the flag has
    // been judged.
    if (!read.Missing.empty() && read.Missing != "ywbw") return MissingElement(read.Missing);
    if (!read.Success) {
        // The authority's own text is shown when the element exists, even if it is empty;
        // otherwise the general parse text stands in.
        const std::string message =
            read.HasErrMsg ? rtl::Format("解析数据失败：%s，请联系服务提供商。", {read.ErrMsg})
                           : std::string(ParseFailedText);
        FLastError->SetError(1, message);
        framework::DebugLogError(rtl::Format(
            "TYKYJPreviousTaxManager.ParseResponseFile 报文：%s节点【%s-%s】，提示：%s。",
            {std::string("J078"), std::string("xzjgbz"), read.Flag, message}));
        return false;
    }
    if (!read.Missing.empty()) return MissingElement(read.Missing);

    // The archive and what it holds are persons' data: they live in a private folder that goes
    // with this operation.
    const std::string archive = Base64DecodeStr(read.Ywbw);
    // The guard must stay in this scope until ReadBoundedFile below has read the unpacked file.
    const winapi::TRemoveGuard folder(winapi::NewTempFolder("ykyjPreDownload"));
    const fs::path archiveFile = folder.Path() / "ykyjPreDownloadYW.zip";
    WritePrivateFile(archiveFile, archive);
    progress.SetPosition(50);
    // A folder of its own keeps the unpacked files apart from the archive, so an entry of the same
    // name does not land on it.
    const fs::path unpacked = folder.Path() / "1";
    fs::create_directories(unpacked);
    fs::permissions(unpacked, fs::perms::owner_all);
    std::string list;
    // An empty archive fails here without a call to UnpackFile. On success `list` holds the
    // unpacked paths, one on a line.
    if (archive.empty() || !framework::GlobalVarsBaseFuncs()->UnpackFile(archiveFile.string(),
                                                                         unpacked.string(), list)) {
        FLastError->SetError(1, UnpackFailedText);
        framework::DebugLogError(std::string("TYKYJPreviousTaxManager.ParseResponseFile ") +
                                 UnpackFailedText);
        return false;
    }
    fs::path ywbwFile;
    for (const std::string& line : rtl::Split(list, "\n")) {
        const std::string path = rtl::Trim(line);
        // Only the file name is compared, so the file may lie in a subfolder of the archive; the
        // first match is taken.
        if (!path.empty() && rtl::SameText(fs::path(path).filename().string(), "ywbw.xml")) {
            ywbwFile = path;
            break;
        }
    }
    if (ywbwFile.empty()) {
        FLastError->SetError(1, NoYwbwFileText);
        framework::DebugLogError(
            "TYKYJPreviousTaxManager.ParseResponseFile 压缩包中无ywbw.xml文件。");
        return false;
    }
    const std::optional<std::string> ywbw = ReadBoundedFile(ywbwFile);
    // No value means the file is above MaxDocumentBytes; a file that cannot be read throws
    // instead.
    if (!ywbw) {
        FLastError->SetError(1, pretax::TooLargeText);
        framework::DebugLogError(std::string("TYKYJPreviousTaxManager.ParseResponseFile ") +
                                 pretax::TooLargeText);
        return false;
    }
    return ReadRows(*ywbw, items, progress);
}

bool TYKYJPreviousTaxManager::ReadRows(std::string_view ywbw, IYKYJPreviousTaxItems& items,
                                       svclib::IProgressView& progress) {
    // The document's faults are sorted out before the database is asked. The rest matches the rows
    // to known persons, sets their change flags and saves them.
    const pretax::TRowsDocument read = pretax::ReadRowsDocument(ywbw);
    if (!read.Refused.empty()) {
        FLastError->SetError(1, read.Refused);
        framework::DebugLogError("TYKYJPreviousTaxManager.ParseResponseFile " + read.Refused);
        return false;
    }
    if (read.NoTaxML) {
        FLastError->SetError(1, BadYwbwText);
        framework::DebugLogError(
            std::string(
                "TYKYJPreviousTaxManager.ParseResponseFile ywbw.xml中缺少taxML节点，提示：") +
            BadYwbwText);
        return false;
    }
    if (read.NoList) return MissingElement("wqsbsjLb");
    // Leaves by exception, up to the guard in Download, and not by false like the checks above.
    // One bad row thus stops the whole answer before anything is saved.
    if (!read.BadRow.empty()) throw rtl::Exception("往月累计数据" + read.BadRow);
    progress.SetPosition(60);

    rtl::Ref<IYKYJPreviousTaxItems> stored;
    // The stored rows must be read before SaveObjects deletes them, as they carry the change
    // flags. Going on without them would mark each downloaded row as changed.
    if (LoadData(stored, nullptr) != 0) return false;
    progress.SetPosition(70);

    const int32_t agent = PreTaxAgent();
    const std::string month = PreTaxMonth();
    auto persons = payeecore::TaxNsrManager();
    if (!persons) throw rtl::Exception("创建纳税人管理接口失败！");
    auto all = persons->GetAllNsrItems();
    auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();
    if (!zzlx) throw rtl::Exception("创建证照类型字典接口失败！");

    items.Clear();
    const int32_t p0 = progress.GetPosition();
    const int32_t max = progress.GetMax();
    const size_t n = read.Rows.size();
    for (size_t j = 0; j < n; ++j) {
        // Spreads the rows over the rest of the bar: with p0 = 70, max = 100 and 4 rows, row j = 2
        // gives 70 + 30 * 2 / 4 = 85. The loop does not run for n = 0, so there is no division by
        // zero.
        progress.SetPosition(
            p0 + static_cast<int32_t>(static_cast<int64_t>(max - p0) * static_cast<int64_t>(j) /
                                      static_cast<int64_t>(n)));
        framework::ProcessMessages();
        const pretax::TAnswerRow& row = read.Rows[j];
        // The authority's document type is translated into the program's own code, and the person
        // is then found by that code and the document number. A row without a code or a person is
        // skipped, so `items` may be shorter than the answer.
        const std::string code = zzlx->GetCodeByNewCode(row.Sfzjlxdm);
        const int32_t index = all && !code.empty() ? all->IndexOfZZLXZZHM(code, row.Sfzjhm) : -1;
        if (index < 0) continue;
        auto item = rtl::MakeRef<TYKYJPreviousTaxItem>();
        item->SetKJYWRID(agent);
        item->SetSDYF(month);
        item->SetNsrItem(all->GetNsrItem(index));
        item->FSDXM = row.SdxmDm;
        // Walks row.Amounts in step with the table, as the macro below makes one assignment for
        // each amount in the order the texts were read. A text that does not parse, "" included,
        // becomes zero.
        size_t a = 0;
#define ULV_PRETAX_READ_AMOUNT(Name, Element) \
    item->F##Name = rtl::Currency::TryParse(row.Amounts[a++]).value_or(rtl::Currency());
        ULV_YKYJ_PRETAX_AMOUNTS(ULV_PRETAX_READ_AMOUNT)
#undef ULV_PRETAX_READ_AMOUNT
        auto known = stored->GetItemByNsrIDSDXM(item->GetNSRID(), item->FSDXM);
        // GXBZ is a field of the record like the others, so it is copied before Equals runs; a
        // differing flag alone would otherwise look like a change.
        if (known) item->FGXBZ = known->GetGXBZ();
        // Stored SRE 100.00 with flag 0 and the same figures downloaded keep 0; a download of
        // 120.00 sets 1. A row not stored before gets 1 as well, because Equals is false for null.
        // A flag already at 1 stays 1 when the figures are unchanged.
        if (!item->Equals(known.Get())) item->FGXBZ = 1;
        items.Add(rtl::Query<rtl::IInterface>(item.Get()));
    }
    // Comes last, after all rows were matched. The caller's list stays filled even when the saving
    // fails.
    return SaveObjects(items, agent, month) == 0;
}

int32_t TYKYJPreviousTaxManager::SaveObjects(IYKYJPreviousTaxItems& items, int32_t kjywrid,
                                             const std::string& sdyf) {
    auto db = framework::GlobalVarsMainDB(PreTaxDBFailedText);
    // Deleting and inserting belong to one transaction: each early return below leaves before
    // Commit, so the month is not committed with part of its rows.
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) {
        FLastError->SetError(1, PreTaxDBFailedText);
        LogSQLFailure("SaveObjects", "失败", "BEGIN", transaction.Error());
        return -1;
    }
    auto command = db->NewCommand();
    if (!command) {
        FLastError->SetError(1, PreTaxDBFailedText);
        framework::DebugLogError("TYKYJPreviousTaxManager.SaveObject LCommand = nil。");
        return -1;
    }
    // Only the rows of this company and month go: the others stay for their own runs.
    const std::string remove = DeleteSQL();
    command->SetSQL(remove);
    command->SetParam(0, kjywrid);
    command->SetParam(1, sdyf);
    if (!command->Execute()) {
        FLastError->SetError(1, PreTaxDBFailedText);
        LogSQLFailure("SaveObjects", "失败", remove, command->GetLastError());
        return -1;
    }
    // The same command goes on to the inserts, so the two values of the delete are cleared first.
    // The insert text is set once here, and SaveObject only binds and executes.
    command->ClearParams();
    command->SetSQL(InsertSQL());
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        // An empty entry or a failed insert ends the whole save, not just its own row.
        if (SaveObject(items.GetPreviousTaxItem(i).Get(), *command) != 0) return -1;
    }
    if (!transaction.Commit()) {
        FLastError->SetError(1, PreTaxDBFailedText);
        LogSQLFailure("SaveObjects", "失败", "COMMIT", transaction.Error());
        return -1;
    }
    return 0;
}

int32_t TYKYJPreviousTaxManager::SaveObject(IYKYJPreviousTaxItem* item,
                                            dbgate::IDBCommand& command) {
    if (!item) return -1;
    command.ClearParams();
    // Runs through the marks of InsertSQL from 0: three keys here, then one value for each row of
    // the field table, up to 17.
    int32_t p = 0;
    command.SetParam(p++, item->GetKJYWRID());
    command.SetParam(p++, item->GetSDYF());
    command.SetParam(p++, item->GetNSRID());
#define ULV_PRETAX_BIND(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    command.SetParam(p++, PreTaxParam(item->Get##Name()));
    ULV_YKYJ_PRETAX_FIELDS(ULV_PRETAX_BIND)
#undef ULV_PRETAX_BIND
    if (!command.Execute()) {
        FLastError->SetError(1, PreTaxDBFailedText);
        LogSQLFailure("SaveObject", "异常", InsertSQL(), command.GetLastError());
        return -1;
    }
    return 0;
}

bool TYKYJPreviousTaxManager::HasCurrentDataDownloaded() {
    // With the error cleared, a false result with no error means there are no rows, and one with
    // an error means the question failed.
    FLastError->Clear();
    return framework::RunGuardedBool(
        FLastError.Get(), "TYKYJPreviousTaxManager.HasCurrentDataDownloaded", [&] {
            auto query = framework::GlobalVarsMainDB(PreTaxDBFailedText)->NewQuery();
            const std::string sql = ExistsSQL();
            query->SetSQL(sql);
            query->SetParam(0, PreTaxAgent());
            query->SetParam(1, PreTaxMonth());
            if (!query->Open()) {
                FLastError->SetError(1, PreTaxDBFailedText);
                LogSQLFailure("HasCurrentDataDownloaded", "异常", sql, query->GetLastError());
                return false;
            }
            // True as soon as one row is stored for the agent and month. A download in which no
            // row matched a known person therefore still reads as not downloaded.
            return !query->Eof();
        });
}

bool TYKYJPreviousTaxManager::RebuildSums(const TCacheKey& key) {
    auto query = framework::GlobalVarsMainDB(PreTaxDBFailedText)->NewQuery();
    const std::string sql = SumsSQL();
    query->SetSQL(sql);
    // Bound from the key and not from the globals, so the rows read are those the cache entry is
    // filed under.
    query->SetParam(0, key.first);
    query->SetParam(1, key.second);
    if (!query->Open()) {
        FLastError->SetError(1, PreTaxDBFailedText);
        LogSQLFailure("Summary", "异常", sql, query->GetLastError());
        return false;
    }
    auto dict = SDXMDict();
    // Collected locally and moved into FSums at the end, so an exception on the way leaves no
    // half-made sums in the cache.
    std::map<std::string, TSums> sums;
    TSums wage;
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        const std::string sdxm = record->Field(0)->AsString();
        const rtl::Currency sre = record->Field(1)->AsCurrency();
        const rtl::Currency mssr = record->Field(2)->AsCurrency();
        // The first row of an item creates its entry with the starting values of TSums; rows of
        // further persons are added to it.
        TSums& item = sums[sdxm];
        item.SRE += sre;
        item.MSSR += mssr;
        // The row counts a second time, towards the wage group. Two wage items with SRE 100 and 50
        // and a non-wage item with 30 keep their own sums, and the group gets 150.
        if (IsWageGroupItem(*dict, sdxm)) {
            wage.SRE += sre;
            wage.MSSR += mssr;
        }
    }
    // Set after the loop, so the group total replaces a sum that rows may have left under this
    // code. It is entered even when there are no rows, and that empty result is cached too.
    sums[dict->GetGZXJCode()] = wage;
    FSums[key] = std::move(sums);
    return true;
}

bool TYKYJPreviousTaxManager::Summary(std::string_view sdxm, std::string_view field,
                                      rtl::Currency& value) {
    // Zeroed first, so the value is defined when the result is false.
    value = rtl::Currency();
    return framework::RunGuardedBool(FLastError.Get(), "TYKYJPreviousTaxManager.Summary", [&] {
        const TCacheKey key{PreTaxAgent(), PreTaxMonth()};
        // The table is read only when this agent and month have no entry yet; a failed read stores
        // none, so the next call tries again.
        if (FSums.find(key) == FSums.end() && !RebuildSums(key)) return false;
        const auto& sums = FSums[key];
        const auto item = sums.find(std::string(sdxm));
        // An item without rows is a success with the value zero, which sets it apart from a failed
        // read. The field name is not looked at in this case.
        if (item == sums.end()) return true;
        // Field names are compared exactly, and just these two have sums; another name throws
        // inside the guard.
        if (field == "SRE") {
            value = item->second.SRE;
        } else if (field == "MSSR") {
            value = item->second.MSSR;
        } else {
            throw rtl::Exception(rtl::Format("往月累计数据没有汇总字段%s。", {std::string(field)}));
        }
        return true;
    });
}

// --- the accessor and the registration

rtl::Ref<IYKYJPreviousTaxManager> GetYKYJPreviousTaxManager() {
    return framework::AccessService<IYKYJPreviousTaxManager, framework::TAccessorKind::Plain>(
        "创建预扣预缴往月累计数据下载管理接口失败！");
}

namespace {

// Provides TYKYJPreviousTaxManager_Class, which the registration below passes on, so it has to
// stand before it.
ULV_SERVICE_CLASS(TYKYJPreviousTaxManager);

void RegisterPreviousTaxManager() {
    framework::RegisterServiceClass(IYKYJPreviousTaxManager::IID, &TYKYJPreviousTaxManager_Class);
}

void UnRegisterPreviousTaxManager() {
    framework::UnRegisterServiceClass(IYKYJPreviousTaxManager::IID);
}

// An object at namespace scope, built during static initialisation. It receives both functions, so
// registering and unregistering stay paired under the same IID.
const framework::TUnitRegistration PreTaxRegistration(RegisterPreviousTaxManager,
                                                UnRegisterPreviousTaxManager);

}  // namespace

}  // namespace withholdcore
