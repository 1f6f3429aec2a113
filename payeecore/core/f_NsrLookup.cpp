/*
 * Asks the tax bureau about persons and writes what it answers back to them. Two of the queries
 * send J057 requests for single persons, one walking a whole list and one checking a lone person
 * strictly; the third sends a single J075 request for a list cut into batches and hands each
 * returned part on to be decoded and applied. The answers namespace parses the replies, and the
 * code here decides which rows count. The outcome travels as 0 or -1, with the text for the user
 * in the host's error info, which the methods share and overwrite.
 */
#include <algorithm>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/net/f_NetIntf.h"
#include "payeecore/core/f_NsrAnswers.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/f_NsrSubmit.h"
#include "payeecore/core/f_NsrVieify.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/NameText.h"

#include <nlohmann/json.hpp>

namespace payeecore {

namespace {

using TJson = nlohmann::json;

std::string NewSerial() { return framework::GlobalVarsBaseFuncs()->NewSerialNo(); }

}  // namespace

// Sends one J057 request a person and marks those the bureau knows with the tag sfbmd = "Y". Mode
// 1 asks by name, document type and number; any other mode asks by NSRSBH and takes the document
// from the matching row. A person who fails is reported and the loop goes on, so marks already set
// stay even when the result is -1.
int32_t TNsrSubmission::VerifySFZYCRYInfo(int32_t mode, INsrItems* persons,
                                          svclib::IProgressView* progress) {
    auto err = FHost.HostErrorInfo();
    framework::DebugWriteLog("TTaxNsrManager.VerifySFZYCRYInfo");
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.DoVerifySFZYCRYInfo", [&]() -> int32_t {
        err->Clear();
        if (!persons) return -1;
        // Besides giving the message, this keeps a zero count away from the division that works
        // out the progress step.
        if (persons->GetCount() == 0) {
            err->SetError(1, "没有身份证异常人员信息！");
            return -1;
        }
        framework::TFinishedProgress shown(progress, "正在获取人员信息", 100, "进度");
        svclib::IProgressView& view = *shown.operator->();
        view.SetPosition(10);
        framework::ProcessMessages();
        const int32_t count = persons->GetCount();
        // Whole-number division: 3 persons give steps of 26 and end at 10 + 78 = 88, while more
        // than 80 persons give a step of 0 and the bar stays at 10.
        const int32_t step = 80 / count;
        auto dict = ZZLXDict();
        const std::string sfz = SFZCode();
        auto net = Net();
        std::string collected;
        int32_t found = 0;
        // A line about a person goes in front of what was collected.
        auto putFirst = [&](const std::string& line) {
            // The newest line stands first, so failures of persons 1 and 3 read 3, then 1. The
            // whole text is set again each time, because SetError is given the complete message
            // and the loop may have no later failure to report.
            collected = line + CRLF + collected;
            err->SetError(1, collected);
        };
        for (int32_t i = 0; i < count; ++i) {
            view.SetPosition(view.GetPosition() + step);
            framework::ProcessMessages();
            auto person = persons->GetNsrItem(i);
            TJson request = TJson::object();
            request["yblsh"] = NewSerial();
            request["djxh"] = "";
            // The keys of the way of asking not in use are still sent, as empty strings. The
            // document type goes out as the dictionary's new code and is turned back with
            // GetCodeByNewCode when rows are read.
            request["xm"] = mode == 1 ? svclib::ConvertName(person->GetXM()) : "";
            request["zjzlDm"] = mode == 1 ? dict->GetNewCodeByCode(person->GetZZLX()) : "";
            request["zjhm"] = mode == 1 ? person->GetZZHM() : "";
            request["nsrsbh"] = mode == 1 ? "" : person->GetNSRSBH();
            auto info = net->NewNetInfo("J057");
            // Failing to create the request throws and so ends the whole run, unlike a failed post
            // below, which costs only the current person.
            if (!info) throw rtl::Exception(net->GetErrorInfo()->GetErrorMsg());
            info->SetRequestText(request.dump());
            if (net->HttpPost(info.Get()) != 0) {
                putFirst(rtl::Format(
                    "姓名：【%s】，证照号码：【%s】，验证信息:%s",
                    {person->GetXM(), person->GetZZHM(), net->GetErrorInfo()->GetErrorMsg()}));
                continue;
            }
            const answers::TLookupAnswer answer =
                answers::ReadLookupAnswer(info->GetResponseText());
            // A reply without a usable row counts as a failure of this person. The bureau's own
            // message is preferred; the fixed text stands in when it sent none.
            if (!answer.DataIsArray || answer.Rows.empty()) {
                const std::string reason =
                    !answer.ErrorMessage.empty()
                        ? answer.ErrorMessage
                        : std::string(
                              "该人员未在税务局采集建档，请通知其本人先前往办税服务厅进行信息"
                              "采集，办理完毕后再通过该功能进行添加。");
                putFirst(rtl::Format("姓名：【%s】，证照号码：【%s】，验证信息:%s",
                                     {person->GetXM(), person->GetZZHM(), reason}));
                continue;
            }
            // The request already named the person by document, so a non-empty list is enough here
            // and the person's own fields stay as they are.
            if (mode == 1) {
                person->SetTagValue("sfbmd", "Y");
                ++found;
                continue;
            }
            bool passed = false;
            // The first row that fits wins. It must have a document type other than SFZCode(), a
            // filled Zrrdah, and exactly the person's name and country code; the person then takes
            // that row's document type and number.
            for (const answers::TLookupRow& row : answer.Rows) {
                const std::string zzlx = dict->GetCodeByNewCode(row.Sfzjlxdm);
                if (zzlx == sfz || row.Zrrdah.empty() || row.Xm != person->GetXM() ||
                    row.GjDm != person->GetGJ()) {
                    continue;
                }
                person->SetTagValue("sfbmd", "Y");
                person->SetZZLX(zzlx);
                person->SetZZHM(row.Zjhm);
                passed = true;
                break;
            }
            if (passed) {
                ++found;
            } else {
                putFirst(rtl::Format(
                    "姓名：【%s】，验证信息:%s",
                    {person->GetXM(), std::string("未查询到该人员的采集信息，请核对纳税人识别号、"
                                                  "姓名和国籍是否填写正确。")}));
            }
        }
        // One miss is enough for -1: with 4 of 5 persons found, the four keep their marks and the
        // error info tells about the fifth.
        return found == count ? 0 : -1;
    });
}

// Looks one person up by ZZRDJXH and fills in NSRSBH, name and ZZRDZDAH from the reply. Every
// check runs before the first setter, so a refused or unclear answer leaves the person unchanged.
int32_t TNsrSubmission::SearchNSRInfo(INsrItem* person, svclib::IProgressView* progress) {
    auto err = FHost.HostErrorInfo();
    // Only logged: the caller reads the error info.
    return framework::RunGuarded(nullptr, "TTaxNsrManager.DoSearchNSRInfo", [&]() -> int32_t {
        err->Clear();
        if (!person) {
            err->SetError(1, "没有需要查询的人员信息");
            return -1;
        }
        auto dict = ZZLXDict();
        // The first failing check gives the message. The dictionary is asked last, so it only sees
        // a document type that is not empty.
        const char* refusal = person->GetXM().empty()     ? "查询人员的姓名不能为空！"
                              : person->GetZZLX().empty() ? "查询人员的证照类型不能为空！"
                              : person->GetZZHM().empty() ? "查询人员的证照号码不能为空！"
                              : dict->GetNewCodeByCode(person->GetZZLX()).empty()
                                  ? "查询人员的证照类型不正确！"
                                  : nullptr;
        if (refusal) {
            err->SetError(1, refusal);
            return -1;
        }
        framework::TFinishedProgress shown(progress, "正在查询人员信息，请稍后...", 100, "进度");
        auto net = Net();
        auto info = net->NewNetInfo("J057");
        if (!info) throw rtl::Exception(net->GetErrorInfo()->GetErrorMsg());
        info->SetRequestText(
            TJson{{"yblsh", NewSerial()}, {"djxh", person->GetZZRDJXH()}, {"nsrsbh", ""}}.dump());
        // The network's own message goes to the log, while the user gets a general text.
        if (net->HttpPost(info.Get()) != 0) {
            framework::DebugLogError("[TTaxNsrManager.SearchNSRInfo]" +
                                     net->GetErrorInfo()->GetErrorMsg());
            err->SetError(1, "查询失败，请稍后重试。");
            return -1;
        }
        const answers::TLookupAnswer answer = answers::ReadLookupAnswer(info->GetResponseText());
        // Exactly one row is accepted: with two there is nothing here to choose between them. The
        // tests run from the outer shape inwards, and the precise reason is only logged, since the
        // user sees the same advice for each of them.
        const char* problem = !answer.Object                           ? "无返回信息"
                              : !answer.HasData || !answer.DataIsArray ? "无返回数据"
                              : answer.Rows.empty()                    ? "返回信息为空"
                              : answer.Rows.size() > 1 ? "返回信息多个人员信息"
                                                       : nullptr;
        if (problem) {
            framework::DebugLogError(std::string("[TTaxNsrManager.SearchNSRInfo]") + problem);
            err->SetError(1, "未从局端查询到该人员的采集信息，请尝试在申报成功后再查询。");
            return -1;
        }
        const answers::TLookupRow& row = answer.Rows.front();
        if (std::string refused = HiddenControlError(
                {{"NSRSBH", row.Nsrsbh}, {"XM", row.Xm}, {"ZZRDZDAH", row.Zrrdah}});
            !refused.empty()) {
            err->SetError(1, refused);
            return -1;
        }
        person->SetNSRSBH(row.Nsrsbh);
        person->SetXM(row.Xm);
        person->SetZZRDZDAH(row.Zrrdah);
        ApplyVerifyResult(*person, row.Sfyzzt);
        return 0;
    });
}

// Packs the ZZRDJXH of all the persons into one J075 request and passes every filled part of the
// answer to DealWithRyxxCxFKWJ, which matches rows to the same list.
int32_t TNsrSubmission::GetIdentityVerifyResult(INsrItems* persons,
                                                svclib::IProgressView* progress) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(
        err.Get(), "TTaxNsrManager.GetIdentityVerifyResult", [&]() -> int32_t {
            // This stands before Clear, so a null or empty list returns -1 and leaves the error
            // info as it was.
            if (!persons || persons->GetCount() == 0) return -1;
            err->Clear();
            framework::TFinishedProgress shown(progress, "正在获取人员身份验证结果", 100, "进度");
            svclib::IProgressView& view = *shown.operator->();
            view.SetPosition(20);
            const int32_t count = persons->GetCount();
            // At least 1, because a configured size of 0 would never advance the batch loop below.
            const int32_t size = std::max(1, framework::GlobalVarsSysConfig()->GetSfrzFbcxCount());
            TJson batches = TJson::array();
            // With 250 persons and a size of 100 the batches start at 0, 100 and 200 and are
            // numbered "1" to "3"; the min cuts the last one to 50.
            for (int32_t first = 0, number = 1; first < count; first += size, ++number) {
                TJson rows = TJson::array();
                for (int32_t i = first; i < std::min(count, first + size); ++i) {
                    rows.push_back({{"djxh", persons->GetNsrItem(i)->GetZZRDJXH()}});
                }
                batches.push_back({{"xh", rtl::IntToStr(number)}, {"mxlb", std::move(rows)}});
            }
            auto net = Net();
            auto info = net->NewNetInfo("J075");
            if (!info) throw rtl::Exception(net->GetErrorInfo()->GetErrorMsg());
            info->SetRequestText(
                TJson{{"yblsh", NewSerial()}, {"data", std::move(batches)}}.dump());
            if (net->HttpPost(info.Get()) != 0) {
                err->Assign(net->GetErrorInfo().Get());
                framework::DebugLogError("[TTaxNsrManager.GetIdentityVerifyResult]  " +
                                         err->GetErrorMsg());
                return -1;
            }
            view.SetPosition(80);
            const answers::TVerifyAnswer answer =
                answers::ReadVerifyAnswer(info->GetResponseText());
            if (answer.NoData || !answer.Object) {
                err->SetError(1, "没有找到人员信息查询反馈报文");
                framework::DebugLogError(
                    "[TTaxNsrManager.GetIdentityVerifyResult] 没有找到人员信息查询反馈报文（data = "
                    "'）");
                return -1;
            }
            // Parts are applied one after another. The first that fails ends the run with its
            // error, and those before it stay applied; an answer with no filled part still gives
            // 0.
            for (const std::string& fkmx : answer.Fkmx) {
                if (fkmx.empty()) continue;
                if (DealWithRyxxCxFKWJ(fkmx, *persons) != 0) return -1;
            }
            view.SetPosition(100);
            return 0;
        });
}

// Decodes one Base64 part, matches its rows to the given persons by document type and number, and
// hands all changes to UpdatePersons in one call.
int32_t TNsrSubmission::DealWithRyxxCxFKWJ(std::string_view fkmx, INsrItems& persons) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.DealWithRyxxCxFKWJ", [&]() -> int32_t {
        const answers::TIdentityResult result =
            answers::ReadIdentityResult(framework::GlobalVarsBaseFuncs()->Base64Decode(fkmx));
        if (!result.HasList || result.TooManyRows) {
            // No list is no answer: saying "nothing applied" would hide it.
            err->SetError(1, "人员身份验证结果反馈报文格式不正确，缺少人员信息列表。");
            framework::DebugLogError(
                "[TTaxNsrManager.DealWithRyxxCxFKWJ] 反馈报文缺少zrrxxBatchResponses节点");
            return -1;
        }
        auto dict = ZZLXDict();
        auto changed = rtl::MakeRef<TNsrItems>();
        for (const answers::TIdentityRow& row : result.Rows) {
            const std::string zzlx = dict->GetCodeByNewCode(row.Sfzjlxdm);
            // Only the persons asked about take the results.
            auto person = persons.GetNsrItem(persons.IndexOfZZLXZZHM(zzlx, row.Sfzjhm));
            if (!person) continue;
            // One refused row refuses the answer: nothing of it is applied.
            if (std::string refused = HiddenControlError(
                    {{"ZZRDJXH", row.Djxh}, {"ZZRDZDAH", row.Zrrdah}, {"NSRSBH", row.Nsrsbh}});
                !refused.empty()) {
                err->SetError(1, refused);
                return -1;
            }
            // The values go into a copy because a later row may still be refused: if row 3 is, the
            // copies made for rows 1 and 2 are dropped before UpdatePersons has seen them.
            auto copy = StateCopy(*person);
            copy->SetZZRDJXH(row.Djxh);
            copy->SetZZRDZDAH(row.Zrrdah);
            copy->SetNSRSBH(row.Nsrsbh);
            ApplyVerifyResult(*copy, row.Sfyzzt);
            changed->AddNsr(copy);
        }
        // Rows that match none of the persons are no error, so there is simply nothing to update.
        if (changed->GetCount() == 0) return 0;
        return UpdatePersons(*changed);
    });
}

}  // namespace payeecore
