#pragma once

#include <cstdint>
#include <string_view>

#include "framework/net/f_NetManagerJson.h"
#include "rtl/Interface.h"
#include "svclib/IHttpClient.h"

namespace framework {

// JSON requests to the tax-risk service platform, a server apart from the tax authority's, over
// its own HTTP client (IGlobalVars::GetSxfwHttpClient). The address comes from the client's
// "SxfwCommunication.ncc", read again before every request. The company's values go as the
// shared parameters "sfpz", "qydjxh", "nsrsbh", "nsrmc" and "zgswjg"; the tax server's token
// and DJXH are kept out of the platform's requests. No feedback polling.
class TNetManagerSxfw : public TNetManagerJsonBase {
public:
    // Below the client's folder.
    static constexpr const char* AddressFileEntry = "AppComs/Net/SxfwCommunication.ncc";
    static constexpr const char* ConnectFailedText = "连接税险服务器失败！";

    int32_t Init(std::string_view params) override;
    int32_t HttpPost(INetInfo* info) override;
    int32_t ResetClient() override;

private:
    static rtl::Ref<svclib::IHttpClient> Client();
    // Applies the address file (when it can be read) and the host's proxy; failures are logged
    // and leave the settings applied so far.
    void SetNetParam();
    int32_t BuildHttpRequest(INetInfo& info);
};

}  // namespace framework
