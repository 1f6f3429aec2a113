#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"

// The tax authority's register of natural persons and its exchanges about them:
//
//   J063 registration: {"yblsh","djxh","rzfs","data": Base64 of {"jywysbh": ..,"data": Base64 of
//        a zip holding "TaxMLBw_GSGL_SB_00380.xml"},"cafile"}; answered "SUCCESS". The persons
//        of the document (rydjxx: sfzjlxDm, sfzjhm, zwxm, ywxm, gjdqDm) are kept per "yblsh".
//        A request a test marked refused is answered with its failure code and text instead.
//   J064 feedback {"yblsh"}: "data" = Base64 of <taxML><ywbw>Base64 of a zip holding the result
//        document</ywbw></taxML>; the result lists every person of the submission as registered
//        (djjg 1, jdjg "00", its numbers and "sfyzzt") unless a test set another row for it.
//        A submission marked pending answers "10042", one marked refused "10043"; an unknown
//        "yblsh" "10043" too.
//   J057 lookup {"yblsh","djxh","xm","zjzlDm","zjhm","nsrsbh"}: "data" = the registered persons
//        matching the registration number, the taxpayer number, or the certificate and name.
//   J075 verification {"yblsh","data":[{"xh","mxlb":[{"djxh"}]}]}: "data" = one element per
//        batch with "fkmx" = Base64 of <taxML><zrrxxBatchResponses><zrrxx>...</zrrxx>...
//   J055 image upload {"zjlxdm","zjhm","xm","filename","gldh","kjywrdjxh","content"}: kept.
namespace taxsim {

// A person the tax authority knows (certificate type as the authority codes it).
struct TRegisteredPerson {
    std::string Sfzjlxdm, Sfzjhm, Xm, GjDm;
    std::string Zrrdjxh, Zrrdah, Nsrsbh;
    // The identity-verification result: "1" verified, "0"/"9" not yet, else failed.
    std::string Sfyzzt = "0";
};

// One person's row of a registration result, as the result document carries it.
struct TFeedbackRow {
    std::string SfzjlxDm, Sfzjhm, Zrrdjxh, Zrrdah, Nsrsbh, Djjg, Djsbyy, Jdjg, Jdsbyy, Sfyzzt;
};

// One registration as received.
struct TReceivedSubmission {
    std::string Yblsh;
    std::string Envelope;  // the decoded {"jywysbh","data"} text
    std::string Jywysbh;
    std::string ArchiveName;  // the file name inside the archive
    std::string Document;     // the registration document
    std::vector<TRegisteredPerson> Persons;
};

// One upload of J055 (the content's size instead of the content).
struct TUpload {
    std::string Zjlxdm, Zjhm, Xm, FileName, Gldh, Kjywrdjxh;
    size_t ContentBytes = 0;
};

class TPersonSubmission {
public:
    static constexpr const char* RefusedCode = "10043";
    static constexpr const char* RefusedText = "该批次人员信息报送已被税务机关拒绝受理。";
    // The feedback of a batch that never arrived: refused too (the persons may be sent again),
    // but saying why.
    static constexpr const char* NotReceivedText = "税务机关未收到该批次人员信息，请重新报送。";

    explicit TPersonSubmission(TJsonProtocol& json) : FJson(json) {}

    // Serves J063, J064, J057, J075 and J055 on `server` at "/dudi/service/<action>".
    void Attach(TTaxServer& server);

    void AddPerson(TRegisteredPerson person);
    // The next `polls` feedback requests of the submission answer "10042".
    void SetPending(const std::string& yblsh, int polls);
    // The feedback of the submission answers "10043".
    void SetRefused(const std::string& yblsh);
    // The `request`-th J063 request received (from 1) is refused with `code` and `text`, as the
    // authority turns away a registration it does not accept; nothing of it is kept.
    void RefuseSubmission(int request, std::string code, std::string text);
    // The result row of the person with this certificate number replaces the registered one.
    void SetResultRow(TFeedbackRow row);

    std::vector<TReceivedSubmission> Submissions() const;
    std::vector<TUpload> Uploads() const;
    // The batches of every J075 request: per request, the "djxh" of each batch.
    std::vector<std::vector<std::vector<std::string>>> VerifyBatches() const;

    // The pieces of a feedback answer, for tests that queue their own: a result document of
    // rows, and the JSON answer carrying such a document (Base64 of the envelope with the
    // Base64 zip of `resultDocument`).
    static std::string ResultDocument(const std::string& bsjg, const std::string& sbyy,
                                      const std::vector<TFeedbackRow>& rows, bool withList = true);
    // `entryName` names the document inside the archive.
    TAnswer FeedbackAnswer(const std::string& resultDocument,
                           const std::string& entryName = "result.xml") const;
    // An identity result document with the persons' rows.
    static std::string IdentityDocument(const std::vector<TRegisteredPerson>& persons);

private:
    TAnswer Serve(const TRequest& request);
    TAnswer ServeSubmission(const TJsonRequest& request);
    TAnswer ServeFeedback(const TJsonRequest& request);
    TAnswer ServeLookup(const TJsonRequest& request);
    TAnswer ServeVerify(const TJsonRequest& request);
    TAnswer ServeUpload(const TJsonRequest& request);
    TAnswer WithData(const std::string& dataJson) const;

    TJsonProtocol& FJson;
    mutable std::mutex FLock;
    std::vector<TRegisteredPerson> FPersons;
    std::vector<TReceivedSubmission> FSubmissions;
    std::map<std::string, int> FPending;
    std::map<std::string, bool> FRefused;
    std::map<std::string, TFeedbackRow> FResultRows;
    std::vector<TUpload> FUploads;
    std::vector<std::vector<std::vector<std::string>>> FBatches;
    int FNextNumber = 1;
    int FSubmissionRequests = 0;
    std::map<int, std::pair<std::string, std::string>> FRefusedRequests;
};

}  // namespace taxsim
