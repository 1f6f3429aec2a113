#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXZDDKMgrIntf.h"

// The identity credential for the insurance information platform: its record and the manager that
// fetches it from the tax server and keeps it in Ulv_YKYJ_ZBXSFPZXXB.
namespace withholdcore {

inline constexpr const char* SFPZTableName = "Ulv_YKYJ_ZBXSFPZXXB";

// The credential record's fields, in the order of its property table and of the table's columns
// (framework/FieldTable.h explains the columns). Column forms: Key (the row's key: company, month
// and kind), InstallSecret (stored encrypted with the installation's key), Int, Text.
// clang-format off
#define ULV_SFPZ_FIELDS(X)                                   \
    X(KJYWRID, Int, Int, Key, Main, Set, NoGrid, 0)          \
    X(SDYF, Str, Text, Key, Main, Set, NoGrid, {})           \
    X(SFPZ, Str, Text, InstallSecret, Main, Set, NoGrid, {}) \
    X(PZLX, Int, Int, Key, Main, Set, NoGrid, 0)             \
    X(SFSC, Int, Int, Int, Main, Set, NoGrid, 0)             \
    X(SCSJ, Str, Text, Text, Main, Set, NoGrid, {})
// clang-format on

class TUlv_YKYJ_ZBXSFPZInfo : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSFPZInfo> {
public:
    ULV_SFPZ_FIELDS(ULV_FIELD_ACCESSORS)
    ULV_SFPZ_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_ZBXSFPZInfo, framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSFPZInfo>) {
        ULV_SFPZ_FIELDS(ULV_FIELD_PROP)
    }
};

class TUlv_YKYJ_ZBXZDDKManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXZDDKManager> {
public:
    TUlv_YKYJ_ZBXZDDKManager();

    ULV_PROPERTIES(TUlv_YKYJ_ZBXZDDKManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXZDDKManager>) {}

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> NewSFPZInfo() override;
    int32_t SaveSFPZInfo(IUlv_YKYJ_ZBXSFPZInfo* info) override;
    int32_t LoadCurSFPZInfo(int32_t kind, rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo>& info) override;
    int32_t DownLoadSFPZInfo(std::string_view password, int32_t kind,
                             svclib::IProgressView* progress) override;

    // The "J059" body for the current company and the installation's certificate. 0; -1 with
    // the last error set when the identity file cannot be encrypted.
    int32_t BuildSFPZRequest(std::string_view password, std::string& request);
    // The current company's identity file encrypted by the certificate manager: the encrypted
    // file's name, empty with the last error set on failure. Both files stay for the caller.
    std::string GetCAEncryptFile();

private:
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
};

}  // namespace withholdcore
