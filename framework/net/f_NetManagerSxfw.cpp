#include "framework/net/f_NetManagerSxfw.h"

#include <pugixml.hpp>

#include <exception>
#include <filesystem>
#include <system_error>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace framework {

namespace {

const TNetManagerJsonBase::TAnswerKeys SxfwAnswerKeys = {
    "code", "content", "cause", "税险系统返回信息有误。", "税险系统返回信息有误:"};

// The text of a child element of the address file; a missing one raises.
std::string AddressChildText(const pugi::xml_node& root, const char* name) {
    const pugi::xml_node node = root.child(name);
    if (!node) throw rtl::Exception(rtl::Format("税险服务网络配置文件缺少节点%s！", {name}));
    return node.child_value();
}

}  // namespace

rtl::Ref<svclib::IHttpClient> TNetManagerSxfw::Client() {
    return GetGlobalVars()->GetSxfwHttpClient();
}

void TNetManagerSxfw::SetNetParam() {
    TDebugScope scope("TNetManagerSXFW.SetNetParam");
    try {
        auto root = GetGlobalVars();
        const std::string file = root->GetDUDIAppInfo()->GetPath() + AddressFileEntry;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            DebugLogError("[TNetManagerSXFW.SetNetParam] 税险服务网络配置文件不存在！");
            return;
        }
        pugi::xml_document doc;
        // The default parse takes no DTD and expands no entities.
        doc.load_file(file.c_str());
        const pugi::xml_node element = doc.document_element();
        if (!element) {
            DebugLogError("[TNetManagerSXFW.SetNetParam] 解析税险服务网络配置文件失败！");
            return;
        }
        const std::string address = rtl::Trim(AddressChildText(element, "SERVERIP"));
        const std::string portText = AddressChildText(element, "PORT");
        const int32_t timeOut = rtl::StrToInt(AddressChildText(element, "TIMEOUT"));
        auto client = Client();
        if (address.compare(0, 5, "https") == 0) {
            client->SetUseSSL(true);
            client->SetSSLVersion(static_cast<int32_t>(root->GetSysConfig()->GetSSLMethod()));
        }
        const int32_t port = rtl::StrToInt(portText);
        client->SetServer(0, address + ":" + portText, port, timeOut, 0, 0);
        ApplyProxy(*client);
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TNetManagerSXFW.SetNetParam]") + e.what());
    }
}

int32_t TNetManagerSxfw::Init(std::string_view) {
    return Guarded("TNetManagerSxfw.Init", [&] {
        SetNetParam();
        return InitClient(*Client(), false);
    });
}

int32_t TNetManagerSxfw::ResetClient() {
    return Guarded("TNetManagerSxfw.ResetClient", [&] {
        SetNetParam();
        auto client = Client();
        client->Reset();
        return client->GetLastErrorCode();
    });
}

int32_t TNetManagerSxfw::BuildHttpRequest(INetInfo& info) {
    return Guarded("TNetManagerSxfw.BuildHttpRequest", [&] {
        auto head = info.GetRequestHead();
        FBody = info.GetRequestText();
        DebugWriteLog("请求ID：" + head->GetACTION_CODE());
        DebugWriteLog("JSon请求URL：" + head->GetJSONUrl());
        DebugWriteLog("扣缴义务人编码：" + GetGlobalVars()->GetKjywrInfo()->GetKJYWRBM());
        return 0;
    });
}

int32_t TNetManagerSxfw::HttpPost(INetInfo* info) {
    return Guarded("TNetManagerSxfw.HttpPost", [&]() -> int32_t {
        if (info == nullptr || !info->GetRequestHead()) throw rtl::Exception("请求信息为空！");
        if (RefusedWhileWaiting()) return -1;
        if (CheckRequest(*info) != 0) return -1;
        if (ResetClient() != 0) {
            SetError(1, ConnectFailedText);
            return -1;
        }
        DebugWriteLog("连接税险服务器成功...");
        if (BuildHttpRequest(*info) != 0) return -1;
        auto head = info->GetRequestHead();
        auto client = Client();
        SetRequestLogFolder(*client, *info);

        auto agent = GetGlobalVars()->GetKjywrInfo();
        std::string answer;
        {
            TSharedParamScope shared;
            // The tax server's credentials stay with the tax server.
            shared.Hide("token");
            shared.Hide("DJXH");
            shared.Set("sfpz", head->Getsfpz());
            shared.Set("qydjxh", agent->GetDJXH());
            // Takes the place of a tax request's "NSRSBH" too: the list ignores case.
            shared.Set("nsrsbh", agent->GetSWDJZH());
            shared.Set("nsrmc", agent->GetKJYWRMC());
            shared.Set("zgswjg", agent->GetZGSWJG());
            if (!PostBody(*client, *info, client->GetBaseUrl() + head->GetJSONUrl(), answer))
                return -1;
        }
        return ReadAnswer(*info, answer, SxfwAnswerKeys);
    });
}

}  // namespace framework
