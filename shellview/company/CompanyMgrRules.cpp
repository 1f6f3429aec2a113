/*
 * Keeps the list of shown companies and answers the view's questions and clicks by row number.
 * LoadFilteredCompanies comes first: it fills the list and reads each shown company's declaration
 * state, which Text and Statistics then use without asking the environment again. Rows are
 * positions in that list, so a new load or a Sort gives them a new meaning. Clicks turn rows into
 * companies through At, act through the environment, and leave the company to enter in Chosen.
 */
#include "shellview/company/CompanyMgrRules.h"

#include <algorithm>

#include "rtl/Format.h"
#include "rtl/Text.h"
#include "shellview/registration/NewCompanyRules.h"

namespace shellview::company {

namespace {

bool ContainsOrEmpty(const std::string& value, const std::string& filter) {
    return filter.empty() || value.find(filter) != std::string::npos;
}

bool DepartmentsOn(framework::IKjywrInfo& c) { return c.GetFBMSBBABZ() == 1 && c.GetFBMSBSFQY(); }

}  // namespace

std::string CellText(framework::IKjywrInfo& c, int row, int column) {
    switch (column) {
        case colIndex:
            // Rows count from 0, the display from 1: row 0 shows "1".
            return std::to_string(row + 1);
        case colNumber:
            return c.GetKJYWRBM();
        case colName:
            return c.GetKJYWRMC();
        case colDept:
            return DepartmentsOn(c) ? c.GetBMMC() + "[" + c.GetBMBH() + "]" : std::string();
        case colDeptState:
            // The flag FBMSBBABZ is tested first, so a company without it reads "未备案" even if
            // FBMSBSFQY is set.
            if (c.GetFBMSBBABZ() != 1) return "未备案";
            return c.GetFBMSBSFQY() ? "已启用" : "未启用";
        case colRemark:
            return c.GetBZ();
        default:
            return {};
    }
}

int CompareCompanies(framework::IKjywrInfo& a, framework::IKjywrInfo& b, int column) {
    if (column == colNumber) return rtl::CompareText(a.GetKJYWRBM(), b.GetKJYWRBM());
    if (column == colName) return rtl::CompareText(a.GetKJYWRMC(), b.GetKJYWRMC());
    return 0;
}

void TCompanyMgrRules::LoadFilteredCompanies(std::string_view number, std::string_view name) {
    if (FShown)
        FShown->Clear();
    else
        FShown = FEnv.NewList();
    const std::string numberFilter = rtl::Trim(number), nameFilter = rtl::Trim(name);
    FDepartments = false;
    FStates.clear();
    auto valid = FEnv.ValidCompanies();
    // A null list of valid companies ends the loop at once and leaves the shown list empty.
    for (int32_t i = 0; valid && i < valid->GetCount(); ++i) {
        auto c = valid->GetInfo(i);
        if (!c) continue;
        if (ContainsOrEmpty(c->GetKJYWRBM(), numberFilter) &&
            ContainsOrEmpty(c->GetKJYWRMC(), nameFilter)) {
            FShown->Add(c);
            // Keyed by company ID and not by row, so the states still fit after Sort reorders the
            // list.
            FStates[c->GetKJYWRID()] = FEnv.DeclareState(*c);
        }
        // Outside the filter test on purpose: the department columns depend on all valid companies
        // and do not come and go with the filter.
        if (c->GetFBMSBSFQY()) FDepartments = true;
    }
}

bool TCompanyMgrRules::DeleteVisible(bool firstDisplay) {
    if (firstDisplay) return false;
    auto valid = FEnv.ValidCompanies();
    // Only a count of exactly 1 hides the button; a null or empty list leaves it visible.
    return !(valid && valid->GetCount() == 1);
}

int TCompanyMgrRules::Count() const { return FShown ? FShown->GetCount() : 0; }

rtl::Ref<framework::IKjywrInfo> TCompanyMgrRules::At(int row) const {
    // Before the first load Count() is 0, so this check also keeps a null FShown from being used.
    if (row < 0 || row >= Count()) return nullptr;
    return FShown->GetInfo(row);
}

std::string TCompanyMgrRules::Text(int row, int column) const {
    auto c = At(row);
    if (!c) return {};
    if (column == colDeclared) {
        const auto state = FStates.find(c->GetKJYWRID());
        return state == FStates.end() ? std::string() : state->second.Text;
    }
    return CellText(*c, row, column);
}

TMgrStatistics TCompanyMgrRules::Statistics() const {
    // A shown company without a declared state counts as undeclared: 5 rows with 3 declared give 2
    // undeclared.
    TMgrStatistics s{Count(), 0, 0};
    for (int i = 0; i < Count(); ++i) {
        const auto c = At(i);
        const auto state = c ? FStates.find(c->GetKJYWRID()) : FStates.end();
        if (state != FStates.end() && state->second.Declared) ++s.Declared;
    }
    s.Undeclared = s.Total - s.Declared;
    return s;
}

void TCompanyMgrRules::Sort(int column, bool ascending) {
    if (column != colNumber && column != colName) return;
    std::vector<rtl::Ref<framework::IKjywrInfo>> rows;
    for (int i = 0; i < Count(); ++i) rows.push_back(At(i));
    // Descending order flips the comparison instead of reversing the result, so companies that
    // compare equal keep their previous order in both directions.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const int c = CompareCompanies(*a, *b, column);
        return ascending ? c < 0 : c > 0;
    });
    FShown->Clear();
    for (auto& r : rows) FShown->Add(r);
}

bool TCompanyMgrRules::AddClick() {
    if (FEnv.IsCompanyCountCtrl()) {
        auto valid = FEnv.ValidCompanies();
        const int32_t max = FEnv.MaxCompanyCount();
        // With a limit of 10, the tenth company can still be added while 9 exist; at 10 the dialog
        // is not opened.
        if (valid && valid->GetCount() >= max) {
            FEnv.ShowMessage(rtl::Format(TextCountLimit, {max}));
            return false;
        }
    }
    // Declared outside the try block, so the leave trace is written after a logged error as well.
    TMgrTrace trace(FEnv, "TFrmCompanyMgrView.DoAddCompany");
    try {
        return FEnv.AddCompany();
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[TFrmCompanyMgrView.DoAddCompany]") + e.what());
    }
    return false;
}

std::vector<rtl::Ref<framework::IKjywrInfo>> TCompanyMgrRules::CollectCheckedCompanies(
    const std::vector<int>& rows) const {
    std::vector<rtl::Ref<framework::IKjywrInfo>> checked;
    for (int row : rows)
        if (auto c = At(row)) checked.push_back(c);
    return checked;
}

bool TCompanyMgrRules::DeleteClick(const std::vector<int>& tickedRows) {
    // Companies are collected before the question is asked, so the deletion works on these
    // references and no longer on row numbers.
    const auto checked = CollectCheckedCompanies(tickedRows);
    if (checked.empty()) {
        FEnv.ShowMessage(TextChooseToDelete);
        return false;
    }
    if (!FEnv.Confirm(TextConfirmDelete)) return false;
    DeleteCompanies(checked);
    registration::MarkOperatorForUpdate(*FEnv.Operators(),
                                        [this](std::string_view t) { FEnv.ShowMessage(t); });
    // True means the question was confirmed, even if the only ticked company was the current one
    // and was refused.
    return true;
}

void TCompanyMgrRules::DeleteCompanies(
    const std::vector<rtl::Ref<framework::IKjywrInfo>>& companies) {
    const int32_t current = FEnv.CurrentCompany()->GetKJYWRID();
    for (const auto& c : companies) {
        // The current company is skipped with a message and the loop goes on: with 7 current and
        // 5, 7, 9 ticked, 5 and 9 are still passed on for removal.
        if (c->GetKJYWRID() == current)
            FEnv.ShowMessage(TextCurrentNotDeleted);
        else
            FEnv.UnRegisteCompany(c.Get());
    }
}

bool TCompanyMgrRules::SaveRemark(int row, std::string_view text) {
    auto c = At(row);
    // An unchanged remark is not written, so leaving the editor without an edit causes no save.
    if (!c || c->GetBZ() == text) return false;
    std::string params;
    FEnv.SetParamValue(params, "BZ", text);
    return FEnv.SaveCompany(c.Get(), params) == 0;
}

TEnterResult TCompanyMgrRules::EnterCompany(int row, bool byIcon) {
    auto c = At(row);
    if (!c) return TEnterResult::None;
    auto current = FEnv.CurrentCompany();
    // The current company can be chosen again only while its remark is the "UnLocalInit" marker;
    // otherwise the same ID falls through to AlreadyLoggedIn.
    if (c->GetKJYWRID() != current->GetKJYWRID() ||
        rtl::SameText(current->GetBZ(), RemarkUnLocalInit)) {
        if (byIcon) FEnv.PostSwitchTaxpayer();
        Chosen = c;
        return TEnterResult::Chosen;
    }
    // Entering the company one works in is a normal case: a trace line, no error.
    FEnv.Log("TFrmCompanyMgrView.VSTMainClick 当前企业【" + current->GetKJYWRBM() + "】已登录。");
    // Clears a choice left by an earlier click, so the view does not close with that company.
    Chosen = nullptr;
    return TEnterResult::AlreadyLoggedIn;
}

void TCompanyMgrRules::CloseClick() {
    FEnv.ClearCompanyError();
    Chosen = nullptr;
}

}  // namespace shellview::company
