#pragma once

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "rtl/Currency.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"

// The tax authority's memory of accepted declarations and its answer to "J078": per company
// (DJXH), person (document type in the authority's coding and number), income item and income
// month it keeps the month's figures of every declaration it accepted, and answers a request
// for a month with, per person and income item, the sums of the earlier months of that year;
// the cumulative special additional deductions are the larger of their sums and the cumulative
// figures the latest of those months declared.
//
//   request  {"data": Base64 of <taxML><kjywrdjxh>DJXH</kjywrdjxh><skssyf>yyyy-mm</skssyf>...}
//   answer   {"type":"SUCCESS",...,"data": Base64 of <taxML><xzjgbz>1</xzjgbz><ywbw>Base64 of a
//            zip holding "ywbw.xml"</ywbw></taxML>}
//   ywbw.xml <taxML><wqsbsjLb><wqsbsj><sfzjlxdm/><sfzjhm/><sdxmDm/><ljsre/>...</wqsbsj>...
//
// A request that is no JSON object, whose "data" is no such document or names no month is
// answered with "xzjgbz" 0 and an "errMsg"; an unknown company gets an empty list.
//
// The test entry (TestEntryPath) loads one month's figures from outside the process, for the
// demo run: {"djxh","sfzjlxdm","sfzjhm","sdxmDm","sdyf"} and the amounts "sre", "mssr", "zxkc",
// "zxfjkc", "qtkc", "jmse", "yjse", "jxjyzc", "sylrzc", "zfdklxzc", "zfzjzc", "znjyzc",
// "zykcdjze" as decimal texts (missing ones 0); answered 200 "SUCCESS", or 400 with the reason.
namespace taxsim {

// One month's figures of a person and income item.
struct TDeclaredFigures {
    std::string Djxh;
    // The document type as the tax authority codes it ("201") and the number.
    std::string Sfzjlxdm;
    std::string Sfzjhm;
    std::string Sdxm;
    // "yyyymm".
    std::string Month;
    rtl::Currency Sre, Mssr, Zxkc, Zxfjkc, Qtkc, Jmse, Yjse;
    rtl::Currency Jxjyzc, Sylrzc, Zfdklxzc, Zfzjzc, Znjyzc, Zykcdjze;
    // The cumulative special additional deductions the month declared (0 when not given). They
    // also cover months without a declaration, so the answer never falls below the latest one.
    rtl::Currency LjZxfjkc, LjJxjyzc, LjSylrzc, LjZfdklxzc, LjZfzjzc, LjZnjyzc;
};

class TPreviousPeriod {
public:
    static constexpr const char* Action = "J078";
    static constexpr const char* Path = "/dudi/service/J078";
    static constexpr const char* TestEntryPath = "/taxsim/declared";

    // The protocol must outlive the server's use of this object.
    explicit TPreviousPeriod(TJsonProtocol& json) : FJson(json) {}

    // Serves "J078" at Path and the test entry on `server`.
    void Attach(TTaxServer& server);
    // Keeps a declaration's figures; the same company, person, item and month replaces them.
    // The declaring exchange keeps them here; tests load them directly.
    void AddDeclared(TDeclaredFigures figures);
    // The "ywbw.xml" that answers a request of the company for the month "yyyymm".
    std::string RowsDocument(const std::string& djxh, const std::string& month) const;
    // The requests served, in order.
    std::vector<TJsonRequest> Requests() const;

    // The pieces of an answer, for tests that queue a damaged one: the answer document around a
    // flag, the Base64 of an archive and an error text (each left out when empty), and the JSON
    // answer carrying a document.
    static std::string AnswerDocument(const std::string& flag, const std::string& ywbwBase64,
                                      const std::string& errMsg = "");
    static std::string Base64Zip(const std::string& name, const std::string& content);
    TAnswer JsonAnswer(const std::string& document) const;

private:
    using TKey = std::tuple<std::string, std::string, std::string, std::string, std::string>;
    TAnswer Serve(const TRequest& request);
    TAnswer ServeTestEntry(const TRequest& request);

    TJsonProtocol& FJson;
    mutable std::mutex FLock;
    // (DJXH, document type, number, income item, month) -> figures.
    std::map<TKey, TDeclaredFigures> FDeclared;
    std::vector<TJsonRequest> FRequests;
};

}  // namespace taxsim
