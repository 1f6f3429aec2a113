#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "admincore/core/f_CZYFields.h"
#include "dbgate/IDBMechanism.h"
#include "framework/FieldTable.h"
#include "svclib/IBaseFuncs.h"

// The operator manager: the one row of CZYXXB, kept in memory and written back by the saves.
namespace admincore {

// Where the manager finds its database, clock and common functions; the service's defaults are
// the global variables' main connection, rtl::Now and the common functions service.
struct TCZYManagerEnv {
    std::function<rtl::Ref<dbgate::IDBMechanism>()> MainDB;
    std::function<rtl::TDateTime()> Now;
    std::function<rtl::Ref<svclib::IBaseFuncs>()> BaseFuncs;
    // Where the remembered password lies, in its stored (encrypted) form; the defaults use the
    // user configuration and the platform manager's stored-text encoding.
    std::function<std::string()> ReadRemembered;
    std::function<void(std::string_view stored)> WriteRemembered;
    std::function<bool(std::string_view text, std::string& stored)> Encode;
    std::function<bool(std::string_view stored, std::string& text)> Decode;
};

class TCZYManager : public framework::TBusinessObjectImpl<ICZYManager> {
public:
    TCZYManager();
    explicit TCZYManager(TCZYManagerEnv env);

    ULV_CZY_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    std::string GetGWCodeList() override;
    std::string GetGWCode(std::string_view name) override;
    std::string GetGWNameList() override;
    int32_t SavePassword(std::string_view password) override;
    int32_t CheckPasswordRule(std::string_view password) override;
    int32_t SaveUserInfo() override;
    int32_t VerifyUserInfo(std::string& field) override;
    int32_t CheckPassword(std::string_view password) override;
    std::string GetRememberedPassword() override;
    void SetRememberedPassword(std::string_view password) override;

    // Loads the row; 0, or -1 on a database failure.
    int32_t InitCZYXX();
    bool RowExists() const { return FExists; }

    ULV_PROPERTIES(TCZYManager, framework::TBusinessObjectImpl<ICZYManager>) {
        ULV_CZY_FIELDS(ULV_FIELD_PROP)
        ULV_PROP_ACC_RO(GWNameList, Str, GetGWNameList);
        ULV_PROP_ACC_RO(GWCodeList, Str, GetGWCodeList);
    }

private:
    // Writes the row: its fields, and the password's stored form when `password` is given.
    bool WriteRow(const std::string* password, std::string_view caller);

    TCZYManagerEnv FEnv;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    bool FExists = false;
    ULV_CZY_FIELDS(ULV_FIELD_MEMBER)
};

}  // namespace admincore
