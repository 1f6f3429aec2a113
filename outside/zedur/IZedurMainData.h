#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbgate/IDBMechanism.h"
#include "rtl/Interface.h"

namespace zedur {

// The withholding agent logged in to the earlier layout.
struct TZedurAgent {
    int64_t Id = 0;
    // KJYWRBM, the agent's taxpayer number.
    std::string Code;
    std::string Name;
    std::string TaxOfficeCode;
    // The registration number with the tax authority; empty before it is known.
    std::string DJXH;
    // 0 media declaration, 1 network declaration.
    int32_t DeclareMode = 1;
    // The agent's menu flag: its "101-02-05-02-00" menu shows.
    bool MenuFlag = false;
};

// An agent record as the system manager hands it to the online-account callback.
struct IZedurAgentInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{7D721F03-01EA-4930-A500-07D8D6A32741}")
    // The taxpayer number.
    virtual std::string KJYWRBM() = 0;
    // The online tax-filing account.
    virtual std::string DZBSZH() = 0;
    virtual void SetDZBSZH(std::string_view account) = 0;

protected:
    ~IZedurAgentInfo() = default;
};

// The agent record and the main database connection of the earlier layout.
struct IZedurMainData : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{B62CBC9F-55D9-4917-AB76-A01E685CE677}")
    // False when no company is logged in.
    virtual bool CurrentAgent(TZedurAgent& agent) = 0;
    // Empty before the database is opened.
    virtual rtl::Ref<dbgate::IDBMechanism> MainConnection() = 0;

protected:
    ~IZedurMainData() = default;
};

}  // namespace zedur
