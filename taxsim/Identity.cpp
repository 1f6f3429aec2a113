/*
 * Simulates sign-in by account and password, and by a QR code that is issued once and then polled
 * for its status. Serve records the request and lets Answer decide under the same lock. J069
 * checks an account, J071 creates a code with an expiry time, and the remaining action, J072,
 * reports on that code. Tests steer a code by setting its status directly or by having it
 * confirmed after a number of polls. Expiry is worked out when a poll arrives, so no timer is
 * needed.
 */
#include "taxsim/Identity.h"

#include <nlohmann/json.hpp>

#include "svclib/BaseFuncs.h"

namespace taxsim {

namespace {

nlohmann::json PersonData(const TIdentityPerson& person) {
    return {{"zrrdah", person.Zrrdah}, {"xm", person.Xm}, {"qylb", person.Companies}};
}

TJsonAnswer WithData(const nlohmann::json& data) {
    TJsonAnswer answer;
    answer.Extra = nlohmann::json{{"data", data}}.dump();
    return answer;
}

}  // namespace

// Without a clock the time stands still at 0, so a code with a lifetime of zero or more does not
// expire.
TIdentity::TIdentity(TJsonProtocol& json, TClock now)
    : FJson(json), FNow(now ? std::move(now) : TClock([] { return 0.0; })) {}

void TIdentity::Attach(TTaxServer& server) {
    for (const char* action : {"J069", "J071", "J072"}) {
        FJson.Attach(server, action, std::string("/dudi/service/") + action);
        // A QR code and its state live for the run.
        server.Handle(TRouteKey::ByAction(action),
                      [this](const TRequest& request) { return Serve(request); },
                      std::string_view(action) == "J069" ? TEffect::Reads : TEffect::Session);
    }
}

void TIdentity::AddAccount(const std::string& account, const std::string& password,
                           TIdentityPerson person) {
    std::lock_guard<std::mutex> lock(FLock);
    FAccounts[account] = {password, std::move(person)};
}

// Affects codes issued from now on, because the expiry time is fixed when a code is created.
void TIdentity::SetCodeLifetime(double seconds) {
    std::lock_guard<std::mutex> lock(FLock);
    FLifetime = seconds;
}

void TIdentity::SetCodeStatus(const std::string& wybs, const std::string& status,
                              TIdentityPerson person) {
    std::lock_guard<std::mutex> lock(FLock);
    // Creates the entry when the code is unknown, so a test can set up a code that J071 did not
    // issue.
    auto& code = FCodes[wybs];
    code.Status = status;
    code.Person = std::move(person);
}

// A count of 0 turns automatic confirmation off.
void TIdentity::SetAutoConfirm(int polls, TIdentityPerson person) {
    std::lock_guard<std::mutex> lock(FLock);
    FAutoPolls = polls;
    FAutoPerson = std::move(person);
}

void TIdentity::SetMaintenance(bool on) {
    std::lock_guard<std::mutex> lock(FLock);
    FMaintenance = on;
}

std::vector<TJsonRequest> TIdentity::Requests() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FRequests;
}

TAnswer TIdentity::Serve(const TRequest& request) {
    TJsonRequest received = TJsonRequest::Of(request);
    // Held across Answer, which takes no lock itself. The clock is called under this lock too, so
    // it must not call back into this object.
    std::lock_guard<std::mutex> lock(FLock);
    FRequests.push_back(received);
    return FJson.BuildAnswer(Answer(received));
}

TJsonAnswer TIdentity::Answer(const TJsonRequest& request) {
    // Checked first, so during maintenance no code is issued and no poll is counted.
    if (FMaintenance) return TJsonAnswer::Failure(MaintenanceCode, "系统维护中。");
    if (request.Action == "J069") {
        auto account = FAccounts.find(request.Member("dlbz"));
        // An unknown account and a wrong password give the same failure.
        if (account == FAccounts.end() || account->second.Password != request.Member("mm"))
            return TJsonAnswer::Failure(AccountRefusedCode, AccountRefused);
        return WithData(PersonData(account->second.Person));
    }
    if (request.Action == "J071") {
        const std::string wybs = "QR" + std::to_string(++FIssued);
        TCode code;
        code.Expires = FNow() + FLifetime;
        FCodes[wybs] = code;
        auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
        return WithData({{"ewm", funcs->Base64Encode(ContentPrefix + wybs)}, {"wybs", wybs}});
    }
    auto code = FCodes.find(request.Member("wybs"));
    if (code == FCodes.end()) return TJsonAnswer::Failure("20072", "二维码不存在。");
    // With 3 polls set, the first two leave "01" and the third answers "04" at once. This comes
    // before the expiry check, so a late poll that reaches the count still confirms.
    if (FAutoPolls > 0 && code->second.Status == "01" && ++code->second.Polls >= FAutoPolls) {
        code->second.Status = "04";
        code->second.Person = FAutoPerson;
    }
    const bool done = code->second.Status == "04" || code->second.Status == "05";
    // The comparison is strict: a code issued at 100 with a lifetime of 60 is still valid at 160
    // and turns "00" after that. Statuses "04" and "05" are final and do not expire.
    if (!done && FNow() > code->second.Expires) code->second.Status = "00";
    nlohmann::json data = {{"status", code->second.Status}};
    if (code->second.Status == "04") data.update(PersonData(code->second.Person));
    return WithData(data);
}

}  // namespace taxsim
