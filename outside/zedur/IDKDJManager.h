#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "outside/zedur/IZedurMainData.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace zedur {

// Shows the agent whose taxpayer number changed so that its online account follows: 0 when the
// operator saved a new account into the agent, else -1.
using TOnlineAccountCallback = int32_t (*)(IZedurAgentInfo* agent);

// The earlier layout's system manager: its database, the company logged in through the company
// module, and the start and end of the layout. Answers never throw.
struct IDKDJManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{0D711BC9-FEB6-4550-BCF1-40AB1FDAAFE9}")
    // Brings the layout's database to the level of its numbered scripts (creating it when
    // missing). False with GetErrorMsg; a database of a newer level is refused untouched.
    virtual bool ExecuteDBUpgrade() = 0;
    // The company module's login: enters the company of that taxpayer number, added under
    // `name` when the database does not hold it yet. A company whose number the tax authority
    // changed to this one takes it, and the login check asks for its online account. False with
    // GetErrorMsg.
    virtual bool Login(std::string_view taxNumber, std::string_view name) = 0;
    // The callback of the login check; null removes it.
    virtual void SetOnlineAccountCallback(TOnlineAccountCallback callback) = 0;
    // The tax authority's check of the agent's online account: false with GetErrorMsg.
    virtual bool VerifyAgent(IZedurAgentInfo& agent) = 0;
    // The check before the main window: 0 when a company is logged in, else non-zero with
    // GetErrorMsg. When the login found the company's taxpayer number changed, the online-account
    // callback runs first and a saved account is kept.
    virtual int32_t LoginCheck(svclib::IProgressView* progress) = 0;
    // The integer id of the logged-in company, 0 when none is.
    virtual int64_t CurrentCompanyId() = 0;
    // The registration type code (DJZCLX) of the logged-in company, empty when none is.
    virtual std::string CurrentDJZCLX() = 0;
    // The month chosen in the main window becomes the current income month; true when no
    // declaration of that kind exists for it yet (to be added first). False with GetErrorMsg
    // for a month that is not "YYYYMM" (the current one is kept).
    virtual bool CheckSDYF(std::string_view sdyf, std::string_view kind) = 0;
    // Rereads what the manager keeps of the company.
    virtual void Refresh() = 0;
    // The operations after the start: with a flag, and the idle one.
    virtual void AfterStart(bool value) = 0;
    virtual void AfterStartIdle() = 0;
    // The end of the layout: the company is left and the database closed.
    virtual void Unload() = 0;
    virtual std::string GetErrorMsg() = 0;

protected:
    ~IDKDJManager() = default;
};

}  // namespace zedur
