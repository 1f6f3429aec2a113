/*
 * Gives each test its own temporary database, a real operator manager working on it, and a fake
 * settings environment whose callbacks record what the pages ask for. A test sets the answer
 * fields, drives a page or rule object built on F.Env, then checks the recorded lists or reads the
 * stored row back. The callbacks hold a pointer to this object and read its fields when called, so
 * answers can be changed between two calls.
 */
#pragma once

// The settings environment in memory with what the company-data pages need beside it: the
// operator manager over a fixture database, the company manager's refresh and save as records,
// the menus in use and the portal's clerk.
#include <filesystem>
#include <string>
#include <vector>

#include "testing/UpgradedDatabase.h"
#include "viewlib/settings/tests/FakeSettings.h"
#include "admincore/core/f_CZYManager.h"
#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "svclib/BaseFuncs.h"
#include "winapi/TempDir.h"

namespace shellview::settings::testing {

class TCompanyData {
public:
    TCompanyData() {
        Folder = winapi::NewTempFolder("settings-czy");
        // The file must be in the folder before it is opened, and the upgrades run before the
        // manager first reads its tables.
        testsupport::PlaceUpgradedDatabase(Folder / "c.db");
        DB = dbgate::MakeDBService()->OpenSQLite("c.db", (Folder / "c.db").string());
        std::string error;
        if (DB) dbupgrade::ApplyUpgrades(DB.Get(), &error);
        admincore::TCZYManagerEnv env;
        env.MainDB = [this] { return DB; };
        env.Now = [this] { return F.Now; };
        env.BaseFuncs = [] {
            return rtl::Ref<svclib::IBaseFuncs>(rtl::MakeRef<svclib::TBaseFuncs>().Get());
        };
        env.ReadRemembered = [] { return std::string(); };
        env.WriteRemembered = [](std::string_view) {};
        // Encoding puts a recognisable prefix in front of the text, and decoding refuses
        // everything, so no test can depend on getting an encoded value back.
        env.Encode = [](std::string_view text, std::string& stored) {
            stored = "enc:" + std::string(text);
            return true;
        };
        env.Decode = [](std::string_view, std::string&) { return false; };
        Op = rtl::MakeRef<admincore::TCZYManager>(std::move(env));
        // Loads the operator record after the environment is in place, since the manager reaches
        // the database through it.
        Op->InitCZYXX();

        TSettingsEnv& e = F.Env;
        // Keeps the question and answers with Answer, so a test can check both that something was
        // asked and how each reply is handled.
        e.Confirm = [this](const std::string& text) {
            Questions.push_back(text);
            return Answer;
        };
        e.ErrorLog = [this](const std::string& text) { Errors.push_back(text); };
        // Plays the company manager's refresh. The agent's update time is recorded before it is
        // changed, so a test can see what the caller had set it to when it asked.
        e.RefreshCompany = [this](framework::IKjywrInfo* agent, const std::string& params,
                                  std::string& error) -> int32_t {
            Refreshes.push_back(params);
            GXSJSeen.push_back(agent->GetGXSJ());
            if (F.UpdateResult != 0) {
                error = "更新企业信息失败。";
                agent->SetGXSJ(F.Now);  // a refusal after a partial change
                return -1;
            }
            agent->SetGXSJ(NextGXSJ);
            agent->SetFBMSBBABZ(NextFBMSBBABZ);
            return 0;
        };
        // Records the parameter text before deciding the result, so a failed save still leaves an
        // entry in Saved.
        e.SaveCompany = [this](framework::IKjywrInfo*, const std::string& values,
                               std::string& error) -> int32_t {
            Saved.push_back(values);
            if (SaveFails) error = "系统异常，保存扣缴义务人失败。";
            return SaveFails ? -1 : 0;
        };
        e.SelectRevenueFile = [this](std::string& path, std::string& name, std::string& message) {
            path = Chosen;
            name = std::filesystem::path(Chosen).filename().string();
            message.clear();
            // An empty Chosen means the user picked no file: the result is false. Otherwise the
            // full path and the bare file name are returned separately.
            return !Chosen.empty();
        };
        // Written to the same list as the other recorded calls, so tests can check when the
        // question is asked relative to menus being shown or hidden.
        e.IsMenuUse = [this](const std::string& code) {
            F.Calls.push_back("IsMenuUse " + code);
            return AutoCalcInUse;
        };
        e.ReductionItemsApply = [this] { return ReductionApplies; };
        e.ShowLapsedNotice = [this] { F.Calls.push_back("LapsedNotice"); };
        e.Operators = [this] { return rtl::Ref<admincore::ICZYManager>(Op.Get()); };
        e.MainDB = [this] { return DB; };
        e.SendClerk = [this](const std::string& name, const std::string& mobile,
                             const std::string& address) {
            Sent.push_back(name + "|" + mobile + "|" + address);
        };
        e.BaseFuncs = [] {
            return rtl::Ref<svclib::IBaseFuncs>(rtl::MakeRef<svclib::TBaseFuncs>().Get());
        };
    }
    ~TCompanyData() {
        // The manager and then the database are released before the folder is deleted, because an
        // open database file can block its removal. The error code overload keeps a failed removal
        // from throwing out of the destructor.
        Op = nullptr;
        DB = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
    // The callbacks captured this object's address, so a copy would still read and record in the
    // original.
    TCompanyData(const TCompanyData&) = delete;
    TCompanyData& operator=(const TCompanyData&) = delete;

    // A clerk stored as the page finds it.
    void StoreClerk(const std::string& name, const std::string& post = "会计") {
        // The landline is stored empty and the other values are constant, so tests can use them as
        // the known starting record. SaveUserInfo writes the row; the setters before it only
        // change the record in memory.
        Op->SetXM(name);
        Op->SetSJ("13800138000");
        Op->SetGDDH("");
        Op->SetGW(post);
        Op->SetLXDZ("广州市天河区体育西路1号");
        Op->SaveUserInfo();
    }
    // The login password stored and switched on.
    void StorePassword(const std::string& password) {
        // The password is saved first and the switch is turned on afterwards, followed by a second
        // save that stores the switch.
        Op->SavePassword(password);
        Op->SetSFQY(true);
        Op->SaveUserInfo();
    }
    bool Exec(const std::string& sql) { return DB->NewCommand()->ExecuteSQL(sql); }
    // The stored operator row's column; "<none>" without a row.
    std::string Stored(const char* column) {
        auto query = DB->NewQuery();
        if (!query->OpenSQL("SELECT * FROM CZYXXB") || query->GetRecordCount() == 0)
            return "<none>";
        auto value = query->GetRecord()->FieldByName(column);
        return value->IsNull() ? "<null>" : value->AsString();
    }
    // Every text the pages showed or logged.
    std::vector<std::string> Texts() const {
        // Messages, logs and errors are joined so that a test can search them in one go for a
        // password. Questions are kept apart and are not part of the result.
        std::vector<std::string> all = F.Messages;
        all.insert(all.end(), F.Logs.begin(), F.Logs.end());
        all.insert(all.end(), Errors.begin(), Errors.end());
        return all;
    }

    TFakeSettings F;
    std::filesystem::path Folder;
    rtl::Ref<dbgate::IDBMechanism> DB;
    rtl::Ref<admincore::TCZYManager> Op;
    std::vector<std::string> Questions, Errors, Refreshes, Saved, Sent;
    // The update time found on the agent at each refresh, in call order and parallel to Refreshes.
    std::vector<rtl::TDateTime> GXSJSeen;
    bool Answer = true, SaveFails = false, AutoCalcInUse = false, ReductionApplies = true;
    std::string Chosen;
    // The time and the department flag that the next successful refresh writes to the agent;
    // change them between two refreshes to play a later state.
    rtl::TDateTime NextGXSJ = rtl::EncodeDateTime(2026, 12, 15, 9, 30, 5);
    int32_t NextFBMSBBABZ = 0;
};

}  // namespace shellview::settings::testing
