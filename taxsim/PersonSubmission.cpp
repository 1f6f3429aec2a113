/*
 * Plays the authority's side of registering persons in two steps. ServeSubmission unpacks a nested
 * payload and stores its persons in FSubmissions; ServeFeedback later finds them by serial, adds
 * the unknown ones to FPersons and returns a packed result document. ServeLookup and ServeVerify
 * search the same FPersons, so a submitted person who was not known before becomes visible to them
 * once a feedback request has got past refusal and pending. Serve dispatches by action, and the
 * handlers share their state with the test's setters under FLock.
 */
#include "taxsim/PersonSubmission.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <exception>
#include <utility>

#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "taxsim/FileProtocol.h"

namespace taxsim {

namespace {

using TJson = nlohmann::json;

// Serve tests for the first four and treats what remains as J055, so an action added here without
// a branch there would be handled as an upload.
constexpr const char* PersonActions[] = {"J063", "J064", "J057", "J075", "J055"};

// The text is escaped but the name is written as it stands, so it must be a valid element name.
std::string XmlElement(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + rtl::XmlEscape(text) + "</" + name + ">";
}

std::string Base64(const std::string& bytes) {
    svclib::TBaseFuncs funcs;
    return funcs.Base64Encode(bytes);
}

// Text that the decoder rejects with an exception becomes empty. Callers rely on this: a
// submission then fails its envelope check, and an upload is recorded with size 0.
std::string FromBase64(const std::string& text) {
    try {
        svclib::TBaseFuncs funcs;
        return funcs.Base64Decode(text);
    } catch (const std::exception&) {
        return {};
    }
}

// A missing child is a null node in pugixml and reads as an empty string, so absent and blank
// elements look the same to callers.
std::string TrimmedChild(const pugi::xml_node& node, const char* name) {
    return rtl::Trim(node.child(name).child_value());
}

// The names on the wire differ from the fields: "djxh" carries Zrrdjxh and "zjhm" carries Sfzjhm.
// The type goes out as "sfzjlxdm", though ServeLookup reads it from "zjzlDm".
TJson PersonJson(const TRegisteredPerson& p) {
    return {{"nsrsbh", p.Nsrsbh}, {"xm", p.Xm},     {"zrrdah", p.Zrrdah}, {"sfzjlxdm", p.Sfzjlxdm},
            {"zjhm", p.Sfzjhm},   {"gjDm", p.GjDm}, {"djxh", p.Zrrdjxh},  {"sfyzzt", p.Sfyzzt}};
}

}  // namespace

void TPersonSubmission::Attach(TTaxServer& server) {
    for (const char* action : PersonActions) {
        FJson.Attach(server, action, std::string("/dudi/service/") + action);
        // Lookups and verification results read; the rest registers or keeps.
        const std::string_view name(action);
        // The string_view makes == compare the text and not two pointers. J064 counts as a change
        // because a feedback request can add persons and lowers the pending count.
        server.Handle(TRouteKey::ByAction(action),
                      [this](const TRequest& request) { return Serve(request); },
                      name == "J057" || name == "J075" ? TEffect::Reads : TEffect::Changes);
    }
}

// Duplicates are not merged. If two entries share Sfzjlxdm and Sfzjhm, ServeFeedback uses the
// later one, while ServeLookup can return both.
void TPersonSubmission::AddPerson(TRegisteredPerson person) {
    std::lock_guard<std::mutex> lock(FLock);
    FPersons.push_back(std::move(person));
}

// The count is used up by ServeFeedback: with 2, two feedback requests are answered pending and
// the third gets the result. Zero or less means no waiting.
void TPersonSubmission::SetPending(const std::string& yblsh, int polls) {
    std::lock_guard<std::mutex> lock(FLock);
    FPending[yblsh] = polls;
}

// The number is compared with FSubmissionRequests after its increment. That counter also advances
// for refused and malformed submissions, so they have to be counted in.
void TPersonSubmission::RefuseSubmission(int request, std::string code, std::string text) {
    std::lock_guard<std::mutex> lock(FLock);
    FRefusedRequests[request] = {std::move(code), std::move(text)};
}

// Takes precedence over a pending count for the same serial, which stays untouched while the
// refusal stands.
void TPersonSubmission::SetRefused(const std::string& yblsh) {
    std::lock_guard<std::mutex> lock(FLock);
    FRefused[yblsh] = true;
}

void TPersonSubmission::SetResultRow(TFeedbackRow row) {
    std::lock_guard<std::mutex> lock(FLock);
    // Rows are kept by Sfzjhm alone, so a row applies whatever the Sfzjlxdm of the submitted
    // person, and a second row for the same number replaces the first.
    const std::string key = row.Sfzjhm;
    FResultRows[key] = std::move(row);
}

// Gives a copy made under the lock, because a reference into the vector would not survive its
// growth while requests are being served.
std::vector<TReceivedSubmission> TPersonSubmission::Submissions() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FSubmissions;
}

std::vector<TUpload> TPersonSubmission::Uploads() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FUploads;
}

std::vector<std::vector<std::vector<std::string>>> TPersonSubmission::VerifyBatches() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FBatches;
}

// Without withList the <cjxxfkLb> element is left out altogether; with it and no rows, an empty
// element is written.
std::string TPersonSubmission::ResultDocument(const std::string& bsjg, const std::string& sbyy,
                                              const std::vector<TFeedbackRow>& rows,
                                              bool withList) {
    std::string body = XmlElement("bsjg", bsjg) + XmlElement("sbyy", sbyy);
    if (withList) {
        body += "<cjxxfkLb>";
        for (const TFeedbackRow& r : rows) {
            body += "<cjxxfk>" + XmlElement("sfzjlxDm", r.SfzjlxDm) +
                    XmlElement("sfzjhm", r.Sfzjhm) + XmlElement("zrrdjxh", r.Zrrdjxh) +
                    XmlElement("zrrdah", r.Zrrdah) + XmlElement("nsrsbh", r.Nsrsbh) +
                    XmlElement("djjg", r.Djjg) + XmlElement("djsbyy", r.Djsbyy) +
                    XmlElement("jdjg", r.Jdjg) + XmlElement("jdsbyy", r.Jdsbyy) +
                    XmlElement("sfyzzt", r.Sfyzzt) + "</cjxxfk>";
        }
        body += "</cjxxfkLb>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<taxML>" + body + "</taxML>";
}

// The text must be a JSON object that already holds the "data" member, since BuildAnswer merges
// the members of an object and drops anything else.
TAnswer TPersonSubmission::WithData(const std::string& dataJson) const {
    TJsonAnswer answer;
    answer.Extra = dataJson;
    return FJson.BuildAnswer(answer);
}

// Packs in layers: the document is zipped under entryName, the archive goes as Base64 into <ywbw>,
// and that envelope is encoded as Base64 again for "data". A reader has to undo them in the
// reverse order.
TAnswer TPersonSubmission::FeedbackAnswer(const std::string& resultDocument,
                                          const std::string& entryName) const {
    const std::string envelope = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<taxML><ywbw>" +
                                 Base64(ZipFiles({{entryName, resultDocument}})) +
                                 "</ywbw></taxML>";
    return WithData(TJson{{"data", Base64(envelope)}}.dump());
}

std::string TPersonSubmission::IdentityDocument(const std::vector<TRegisteredPerson>& persons) {
    std::string rows;
    for (const TRegisteredPerson& p : persons) {
        rows += "<zrrxx>" + XmlElement("sfzjlxdm", p.Sfzjlxdm) + XmlElement("sfzjhm", p.Sfzjhm) +
                XmlElement("djxh", p.Zrrdjxh) + XmlElement("zrrdah", p.Zrrdah) +
                XmlElement("nsrsbh", p.Nsrsbh) + XmlElement("sfyzzt", p.Sfyzzt) + "</zrrxx>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<taxML><zrrxxBatchResponses>" + rows +
           "</zrrxxBatchResponses></taxML>";
}

TAnswer TPersonSubmission::Serve(const TRequest& request) {
    TJsonRequest received = TJsonRequest::Of(request);
    // TJsonRequest::Of leaves the serial empty, and ServeSubmission and ServeFeedback need it to
    // pair a submission with its feedback.
    received.Serial = received.Member("yblsh");
    if (request.Action == "J063") return ServeSubmission(received);
    if (request.Action == "J064") return ServeFeedback(received);
    if (request.Action == "J057") return ServeLookup(received);
    if (request.Action == "J075") return ServeVerify(received);
    return ServeUpload(received);
}

// Unpacks "data" from Base64 to a JSON envelope, whose own "data" is a Base64 archive holding one
// XML file. The submission is stored at the very end, so one that fails a check leaves nothing for
// ServeFeedback to find.
TAnswer TPersonSubmission::ServeSubmission(const TJsonRequest& request) {
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Counted before the content is looked at. The lock has its own scope because the mutex is
        // taken again at the end, and decoding in between runs without it.
        const auto refused = FRefusedRequests.find(++FSubmissionRequests);
        if (refused != FRefusedRequests.end())
            return FJson.BuildAnswer(
                TJsonAnswer::Failure(refused->second.first, refused->second.second));
    }
    TReceivedSubmission submission;
    submission.Yblsh = request.Serial;
    submission.Envelope = FromBase64(request.Member("data"));
    const TJson envelope = TJson::parse(submission.Envelope, nullptr, false);
    if (!envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_string()) {
        return FJson.BuildAnswer(TJsonAnswer::Failure("10001", "请求报文格式不正确。"));
    }
    submission.Jywysbh = envelope.value("jywysbh", "");
    TFiles files;
    try {
        files = UnzipFiles(FromBase64(envelope["data"].get<std::string>()));
    } catch (const std::exception&) {
        // A broken archive is treated like an empty one, so the size check below refuses both, as
        // it does an archive with several files.
        files.clear();
    }
    if (files.size() != 1) {
        return FJson.BuildAnswer(TJsonAnswer::Failure("10001", "请求报文压缩包不正确。"));
    }
    submission.ArchiveName = files.front().first;
    submission.Document = files.front().second;
    pugi::xml_document doc;
    // The mask keeps the document type declaration out of the parsed tree. load_buffer works on
    // its own copy, so Document stays as received.
    if (!doc.load_buffer(submission.Document.data(), submission.Document.size(),
                         pugi::parse_default & ~pugi::parse_doctype)) {
        return FJson.BuildAnswer(TJsonAnswer::Failure("10001", "报送报文不是XML。"));
    }
    // Missing elements give null nodes and an empty loop: well-formed XML without any "rydjxx" is
    // accepted as a submission with no persons.
    for (const pugi::xml_node& p : doc.child("taxML").child("rydjxxLb").children("rydjxx")) {
        TRegisteredPerson person;
        person.Sfzjlxdm = TrimmedChild(p, "sfzjlxDm");
        person.Sfzjhm = TrimmedChild(p, "sfzjhm");
        // A ywxm with text wins over zwxm. If ywxm is just blanks, trimming empties it and zwxm is
        // used.
        person.Xm =
            TrimmedChild(p, "ywxm").empty() ? TrimmedChild(p, "zwxm") : TrimmedChild(p, "ywxm");
        person.GjDm = TrimmedChild(p, "gjdqDm");
        submission.Persons.push_back(std::move(person));
    }
    std::lock_guard<std::mutex> lock(FLock);
    FSubmissions.push_back(std::move(submission));
    return FJson.BuildAnswer(TJsonAnswer{});
}

// Checks in a fixed order: unknown serial or refusal, then pending, then the result. New persons
// are numbered in the last stage, so polling early does not use up numbers.
TAnswer TPersonSubmission::ServeFeedback(const TJsonRequest& request) {
    std::vector<TFeedbackRow> rows;
    {
        std::lock_guard<std::mutex> lock(FLock);
        const TReceivedSubmission* found = nullptr;
        for (const TReceivedSubmission& s : FSubmissions) {
            // The loop does not stop at a match, so the latest submission with a repeated serial
            // is the one answered.
            if (s.Yblsh == request.Serial) found = &s;
        }
        if (!found || FRefused[request.Serial]) {
            // The type stays "SUCCESS" here; the client recognises the refusal by the code.
            TJsonAnswer refused;
            refused.Code = RefusedCode;
            refused.Message = found ? RefusedText : NotReceivedText;
            return FJson.BuildAnswer(refused);
        }
        if (FPending[request.Serial] > 0) {
            --FPending[request.Serial];
            TJsonAnswer pending;
            pending.Code = TJsonProtocol::PendingCode;
            pending.Message = TJsonProtocol::PendingText;
            return FJson.BuildAnswer(pending);
        }
        for (const TRegisteredPerson& submitted : found->Persons) {
            TRegisteredPerson* known = nullptr;
            for (TRegisteredPerson& p : FPersons) {
                if (p.Sfzjlxdm == submitted.Sfzjlxdm && p.Sfzjhm == submitted.Sfzjhm) known = &p;
            }
            if (!known) {
                // A new person: the authority numbers it.
                TRegisteredPerson added = submitted;
                // Pads to ten digits, so 7 gives "10100000000007" and "32010000000007". The text
                // must not exceed ten characters, because the unsigned subtraction would wrap
                // around.
                const std::string n = std::to_string(FNextNumber++);
                added.Zrrdjxh = "1010" + std::string(10 - n.size(), '0') + n;
                added.Zrrdah = "3201" + std::string(10 - n.size(), '0') + n;
                added.Nsrsbh = "9" + submitted.Sfzjhm;
                FPersons.push_back(std::move(added));
                // The pointer is taken after push_back, which may move the vector's elements.
                // Adding the person at once also means that a repeat in the same submission, or a
                // later poll, finds it and gets the same numbers.
                known = &FPersons.back();
            }
            const auto set = FResultRows.find(submitted.Sfzjhm);
            // A set row replaces the computed one as a whole, but the person has been added to
            // FPersons all the same.
            rows.push_back(set != FResultRows.end()
                               ? set->second
                               : TFeedbackRow{known->Sfzjlxdm, known->Sfzjhm, known->Zrrdjxh,
                                              known->Zrrdah, known->Nsrsbh, "1", "", "00", "",
                                              known->Sfyzzt});
        }
    }
    // The rows are copies, so the document is built and zipped after the lock is released.
    return FeedbackAnswer(ResultDocument("1", "", rows));
}

TAnswer TPersonSubmission::ServeLookup(const TJsonRequest& request) {
    const std::string djxh = request.Member("djxh");
    const std::string nsrsbh = request.Member("nsrsbh");
    const std::string xm = request.Member("xm");
    const std::string type = request.Member("zjzlDm");
    const std::string number = request.Member("zjhm");
    TJson data = TJson::array();
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (const TRegisteredPerson& p : FPersons) {
            // The first non-empty key decides alone: with djxh given, a differing nsrsbh or xm is
            // ignored. The last case needs type, number and xm to agree, and a request without any
            // key matches nobody.
            const bool match = !djxh.empty()     ? p.Zrrdjxh == djxh
                               : !nsrsbh.empty() ? p.Nsrsbh == nsrsbh
                                                 : !number.empty() && p.Sfzjlxdm == type &&
                                                       p.Sfzjhm == number && p.Xm == xm;
            if (match) data.push_back(PersonJson(p));
        }
    }
    if (data.empty()) {
        // Finding nobody is no failure: the type stays "SUCCESS", with an empty "data" array and
        // the explanation in the message.
        TJsonAnswer none;
        none.Message = "未查询到该纳税人的信息。";
        none.Extra = TJson{{"data", TJson::array()}}.dump();
        return FJson.BuildAnswer(none);
    }
    return WithData(TJson{{"data", std::move(data)}}.dump());
}

TAnswer TPersonSubmission::ServeVerify(const TJsonRequest& request) {
    const TJson body = TJson::parse(request.Raw.Body, nullptr, false);
    const TJson* batches = body.is_object() && body.contains("data") && body["data"].is_array()
                               ? &body["data"]
                               : nullptr;
    if (!batches) return FJson.BuildAnswer(TJsonAnswer::Failure("10001", "请求报文格式不正确。"));
    std::vector<std::vector<std::string>> seen;
    TJson data = TJson::array();
    std::lock_guard<std::mutex> lock(FLock);
    // Each batch adds one entry to the answer and one to the record, even if it is malformed, so
    // positions match those of the request.
    for (const TJson& batch : *batches) {
        std::vector<std::string> numbers;
        std::vector<TRegisteredPerson> found;
        if (batch.is_object() && batch.contains("mxlb") && batch["mxlb"].is_array()) {
            for (const TJson& row : batch["mxlb"]) {
                const std::string djxh = row.is_object() ? row.value("djxh", "") : "";
                // Recorded before the search, so VerifyBatches also shows empty and unknown
                // numbers.
                numbers.push_back(djxh);
                for (const TRegisteredPerson& p : FPersons) {
                    // The test for empty text keeps a row without a djxh from matching persons
                    // that have no Zrrdjxh yet.
                    if (!djxh.empty() && p.Zrrdjxh == djxh) found.push_back(p);
                }
            }
        }
        seen.push_back(std::move(numbers));
        // The batch's own "xh" is returned so the client can pair the answers. Unlike in
        // FeedbackAnswer, the document is encoded without being zipped.
        data.push_back({{"xh", batch.is_object() ? batch.value("xh", "") : ""},
                        {"fkmx", Base64(IdentityDocument(found))}});
    }
    FBatches.push_back(std::move(seen));
    return WithData(TJson{{"data", std::move(data)}}.dump());
}

TAnswer TPersonSubmission::ServeUpload(const TJsonRequest& request) {
    // The values are assigned by position, so their order must follow the members of TUpload. Of
    // the content, just the decoded size is kept.
    TUpload upload{request.Member("zjlxdm"),
                   request.Member("zjhm"),
                   request.Member("xm"),
                   request.Member("filename"),
                   request.Member("gldh"),
                   request.Member("kjywrdjxh"),
                   FromBase64(request.Member("content")).size()};
    std::lock_guard<std::mutex> lock(FLock);
    FUploads.push_back(std::move(upload));
    return FJson.BuildAnswer(TJsonAnswer{});
}

}  // namespace taxsim
