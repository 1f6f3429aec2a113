// The company manager's login flow: the choice of the pre-login variant, the login of the
// company it finds, the security check, the registration-number update and what follows a
// successful login.
#include <nlohmann/json.hpp>

#include <exception>
#include <string>

#include "admincore/core/f_AdminUtils.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "admincore/core/f_DKDJCompanyManager.h"
#include "admincore/core/f_DKDJLoginMarker.h"
#include "admincore/core/f_DKDJPreLoginImpl.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "host/IPlatformManager.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"
#include "svclib/IUIService.h"

namespace admincore {

using framework::DebugLogError;
using framework::DebugWriteLog;
using framework::IKjywrInfo;

namespace {

// The current company could not be read.
constexpr int32_t ErrorCompanyRead = 2000002;

// Sub-applications of the host that do not count as a second one the user works with.
constexpr const char* UncountedSubApps[] = {"07400100010000", "03350100030000", "01015800010000",
                                            "07620100010000", "22190100010000"};
// Registration types of companies that also work in a second sub-application.
constexpr const char* SecondSubAppTypes =
    ",410,411,412,413,171,523,420,421,422,423,522,172,290,390,";

// ptValueAdd leaves the switch by break and shares the last return with values outside the enum,
// so the result is not null and can be joined to a log line.
const char* PreLoginTypeName(TPreLoginType type) {
    switch (type) {
        case ptShortcut:
            return "ptShortcut";
        case ptPelmar:
            return "ptPelmar";
        case ptThird:
            return "ptThird";
        case ptValueAdd:
            break;
    }
    return "ptValueAdd";
}

// Restores the company from its copy and finishes the progress view on every way out.
class TCompanyRestore {
public:
    // Keeps references and no counts, so both objects must outlive the guard. In UpdateDJXH they
    // do: the copy is declared before it.
    TCompanyRestore(IKjywrInfo& company, IKjywrInfo& copy) : FCompany(company), FCopy(copy) {}
    // Destructors are noexcept by default: an exception leaving this one would end the program, so
    // it is logged and dropped.
    ~TCompanyRestore() {
        try {
            FCompany.CopyFrom(&FCopy);
        } catch (const std::exception& e) {
            DebugLogError(std::string("[TDKDJCompanyManager.UpdateDJXH]") + e.what());
        }
    }
    TCompanyRestore(const TCompanyRestore&) = delete;
    TCompanyRestore& operator=(const TCompanyRestore&) = delete;

private:
    IKjywrInfo& FCompany;
    IKjywrInfo& FCopy;
};

}  // namespace

// --- start-up

void TDKDJCompanyManager::InitPreLoginInfo() {
    // The order decides. The Morvel switch wins whatever the ticket flag says; after it, a flag of
    // "1" picks the third-party variant, and other values, an empty one included, pick the
    // shortcut.
    auto globals = framework::GetGlobalVars();
    if (globals->GetSysConfig()->GetIsLogInByMorvel())
        FPreLogin = rtl::MakeRef<TDKDJPreLoginPelmar>(FPelmarReact);
    else if (globals->GetTicketFlag() != "1")
        FPreLogin = rtl::MakeRef<TDKDJPreLoginShortCut>();
    else
        FPreLogin = rtl::MakeRef<TDKDJPreLoginThird>();
    DebugWriteLog(std::string("TDKDJCompanyManager.InitPreLoginInfo 当前环境的登录方式为：") +
                  PreLoginTypeName(FPreLogin->GetPreLoginType()));
}

bool TDKDJCompanyManager::SystemLogin(svclib::IProgressView* view) {
    framework::TDebugScope trace("TDKDJCompanyManager.SystemLogin");
    return framework::RunGuardedBool(
        FErrorInfo.Get(), "TDKDJCompanyManager.SystemLogin", [&]() -> bool {
            auto progress = framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(view));
            // Dropped before the new choice, so a failed creation cannot leave the variant of an
            // earlier login in use.
            FPreLogin = nullptr;
            InitPreLoginInfo();
            if (!FPreLogin) {
                FErrorInfo->SetError(CompanyErrorOwn, "系统错误，请联系软件提供商。");
                DebugLogError("TDKDJCompanyManager.SystemLogin FPreLogin = nil，详情：" +
                              FErrorInfo->GetErrorMsg());
                return false;
            }
            rtl::Ref<IKjywrInfo> company;
            // The company comes back through the second argument. An empty one means that none was
            // found, and the variant's own error info then holds the reason.
            FPreLogin->PreLoginProcess(progress.Get(), company);
            if (!company) {
                FErrorInfo->Assign(FPreLogin->GetErrorInfo().Get());
                return false;
            }
            // A view that registered the company has logged it in already; a marker left for
            // another company counts for nothing.
            if (TakeLoginMarker(company->GetKJYWRBM())) return true;
            return Login(company.Get(), progress.Get());
        });
}

// --- the login of one company

bool TDKDJCompanyManager::Login(IKjywrInfo* company, svclib::IProgressView* view) {
    // Runs the checks from cheap to costly: the argument, the list of valid companies, the
    // identity, the registration number, then DoLogin. The first failure ends the login and leaves
    // FLoginedCompany on the company entered before.
    framework::TDebugScope trace("TDKDJCompanyManager.Login");
    return framework::RunGuardedBool(FErrorInfo.Get(), "TDKDJCompanyManager.Login", [&]() -> bool {
        if (!company || company->GetKJYWRBM().empty()) {
            FErrorInfo->SetError(CompanyErrorOwn, "登录时未指定扣缴义务人信息。");
            DebugLogError("TDKDJCompanyManager.Login AKJYWR is empty，提示：" +
                          FErrorInfo->GetErrorMsg());
            return false;
        }
        DebugWriteLog(rtl::Format(
            "**********企业ID【%d】名称【%s】税号【%s】登记序号【%s】申报模式【%d】准备登录系统。"
            "**********",
            {company->GetKJYWRID(), company->GetKJYWRMC(), company->GetKJYWRBM(),
             company->GetDJXH(), company->GetSBMS()}));
        auto valid = GetValidCompanies();
        if (!valid) return false;
        // The list holds the companies whose YXBZ flag is set, so one with the flag off is refused
        // here with the same message as an unknown one.
        if (valid->IndexOf(company) < 0) {
            FErrorInfo->SetError(CompanyErrorOwn, "指定纳税人信息不存在。");
            DebugLogError("TDKDJCompanyManager.Login 登录时传入的扣缴义务人实例在内存中不存在。");
            return false;
        }
        auto progress = framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(view));
        // May come back empty when no library provides it. Both identity steps are then skipped
        // and the login goes on.
        auto identity = GetIdentityManager();
        // A verified person belongs to the session of the company entered with it: a
        // switch to another company starts without it.
        if (identity && FLoginedCompany && FLoginedCompany.Get() != company)
            identity->ClearIdentity();
        if (identity && identity->CompanyAuthVerify(company) != 0) {
            FErrorInfo->Assign(identity->GetErrorInfo().Get());
            return false;
        }
        // Has to come before DoLogin. It borrows the current withholding agent for its request,
        // and DoLogin then overwrites that agent with the company, which by now carries the new
        // registration number.
        if (UpdateDJXH(company, progress.Get()) != 0) {
            FErrorInfo->SetError(CompanyErrorOwn,
                                 "单位登记信息更新失败，请检查网络并重新登录系统进行重试。");
            DebugLogError("TDKDJCompanyManager.Login 国地税并库企业登记序号更新失败。");
            return false;
        }
        if (!DoLogin(company, progress.Get())) return false;
        // Set after everything has succeeded, so the next switch is compared with the company
        // really entered.
        FLoginedCompany = company;
        return true;
    });
}

// Makes the company the current one in a fixed order: security check, company data, copy into the
// global agent, business start, and last the token and the notices. Up to the business start a
// failure returns false; the steps after it cannot undo the login.
bool TDKDJCompanyManager::DoLogin(IKjywrInfo* company, svclib::IProgressView* view) {
    framework::TDebugScope trace("TDKDJCompanyManager.DoLogin");
    bool result = false;
    try {
        auto globals = framework::GetGlobalVars();
        auto platform = framework::GetPlatformManager();
        const std::string kjywrbm = company->GetKJYWRBM();
        // The marker counts only for the company it names: any other company is checked.
        if (!TakeLoginMarker(kjywrbm) && SecurityCheck(company, view) == -1) return false;
        // In multi-company mode the context is left as it is.
        if (FPelmarReact && !FPelmarReact->GetMultiCompanyMode())
            FPelmarReact->SwitchCompanyContext(kjywrbm);
        // The codes 1, 2 and 3 end the login; other results let it go on.
        const int32_t updated = UpdateCompanyInfo(company, "", view);
        if (updated == 1 || updated == 2 || updated == 3) return false;
        // Copied after UpdateCompanyInfo, so its changes to the company are included, and before
        // InitDUDIBusinessInfo, which reads the agent from the globals and is not given the
        // company.
        globals->GetKjywrInfo()->CopyFrom(company);
        // The business start failing leaves the client without its modules: the user is told,
        // and the caller ends the start-up with the reason kept in the error info.
        if (!InitDUDIBusinessInfo(view)) {
            if (auto ui = framework::GetUIService())
                ui->ShowMessage("系统异常，请联系服务商。", "提示", svclib::mkError);
            DebugLogError("TDKDJCompanyManager.DoLogin 业务初始化失败：" +
                          FErrorInfo->GetErrorMsg());
            return false;
        }
        // Set before the follow-up steps on purpose of their being optional: if one of them
        // throws, the catch below reports it and the caller still gets true.
        result = true;

        // The access token of a ticket login belongs to the company the ticket was issued for.
        const std::string ticket = platform ? platform->GetStartParam("ticket") : std::string();
        // The company the last ticket was issued for, compared below with the one logging in now.
        const std::string lastTicketCompany =
            globals->GetUserConfig()->ReadValue("CurrentNsrsbh_BJ", "CurrentNsrsbh", "");
        auto ca = globals->GetCAManager();
        std::string token;
        // The token is fetched when there is a ticket other than the company-switch one, issued
        // for this very company. With "A1" in the configuration and "B2" logging in, the token
        // stays empty.
        if (!ticket.empty() && !rtl::SameText(ticket, CompanySwitchTicket) &&
            lastTicketCompany == kjywrbm && FCompanyDownLoader)
            token = FCompanyDownLoader->GetTicketToken(kjywrbm);
        if (ca) {
            // Set even when empty, so the token of the company entered before does not stay in
            // force for this one.
            ca->SetToken(token);
            if (token.empty()) ca->SetAuxText2("");
        }

        bool notify = true;
        const std::string edition = platform ? platform->GetEditionCode() : std::string();
        // The first login merely uses up the flag, and in edition M9 it also suppresses the
        // notice. Selecting the company in the portal is left to later logins, and there only when
        // a second sub-application is in use.
        if (FFirstLoginPending) {
            FFirstLoginPending = false;
            if (edition == "M9") notify = false;
        } else if (IsMutilSubAppExist() && edition != "13" &&
                   !globals->GetSysConfig()->GetIsLogInByMorvel() && FPelmarReact) {
            // An id that is not a number is passed on as -1.
            FPelmarReact->SelectPortalCompany(
                rtl::StrToIntDef(FPelmarReact->GetPortalCompanyId(kjywrbm), -1), 0);
        }
        if (notify && FOnLogined) {
            std::string text;
            FOnLogined(text);
        }
        WriteQYXXToCommonFile(company);
    } catch (const std::exception& e) {
        // Reached with result still false when the exception came before the business start had
        // finished.
        framework::ReportGuardedError(FErrorInfo.Get(), "TDKDJCompanyManager.DoLogin", e.what());
    }
    return result;
}

// Returns 0 when no check is needed or the check passed, and otherwise the code of the certificate
// manager, with its error copied into FErrorInfo so that the caller can show the reason.
int32_t TDKDJCompanyManager::SecurityCheck(IKjywrInfo* company, svclib::IProgressView* view) {
    return framework::RunGuarded(
        FErrorInfo.Get(), "TDKDJCompanyManager.SecurityCheck", [&]() -> int32_t {
            auto platform = framework::GetPlatformManager();
            // The check applies to one area. Elsewhere, or with no platform to ask for the area,
            // the answer is 0 at once.
            if (!platform || !IsShanghaiArea(platform->GetCurrentXZQHDM())) return 0;
            // The company's code serves as the configuration section, so each company has its own
            // setting.
            const std::string cryptType = framework::GetGlobalVars()->GetUserConfig()->ReadValue(
                company->GetKJYWRBM(), "cryptType", "");
            auto operators = GetCZYManager();
            // One of the three conditions is enough to skip the certificate. They are tested
            // before the certificate manager is created, so an exempt company does not need one.
            if ((operators && operators->GetSFQY()) || company->GetSBMS() == 0 ||
                cryptType == "0006")
                return 0;
            auto key = framework::SHCAManager();
            if (!key) throw rtl::Exception("创建证书管理接口失败！");
            const int32_t checked = key->SecurityCheck(company, view);
            if (checked != 0) FErrorInfo->Assign(key->GetErrorInfo().Get());
            return checked;
        });
}

// --- the registration number after the merger of registrations

int32_t TDKDJCompanyManager::UpdateDJXH(IKjywrInfo* company, svclib::IProgressView* view) {
    // Asks the server once per company for a new registration number. Returns 0 when the number
    // was handled or needed no handling, and -1 when the table or the server gave no usable
    // answer.
    framework::TDebugScope trace("TDKDJCompanyManager.UpdateDJXH");
    return framework::RunGuarded(
        FErrorInfo.Get(), "TDKDJCompanyManager.UpdateDJXH", [&]() -> int32_t {
            auto globals = framework::GetGlobalVars();
            if (!globals->GetSysConfig()->GetIsDJXHGX()) {
                DebugWriteLog("[TDKDJCompanyManager.UpdateDJXH] 登记序号地区未启用，无需处理");
                return 0;
            }
            // A full copy of the company, which the guard below writes back on each way out, early
            // returns and exceptions included.
            auto copy = globals->NewKjywrInfo();
            copy->CopyFrom(company);
            // Needs its name: an unnamed temporary would be destroyed at the end of this statement
            // and restore at once. Being declared before the progress object, it is destroyed
            // after it.
            const TCompanyRestore restore(*company, *copy);
            framework::TFinishedProgress progress(view);

            auto db = globals->GetMainDB();
            auto query = db ? db->NewQuery() : nullptr;
            if (query) {
                query->SetSQL("SELECT KJYWRID,KJYWRBM,DJXH,DJXHGXBZ FROM KJYWRXXB WHERE KJYWRID=?");
                query->SetParam(0, company->GetKJYWRID());
            }
            // With no database or no query the short circuit comes here without calling Open, so
            // the three failures share one message.
            if (!query || !query->Open()) {
                FErrorInfo->SetError(ErrorCompanyRead,
                                     "查询当前企业信息出错，请检查代扣代缴安装是否正确！");
                return -1;
            }
            std::string storedBM, storedDJXH;
            if (!query->Eof()) {
                auto record = query->GetRecord();
                // 1 marks the row as settled. Both branches at the end write it, so after one
                // successful pass the server is not asked again for this company.
                if (record->FieldByName("DJXHGXBZ")->AsInteger() == 1) {
                    DebugWriteLog("[TDKDJCompanyManager.UpdateDJXH] 登记序号已更新过，无需处理");
                    return 0;
                }
                // Copied into local strings before Close, so nothing later depends on the record.
                storedBM = record->FieldByName("KJYWRBM")->AsString();
                storedDJXH = record->FieldByName("DJXH")->AsString();
            }
            query->Close();

            // The request header is filled from the current withholding agent.
            auto agent = globals->GetKjywrInfo();
            agent->SetDJXH(storedDJXH);
            agent->SetKJYWRBM(storedBM);
            progress->Start("正在更新登记序号，请稍候...", 100, "进度");
            progress->Show();

            auto net = framework::GlobalVarsJsonNetManager();
            auto request = net ? net->NewNetInfo("J116") : nullptr;
            if (!request) throw rtl::Exception("创建网络请求失败。");
            // A single pair in double braces becomes a JSON object: the number 100 gives
            // {"djxh":"100"}. dump also escapes quotes, which joining strings by hand would not.
            request->SetRequestText(nlohmann::json{{"djxh", storedDJXH}}.dump());
            const int32_t posted = net->HttpPost(request.Get());
            const std::string reply = request->GetResponseText();
            // Tested before the result of the post, so a lost connection is logged as one even
            // when HttpPost returned -1 as well.
            if (reply.empty()) {
                DebugLogError(
                    "TDKDJCompanyManager.UpdateDJXH 网络异常，未收到反馈信息，请稍后重试。");
                return -1;
            }
            if (posted == -1) {
                DebugLogError("TDKDJCompanyManager.UpdateDJXH 失败：" +
                              net->GetErrorInfo()->GetErrorMsg());
                return -1;
            }
            const auto answer = rtl::ParseOutsideJson<nlohmann::json>(reply);
            if (!answer.is_object() || !answer.contains("data")) {
                DebugLogError("[TDKDJCompanyManager.UpdateDJXH]未获取到新登记序号");
                return -1;
            }
            // The test with contains must stay in front: on a const json, operator[] has no
            // defined result for a missing key.
            const auto& data = answer["data"];
            // Text is taken without its quotes, null becomes empty, and other values are dumped as
            // JSON. Thus "200" and 200 both give 200, where dumping the text would have kept the
            // quotes.
            const std::string newDJXH =
                data.is_string() ? data.get<std::string>() : (data.is_null() ? "" : data.dump());
            // An empty value and the word null both mean that the server has no new number.
            if (!newDJXH.empty() && newDJXH != "null") {
                // The table comes first and memory second: the copy gets the number once the row
                // holds it, so the two do not drift apart.
                if (UpdateDXXHBZToDB(company->GetKJYWRID(), newDJXH)) {
                    const std::string change = "纳税人：【" + storedBM + "】的登记序号由【" +
                                               storedDJXH + "】改为【" + newDJXH + "】";
                    DebugWriteLog(change);
                    // Written to the copy and not to the company, because the guard overwrites the
                    // company from it on return. With 100 stored and 200 answered, the company
                    // leaves here with 200.
                    copy->SetDJXH(newDJXH);
                    DebugWriteLog("登记序号更新成功，信息--纳税人：【" + storedBM +
                                  "】的登记序号由【" + storedDJXH + "】改为【" + newDJXH + "】");
                }
            } else {
                // The empty number selects the statement that sets the flag and leaves DJXH alone.
                UpdateDXXHBZToDB(company->GetKJYWRID(), "");
                DebugWriteLog("登记序号不需要更新，修改数据库状态DJXHGXBZ=1");
            }
            return 0;
        });
}

// Sets the settled flag of one company, together with the number if there is one, in a single
// statement, so that the number and the flag cannot be written one without the other.
bool TDKDJCompanyManager::UpdateDXXHBZToDB(int32_t kjywrid, const std::string& djxh) {
    const char* sql = djxh.empty() ? "UPDATE KJYWRXXB SET DJXHGXBZ=? WHERE KJYWRID=?"
                                   : "UPDATE KJYWRXXB SET DJXH=?, DJXHGXBZ=? WHERE KJYWRID=?";
    DebugWriteLog(std::string("[TDKDJCompanyManager.UpdateDXXHBZToDB] SQL:") + sql);
    auto db = framework::GlobalVarsMainDB();
    auto command = db ? db->NewCommand() : nullptr;
    bool done = false;
    if (command) {
        command->SetSQL(sql);
        // Counts up because the places shift. With a number the order is number 0, flag 1, id 2;
        // without one it is flag 0, id 1.
        int32_t index = 0;
        if (!djxh.empty()) command->SetParam(index++, djxh);
        command->SetParam(index++, 1);
        command->SetParam(index, kjywrid);
        done = command->Execute();
        if (!done)
            DebugLogError("[TDKDJCompanyManager.UpdateDXXHBZToDB] " + command->GetLastError());
    }
    // Covers both a missing command and a failed Execute; the detail of the latter is in the log.
    if (!done) FErrorInfo->SetError(CompanyErrorDatabase, CompanyDatabaseFailedText);
    return done;
}

// Counts the sub-applications in use and answers true from two upwards. The host's codes count one
// each, and the valid companies together add at most one. Two codes of which one is in the
// uncounted list give 1; a company of type 411 raises that to 2.
bool TDKDJCompanyManager::IsMutilSubAppExist() {
    return framework::RunGuardedBool(
        FErrorInfo.Get(), "TDKDJCompanyManager.IsMutilSubAppExist", [&]() -> bool {
            int32_t count = 0;
            if (auto platform = framework::GetPlatformManager()) {
                for (const std::string& code : platform->GetSubAppCodes()) {
                    // A blank code starts as not counted, and a match with an uncounted code turns
                    // it off for good, since the flag is joined by "and" in each round.
                    bool counted = !rtl::Trim(code).empty();
                    for (const char* uncounted : UncountedSubApps)
                        counted = counted && rtl::Trim(code) != uncounted;
                    count += counted ? 1 : 0;
                }
            }
            if (auto valid = GetValidCompanies()) {
                const std::string types = SecondSubAppTypes;
                for (int32_t i = 0; i < valid->GetCount(); ++i) {
                    const std::string jjlx = valid->GetInfo(i)->GetJJLX();
                    // The commas on both sides force a match of the whole code: "41" is sought as
                    // ",41," and not found, though it is part of 410. The list therefore has to
                    // begin and end with a comma.
                    if (!jjlx.empty() && types.find("," + jjlx + ",") != std::string::npos) {
                        ++count;
                        // One such company is enough; further ones must not raise the count.
                        break;
                    }
                }
            }
            return count > 1;
        });
}

}  // namespace admincore
