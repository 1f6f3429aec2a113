#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Interface.h"

// What a host portal adds to its platform manager: its menus, its online assistant and its own
// list of companies and tax officer. A plug-in asks the platform manager for this interface; a
// host without a portal does not offer it, and the plug-ins then go on as if every company were
// already known to the portal.
namespace host {

// The portal's tax officer, as the portal hands it out.
struct TBsyUser {
    std::string User;
    std::string Name;
    std::string Mobile;
    std::string Kind;
    std::string Extra;
};

struct IPlatformPortal : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{7B3E9D52-0C41-4E8A-9F26-5A1D8C3B7E04}")

    // --- menus
    // Every menu function code of the host, in its order.
    virtual std::vector<std::string> GetMenuFuncCodes() = 0;
    // Shows (`visible`) or hides the menus of the comma-separated codes.
    virtual void SetMenusVisible(std::string_view commaCodes, bool visible) = 0;

    // --- online assistant
    // Opens the assistant at `address`; `reference` is the caller's and passed on.
    virtual bool ShowOnlineHelps(std::string_view address, std::string& reference) = 0;
    // Adds name=value to a parameter text with the host's escaping.
    virtual void AddParamValue(std::string& params, std::string_view name,
                               std::string_view value) = 0;

    // --- the portal's companies
    // The portal's current company: its key (a tax number), its name and its id; empty when
    // none.
    virtual std::string GetCurrentCompanyKey() = 0;
    virtual std::string GetCurrentCompanyName() = 0;
    virtual std::string GetCurrentCompanyId() = 0;
    // Selects the portal's company `id` (-1: none); `flag` 0.
    virtual void SelectCompany(int32_t id, int32_t flag) = 0;
    virtual bool GetMultiCompanyMode() = 0;
    // One parameter text per company (key "QYSBH" the tax number); false when the list cannot
    // be read.
    virtual bool GetCompanyList(std::vector<std::string>& companies) = 0;
    // A value of the portal's current company ("QYDJXH"); false with the reason in `value`.
    virtual bool GetCurrentVOParam(std::string_view name, std::string& value) = 0;
    // The portal's id of the company of `taxNumber`; empty when the portal does not list it.
    virtual std::string GetCompanyId(std::string_view taxNumber) = 0;
    // 0 when the portal has a tax officer.
    virtual int32_t GetBsyUser(TBsyUser& user) = 0;
    // Adds the tax officer; 0 on success, otherwise the reason in `message`.
    virtual int32_t AddBsy(std::string_view mobile, int32_t flag, std::string& params,
                           std::string& user, std::string& message, int32_t flag2,
                           std::string_view loginName, std::string_view displayName) = 0;
    // 0 on success, otherwise the reason in `message`.
    virtual int32_t AddCompany(int32_t flag, std::string_view user, std::string_view taxNumber,
                               std::string_view name, std::string_view shortKey,
                               std::string& message, std::string& params) = 0;
    virtual int32_t DeleteCompany(std::string_view companyId, int32_t flag, std::string_view user,
                                  std::string& message) = 0;
    // Makes the company of `taxNumber` the portal's current one; 0 on success.
    virtual int32_t SwitchCompanyContext(std::string_view taxNumber) = 0;
    // Writes a company record (kind 1 basic data, 2 tax data) as JSON text; false with the
    // portal's message in `text`.
    virtual bool WriteCompanyData(std::string_view companyId, int32_t kind, std::string& text) = 0;
    // Sets the company's network-declaration account.
    virtual int32_t SetNetDeclareAccount(std::string_view account, std::string_view taxNumber,
                                         std::string_view password, std::string& params,
                                         int32_t flag) = 0;
    virtual void SetFrameCaption(std::string_view caption, int32_t flag) = 0;
    // Starts the portal's tax-number change tool; `buffer` carries its options in and its
    // answer out.
    virtual void ChangeTaxNumber(std::string_view oldTaxNumber, std::string_view newTaxNumber,
                                 std::string& buffer) = 0;

protected:
    ~IPlatformPortal() = default;
};

}  // namespace host
