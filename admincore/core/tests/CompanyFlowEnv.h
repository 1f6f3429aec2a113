#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CompanyTestEnv.h"
#include "FakeCZYManager.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "admincore/core/f_DKDJCompanyManager.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/JsonDepth.h"
#include "svclib/ScriptedUIService.h"
#include "taxsim/CompanyRegistry.h"
#include "taxsim/Identity.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakeNeighbours.h"

// The company manager of the factory over a fixture database, with the JSON network manager
// sending to the local tax server and its register of companies, and stand-ins for what later
// rounds build: a company download that asks the tax server, an assessed-data download and a
// portal that records what it is asked. The identity manager is the client's own.
namespace admincore::testenv {

// Asks the tax server for the companies of a request (J034, J035, J036) and keeps the token of
// the first ticket answer per company.
class TTaxSimCompanyDownLoader : public rtl::TInterfacedObject<IDKDJCompanyDownLoader> {
public:
    std::string ClassName() const override { return "TTaxSimCompanyDownLoader"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    // Answers 0 with the companies filled in, 1 when the server names none, 2 when no answer text
    // came back, and -1 for an unsupported type or a refusal. The error info is set for 2 and -1
    // only.
    int32_t DoDownLoad(IDKDJRegisteInfo* request, rtl::Ref<framework::IKjywrInfos>& companies,
                       svclib::IProgressView*) override {
        // Counted before any check, so refused requests count too.
        ++Calls;
        const char* actions[] = {"J034", "J035", "J036"};
        // The type is the index into actions: 0 asks J034 by number, 1 asks J035 by ticket, 2 asks
        // J036 by name and password. The check below must come before the index is used.
        const uint8_t kind = request->GetRegisteType();
        if (kind > 2) {
            FErrorInfo->SetError(1, "注册失败，不支持的注册类型。");
            return -1;
        }
        nlohmann::json body;
        if (kind == 0) body = {{"nsrsbh", request->GetKJYWRBM()}, {"djxh", ""}, {"hqkzxx", "Y"}};
        if (kind == 1)
            body = {{"nsrsbh", request->GetKJYWRBM()}, {"ticket", request->GetLoginParam()}};
        if (kind == 2)
            body = {{"name", request->GetLoginParam()},
                    {"password", request->GetPassWord()},
                    {"mobile", ""}};
        // This manager must have been initialised, which TCompanyFlowEnv::Manager() does.
        auto net = framework::GlobalVarsJsonNetManager();
        auto info = net->NewNetInfo(actions[kind]);
        info->SetRequestText(body.dump());
        const int32_t posted = net->HttpPost(info.Get());
        // Tested before the result of the post, so a failed post without any text gives 2 and not
        // -1. An answer with text and a non-zero result is the server's refusal, whose error is
        // passed on below.
        if (info->GetResponseText().empty()) {
            // As the client's own downloader: the transport's reason when it gives one.
            const std::string reason = net->GetErrorInfo()->GetErrorMsg();
            FErrorInfo->SetError(
                1, posted == -1 && !reason.empty() ? reason : "网络异常，未收到反馈信息。");
            return 2;
        }
        if (posted != 0) {
            FErrorInfo->Assign(net->GetErrorInfo().Get());
            return -1;
        }
        // The answer is const, and operator[] on a const JSON object requires the key to exist. So
        // data, qylist, jcxx and kzxx must be present, while the fields read with value() may be
        // absent and fall back to their defaults.
        const auto answer = rtl::ParseOutsideJson<nlohmann::json>(info->GetResponseText());
        auto globals = framework::GetGlobalVars();
        // The caller may pass an empty reference and gets a new list; a list it already has is
        // emptied and reused, also when no company is found.
        if (!companies) companies = globals->NewKjywrInfos();
        companies->Clear();
        const auto& data = answer["data"];
        if (data["qylist"].empty()) return 1;
        for (const auto& one : data["qylist"]) {
            const auto& jcxx = one["jcxx"];
            auto company = globals->NewKjywrInfo();
            const std::string shxydm = jcxx.value("shxydm", "");
            // The company's id is shxydm when the answer has one, otherwise nsrsbh; the same value
            // is also stored as SWDJZH.
            company->SetKJYWRBM(shxydm.empty() ? jcxx.value("nsrsbh", "") : shxydm);
            company->SetSWDJZH(company->GetKJYWRBM());
            company->SetDJXH(jcxx.value("djxh", ""));
            company->SetKJYWRMC(jcxx.value("nsrmc", ""));
            company->SetZGSWJG(jcxx.value("zgswj_dm", ""));
            company->SetJJLX(jcxx.value("djzclx_dm", ""));
            company->SetFBMSBBABZ(one["kzxx"].value("fbmsbbabz", "0") == "1" ? 1 : 0);
            // Taken from the request, not from the server's answer.
            company->SetSBMS(request->GetSBMS());
            if (kind == 1) {
                // Written for each company of a ticket answer, so with several the last one stays
                // in the user configuration.
                globals->GetUserConfig()->WriteValue("CurrentNsrsbh_BJ", "CurrentNsrsbh",
                                                     company->GetKJYWRBM());
                // The token belongs to the whole answer and is stored under each of its companies.
                // emplace does not replace an existing entry, so a later ticket for the same
                // company leaves the first token in place, even an empty one.
                FTokens.emplace(company->GetKJYWRBM(), data.value("token", ""));
            }
            companies->Add(company);
        }
        return 0;
    }
    std::string GetTicketToken(std::string_view kjywrbm) override {
        auto it = FTokens.find(std::string(kjywrbm));
        // A company that never came with a ticket has an empty token, which is not an error.
        return it == FTokens.end() ? std::string() : it->second;
    }

    int Calls = 0;

private:
    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
    std::map<std::string, std::string> FTokens;
};

// The assessed-configuration download: answers Result and counts its calls.
class TFakeHdxxDownLoader : public rtl::TInterfacedObject<IDKDJHdxxDownLoader> {
public:
    std::string ClassName() const override { return "TFakeHdxxDownLoader"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t DoDownLoad(framework::IKjywrInfo*, svclib::IProgressView*) override {
        // Counts failed downloads as well, since the answer is decided afterwards.
        ++Downloads;
        return Answer();
    }
    int32_t DoImportMedia(framework::IKjywrInfo*, std::string_view file,
                          svclib::IProgressView*) override {
        // An import is recorded by its file and does not raise Downloads, but it answers the same
        // Result.
        Imports.emplace_back(file);
        return Answer();
    }

    // Set by a test before the call; any value other than 0 makes downloads and imports fail with
    // that value.
    int32_t Result = 0;
    int Downloads = 0;
    std::vector<std::string> Imports;

private:
    int32_t Answer() {
        // The text is set only on failure, and a later success does not clear it.
        if (Result != 0) FErrorInfo->SetError(1, "核定信息下载失败。");
        return Result;
    }
    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
};

// A portal that agrees to everything and records the company context it is asked for.
class TRecordingPortal : public rtl::TInterfacedObject<IDKDJPelmarReact> {
public:
    std::string ClassName() const override { return "TRecordingPortal"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    bool BaseInfoPerfection(framework::IKjywrInfo*) override { return true; }
    bool UpdateCompanyInfo(framework::IKjywrInfo*) override { return true; }
    void ChangeKJYWRBM(framework::IKjywrInfo* company, framework::IKjywrInfo*) override {
        // Only the first of the two companies is recorded.
        Changed.push_back(company->GetKJYWRBM());
    }
    bool DeletePelmarCompany(framework::IKjywrInfo* company) override {
        Deleted.push_back(company->GetKJYWRBM());
        return true;
    }
    // Leaves no record, so a test cannot tell whether it was called.
    void RefreshFrameCompanyInfo(framework::IKjywrInfo*) override {}
    std::string GetCurrentCompanyName() override { return CurrentName; }
    bool GetMultiCompanyMode() override { return false; }
    int32_t SwitchCompanyContext(std::string_view kjywrbm) override {
        // Kept in call order, so back() is the company of the latest switch.
        Switched.emplace_back(kjywrbm);
        return 0;
    }
    std::string GetPortalCompanyId(std::string_view) override { return {}; }
    void SelectPortalCompany(int32_t id, int32_t flag) override { Selected.push_back({id, flag}); }

    // Empty until a test sets it, which means the portal names no current company.
    std::string CurrentName;
    std::vector<std::string> Switched, Deleted, Changed;
    std::vector<std::pair<int32_t, int32_t>> Selected;

private:
    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
};

class TCompanyFlowEnv {
public:
    // Companies the tax server knows.
    static constexpr const char* NsrsbhA = "91310101MA1FL0001X";
    static constexpr const char* DjxhA = "10013101000000000001";
    static constexpr const char* NsrsbhB = "91310101MA1FL0002Y";
    static constexpr const char* DjxhB = "10013101000000000002";

    TCompanyFlowEnv() {
        // The HTTP client is registered as a class, the UI as a ready instance: the code under
        // test and the test then share one UI object, and its records can be read through UI.
        Env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                            &taxsim::TrustingClientClass);
        Env.Factory().RegisterNamedService(svclib::IUIService::IID, framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(UI));
        testsupport::RegisterNeighbourFakes();
        // Without overwrite_existing, copy_file throws when the target already exists.
        std::filesystem::copy_file(buildpaths::SourcePath("data/Action.ini"),
                                   Env.Root() / "Action.ini",
                                   std::filesystem::copy_options::overwrite_existing);
        Registry.Attach(Server);
        // EXPECT is used because the fatal ASSERT macros return from the function, which a
        // constructor does not allow. After a failed start, construction therefore goes on.
        EXPECT_TRUE(Server.Start()) << Server.LastError();
        Env.Platform().HasHttpServer = true;
        // The port is read after Start, so the settings name the one the running server uses.
        Env.Platform().HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};
        // The region a test starts with; tests that need another one overwrite it before the
        // login.
        Env.Platform().CurrentXZQHDM = "4403";

        // Both companies are known to the tax server only. The client has none until a test
        // registers one.
        taxsim::TRegisteredCompany a;
        a.Nsrsbh = NsrsbhA;
        a.Djxh = DjxhA;
        a.Nsrmc = "甲公司";
        Registry.AddCompany(a);
        taxsim::TRegisteredCompany b;
        b.Nsrsbh = NsrsbhB;
        b.Djxh = DjxhB;
        b.Nsrmc = "乙公司";
        Registry.AddCompany(b);
    }
    // Runs before any member is destroyed, so the server stops while its register and protocol
    // still exist.
    ~TCompanyFlowEnv() { Server.Stop(); }
    TCompanyFlowEnv(const TCompanyFlowEnv&) = delete;
    TCompanyFlowEnv& operator=(const TCompanyFlowEnv&) = delete;

    // Stores a setting of the client's system configuration; before Manager() is first called.
    void SysConfig(const std::string& key, const std::string& value) {
        // A fatal failure here leaves only this function; the calling test continues.
        ASSERT_TRUE(framework::GetGlobalVars()->GetDUDIAppInfo()->WriteSysConfigDat("SysConfig",
                                                                                    key, value));
    }

    // The factory's company manager with the stand-ins in place; made on first use.
    TDKDJCompanyManager& Manager() {
        // Made late, so that a test can still store settings and change the platform before the
        // manager exists.
        if (!FManager) {
            FManager = GetDKDJCompanyManager();
            // The setters belong to the class, not to the interface. The cast to a reference
            // throws if the factory supplies another class.
            auto& manager = dynamic_cast<TDKDJCompanyManager&>(*FManager->GetObject());
            manager.SetCompanyDownLoader(Download);
            manager.SetHdxxDownLoader(Hdxx);
            manager.SetPelmarReact(Portal);
            auto net = framework::GlobalVarsJsonNetManager();
            // Needs the server address that the constructor has put into the platform settings.
            EXPECT_EQ(net->Init(""), 0) << net->GetErrorInfo()->GetErrorMsg();
        }
        return dynamic_cast<TDKDJCompanyManager&>(*FManager->GetObject());
    }
    // Goes through Manager(), so calling it first also creates the manager.
    std::string Error() { return Manager().GetErrorInfo()->GetErrorMsg(); }

    // A registration request by taxpayer number.
    rtl::Ref<IDKDJRegisteInfo> Request(const std::string& nsrsbh) {
        // The type is not set, so the request keeps the one a new request starts with.
        auto request = Manager().NewRegisteInfo();
        request->SetKJYWRBM(nsrsbh);
        return request;
    }
    // Registers by taxpayer number; the company, empty on failure.
    rtl::Ref<framework::IKjywrInfo> Registe(const std::string& nsrsbh) {
        rtl::Ref<framework::IKjywrInfo> company;
        // The result is ignored: a company that stays empty tells the caller of the failure, and
        // Error() gives the reason.
        Manager().RegisteCompany(Request(nsrsbh).Get(), nullptr, company);
        return company;
    }

    // Verifies, through the client's identity manager, a person whose list of companies names
    // only company B; the tax server learns the person here.
    void VerifyPersonOfB() {
        // Called for its effect: the JSON network manager must be initialised before a person is
        // verified over the network.
        Manager();
        Persons.Attach(Server);
        // The person's companies are listed by DJXH, not by taxpayer number, and the identity
        // manager returns the same DJXH values, as checked at the end.
        Persons.AddAccount("lisi", "Pw-24680", {"ZR0002", "李四", {DjxhB}});
        auto identity = GetIdentityManager();
        auto param = identity->NewStaticIdentity();
        param->SetLoginID("lisi");
        param->SetPassword("Pw-24680");
        EXPECT_EQ(identity->StaticIdentify(param.Get(), nullptr), 0)
            << identity->GetErrorInfo()->GetErrorMsg();
        EXPECT_EQ(identity->GetCompanyList(), std::vector<std::string>{DjxhB});
    }

    TCompanyDBEnv Env;
    taxsim::TTaxServer Server;
    taxsim::TJsonProtocol Json;
    taxsim::TCompanyRegistry Registry{Json};
    rtl::Ref<TTaxSimCompanyDownLoader> Download = rtl::MakeRef<TTaxSimCompanyDownLoader>();
    rtl::Ref<TFakeHdxxDownLoader> Hdxx = rtl::MakeRef<TFakeHdxxDownLoader>();
    taxsim::TIdentity Persons{Json};
    rtl::Ref<TRecordingPortal> Portal = rtl::MakeRef<TRecordingPortal>();
    rtl::Ref<svclib::TScriptedUIService> UI = rtl::MakeRef<svclib::TScriptedUIService>();

private:
    rtl::Ref<IDKDJCompanyManager> FManager;
};

}  // namespace admincore::testenv
