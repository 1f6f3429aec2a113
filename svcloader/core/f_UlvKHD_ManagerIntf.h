#pragma once

#include "rtl/Interface.h"

// The gateway's manager as outside programs call it. Its in-memory form is the one
// svcloader/include/ulvkhd_gateway.h describes for C: a pointer to a table of five procedures
// that take the object first (the three of IInterface, then the two below, in this order). Keep
// the order and the argument types of the two in step with that header.
namespace svcloader {

struct IUlv_KHD_Manager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{4C348862-775E-4DCD-AC3F-5E49F0D71786}")

    // `request` is the UTF-8 text of one JSON object (null reads as empty); `*reply` receives
    // the reply envelope as UTF-8 allocated by the gateway (free it with UlvKHD_FreeText), an
    // empty text when the operation wrote none. Never throws.
    virtual bool DUDIEventNoDataBase(const char* request, char** reply) = 0;
    virtual bool DUDIEventWithDataBase(const char* request, char** reply) = 0;

protected:
    ~IUlv_KHD_Manager() = default;
};

}  // namespace svcloader
