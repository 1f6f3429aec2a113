/*
 * Answers host calls from preset fields and keeps what was passed in, so a test sets the fields,
 * runs its code and then reads the records. Overrides that log do so before they assign outputs,
 * so a log line shows in-out strings as the caller sent them. Calls do not feed back into the
 * answers: selecting, adding or deleting a company leaves the current company fields and Companies
 * as the test set them. Nothing here takes a lock, so calls and reads from several threads need
 * outside ordering.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/IPlatformPortal.h"
#include "rtl/Interface.h"

// A host portal for tests: every answer is a public field the test sets, and every call that
// changes something is recorded in order in Calls (one line per call, the arguments joined by
// "|") and, where a test looks closer, in its own record.
namespace testsupport {

class TFakePlatformPortal : public rtl::TInterfacedObject<host::IPlatformPortal> {
public:
    std::string ClassName() const override { return "TFakePlatformPortal"; }

    std::vector<std::string> GetMenuFuncCodes() override { return MenuCodes; }
    void SetMenusVisible(std::string_view commaCodes, bool visible) override {
        // Kept apart from Calls, so the order of a menu push relative to other portal calls cannot
        // be read from the records.
        MenuPushes.push_back({std::string(commaCodes), visible});
    }

    bool ShowOnlineHelps(std::string_view address, std::string& reference) override {
        // The reference is logged but left unchanged, whatever the result.
        Record("ShowOnlineHelps", {address, reference});
        return ShowOnlineHelpsResult;
    }
    void AddParamValue(std::string& params, std::string_view name,
                       std::string_view value) override {
        // Appends without escaping or looking for an earlier entry: "a=1;" with name b and value 2
        // becomes "a=1;b=2;", and adding b again gives a second b entry.
        params += std::string(name) + "=" + std::string(value) + ";";
    }

    std::string GetCurrentCompanyKey() override { return CurrentCompanyKey; }
    std::string GetCurrentCompanyName() override { return CurrentCompanyName; }
    std::string GetCurrentCompanyId() override { return CurrentCompanyId; }
    void SelectCompany(int32_t id, int32_t flag) override {
        // The to_string temporaries live until the end of this statement, and Record copies their
        // text before it returns, so passing views of them is valid.
        Record("SelectCompany", {std::to_string(id), std::to_string(flag)});
    }
    bool GetMultiCompanyMode() override { return MultiCompanyMode; }
    bool GetCompanyList(std::vector<std::string>& companies) override {
        // Filled even when CompanyListResult is false, so a test can pair a failure with a
        // non-empty list.
        companies = Companies;
        return CompanyListResult;
    }
    bool GetCurrentVOParam(std::string_view name, std::string& value) override {
        Record("GetCurrentVOParam", {name});
        // The caller's value is replaced even when VOParamResult is false.
        value = VOParamValue;
        return VOParamResult;
    }
    std::string GetCompanyId(std::string_view taxNumber) override {
        Record("GetCompanyId", {taxNumber});
        return CompanyIds.empty() ? std::string() : CompanyIds;
    }
    int32_t GetBsyUser(host::TBsyUser& user) override {
        // The user record is handed out whatever BsyResult says.
        user = Bsy;
        return BsyResult;
    }
    int32_t AddBsy(std::string_view mobile, int32_t flag, std::string& params, std::string& user,
                   std::string& message, int32_t flag2, std::string_view loginName,
                   std::string_view displayName) override {
        Record("AddBsy", {mobile, std::to_string(flag), params, std::to_string(flag2), loginName,
                          displayName});
        // Only result 0 hands out the user; with another result the caller's string keeps its old
        // content.
        if (AddBsyResult == 0) user = Bsy.User;
        // Overwritten on success too, so with FailMessage unset the caller's message becomes
        // empty.
        message = FailMessage;
        return AddBsyResult;
    }
    int32_t AddCompany(int32_t flag, std::string_view user, std::string_view taxNumber,
                       std::string_view name, std::string_view shortKey, std::string& message,
                       std::string& params) override {
        Record("AddCompany", {std::to_string(flag), user, taxNumber, name, shortKey, params});
        message = FailMessage;
        return AddCompanyResult;
    }
    int32_t DeleteCompany(std::string_view companyId, int32_t flag, std::string_view user,
                          std::string& message) override {
        Record("DeleteCompany", {companyId, std::to_string(flag), user});
        message = FailMessage;
        return DeleteCompanyResult;
    }
    int32_t SwitchCompanyContext(std::string_view taxNumber) override {
        Record("SwitchCompanyContext", {taxNumber});
        return SwitchResult;
    }
    bool WriteCompanyData(std::string_view companyId, int32_t kind, std::string& text) override {
        Record("WriteCompanyData", {companyId, std::to_string(kind)});
        // The text is both input and output, so it must be copied before a failure replaces it
        // with FailMessage. It is absent from the Calls line, which holds only the id and kind.
        Written.push_back(text);
        if (!WriteResult) text = FailMessage;
        return WriteResult;
    }
    int32_t SetNetDeclareAccount(std::string_view account, std::string_view taxNumber,
                                 std::string_view password, std::string& params,
                                 int32_t flag) override {
        Record("SetNetDeclareAccount",
               {account, taxNumber, password, params, std::to_string(flag)});
        return 0;
    }
    void SetFrameCaption(std::string_view caption, int32_t flag) override {
        Record("SetFrameCaption", {caption, std::to_string(flag)});
    }
    void ChangeTaxNumber(std::string_view oldTaxNumber, std::string_view newTaxNumber,
                         std::string& buffer) override {
        // Going through c_str ends the logged text at the first null character, so padding after
        // the text in a buffer stays out of the log.
        Record("ChangeTaxNumber", {oldTaxNumber, newTaxNumber, buffer.c_str()});
        buffer += ChangeTaxNumberAnswer;
    }

    // --- answers
    // What the change tool adds to its buffer ("result=-1;message=...;": it could not change).
    std::string ChangeTaxNumberAnswer;
    std::vector<std::string> MenuCodes;
    bool ShowOnlineHelpsResult = true;
    std::string CurrentCompanyKey;
    std::string CurrentCompanyName;
    std::string CurrentCompanyId;
    bool MultiCompanyMode = false;
    bool CompanyListResult = true;
    std::vector<std::string> Companies;
    bool VOParamResult = true;
    std::string VOParamValue;
    // The id answered for every tax number; empty: the portal lists none.
    std::string CompanyIds;
    host::TBsyUser Bsy{"bsy01", "", "", "", ""};
    int32_t BsyResult = 0;
    int32_t AddBsyResult = 0;
    int32_t AddCompanyResult = 0;
    int32_t DeleteCompanyResult = 0;
    int32_t SwitchResult = 0;
    bool WriteResult = true;
    // Shared by AddBsy, AddCompany and DeleteCompany, which copy it on every call, and by
    // WriteCompanyData, which copies it only when WriteResult is false.
    std::string FailMessage;

    // --- records
    struct TMenuPush {
        std::string Codes;
        bool Visible = false;
    };
    std::vector<TMenuPush> MenuPushes;
    std::vector<std::string> Calls;
    // One entry for each WriteCompanyData call, failed ones included, in the same order as those
    // calls appear in Calls.
    std::vector<std::string> Written;

private:
    // Appends "op|arg1|arg2..." to Calls.
    void Record(std::string_view op, std::initializer_list<std::string_view> args);
};

}  // namespace testsupport
