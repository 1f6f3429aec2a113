/*
 * Keeps companies and the tax clerk in memory and turns menu, caption and help calls into
 * callbacks on the frame. AddCompany issues the ids, and SelectCompany or SwitchCompanyContext
 * stores one of them as the current company. The current-company getters look that id up on each
 * call, so they answer with empty text while nothing is selected. The frame callbacks used here
 * may be unset, and each is tested before it is called.
 */
#include "HostPortal.h"

#include "rtl/Text.h"
#include "hostlib/ParamString.h"

namespace host {

std::vector<std::string> THostPortal::GetMenuFuncCodes() {
    return FFrame.MenuCodes ? FFrame.MenuCodes() : std::vector<std::string>();
}

void THostPortal::SetMenusVisible(std::string_view commaCodes, bool visible) {
    if (!FFrame.SetMenuVisible) return;
    // Blank items are skipped: "A, ,B" reaches the frame as "A" and "B".
    for (const std::string& code : rtl::Split(commaCodes, ","))
        if (!rtl::Trim(code).empty()) FFrame.SetMenuVisible(rtl::Trim(code), visible);
}

bool THostPortal::ShowOnlineHelps(std::string_view address, std::string&) {
    if (FFrame.Message) FFrame.Message("在线帮助：" + std::string(address));
    return true;
}

void THostPortal::AddParamValue(std::string& params, std::string_view name,
                                std::string_view value) {
    params = shellview::SetParamValue(params, name, value);
}

std::string THostPortal::GetCurrentCompanyKey() {
    // Ids come from the counter and are never empty, so an empty FCurrent finds no company.
    auto it = FCompanies.find(FCurrent);
    return it == FCompanies.end() ? std::string() : it->second.TaxNumber;
}

std::string THostPortal::GetCurrentCompanyName() {
    auto it = FCompanies.find(FCurrent);
    return it == FCompanies.end() ? std::string() : it->second.Name;
}

void THostPortal::SelectCompany(int32_t id, int32_t) {
    const std::string key = std::to_string(id);
    // A negative or unknown id clears the selection instead of keeping the former one.
    FCurrent = id >= 0 && FCompanies.count(key) ? key : std::string();
}

bool THostPortal::GetCompanyList(std::vector<std::string>& companies) {
    companies.clear();
    // The map is ordered by id as text, so company "10" is listed before company "2".
    for (const auto& [id, c] : FCompanies) {
        std::string text = shellview::SetParamValue("", "QYSBH", c.TaxNumber);
        text = shellview::SetParamValue(text, "QYMC", c.Name);
        companies.push_back(shellview::SetParamValue(text, "QYID", id));
    }
    return true;
}

bool THostPortal::GetCurrentVOParam(std::string_view name, std::string& value) {
    if (!rtl::SameText(name, "QYDJXH") || FCurrent.empty()) {
        // On failure `value` carries the message for the user, so callers must test the result
        // before using it as an id.
        value = "当前企业没有该参数。";
        return false;
    }
    value = FCurrent;
    return true;
}

std::string THostPortal::GetCompanyId(std::string_view taxNumber) {
    for (const auto& [id, c] : FCompanies)
        if (c.TaxNumber == taxNumber) return id;
    return {};
}

int32_t THostPortal::GetBsyUser(TBsyUser& user) {
    user = FBsy;
    // -1 until AddBsy has stored a user; `user` is overwritten in either case.
    return FBsy.User.empty() ? -1 : 0;
}

int32_t THostPortal::AddBsy(std::string_view mobile, int32_t, std::string&, std::string& user,
                            std::string& message, int32_t, std::string_view loginName,
                            std::string_view displayName) {
    // The mobile number stands in for a missing login name. A single clerk is held, so a second
    // call replaces the first.
    FBsy.User = std::string(loginName.empty() ? mobile : loginName);
    FBsy.Name = std::string(displayName);
    FBsy.Mobile = std::string(mobile);
    user = FBsy.User;
    message.clear();
    return 0;
}

int32_t THostPortal::AddCompany(int32_t, std::string_view, std::string_view taxNumber,
                                std::string_view name, std::string_view, std::string& message,
                                std::string& params) {
    message.clear();
    // A tax number already registered gets its existing id back and keeps its stored name. For a
    // new one the counter moves on: the first company becomes "1", the next "2", and a deleted id
    // is not given out again.
    std::string id = GetCompanyId(taxNumber);
    if (id.empty()) {
        id = std::to_string(FNextId++);
        FCompanies[id] = {std::string(taxNumber), std::string(name)};
    }
    params = shellview::SetParamValue(params, "QYID", id);
    return 0;
}

int32_t THostPortal::DeleteCompany(std::string_view companyId, int32_t, std::string_view,
                                   std::string& message) {
    message.clear();
    FCompanies.erase(std::string(companyId));
    // Keeps FCurrent from naming a company that is gone. Deleting an unknown id also answers 0.
    if (FCurrent == companyId) FCurrent.clear();
    return 0;
}

int32_t THostPortal::SwitchCompanyContext(std::string_view taxNumber) {
    const std::string id = GetCompanyId(taxNumber);
    // Unlike SelectCompany, an unknown company leaves the current selection as it was.
    if (id.empty()) return -1;
    FCurrent = id;
    return 0;
}

bool THostPortal::WriteCompanyData(std::string_view companyId, int32_t kind, std::string& text) {
    if (!FCompanies.count(std::string(companyId))) {
        // `text` works both ways: the data to store on the way in, the error message when the
        // company is unknown.
        text = "门户中没有该企业。";
        return false;
    }
    FCompanyData[std::string(companyId)][kind] = text;
    return true;
}

int32_t THostPortal::SetNetDeclareAccount(std::string_view, std::string_view, std::string_view,
                                          std::string&, int32_t) {
    return 0;
}

void THostPortal::SetFrameCaption(std::string_view caption, int32_t) {
    if (FFrame.SetCaption) FFrame.SetCaption(std::string(caption));
}

void THostPortal::ChangeTaxNumber(std::string_view, std::string_view, std::string& buffer) {
    buffer = shellview::SetParamValue(buffer, "result", "-1");
    buffer = shellview::SetParamValue(buffer, "message", "该功能暂未提供。");
}

}  // namespace host
