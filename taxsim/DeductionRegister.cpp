/*
 * Keeps submitted deduction records in memory and moves them from report to verdict to download.
 * Serve decodes the envelope and passes the inner document to one handler per action. A report
 * stores a record together with the pending count and refusal text set for that person beforehand,
 * so those setters must run before the report arrives. Feedback then uses up the pending count and
 * settles the record's State, which decides whether a download returns it. Collected records skip
 * that path and sit in a list of their own. One mutex guards the shared state, since tests and
 * server handlers both touch it.
 */
#include "taxsim/DeductionRegister.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

#include "svclib/BaseFuncs.h"

namespace taxsim {

namespace {

using TJson = nlohmann::json;

constexpr const char* BadRequestText = "请求报文格式不正确。";

// Turns a decoding failure into an empty string, which Serve then answers as a malformed request.
std::string Base64Decoded(const std::string& text) {
    try {
        svclib::TBaseFuncs funcs;
        return funcs.Base64Decode(text);
    } catch (const std::exception&) {
        return {};
    }
}

// Yields an empty string when `object` is no object, lacks the member or holds another type there,
// so a number such as 2024 counts as missing. The contains test must come first, because
// operator[] on a const object requires the key to exist.
std::string Str(const TJson& object, const char* name) {
    if (!object.is_object() || !object.contains(name) || !object[name].is_string()) return {};
    return object[name].get<std::string>();
}

TJson Parsed(const std::string& text, const char* fallback) {
    // With exceptions switched off, bad text gives a discarded value, which is replaced by the
    // fallback. This matters for collected records, whose JSON texts come straight from the
    // caller.
    TJson parsed = TJson::parse(text, nullptr, false);
    return parsed.is_discarded() ? TJson::parse(fallback) : parsed;
}

// The stored texts are parsed again so that they go out as nested JSON and not as quoted strings.
TJson RecordJson(const TDeductionRecord& r) {
    return {{"kind", r.Kind},
            {"zzlx", r.Zzlx},
            {"zzhm", r.Zzhm},
            {"xm", r.Xm},
            {"record", Parsed(r.Record, "{}")},
            {"rows", Parsed(r.Rows, "[]")},
            {"s", Parsed(r.Subs, "[]")}};
}

}  // namespace

void TDeductionRegister::Attach(TTaxServer& server) {
    for (const char* action : {ReportAction, FeedbackAction, DownloadAction}) {
        FJson.Attach(server, action, std::string("/dudi/service/") + action);
        // Feedback is registered as a change because asking for it uses up a pending poll and can
        // settle the record's State.
        server.Handle(TRouteKey::ByAction(action),
                      [this](const TRequest& request) { return Serve(request); },
                      std::string_view(action) == DownloadAction ? TEffect::Reads : TEffect::Changes);
    }
}

// The count is copied into a record when its report arrives, so a record already stored keeps the
// count it has.
void TDeductionRegister::SetPending(const std::string& zzhm, int polls) {
    std::lock_guard<std::mutex> lock(FLock);
    FPending[zzhm] = polls;
}

void TDeductionRegister::SetRefused(const std::string& zzhm, const std::string& text) {
    std::lock_guard<std::mutex> lock(FLock);
    FRefused[zzhm] = text;
}

void TDeductionRegister::AddCollected(TDeductionRecord record) {
    std::lock_guard<std::mutex> lock(FLock);
    // Overrides whatever State the caller filled in, so Records shows collected entries as
    // accepted.
    record.State = "2";
    FCollected.push_back(std::move(record));
}

void TDeductionRegister::ClearCollected() {
    std::lock_guard<std::mutex> lock(FLock);
    FCollected.clear();
}

std::vector<TDeductionRecord> TDeductionRegister::Records() const {
    std::lock_guard<std::mutex> lock(FLock);
    std::vector<TDeductionRecord> all;
    // The lookup cannot fail: ServeReport adds a key to FOrder and its record to FRecords under
    // the same lock.
    for (const TKey& key : FOrder) all.push_back(FRecords.at(key));
    all.insert(all.end(), FCollected.begin(), FCollected.end());
    return all;
}

int TDeductionRegister::Reports() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FReports;
}

TAnswer TDeductionRegister::WithData(const std::string& dataJson) const {
    TJsonAnswer answer;
    answer.Extra = dataJson;
    return FJson.BuildAnswer(answer);
}

TAnswer TDeductionRegister::Serve(const TRequest& request) {
    const TJsonRequest received = TJsonRequest::Of(request);
    const std::string djxh = received.Member("djxh");
    const std::string document = Base64Decoded(received.Member("data"));
    if (djxh.empty() || document.empty())
        return FJson.BuildAnswer(TJsonAnswer::Failure("10001", BadRequestText));
    // Attach routes three actions here, so what is neither a report nor a feedback is a download.
    if (request.Action == ReportAction) return ServeReport(djxh, document);
    if (request.Action == FeedbackAction) return ServeFeedback(djxh, document);
    return ServeDownload(djxh, document);
}

TAnswer TDeductionRegister::ServeReport(const std::string& djxh, const std::string& document) {
    const TJson doc = TJson::parse(document, nullptr, false);
    if (!doc.is_object() || !doc.contains("records") || !doc["records"].is_array() ||
        Str(doc, "nd").empty() || Str(doc, "kind").empty())
        return FJson.BuildAnswer(TJsonAnswer::Failure("10001", BadRequestText));
    std::lock_guard<std::mutex> lock(FLock);
    // Counted after the document's shape is checked, so a malformed report leaves the number
    // unchanged, while one with an empty "records" array raises it.
    ++FReports;
    for (const TJson& r : doc["records"]) {
        TDeductionRecord record;
        record.Djxh = djxh;
        record.Kind = Str(doc, "kind");
        record.Nd = Str(doc, "nd");
        record.Zzlx = Str(r, "zzlx");
        record.Zzhm = Str(r, "zzhm");
        record.Xm = Str(r, "xm");
        // An entry without a certificate number is skipped without an error; the rest of the
        // report is still stored. Entries that are no objects end here too, as Str gives them an
        // empty number.
        if (record.Zzhm.empty()) continue;
        record.Record = r.contains("record") ? r["record"].dump() : "{}";
        record.Rows = r.contains("rows") ? r["rows"].dump() : "[]";
        record.Subs = r.contains("s") ? r["s"].dump() : "[]";
        if (auto it = FPending.find(record.Zzhm); it != FPending.end()) record.Pending = it->second;
        // The verdict is given with the feedback; until then the record awaits it.
        if (auto it = FRefused.find(record.Zzhm); it != FRefused.end()) record.Feedback = it->second;
        // Built before the record is moved from below, because the key copies its fields.
        const TKey key{djxh, record.Kind, record.Nd, record.Zzlx, record.Zzhm};
        // A repeated report replaces the record and starts it again at State "1", but keeps its
        // first place in the order, so FOrder holds no key twice.
        if (!FRecords.count(key)) FOrder.push_back(key);
        FRecords[key] = std::move(record);
    }
    return FJson.BuildAnswer(TJsonAnswer{});
}

TAnswer TDeductionRegister::ServeFeedback(const std::string& djxh, const std::string& document) {
    const TJson doc = TJson::parse(document, nullptr, false);
    if (!doc.is_object() || !doc.contains("persons") || !doc["persons"].is_array())
        return FJson.BuildAnswer(TJsonAnswer::Failure("10001", BadRequestText));
    TJson data = TJson::array();
    std::lock_guard<std::mutex> lock(FLock);
    for (const TJson& p : doc["persons"]) {
        const TKey key{djxh, Str(doc, "kind"), Str(doc, "nd"), Str(p, "zzlx"), Str(p, "zzhm")};
        TJson row = {{"zzlx", Str(p, "zzlx")}, {"zzhm", Str(p, "zzhm")}};
        auto it = FRecords.find(key);
        if (it == FRecords.end()) {
            row["zt"] = "3";
            row["fkxx"] = UnknownText;
        } else if (it->second.Pending > 0) {
            --it->second.Pending;
            row["zt"] = "1";
            row["fkxx"] = "";
        } else if (!it->second.Feedback.empty()) {
            row["zt"] = "3";
            row["fkxx"] = it->second.Feedback;
        } else {
            it->second.State = "2";
            row["zt"] = "2";
            row["fkxx"] = AcceptedText;
        }
        // Marks a refused record so that downloads leave it out. The iterator test is needed
        // because an unknown person also has "3" but no record to mark.
        if (it != FRecords.end() && row["zt"] == "3") it->second.State = "3";
        data.push_back(std::move(row));
    }
    return WithData(TJson{{"data", data}}.dump());
}

TAnswer TDeductionRegister::ServeDownload(const std::string& djxh, const std::string& document) {
    const TJson doc = TJson::parse(document, nullptr, false);
    // Str also copes with a document that failed to parse, so this one check covers bad JSON and a
    // missing year.
    const std::string nd = Str(doc, "nd");
    if (nd.empty()) return FJson.BuildAnswer(TJsonAnswer::Failure("10001", BadRequestText));
    TJson data = TJson::array();
    std::lock_guard<std::mutex> lock(FLock);
    for (const TKey& key : FOrder) {
        const TDeductionRecord& r = FRecords.at(key);
        // A reported record shows up here once a feedback request has accepted it; reporting alone
        // is not enough.
        if (r.Djxh == djxh && r.Nd == nd && r.State == "2") data.push_back(RecordJson(r));
    }
    for (const TDeductionRecord& r : FCollected)
        if (r.Djxh == djxh && r.Nd == nd) data.push_back(RecordJson(r));
    return WithData(TJson{{"data", data}}.dump());
}

}  // namespace taxsim
