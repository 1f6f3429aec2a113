#pragma once

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"

// The tax authority's register of special additional deductions per company ("djxh"), person
// (certificate type and number), kind and year. Every request is the envelope of the other JSON
// exchanges ({"yblsh","djxh","rzfs","data": Base64 of the document,"cafile"}):
//
//   J131 report, document {"nd","kind","records":[{"zzlx","zzhm","xm","record":{..},
//        "rows":[..]}]}: each record is kept awaiting its feedback; answered "SUCCESS".
//   J132 feedback, document {"nd","kind","persons":[{"zzlx","zzhm"}]}: "data" = one element per
//        person asked {"zzlx","zzhm","zt","fkxx"}: "zt" "1" still pending, "2" accepted ("fkxx"
//        "报送成功"), "3" refused with the text a test set; an unknown person "3" too.
//   J133 download, document {"nd"}: "data" = the accepted records of the company and year and
//        those a test set as collected by the taxpayer, each {"kind","zzlx","zzhm","xm",
//        "record","rows"} as reported.
namespace taxsim {

struct TDeductionRecord {
    std::string Djxh, Kind, Nd, Zzlx, Zzhm, Xm;
    // The "record" object, the "rows" array and the record's sub-rows "s" as JSON texts.
    std::string Record = "{}", Rows = "[]", Subs = "[]";
    // "1" awaiting feedback, "2" accepted, "3" refused.
    std::string State = "1";
    std::string Feedback;
    int Pending = 0;
};

class TDeductionRegister {
public:
    static constexpr const char* ReportAction = "J131";
    static constexpr const char* FeedbackAction = "J132";
    static constexpr const char* DownloadAction = "J133";
    static constexpr const char* AcceptedText = "报送成功";
    static constexpr const char* UnknownText = "税务机关没有该人员的报送记录。";

    explicit TDeductionRegister(TJsonProtocol& json) : FJson(json) {}

    // Serves J131, J132 and J133 on `server` at "/dudi/service/<action>".
    void Attach(TTaxServer& server);

    // The next reports of the person (certificate number) answer their first `polls` feedback
    // requests pending.
    void SetPending(const std::string& zzhm, int polls);
    // The next reports of the person are refused with `text`.
    void SetRefused(const std::string& zzhm, const std::string& text);
    // A record the taxpayer handed in through another channel; it is downloaded, never fed back.
    void AddCollected(TDeductionRecord record);
    // Forgets the collected records.
    void ClearCollected();

    // What the register holds, reports first in the order received, then the collected ones.
    std::vector<TDeductionRecord> Records() const;
    // The number of report requests taken.
    int Reports() const;

private:
    using TKey = std::tuple<std::string, std::string, std::string, std::string, std::string>;
    TAnswer Serve(const TRequest& request);
    TAnswer ServeReport(const std::string& djxh, const std::string& document);
    TAnswer ServeFeedback(const std::string& djxh, const std::string& document);
    TAnswer ServeDownload(const std::string& djxh, const std::string& document);
    TAnswer WithData(const std::string& dataJson) const;

    TJsonProtocol& FJson;
    mutable std::mutex FLock;
    std::vector<TKey> FOrder;
    std::map<TKey, TDeductionRecord> FRecords;
    std::vector<TDeductionRecord> FCollected;
    std::map<std::string, int> FPending;
    std::map<std::string, std::string> FRefused;
    int FReports = 0;
};

}  // namespace taxsim
