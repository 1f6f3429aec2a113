#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"

// The rules of the multi-company manager, free of widgets: which companies are shown, what each
// cell says, adding under the count limit, deleting, remarks and entering a company.
namespace shellview::company {

// A company's declaration of the current income month, as its declaration records hold it.
struct TCompanyDeclareState {
    // The state as the declaration views name it; "未申报" for a month without a record, empty
    // when the records cannot be read.
    std::string Text;
    // The month's record was declared (SBBZ 2).
    bool Declared = false;
};

// Everything the manager asks of the world; the plug-in binds the services, tests a recorder.
struct ICompanyMgrEnv {
    // --- company manager
    virtual rtl::Ref<framework::IKjywrInfos> ValidCompanies() = 0;
    virtual rtl::Ref<framework::IKjywrInfos> NewList() = 0;
    virtual bool UnRegisteCompany(framework::IKjywrInfo* company) = 0;
    // 0 on success.
    virtual int32_t SaveCompany(framework::IKjywrInfo* company, std::string_view values) = 0;
    virtual void ClearCompanyError() = 0;
    // The current withholding agent (never empty).
    virtual rtl::Ref<framework::IKjywrInfo> CurrentCompany() = 0;
    virtual rtl::Ref<admincore::ICZYManager> Operators() = 0;
    // The parameter writer: "=" and ";" inside a value survive.
    virtual void SetParamValue(std::string& params, std::string_view name,
                               std::string_view value) = 0;
    // --- configuration and host
    virtual bool IsCompanyCountCtrl() = 0;
    virtual int32_t MaxCompanyCount() = 0;
    virtual std::string EditionCode() = 0;
    // Message 1043 to the main views of the withholding client and of platform code 95.
    virtual void PostSwitchTaxpayer() = 0;
    // Runs the add-company dialog of the region; true when a company was added.
    virtual bool AddCompany() = 0;
    virtual void CloseSplash() = 0;
    // --- declarations
    virtual TCompanyDeclareState DeclareState(framework::IKjywrInfo& company) = 0;
    // --- dialogs and log
    virtual void ShowMessage(std::string_view text) = 0;
    virtual bool Confirm(std::string_view text) = 0;
    virtual void Enter(std::string_view name) = 0;
    virtual void Leave(std::string_view name) = 0;
    virtual void Log(std::string_view text) = 0;
    virtual void LogError(std::string_view text) = 0;
    virtual ~ICompanyMgrEnv() = default;
};

// Enter and leave traces around one operation.
class TMgrTrace {
public:
    TMgrTrace(ICompanyMgrEnv& env, std::string name) : FEnv(env), FName(std::move(name)) {
        FEnv.Enter(FName);
    }
    ~TMgrTrace() { FEnv.Leave(FName); }
    TMgrTrace(const TMgrTrace&) = delete;
    TMgrTrace& operator=(const TMgrTrace&) = delete;

private:
    ICompanyMgrEnv& FEnv;
    std::string FName;
};

enum TMgrColumn {
    colCheck = 0,
    colIndex,
    colNumber,
    colName,
    colDept,
    colDeptState,
    colDeclared,
    colRemark,
    colEnter,
    MgrColumnCount
};

inline constexpr const char* TextCountLimit = "为保证系统正常运行，最多可添加%d户企业";
inline constexpr const char* TextChooseToDelete = "请选择需要删除的企业。";
inline constexpr const char* TextConfirmDelete = "确认删除所选企业吗？";
inline constexpr const char* TextCurrentNotDeleted = "不能删除当前登录的企业。";
inline constexpr const char* RemarkUnLocalInit = "UnLocalInit";
inline constexpr int MaxRemarkLength = 100;
inline constexpr int DepartmentExtraWidth = 250;

// The text of a company's cell; `row` numbers column 1. The declaration state (column 6) is
// the rules' own (TCompanyMgrRules::Text): empty here.
std::string CellText(framework::IKjywrInfo& company, int row, int column);
// Columns 2 and 3 by number or name, case ignored; every other column compares equal.
int CompareCompanies(framework::IKjywrInfo& a, framework::IKjywrInfo& b, int column);

struct TMgrStatistics {
    int Total = 0, Declared = 0, Undeclared = 0;
};

enum class TEnterResult {
    None,             // no company in the row
    Chosen,           // the view closes with the company
    AlreadyLoggedIn,  // the view closes without a company
};

class TCompanyMgrRules {
public:
    explicit TCompanyMgrRules(ICompanyMgrEnv& env) : FEnv(env) {}

    // Fills the shown list from the valid companies by the two filters (trimmed, case-sensitive
    // containment; empty passes).
    void LoadFilteredCompanies(std::string_view number, std::string_view name);
    // Whether a valid company has department declaration enabled (columns 4 and 5 shown).
    bool DepartmentColumns() const { return FDepartments; }
    // Hidden at the first display and with a single valid company.
    bool DeleteVisible(bool firstDisplay);
    int Count() const;
    rtl::Ref<framework::IKjywrInfo> At(int row) const;
    std::string Text(int row, int column) const;
    // Declared and undeclared by the shown companies' declaration states.
    TMgrStatistics Statistics() const;
    // Orders the shown list by a column (2 or 3); the others keep the order.
    void Sort(int column, bool ascending);

    // The count limit, then the add dialog; true when a company was added.
    bool AddClick();
    // Deletes the companies of the ticked rows after the question; true when the list may have
    // changed (the view reloads). The shown list stays as it was until then.
    bool DeleteClick(const std::vector<int>& tickedRows);
    // Saves an edited remark; false when nothing was saved (same text or refused).
    bool SaveRemark(int row, std::string_view text);
    // Entering the company of a row; by the enter icon the main views are told first.
    TEnterResult EnterCompany(int row, bool byIcon);
    // The close button.
    void CloseClick();

    rtl::Ref<framework::IKjywrInfo> Chosen;

private:
    std::vector<rtl::Ref<framework::IKjywrInfo>> CollectCheckedCompanies(
        const std::vector<int>& rows) const;
    void DeleteCompanies(const std::vector<rtl::Ref<framework::IKjywrInfo>>& companies);

    ICompanyMgrEnv& FEnv;
    rtl::Ref<framework::IKjywrInfos> FShown;
    // The shown companies' declaration states by KJYWRID, read as the list is loaded.
    std::map<int32_t, TCompanyDeclareState> FStates;
    bool FDepartments = false;
};

}  // namespace shellview::company
