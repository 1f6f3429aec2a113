#pragma once

#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"

// The tax authority's register of companies and its answers to the company requests:
//
//   J034 {"nsrsbh","djxh","hqkzxx"}        the companies of a taxpayer number (several branches
//                                          or registrations may share one)
//   J035 {"nsrsbh","ticket"}               the company a portal ticket was issued for, with the
//                                          ticket's access token
//   J036 {"name","password","mobile"}      the companies of an online tax account
//        -> {"data":{"qylist":[{"jcxx":{...},"kzxx":{...}},...],"token":"..."}}
//   J116 {"djxh"}                          the registration number that replaced `djxh` when the
//        -> {"data":"<new number>"}        registrations were merged; "" when it stays
//   J117 {"qyxxList":[{"djxh","nsrsbh"}]}  the companies whose client is upgraded (recorded)
//        -> {"data":""}
//
// An unknown taxpayer number gets an empty list; an unknown ticket or a wrong account the
// failures TicketRefused and AccountRefused.
namespace taxsim {

// One company as the tax authority holds it.
struct TRegisteredCompany {
    std::string Nsrsbh;
    // The unified social credit code; the client takes it over the taxpayer number when set.
    std::string Shxydm;
    std::string Djxh;
    std::string Nsrbm;
    std::string Nsrmc;
    std::string Zgswjdm = "13101000000";
    std::string Zgswjmc = "国家税务总局某区税务局";
    std::string Djzclxdm = "110";
    std::string Xzqh = "310101";
    // "1" for a company that declares by branches.
    std::string Fbmsbbabz = "0";
};

// The company as the registry answers it: {"jcxx":{...},"kzxx":{...}}, as JSON text (J042
// answers the same object as "qyxx").
std::string CompanyJson(const TRegisteredCompany& company);

class TCompanyRegistry {
public:
    static constexpr const char* TicketRefusedCode = "20035";
    static constexpr const char* TicketRefused = "登录票据无效或已过期。";
    static constexpr const char* AccountRefusedCode = "20036";
    static constexpr const char* AccountRefused = "用户名或密码错误。";

    // The protocol must outlive the server's use of this object.
    explicit TCompanyRegistry(TJsonProtocol& json) : FJson(json) {}

    // Serves J034, J035, J036, J116 and J117 at "/dudi/service/<action>" on `server`.
    void Attach(TTaxServer& server);
    // Keeps a company; one with the same taxpayer number and registration number replaces it.
    void AddCompany(TRegisteredCompany company);
    // A ticket issued for the company of `nsrsbh`, answered with `token`.
    void AddTicket(const std::string& ticket, const std::string& nsrsbh, const std::string& token);
    // An online tax account acting for the companies of the given taxpayer numbers.
    void AddAccount(const std::string& name, const std::string& password,
                    std::vector<std::string> nsrsbhs);
    // J034 of a number the register does not hold asks `maker`; a company it gives is kept and
    // answered (the demo server registers any well-formed number so).
    void SetUnknownNumberMaker(
        std::function<std::optional<TRegisteredCompany>(const std::string& nsrsbh)> maker);
    // J116 answers `newDjxh` for `oldDjxh` ("null" is sent as the text "null").
    void SetNewDjxh(const std::string& oldDjxh, const std::string& newDjxh);

    // The requests served, in order.
    std::vector<TJsonRequest> Requests() const;
    // The requests of one action served, in order.
    std::vector<TJsonRequest> Requests(const std::string& action) const;

private:
    struct TTicket {
        std::string Nsrsbh;
        std::string Token;
    };
    struct TAccount {
        std::string Password;
        std::vector<std::string> Nsrsbhs;
    };
    TAnswer Serve(const TRequest& request);
    // The answer listing the companies of the given numbers, in the order they were added.
    TAnswer CompanyList(const std::vector<std::string>& nsrsbhs, const std::string& token) const;

    TJsonProtocol& FJson;
    mutable std::mutex FLock;
    std::vector<TRegisteredCompany> FCompanies;
    std::map<std::string, TTicket> FTickets;
    std::map<std::string, TAccount> FAccounts;
    std::map<std::string, std::string> FNewDjxh;
    std::function<std::optional<TRegisteredCompany>(const std::string&)> FMaker;
    std::vector<TJsonRequest> FRequests;
};

}  // namespace taxsim
