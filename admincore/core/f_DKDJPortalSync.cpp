/*
 * Keeps the host portal's company entries in step with the client's agent records. A company is
 * first looked up in the portal, and the status found decides whether it is registered, left
 * alone, or deleted and registered again. Updating selects the company in the portal and then
 * writes two JSON records to whichever company is current, so the selection must come first. Other
 * steps delete an entry, change a tax number and set the window caption. The interface steps run
 * in guarded bodies and leave their failure text in the shared error info.
 */
#include "admincore/core/f_DKDJPortalSync.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace admincore {

namespace {

using framework::IKjywrInfo;

// The last six characters of a tax number; a shorter one whole.
std::string LastSix(const std::string& s) { return s.size() > 6 ? s.substr(s.size() - 6) : s; }

// The registered capital in its shortest decimal form ("123.45", "100", "0").
std::string ShortAmount(rtl::Currency amount) {
    std::string text = amount.ToString(4);
    // Zeros are cut only behind a decimal point, otherwise "100" would become "1". So "123.4500"
    // gives "123.45", and "100.0000" loses its zeros, then the bare point, and gives "100".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

// A member of a portal record: its value is the member name, "=" and the value.
void Member(nlohmann::json& record, const char* name, const std::string& value) {
    record[name] = std::string(name) + "=" + value;
}

TPortalSyncEnv HostEnv() {
    // Each entry looks its global object up when called, not when the environment is built, so a
    // change of region, agent or month is seen by the next call.
    TPortalSyncEnv env;
    env.RegionCode = [] { return framework::GetPlatformManager()->GetCurrentXZQHDM(); };
    env.EditionCode = [] { return framework::GetPlatformManager()->GetEditionCode(); };
    // The withholding client is not the tax-management software.
    env.TaxManagementSoftware = [] { return false; };
    env.LogInByMorvel = [] { return framework::GlobalVarsSysConfig()->GetIsLogInByMorvel(); };
    env.AgentSFSS = [] {
        auto agent = framework::GlobalVarsKjywrInfo();
        return agent && agent->GetSFSS();
    };
    env.WithholdingMonth = [] { return framework::GlobalVarsSystemBusinessInfo()->GetKJYF(); };
    env.ParamValue = [](std::string_view params, std::string_view name) {
        return framework::GlobalVarsBaseFuncs()->GetParamValue(params, name);
    };
    env.SetParam = [](std::string& params, std::string_view name, std::string_view value) {
        framework::GlobalVarsBaseFuncs()->SetParamValue(params, name, value);
    };
    env.ShowMessage = [](std::string_view text) {
        framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
    };
    return env;
}

}  // namespace

TPelmarReact::TPelmarReact(rtl::Ref<host::IPlatformPortal> portal, TPortalSyncEnv env)
    : FPortal(std::move(portal)), FEnv(std::move(env)), FErrorInfo(framework::CreateErrorInfo()) {}

// Every failure set here has code 1, so only the text tells them apart. The log lines after it
// read that text back from the error info, which is why Fail comes before the logging.
void TPelmarReact::Fail(std::string_view text) { FErrorInfo->SetError(1, text); }

// Looks for the company in the portal's list first, ignoring letter case, and returns the portal's
// own spelling in `portalTaxNumber`. With 91ab in the portal and 91AB in the record the answer is
// psDiffers and "91ab". Only a list that cannot be read gives psUnknown. `portalTaxNumber` stays
// empty for psUnknown and psAbsent.
TPortalStatus TPelmarReact::CompanyExistStatusInPelmar(IKjywrInfo* company,
                                                       std::string& portalTaxNumber) {
    portalTaxNumber.clear();
    const std::string bm = company->GetKJYWRBM();
    std::vector<std::string> companies;
    if (!FPortal->GetCompanyList(companies)) {
        Fail("获取门户注册企业列表失败。");
        return psUnknown;
    }
    for (const auto& entry : companies) {
        const std::string qysbh = FEnv.ParamValue(entry, "QYSBH");
        if (!rtl::SameText(qysbh, bm)) continue;
        portalTaxNumber = qysbh;
        return qysbh == bm ? psSame : psDiffers;
    }
    // The list alone decides unless one of these two settings is on. With either, the portal's
    // current company may be this one even though its tax number is not in the list, and it is
    // compared by DJXH instead.
    if (!FEnv.TaxManagementSoftware() && !FEnv.LogInByMorvel()) return psAbsent;
    std::string djxh;
    // The call uses one string for both results: the value on success, the error text on failure.
    // It must not be compared as a DJXH before the result is checked.
    if (!FPortal->GetCurrentVOParam("QYDJXH", djxh)) {
        Fail(djxh);
        framework::DebugLogError(
            "TPelmarReact.CompanyExistStatusInPelmar PlatformManager.GetCurrentVOParam 执行异常：" +
            djxh);
        return psAbsent;
    }
    const std::string key = FPortal->GetCurrentCompanyKey();
    const std::string ownDjxh = company->GetDJXH();
    // When the portal has no DJXH, having a current company at all is enough. When it has one, the
    // record must have the same, so a record without a DJXH does not match. A psDiffers from this
    // branch may therefore mean a quite different tax number, not just another letter case.
    const bool current =
        djxh.empty() ? !key.empty() : (!ownDjxh.empty() && rtl::SameText(djxh, ownDjxh));
    if (!current) return psAbsent;
    portalTaxNumber = key;
    return key == bm ? psSame : psDiffers;
}

// Brings the portal entry to the record's exact tax number. An unknown status stops here, because
// registering without having seen the list could add the company a second time.
bool TPelmarReact::BaseInfoPerfection(IKjywrInfo* company) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TPelmarReact.BaseInfoPerfection", [&] {
        std::string portalTaxNumber;
        switch (CompanyExistStatusInPelmar(company, portalTaxNumber)) {
            case psUnknown:
                return false;
            case psAbsent:
                return RegistePelmar(company);
            case psSame:
                return true;
            case psDiffers:
                return ProcessCaseSensitive(company, portalTaxNumber);
        }
        return true;
    });
}

// The portal entry is replaced, not renamed: find its id by the portal's spelling, get the tax
// officer the deletion needs, delete, register anew. Everything that can fail beforehand is done
// before the deletion. Deletion and registration are separate calls, so if the second fails the
// entry stays deleted.
bool TPelmarReact::ProcessCaseSensitive(IKjywrInfo* company, const std::string& portalTaxNumber) {
    if (portalTaxNumber.empty()) return false;
    if (portalTaxNumber == company->GetKJYWRBM()) return true;
    const auto logFailure = [&](const char* fmt) {
        framework::DebugLogError(rtl::Format(fmt, {FErrorInfo->GetErrorMsg()}));
    };
    const std::string id = FPortal->GetCompanyId(portalTaxNumber);
    if (id.empty()) {
        Fail("获取企业ID失败。");
        logFailure(
            "TPelmarReact.ProcessCaseSensitive PlatformManager.GetBsyUser执行失败，界面提示：%s");
        return false;
    }
    host::TBsyUser user;
    if (FPortal->GetBsyUser(user) != 0) {
        Fail("执行纳税人信息关联处理失败。");
        logFailure(
            "TPelmarReact.ProcessCaseSensitive PlatformManager.GetBsyUser执行失败，界面提示：%s");
        return false;
    }
    std::string message;
    if (FPortal->DeleteCompany(id, 0, user.User, message) != 0) {
        Fail("执行纳税人信息关联处理失败。");
        logFailure(
            "TPelmarReact.ProcessCaseSensitive "
            "PlatformManager.DeleteCompany执行失败，界面提示：%s");
        return false;
    }
    // Registered again, with the client's letter case of the tax number.
    return RegistePelmar(company);
}

// The region code is put into the parameters first, since DoRegistePelmar refuses to add a company
// without it. An empty region therefore ends the registration before the portal is changed.
bool TPelmarReact::RegistePelmar(IKjywrInfo* company) {
    const std::string region = FEnv.RegionCode();
    if (region.empty()) {
        Fail("获取行政区划代码失败。");
        framework::DebugLogError("TPelmarReact.RegistePelmar PlatformManager.GetCurrentXZQHDM = " +
                                 region + "，提示：" + FErrorInfo->GetErrorMsg());
        return false;
    }
    std::string params;
    FEnv.SetParam(params, "XZQHDM", region);
    const std::string bm = company->GetKJYWRBM();
    // The two modes differ in order: with several companies the tax officer comes first and the
    // company is added under it; with a single one the company comes first and is then made the
    // current one.
    if (FPortal->GetMultiCompanyMode()) {
        if (!DoRegisteMutilVersion(company, params)) return false;
    } else {
        if (!DoRegisteSingleVersion(company, params)) return false;
        if (FPortal->SwitchCompanyContext(bm) != 0) {
            Fail("切换企业失败。");
            return false;
        }
    }
    // Only mode 1 passes on a declaration account. It gets a parameter text of its own, because
    // `params` was handed by reference to AddCompany and may have changed. The result of the call
    // is not looked at, so it does not affect the registration.
    if (company->GetSBMS() == 1) {
        std::string accountParams;
        FEnv.SetParam(accountParams, "XZQHDM", region);
        FPortal->SetNetDeclareAccount("", bm, LastSix(bm), accountParams, 0);
    }
    return true;
}

bool TPelmarReact::DoRegisteMutilVersion(IKjywrInfo* company, std::string& params) {
    // The portal's tax officer must exist before a company can be added under it.
    std::string user, message;
    return CheckBSYExist(user, message) && DoRegistePelmar(company, user, params, message);
}

// The company is added with an empty user, and the officer is checked only once that succeeded. If
// the officer step fails the answer is false although the company is already in the portal.
bool TPelmarReact::DoRegisteSingleVersion(IKjywrInfo* company, std::string& params) {
    std::string user, message;
    return DoRegistePelmar(company, "", params, message) && CheckBSYExist(user, message);
}

// An existing officer is used as it is and its name returned in `user`; a new one is added only
// when the portal names none. The portal calls used here answer 0 for success, unlike those that
// answer true.
bool TPelmarReact::CheckBSYExist(std::string& user, std::string& message) {
    host::TBsyUser bsy;
    if (FPortal->GetBsyUser(bsy) == 0) {
        user = bsy.User;
        return true;
    }
    std::string params = "SyncType=2";
    if (FPortal->AddBsy("18888888888", 0, params, user, message, 0, "admin", "超级管理员") != 0) {
        Fail("新增办税员信息失败。");
        framework::DebugLogError("TDKDJManager.DoReistePelmar 新增办税员信息失败");
        return false;
    }
    return true;
}

bool TPelmarReact::DoRegistePelmar(IKjywrInfo* company, const std::string& user,
                                   std::string& params, std::string& message) {
    if (FEnv.ParamValue(params, "XZQHDM").empty()) {
        Fail("参数传入有误。");
        framework::DebugLogError("TPelmarReact.DoRegistePelmar 参数未满足校验，提示：" +
                                 FErrorInfo->GetErrorMsg());
        return false;
    }
    // Trimmed once, so that the tax number and the six characters cut from its end agree; a
    // trailing blank would otherwise take one of the six places.
    const std::string bm = rtl::Trim(company->GetKJYWRBM());
    if (FPortal->AddCompany(0, user, bm, company->GetKJYWRMC(), LastSix(bm), message, params) == 0)
        return true;
    Fail("新增企业信息失败。");
    framework::DebugLogError(
        "TDKDJManager.DoReistePelmar 执行PlatformManager.AddCompany失败，提示：" +
        FErrorInfo->GetErrorMsg());
    return false;
}

bool TPelmarReact::UpdateCompanyInfo(IKjywrInfo* company) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TPelmarReact.UpdateCompanyInfo", [&] {
        // Rewrite sends its data to the portal's current company, so without this switch the
        // record would land on whichever company was selected before.
        if (FPortal->SwitchCompanyContext(company->GetKJYWRBM()) != 0) {
            Fail("切换企业失败。");
            framework::DebugLogError(
                "TPelmarReact.UpdateCompanyInfo "
                "执行PlatformManager.SwitchCompanyContext失败，提示：" +
                FErrorInfo->GetErrorMsg());
            return false;
        }
        return RewritetoPelmar(company);
    });
}

bool TPelmarReact::RewritetoPelmar(IKjywrInfo* company) {
    // The sibling desktop edition keeps no company data in the portal.
    if (rtl::SameText(FEnv.EditionCode(), "Hvk2")) return true;
    // The second record is written only after the first succeeded. If the second fails, the first
    // stays in the portal and the answer is false; calling again writes both anew.
    return RewriteJCXX(company) && RewriteDSXX(company);
}

std::string TPelmarReact::RecordJCXX(IKjywrInfo* company) {
    nlohmann::json record = nlohmann::json::object();
    Member(record, "QYMC", company->GetKJYWRMC());
    Member(record, "FDDBRMC", company->GetFRDB());
    Member(record, "CWFZR", company->GetCWFZR());
    Member(record, "ZCDZ", company->GetLXDZ());
    Member(record, "YZBM", company->GetYZBM());
    Member(record, "EMAIL", company->GetDZXX());
    Member(record, "QYDHHM", company->GetLXDH());
    Member(record, "HYDM", company->GetHYDM());
    Member(record, "HYMC", company->GetHYMC());
    // Left out when empty, so the portal does not receive a bare "QYDJXH=". The other members are
    // always sent, even with nothing after the equals sign.
    if (!company->GetDJXH().empty()) Member(record, "QYDJXH", company->GetDJXH());
    return record.dump();
}

// Repeats much of RecordJCXX under other member names: the address LXDZ is "ZCDZ" there and "DZ"
// here, the phone LXDH "QYDHHM" there and "DH" here. A new property has to be named for each
// record separately. The company id, month and SFSS flag come from the surroundings, not from
// `company`.
std::string TPelmarReact::RecordDSXX(IKjywrInfo* company) {
    nlohmann::json record = nlohmann::json::object();
    Member(record, "QYID", FPortal->GetCurrentCompanyId());
    Member(record, "KJYWRMC", company->GetKJYWRMC());
    Member(record, "KJYWRBM", company->GetKJYWRBM());
    Member(record, "NSRSBH", company->GetSWDJZH());
    Member(record, "ZGSWJG", company->GetZGSWJG());
    Member(record, "ZGSWJGMC", company->GetZGSWJGMC());
    Member(record, "YZBM", company->GetYZBM());
    Member(record, "DZ", company->GetLXDZ());
    Member(record, "DH", company->GetLXDH());
    Member(record, "DZXX", company->GetDZXX());
    Member(record, "CWFZR", company->GetCWFZR());
    Member(record, "FRDB", company->GetFRDB());
    Member(record, "DJZCLX", company->GetJJLX());
    Member(record, "DJZCLXMC", company->GetJJLXMC());
    Member(record, "HY", company->GetHYDM());
    Member(record, "HYMC", company->GetHYMC());
    Member(record, "SBYF", FEnv.WithholdingMonth());
    Member(record, "GSGBZE", ShortAmount(company->GetGSGBZE()));
    Member(record, "GXSJ", rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", company->GetGXSJ()));
    Member(record, "GXBZ", "0");
    // The flag is turned round on its way out: a set SFSS is sent as "0", an unset one as "1".
    // With the host's environment, no current agent counts as unset and also gives "1".
    Member(record, "SFSS", FEnv.AgentSFSS() ? "0" : "1");
    return record.dump();
}

// The record comes as a function so that it is built inside the guarded body: an exception while
// reading the company or from dump(), which throws on text that is not valid UTF-8, is then
// reported under `operation` like a failed write.
bool TPelmarReact::Rewrite(int32_t kind, const std::function<std::string()>& record,
                           std::string_view operation) {
    return framework::RunGuardedBool(FErrorInfo.Get(), operation, [&] {
        // The same string carries the record to the portal and, after a failed write, is what goes
        // into the error info.
        std::string text = record();
        if (FPortal->WriteCompanyData(FPortal->GetCurrentCompanyId(), kind, text)) return true;
        Fail(text);
        return false;
    });
}

bool TPelmarReact::RewriteJCXX(IKjywrInfo* company) {
    return Rewrite(
        1, [&] { return RecordJCXX(company); }, "TPelmarReact.RewriteJCXX");
}

bool TPelmarReact::RewriteDSXX(IKjywrInfo* company) {
    return Rewrite(
        2, [&] { return RecordDSXX(company); }, "TPelmarReact.RewriteDSXX");
}

void TPelmarReact::RefreshFrameCompanyInfo(IKjywrInfo* company) {
    framework::RunGuardedBool(FErrorInfo.Get(), "TPelmarReact.RefreshFrameCompanyInfo", [&] {
        if (!company) {
            framework::DebugLogError("TPelmarReact.RefreshFrameCompanyInfo 传入参数为空。");
            return false;
        }
        const std::string name = company->GetKJYWRMC();
        const std::string region = FEnv.RegionCode();
        std::string caption;
        // The order of the branches matters: a separately declaring unit is named by department
        // even in region 31. Company N with code C, department D and number 2 shows "N-D[C-2]". In
        // region 31 or 3100 a DZBSZH replaces the code in the brackets if there is one; otherwise
        // the code is shown.
        if (company->GetFBMSBSFQY())
            caption = name + "-" + company->GetBMMC() + "[" + company->GetKJYWRBM() + "-" +
                      company->GetBMBH() + "]";
        else if ((region == "31" || region == "3100") && !company->GetDZBSZH().empty())
            caption = name + "[" + company->GetDZBSZH() + "]";
        else
            caption = name + "[" + company->GetKJYWRBM() + "]";
        FPortal->SetFrameCaption(caption, 1);
        return true;
    });
}

bool TPelmarReact::DeletePelmarCompany(IKjywrInfo* company) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TPelmarReact.DeletePelmarCompany", [&] {
        std::string portalTaxNumber;
        const auto status = CompanyExistStatusInPelmar(company, portalTaxNumber);
        // Nothing is deleted when the company is absent or the portal's list could not be read,
        // and both count as success, so neither holds up the caller.
        if (status != psSame && status != psDiffers) return true;
        // The id is asked for with the spelling the portal itself uses, which differs from the
        // record's when the status is psDiffers. No id means that there is nothing to delete,
        // which is again a success.
        const std::string id =
            FPortal->GetCompanyId(status == psSame ? company->GetKJYWRBM() : portalTaxNumber);
        if (id.empty()) return true;
        host::TBsyUser user;
        if (FPortal->GetBsyUser(user) != 0) {
            Fail("执行纳税人信息关联处理失败。");
            framework::DebugLogError(rtl::Format(
                "TPelmarReact.DeletePelmarCompany PlatformManager.GetBsyUser执行失败，提示：%s",
                {FErrorInfo->GetErrorMsg()}));
            return false;
        }
        std::string message;
        if (FPortal->DeleteCompany(id, 0, user.User, message) != 0) {
            Fail("执行纳税人信息关联处理失败。");
            framework::DebugLogError(rtl::Format(
                "TPelmarReact.DeletePelmarCompany PlatformManager.DeleteCompany执行失败，提示：%s",
                {FErrorInfo->GetErrorMsg()}));
            return false;
        }
        return true;
    });
}

// `company` holds the old tax number and `changed` the new one. A null record is treated like an
// empty number, and either one ends the change with an error before the host's tool is called.
void TPelmarReact::ChangeKJYWRBM(IKjywrInfo* company, IKjywrInfo* changed) {
    framework::RunGuardedBool(FErrorInfo.Get(), "TPelmarReact.ChangeKJYWRBM", [&] {
        const std::string oldBm = company ? company->GetKJYWRBM() : std::string();
        const std::string newBm = changed ? changed->GetKJYWRBM() : std::string();
        if (oldBm.empty() || newBm.empty()) {
            Fail("执行换证失败。");
            framework::DebugLogError(
                "TPelmarReact.ChangeKJYWRBM 换证时扣缴义务人编码传入空值，提示：" +
                FErrorInfo->GetErrorMsg());
            return false;
        }
        // Numbers that differ only in letter case are no change of number for the tool;
        // BaseInfoPerfection brings such spellings into line.
        if (rtl::SameText(oldBm, newBm)) return true;
        framework::DebugWriteLog(
            rtl::Format("调用换证工具：原ID【%d】,税号【%s】变更为ID【%d】，税号【%s】",
                        {company->GetKJYWRID(), oldBm, changed->GetKJYWRID(), newBm}));
        // The host's change tool answers at once when it cannot carry the change out; the
        // clerk then hears that nothing changed and nothing closes, not the announcement.
        std::string buffer = "ignoreNgHzErr=1;";
        // The buffer goes in with an option and is read afterwards for the tool's answer. Only a
        // "result" of "-1" counts as a refusal; any other value, or none, leads to the
        // announcement below.
        FPortal->ChangeTaxNumber(oldBm, newBm, buffer);
        if (FEnv.ParamValue(buffer, "result") == "-1") {
            framework::DebugWriteLog("换证工具未执行换证，提示：" +
                                     FEnv.ParamValue(buffer, "message"));
            FEnv.ShowMessage(rtl::Format(TaxNumberChangeRefusedText, {oldBm, newBm, oldBm}));
            // A refusal has been shown to the user and logged, so it ends the step without an
            // entry in the error info.
            return true;
        }
        FEnv.ShowMessage(
            rtl::Format("尊敬的纳税人：\r\n        "
                        "系统检测到您的纳税人识别号由%s变更为%s，税号的变更不会对您的业务数据"
                        "（包括：已经输入完成的纳税人信息、扣缴报告表信息，已完成申报但是未扣款的数"
                        "据，已完成申报但是"
                        "未反馈的数据等）产生影响。\r\n纳税人识别号更换过程中软件将会自动关闭，请完"
                        "成后重启软件。",
                        {oldBm, newBm}));
        return true;
    });
}

rtl::Ref<IDKDJPelmarReact> NewPortalSync(rtl::Ref<host::IPlatformPortal> portal,
                                         TPortalSyncEnv env) {
    // No portal gives an empty reference and not an object, because NewPelmarReact takes that as
    // the sign to use its own link. A TPelmarReact therefore has a portal from the start, and its
    // methods use it unchecked.
    if (!portal) return {};
    return rtl::MakeRef<TPelmarReact>(std::move(portal), std::move(env));
}

rtl::Ref<IDKDJPelmarReact> NewHostPortalSync() {
    auto pm = framework::GetPlatformManager();
    auto portal = pm ? rtl::Query<host::IPlatformPortal>(pm) : rtl::Ref<host::IPlatformPortal>();
    // The environment is built even when there is no portal. That costs nothing, as its entries
    // are only called later by TPelmarReact.
    return NewPortalSync(std::move(portal), HostEnv());
}

}  // namespace admincore
