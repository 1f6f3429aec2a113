#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"

// The tax authority's identity check of natural persons:
//
//   J069 {"dlbz","mm"}   login account and password
//        -> {"data":{"zrrdah","xm","qylb":[registration numbers]}}
//   J071 {}              a new QR code
//        -> {"data":{"ewm": Base64 of the code's content,"wybs": its unique identifier}}
//   J072 {"wybs"}        the state of a code
//        -> {"data":{"status", and on "04" "zrrdah","xm","qylb"}}
//
// A code waits for its scan ("01"), is scanned ("02"), confirmed by a person ("04") or cancelled
// ("05"); once its lifetime has passed on the server's clock it answers expired ("00"). A wrong
// account gets AccountRefused; while in maintenance every request gets the failure 19007.
namespace taxsim {

// A person as the tax authority knows it.
struct TIdentityPerson {
    std::string Zrrdah;
    std::string Xm;
    std::vector<std::string> Companies;
};

class TIdentity {
public:
    using TClock = std::function<double()>;
    static constexpr const char* AccountRefusedCode = "20069";
    static constexpr const char* AccountRefused = "登录账号或密码错误。";
    static constexpr const char* MaintenanceCode = "19007";
    static constexpr const char* ContentPrefix = "https://etax.example/qr?wybs=";

    // The protocol must outlive the server's use of this object. `now` gives seconds; by
    // default it stands still at 0, so codes expire only when a test moves it.
    explicit TIdentity(TJsonProtocol& json, TClock now = nullptr);

    // Serves J069, J071 and J072 at "/dudi/service/<action>" on `server`.
    void Attach(TTaxServer& server);
    void AddAccount(const std::string& account, const std::string& password,
                    TIdentityPerson person);
    // Codes issued from now on expire `seconds` after they were issued.
    void SetCodeLifetime(double seconds);
    // What the holder of the code `wybs` does with it: "02" scanned, "05" cancelled, "04"
    // confirmed by `person`; any other status is answered as it stands.
    void SetCodeStatus(const std::string& wybs, const std::string& status,
                       TIdentityPerson person = {});
    void SetMaintenance(bool on);
    // Every code waiting for its scan is confirmed by `person` at its `polls`-th query (0: never).
    void SetAutoConfirm(int polls, TIdentityPerson person);
    // The requests served, in order.
    std::vector<TJsonRequest> Requests() const;

private:
    struct TCode {
        std::string Status = "01";
        double Expires = 0;
        TIdentityPerson Person;
        int Polls = 0;
    };
    struct TAccount {
        std::string Password;
        TIdentityPerson Person;
    };

    TAnswer Serve(const TRequest& request);
    TJsonAnswer Answer(const TJsonRequest& request);

    TJsonProtocol& FJson;
    TClock FNow;
    mutable std::mutex FLock;
    std::map<std::string, TAccount> FAccounts;
    std::map<std::string, TCode> FCodes;
    double FLifetime = 120;
    int FIssued = 0;
    bool FMaintenance = false;
    int FAutoPolls = 0;
    TIdentityPerson FAutoPerson;
    std::vector<TJsonRequest> FRequests;
};

}  // namespace taxsim
