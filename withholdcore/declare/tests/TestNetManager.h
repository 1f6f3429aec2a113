#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "framework/f_ServiceFramework.h"
#include "framework/net/f_NetInfoImpl.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/Interface.h"
#include "svclib/IListService.h"
#include "svclib/IServiceFactory.h"

// The part of a network manager every declaration test shares: real envelopes, an error record
// and the answer files laid into the envelope. A test derives and says in HttpPost what it
// records and answers.
namespace withholdcore::testenv {

// Whether the shared parameter list holds the flag that forces every request to be ciphered.
inline bool ForceCryptShared() {
    auto params = framework::GetServiceFactory()->GetParams();
    return params && params->IndexOf("Force_Crypt") >= 0;
}

class TTestNetManager : public rtl::TInterfacedObject<framework::INetManager> {
public:
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FError; }
    int32_t Init(std::string_view) override { return 0; }
    int32_t ResetClient() override { return 0; }
    rtl::Ref<framework::INetInfo> NewNetInfo(std::string_view action) override {
        auto info = rtl::MakeRef<framework::TNetInfo>();
        info->GetRequestHead()->SetACTION_CODE(action);
        return rtl::Ref<framework::INetInfo>(info.Get());
    }

protected:
    // Lays each file into the envelope's answer files under its own name.
    static void AddAnswerFiles(framework::INetInfo& info, const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            auto item = info.GetResponseFiles()->NewItem();
            item->SetFileName(std::filesystem::path(path).filename().string());
            item->SetFilePath(path);
            info.GetResponseFiles()->Add(item);
        }
    }

    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

}  // namespace withholdcore::testenv
