/*
 * Keeps the company manager's environment in memory, so a test can steer each answer and read back
 * what the view asked for. Three preset companies feed the list; the third has the department
 * fields set, which gives the view department columns to show. Removal and saving append to one
 * ordered call log, while questions and messages share another list. The result switches are plain
 * public fields, so a test sets them before the action that reads them.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/config/f_KjywrInfoImpl.h"
#include "shellview/company/CompanyMgrRules.h"
#include "shellview/registration/tests/FakeRegisteEnv.h"
#include "svclib/BaseFuncs.h"

// A recording world for the company manager: the valid companies are a list the test fills, the
// calls land in `Calls`, messages in `Messages`.
namespace shellview::company::testenv {

// Department fields are not touched here; a caller that needs them sets them on the returned
// object, as the third preset does.
inline rtl::Ref<framework::TKjywrInfo> Company(int32_t id, const char* number, const char* name,
                                               const char* remark = "") {
    auto c = rtl::MakeRef<framework::TKjywrInfo>();
    c->SetKJYWRID(id);
    c->SetKJYWRBM(number);
    c->SetKJYWRMC(name);
    c->SetBZ(remark);
    return c;
}

class TFakeCompanyMgrEnv : public ICompanyMgrEnv {
public:
    TFakeCompanyMgrEnv() {
        Valid.push_back(Company(1, "91440300MA5FXT2K1B", "深圳市鹏程电子科技有限公司", "总部"));
        Valid.push_back(Company(2, "91310115MA1H7XQ25K", "上海浦江物流有限公司"));
        auto dept = Company(3, "52330100MJ8812345X", "杭州西湖文化基金会", "按部门申报");
        dept->SetFBMSBBABZ(1);
        dept->SetFBMSBSFQY(true);
        dept->SetBMBH("0102");
        dept->SetBMMC("财务部");
        Valid.push_back(dept);
        // A separate object with the same id and number as the first valid company, so a change to
        // one does not show in the other.
        Current = Company(1, "91440300MA5FXT2K1B", "深圳市鹏程电子科技有限公司", "总部");
    }

    // Builds a new list from Valid on each call. A company removed by UnRegisteCompany is
    // therefore gone from the next list, while a list handed out earlier keeps its entries. The
    // call itself is not recorded.
    rtl::Ref<framework::IKjywrInfos> ValidCompanies() override {
        auto list = rtl::MakeRef<framework::TKjywrInfos>();
        for (auto& c : Valid) list->Add(c);
        return list;
    }
    rtl::Ref<framework::IKjywrInfos> NewList() override {
        Calls.push_back("NewList");
        return rtl::MakeRef<framework::TKjywrInfos>();
    }
    bool UnRegisteCompany(framework::IKjywrInfo* company) override {
        Calls.push_back("UnRegisteCompany " + company->GetKJYWRBM());
        // Matches by id, not by object, so a different object with the same id also removes the
        // entry. An unknown id removes nothing and the result is still true.
        std::erase_if(Valid, [&](auto& c) { return c->GetKJYWRID() == company->GetKJYWRID(); });
        return true;
    }
    int32_t SaveCompany(framework::IKjywrInfo* company, std::string_view values) override {
        // Recorded before the failure switch is read, so a refused save leaves its trace too; the
        // company then stays unchanged and the result is -1.
        Calls.push_back("SaveCompany " + std::string(values));
        if (!SaveSucceeds) return -1;
        // As the company manager does: every named field read back with the parameter reader.
        company->SetBZ(Funcs->GetParamValue(values, "BZ"));
        return 0;
    }
    void ClearCompanyError() override { Calls.push_back("ClearCompanyError"); }
    rtl::Ref<framework::IKjywrInfo> CurrentCompany() override { return Current; }
    rtl::Ref<admincore::ICZYManager> Operators() override { return Ops; }
    void SetParamValue(std::string& params, std::string_view name,
                       std::string_view value) override {
        Funcs->SetParamValue(params, name, value);
    }
    bool IsCompanyCountCtrl() override { return CountCtrl; }
    int32_t MaxCompanyCount() override { return MaxCount; }
    std::string EditionCode() override { return Edition; }
    void PostSwitchTaxpayer() override { Calls.push_back("Post 1043"); }
    bool AddCompany() override {
        Calls.push_back("AddCompany");
        // Without a handler the add counts as refused. A handler can also change Valid before it
        // answers.
        if (OnAdd) return OnAdd();
        return false;
    }
    void CloseSplash() override { Calls.push_back("CloseSplash"); }
    // By KJYWRID; a company not named has no record of the month.
    TCompanyDeclareState DeclareState(framework::IKjywrInfo& company) override {
        const auto found = States.find(company.GetKJYWRID());
        return found != States.end() ? found->second : TCompanyDeclareState{"未申报", false};
    }
    std::map<int32_t, TCompanyDeclareState> States;
    void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
    bool Confirm(std::string_view text) override {
        // The question goes into the same list as the plain messages, so a test sees both in the
        // order they came up.
        Messages.emplace_back(text);
        return ConfirmAnswer;
    }
    void Enter(std::string_view name) override { Traces.push_back("> " + std::string(name)); }
    void Leave(std::string_view name) override { Traces.push_back("< " + std::string(name)); }
    void Log(std::string_view text) override { Logs.emplace_back(text); }
    void LogError(std::string_view text) override { Errors.emplace_back(text); }

    std::vector<rtl::Ref<framework::TKjywrInfo>> Valid;
    rtl::Ref<framework::TKjywrInfo> Current;
    rtl::Ref<registration::testenv::TFakeOperators> Ops =
        rtl::MakeRef<registration::testenv::TFakeOperators>();
    rtl::Ref<svclib::TBaseFuncs> Funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    bool CountCtrl = false, ConfirmAnswer = true, SaveSucceeds = true;
    // Returned whether or not CountCtrl is on.
    int32_t MaxCount = 30;
    std::string Edition = "M9";
    std::function<bool()> OnAdd;
    std::vector<std::string> Calls, Messages, Traces, Errors, Logs;
};

}  // namespace shellview::company::testenv
