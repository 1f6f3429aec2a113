/*
 * Keeps companies, tickets, accounts and replaced registration numbers in memory and answers five
 * JSON actions from them. The setters fill the tables; Serve records the request, picks the branch
 * by action and mostly ends in CompanyList, which turns taxpayer numbers into company objects. One
 * non-recursive mutex guards all tables, and Serve holds it from the recording to the finished
 * answer, so nothing called from there may lock it again.
 */
#include "taxsim/CompanyRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace taxsim {

namespace {

constexpr const char* CompanyActions[] = {"J034", "J035", "J036", "J116", "J117"};

// ordered_json keeps the members in the order written here; the plain json type would sort them by
// name. The registration date and the status text are the same for all companies.
nlohmann::ordered_json CompanyObject(const TRegisteredCompany& c) {
    nlohmann::ordered_json jcxx = {
        {"shxydm", c.Shxydm},      {"nsrsbh", c.Nsrsbh},      {"djxh", c.Djxh},
        {"nsrbm", c.Nsrbm},        {"nsrmc", c.Nsrmc},        {"djrq", "2015-06-01"},
        {"djzclx_dm", c.Djzclxdm}, {"zcdzxzqhsz_dm", c.Xzqh}, {"zgswj_dm", c.Zgswjdm},
        {"zgswj_mc", c.Zgswjmc},   {"nsrzt_mc", "正常"},
    };
    nlohmann::ordered_json kzxx = {
        {"sftdhy", "0"}, {"sfzdgs", "0"}, {"fbmsbbabz", c.Fbmsbbabz}, {"kznjba", "0"}};
    // nlohmann reads a list of pairs that start with a string as an object, so this gives
    // {"jcxx":{...},"kzxx":{...}} and not an array.
    return {{"jcxx", std::move(jcxx)}, {"kzxx", std::move(kzxx)}};
}

}  // namespace

std::string CompanyJson(const TRegisteredCompany& company) {
    return CompanyObject(company).dump();
}

void TCompanyRegistry::Attach(TTaxServer& server) {
    for (const char* action : CompanyActions) {
        FJson.Attach(server, action, std::string("/dudi/service/") + action);
        // A company made for an unknown number is the maker's to keep.
        server.Handle(TRouteKey::ByAction(action),
                      [this](const TRequest& request) { return Serve(request); }, TEffect::Reads);
    }
}

void TCompanyRegistry::AddCompany(TRegisteredCompany company) {
    std::lock_guard<std::mutex> lock(FLock);
    // Both numbers must match to replace: the same taxpayer number with another registration
    // number is a further entry, which J034 then lists beside the first. Replacing in place keeps
    // the entry's position in the list.
    auto same = std::find_if(FCompanies.begin(), FCompanies.end(), [&](const auto& c) {
        return c.Nsrsbh == company.Nsrsbh && c.Djxh == company.Djxh;
    });
    if (same != FCompanies.end()) {
        *same = std::move(company);
    } else {
        FCompanies.push_back(std::move(company));
    }
}

void TCompanyRegistry::AddTicket(const std::string& ticket, const std::string& nsrsbh,
                                 const std::string& token) {
    std::lock_guard<std::mutex> lock(FLock);
    FTickets[ticket] = {nsrsbh, token};
}

void TCompanyRegistry::AddAccount(const std::string& name, const std::string& password,
                                  std::vector<std::string> nsrsbhs) {
    std::lock_guard<std::mutex> lock(FLock);
    FAccounts[name] = {password, std::move(nsrsbhs)};
}

void TCompanyRegistry::SetUnknownNumberMaker(
    std::function<std::optional<TRegisteredCompany>(const std::string& nsrsbh)> maker) {
    std::lock_guard<std::mutex> lock(FLock);
    FMaker = std::move(maker);
}

void TCompanyRegistry::SetNewDjxh(const std::string& oldDjxh, const std::string& newDjxh) {
    std::lock_guard<std::mutex> lock(FLock);
    FNewDjxh[oldDjxh] = newDjxh;
}

std::vector<TJsonRequest> TCompanyRegistry::Requests() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FRequests;
}

std::vector<TJsonRequest> TCompanyRegistry::Requests(const std::string& action) const {
    std::vector<TJsonRequest> out;
    // Requests() locks and returns a copy, so this method must not lock itself, and moving
    // elements out leaves FRequests untouched.
    for (auto& request : Requests()) {
        if (request.Action == action) out.push_back(std::move(request));
    }
    return out;
}

// Reads FCompanies without locking: the caller must hold FLock. A number without a company adds
// nothing, and a number given twice does not list its company twice, because the loop runs over
// the companies.
TAnswer TCompanyRegistry::CompanyList(const std::vector<std::string>& nsrsbhs,
                                      const std::string& token) const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& company : FCompanies) {
        if (std::find(nsrsbhs.begin(), nsrsbhs.end(), company.Nsrsbh) != nsrsbhs.end())
            list.push_back(CompanyObject(company));
    }
    TJsonAnswer answer;
    answer.Extra = nlohmann::ordered_json{{"data", {{"qylist", list}, {"token", token}}}}.dump();
    return FJson.BuildAnswer(answer);
}

TAnswer TCompanyRegistry::Serve(const TRequest& request) {
    TJsonRequest received = TJsonRequest::Of(request);
    std::lock_guard<std::mutex> lock(FLock);
    FRequests.push_back(received);
    if (received.Action == "J034") {
        const std::string nsrsbh = received.Member("nsrsbh");
        const bool known = std::any_of(FCompanies.begin(), FCompanies.end(),
                                       [&](const auto& c) { return c.Nsrsbh == nsrsbh; });
        // The maker runs under FLock, so it must not call back into this registry. A company it
        // makes is listed below only if it carries the requested number; an empty result leaves
        // the list empty.
        if (!known && FMaker) {
            if (auto made = FMaker(nsrsbh)) FCompanies.push_back(std::move(*made));
        }
        return CompanyList({nsrsbh}, "");
    }
    if (received.Action == "J035") {
        // The ticket stays in the table after use, so the same ticket can be answered again.
        auto ticket = FTickets.find(received.Member("ticket"));
        if (ticket == FTickets.end())
            return FJson.BuildAnswer(TJsonAnswer::Failure(TicketRefusedCode, TicketRefused));
        return CompanyList({ticket->second.Nsrsbh}, ticket->second.Token);
    }
    if (received.Action == "J036") {
        auto account = FAccounts.find(received.Member("name"));
        // An unknown name and a wrong password give the same failure, so the answer does not tell
        // which of the two was wrong.
        if (account == FAccounts.end() || account->second.Password != received.Member("password"))
            return FJson.BuildAnswer(TJsonAnswer::Failure(AccountRefusedCode, AccountRefused));
        return CompanyList(account->second.Nsrsbhs, "");
    }
    if (received.Action == "J117") {
        // The client's report of the companies moving to the new client: kept, nothing to answer.
        TJsonAnswer answer;
        answer.Extra = nlohmann::ordered_json{{"data", ""}}.dump();
        return FJson.BuildAnswer(answer);
    }
    // J116
    auto changed = FNewDjxh.find(received.Member("djxh"));
    TJsonAnswer answer;
    // No entry gives "", meaning the number stays; with "A" mapped to "B", a request for "A" gets
    // {"data":"B"}.
    answer.Extra =
        nlohmann::ordered_json{{"data", changed == FNewDjxh.end() ? "" : changed->second}}.dump();
    return FJson.BuildAnswer(answer);
}

}  // namespace taxsim
