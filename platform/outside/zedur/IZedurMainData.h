#pragma once

#include <cstdint>
#include <string>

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
