/*
 * Fills a TAdminSettingsEnv with lambdas bound to the members of one object, so that a page built
 * on Env needs no host. A test sets the answer members, drives the page, then reads the recording
 * vectors. The lambdas look at the members when they are called, so a changed answer counts from
 * the next call on. They hold the object's address, so it must stay in place and outlive the pages
 * that use Env.
 */
#pragma once

// The earlier layout's settings environment over values in memory and a temporary desktop:
// what the pages write, show and ask is recorded.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "adminview/settings/AdminSettingsEnv.h"
#include "framework/config/f_KjywrInfoImpl.h"
#include "svclib/BaseFuncs.h"

namespace adminview::settings::testing {

inline constexpr const char* TaxNumber = "91310101MA1FPX0012";

class TFakeAdminSettings {
public:
    TFakeAdminSettings() {
        std::string dir = (std::filesystem::temp_directory_path() / "adminsettings-XXXXXX").string();
        // mkdtemp writes the unique name over the six X characters, so it needs the writable
        // buffer of dir. Each instance gets a folder of its own and tests cannot see each other's
        // files.
        Dir = mkdtemp(dir.data());
        Agent->SetKJYWRID(7);
        Agent->SetKJYWRBM(TaxNumber);
        Agent->SetKJYWRMC("上海澄川机电设备有限公司");
        Agent->SetFBMSBBABZ(1);
        Companies->Add(Agent);
        Env.Message = [this](const std::string& text) { Messages.push_back(text); };
        Env.Confirm = [this](const std::string& text) {
            Asked.push_back(text);
            return ConfirmAnswer;
        };
        Env.ErrorLog = [this](const std::string& text) { Errors.push_back(text); };
        Env.Agent = [this] { return rtl::Ref<framework::IKjywrInfo>(Agent.Get()); };
        Env.BaseFuncs = [] { return rtl::Ref<svclib::IBaseFuncs>(rtl::MakeRef<svclib::TBaseFuncs>()); };
        Env.SaveCompany = [this](framework::IKjywrInfo*, const std::string& values,
                                 std::string& error) {
            // Recorded before the outcome is decided, so a refused save is found in Saved too.
            Saved.push_back(values);
            if (SaveError.empty()) return 0;
            error = SaveError;
            return -1;
        };
        Env.ReadUser = [this](const std::string& s, const std::string& k, const std::string& d) {
            // Section and key are joined by a bar: AppMode in SysConfig is stored under
            // "SysConfig|AppMode". A missing entry gives the caller's default, a stored empty text
            // is returned as it is.
            auto it = UserValues.find(s + "|" + k);
            return it == UserValues.end() ? d : it->second;
        };
        Env.WriteUser = [this](const std::string& s, const std::string& k, const std::string& v) {
            UserValues[s + "|" + k] = v;
        };
        Env.Companies = [this] { return rtl::Ref<framework::IKjywrInfos>(Companies.Get()); };
        Env.DeptLocked = [this] { return DeptLocked; };
        Env.ShowCompanyText = [this](framework::IKjywrInfo*, const std::string& text) {
            Captions.push_back(text);
        };
        // Only Dir itself is created by the constructor; the Desktop folder below it does not
        // exist until something makes it.
        Env.DesktopFolder = [this] { return (Dir / "Desktop").string(); };
        Env.InstallRoot = [this] { return InstallRoot; };
        Env.PrintedUnpaidVoucher = [this] { return PrintedUnpaid; };
        // No operator record: the clerk page shows empty fields and checks what is typed.
        Env.Operators = [] { return rtl::Ref<admincore::ICZYManager>(); };
    }
    ~TFakeAdminSettings() { std::filesystem::remove_all(Dir); }

    // Another company of the same tax number.
    rtl::Ref<framework::TKjywrInfo> AddSibling(int32_t id, bool byDepartments,
                                               const std::string& number) {
        // The number is set even when byDepartments is false, so a test can have a company with a
        // number but without the department flag.
        auto other = rtl::MakeRef<framework::TKjywrInfo>();
        other->SetKJYWRID(id);
        other->SetKJYWRBM(TaxNumber);
        other->SetFBMSBBABZ(1);
        other->SetFBMSBSFQY(byDepartments);
        other->SetBMBH(number);
        Companies->Add(other);
        return other;
    }

    std::filesystem::path Desktop() const { return Dir / "Desktop"; }

    std::filesystem::path Dir;
    rtl::Ref<framework::TKjywrInfo> Agent = rtl::MakeRef<framework::TKjywrInfo>();
    rtl::Ref<framework::TKjywrInfos> Companies = rtl::MakeRef<framework::TKjywrInfos>();
    std::vector<std::string> Messages, Asked, Errors, Saved, Captions;
    std::map<std::string, std::string> UserValues;
    // Empty lets SaveCompany succeed; other text is handed out as its error together with -1.
    std::string SaveError;
    std::string InstallRoot = "/opt/ulv client";
    bool ConfirmAnswer = true;
    bool DeptLocked = false;
    bool PrintedUnpaid = false;
    // Declared last and so destroyed first, before the members its lambdas refer to.
    TAdminSettingsEnv Env;
};

}  // namespace adminview::settings::testing
