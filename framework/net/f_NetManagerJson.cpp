/*
 * Sends an envelope's JSON text to the tax server and puts the JSON answer back into the same
 * envelope. A post is checked, copied into FBody, sent while the account values stand in the
 * service factory's shared parameters, and its answer parsed; a failed step gives -1 with its text
 * in the error record. An asynchronous exchange repeats this path, first with the request plus its
 * yblsh, then with feedback requests holding yblsh alone, until an answer settles it or the rounds
 * run out. FBody and the envelope carry state from step to step, so BuildHttpRequest must come
 * before PostBody, and ReadFeedback after a successful PostJson.
 */
#include "framework/net/f_NetManagerJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <limits>

#include "framework/ca/f_CAManagerIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetTransfer.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"
#include "svclib/IServiceFactory.h"

namespace framework {

namespace {

using TJson = nlohmann::ordered_json;

// The longest piece of a bad answer that goes to the log.
constexpr size_t BadAnswerLogBytes = 1024;

// Texts in a bad answer that mean it may carry a credential; such an answer is not logged.
constexpr const char* SecretMarks[] = {"token", "password",   "passwd",
                                       "sbmm",  "-----begin", "private key"};

// The text as JSON; a discarded value when it is none or nests too deep. Never raises, so that
// no piece of a request text (which may hold credentials) reaches an exception text.
TJson ParseJson(std::string_view text) { return rtl::ParseOutsideJson<TJson>(text); }

bool IsJson(std::string_view text) { return !ParseJson(text).is_discarded(); }

// A member as text: a string as it is, null or absent as empty, anything else as JSON.
std::string MemberText(const TJson& object, const char* name) {
    // A numeric member comes back through dump(), so 19008 and "19008" both give the text 19008
    // and compare alike in ReadFeedback.
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The prefix of `text` of at most `bytes` bytes that ends on a character boundary.
std::string Shortened(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte cut off. If it is a UTF-8 continuation byte, the cut would split
    // a character, so the end moves back to that character's first byte: with a limit of 1024 and
    // a three-byte character starting at 1023, 1023 bytes are kept. The dots come on top of the
    // limit.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

bool LooksSecret(const std::string& text) {
    // The marks are written in lower case, so the text is folded before the search; a new mark
    // must be lower case too or it will not match.
    const std::string folded = rtl::LowerCase(text);
    return std::any_of(std::begin(SecretMarks), std::end(SecretMarks),
                       [&](const char* mark) { return folded.find(mark) != std::string::npos; });
}

int32_t WaitMilliseconds(int32_t seconds) {
    // Multiplied in 64 bits and then clamped: 3000000 seconds would be 3000000000 ms, beyond
    // int32_t, and becomes 2147483647. A negative setting becomes no wait.
    const int64_t ms = int64_t{seconds} * 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// --- TSharedParamScope

TSharedParamScope::TSharedParamScope() {
    // Without a factory FParams stays null, and Put, Set, Hide and the destructor then do nothing.
    if (auto factory = GetServiceFactory()) FParams = factory->GetParams();
}

TSharedParamScope::~TSharedParamScope() {
    if (!FParams) return;
    try {
        // Newest first, so that a name kept twice ends with its oldest value: if it held 1 and was
        // Put as 2 and then 3, the kept values are 1 and 2, and the restore writes 2 and then 1.
        for (auto it = FKept.rbegin(); it != FKept.rend(); ++it) {
            Remove(it->Name);
            if (it->Present) FParams->Add(it->Name, it->Value);
        }
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TSharedParamScope]") + e.what());
    }
}

void TSharedParamScope::Remove(std::string_view name) {
    // The index is looked up again after each deletion, since deleting shifts the entries; the
    // loop ends when no entry of that name is left.
    for (int32_t i = FParams->IndexOf(name); i >= 0; i = FParams->IndexOf(name)) {
        FParams->Delete(i);
    }
}

// Must run before the parameter is changed. Absence is recorded apart from the value, so that a
// name that was missing is removed again rather than restored as an empty one.
void TSharedParamScope::Keep(std::string_view name) {
    const int32_t index = FParams->IndexOf(name);
    FKept.push_back(
        {std::string(name), index >= 0, index >= 0 ? FParams->GetValue(index) : std::string()});
}

// Keeps no former value, so the new one outlives the scope unless the same name was also given to
// Put or Hide.
void TSharedParamScope::Set(std::string_view name, std::string_view value) {
    if (!FParams) return;
    Remove(name);
    FParams->Add(name, value);
}

void TSharedParamScope::Put(std::string_view name, std::string_view value) {
    if (!FParams) return;
    Keep(name);
    Set(name, value);
}

void TSharedParamScope::Hide(std::string_view name) {
    if (!FParams) return;
    Keep(name);
    Remove(name);
}

// --- TNetManagerJsonBase

const TNetManagerJsonBase::TAnswerKeys TNetManagerJsonBase::TaxAnswerKeys = {
    "errorCode", "errorMessage", "reason", "局端返回信息有误。", "局端返回信息有误:"};

// Accepts any valid JSON, arrays and plain values included; only the first asynchronous request
// needs an object, which BuildHttpRequest checks. JSONUrl is required even for a feedback request,
// which is posted to JSONUrlFK.
int32_t TNetManagerJsonBase::CheckRequest(INetInfo& info) {
    if (rtl::Trim(info.GetRequestHead()->GetJSONUrl()).empty()) {
        SetError(1, NoUrlText);
        return -1;
    }
    if (!IsJson(info.GetRequestText())) {
        SetError(1, BadRequestText);
        return -1;
    }
    return 0;
}

void TNetManagerJsonBase::SetRequestLogFolder(svclib::IHttpClient& client, INetInfo& info) {
    // RequestLogFolder throws for an action code that is not a plain name; the Guarded call in
    // HttpPost turns that into -1 before anything is posted.
    SetClientLogFolder(client, RequestLogFolder({info.GetRequestHead()->GetACTION_CODE()}));
}

bool TNetManagerJsonBase::PostBody(svclib::IHttpClient& client, INetInfo& info,
                                   const std::string& address, std::string& answer) {
    TAnswerBoundScope bound(client, info.GetMaxAnswerBytes());
    std::string reason;
    // The transfer reads FBody and fills answer by reference, so neither may be touched until
    // RunTransfer returns. The hooks are fetched for each post.
    if (RunTransfer(
            client, [&] { return client.PostStream(address, FBody, answer, 0); }, reason,
            FTransferHooks()))
        return true;
    // Whatever the client's code, the caller must learn that nothing was answered, and the
    // clerk what happened on the way (a time-out, a refused connection, an error status, a
    // cancel).
    SetError(1, reason.empty() ? std::string(NotPostedText) : reason);
    DebugLogError("POST请求失败:" + address, reason);
    return false;
}

void TNetManagerJsonBase::LogBadAnswer(const char* prefix, const std::string& answer) {
    if (LooksSecret(answer)) {
        DebugLogError(std::string(prefix) + rtl::Format("（%d字节，可能含有凭据，内容不记录）",
                                                        {static_cast<int64_t>(answer.size())}));
        return;
    }
    DebugLogError(std::string(prefix) + Shortened(answer, BadAnswerLogBytes));
}

int32_t TNetManagerJsonBase::ReadAnswer(INetInfo& info, const std::string& answer,
                                        const TAnswerKeys& keys) {
    const TJson json = ParseJson(answer);
    if (!json.is_object()) {
        SetError(1, keys.BadText);
        LogBadAnswer(keys.BadLog, answer);
        return -1;
    }
    // Stored before the type is looked at, so the caller can also read the full text of an answer
    // that reports an error. An answer that is no JSON object leaves the former response text in
    // place.
    info.SetResponseText(answer);
    if (MemberText(json, "type") == "SUCCESS") return 0;
    info.SetErrorCode(MemberText(json, keys.Code));
    info.SetErrorMessage(MemberText(json, keys.Message));
    info.SetReason(MemberText(json, keys.Reason));
    SetError(1, info.GetErrorMessage());
    return -1;
}

// --- TNetManagerJson

rtl::Ref<svclib::IHttpClient> TNetManagerJson::Client() {
    return GetGlobalVars()->GetNetHttpClient();
}

// The action path is left out because PostJson appends the envelope's own path to the client's
// base URL.
void TNetManagerJson::SetNetParam() { ApplyServerSettings(*Client(), false); }

int32_t TNetManagerJson::Init(std::string_view) {
    return Guarded("TNetManagerJson.Init", [&] {
        SetNetParam();
        return InitClient(*Client(), true);
    });
}

// Mode 0 sends the text unchanged. With yblsh X, mode 1 turns {"a":1} into {"a":1,"yblsh":"X"},
// and mode 2 replaces the whole text by {"yblsh":"X"}. The envelope is rewritten too, so after the
// first feedback request it no longer holds the original request.
int32_t TNetManagerJson::BuildHttpRequest(INetInfo& info, int32_t mode) {
    return Guarded("TNetManager.BuildHttpRequest", [&] {
        auto head = info.GetRequestHead();
        if (mode == 1) {
            TJson request = ParseJson(info.GetRequestText());
            // CheckRequest lets an array or a number through, but a named member can be added only
            // to an object.
            if (!request.is_object()) throw rtl::Exception("异步请求的请求报文不是JSON对象。");
            request["yblsh"] = head->GetYBLSH();
            info.SetRequestText(request.dump());
        } else if (mode == 2) {
            TJson request = TJson::object();
            request["yblsh"] = head->GetYBLSH();
            info.SetRequestText(request.dump());
        }
        FBody = info.GetRequestText();
        DebugWriteLog("请求ID：" + head->GetACTION_CODE());
        DebugWriteLog("JSon请求URL：" + (mode == 2 ? head->GetJSONUrlFK() : head->GetJSONUrl()));
        DebugWriteLog("加密方式：" + head->GetSJJMFS());
        DebugWriteLog("扣缴义务人编码：" + GetGlobalVars()->GetKjywrInfo()->GetKJYWRBM());
        return 0;
    });
}

int32_t TNetManagerJson::PostJson(INetInfo& info, int32_t mode) {
    if (CheckRequest(info) != 0) return -1;
    if (BuildHttpRequest(info, mode) != 0) return -1;
    auto head = info.GetRequestHead();
    auto client = Client();
    SetRequestLogFolder(*client, info);

    auto root = GetGlobalVars();
    auto agent = root->GetKjywrInfo();
    std::string answer;
    {
        // The credentials go to this request only; VERSION and REQSOURCE stay for later ones.
        TSharedParamScope shared;
        shared.Put("DJXH", agent->GetDJXH());
        shared.Put("NSRSBH", agent->GetSWDJZH());
        shared.Set("VERSION", head->GetVERSION());
        shared.Set("REQSOURCE", NetRequestSource());
        shared.Put("token", root->GetCAManager()->GetToken());
        const std::string address =
            client->GetBaseUrl() + (mode == 2 ? head->GetJSONUrlFK() : head->GetJSONUrl());
        // Leaving here also ends the scope, so a failed post puts the former parameters back as
        // well.
        if (!PostBody(*client, info, address, answer)) return -1;
    }
    return ReadAnswer(info, answer, TaxAnswerKeys);
}

TNetManagerJson::TFeedback TNetManagerJson::ReadFeedback(INetInfo& info) {
    const TJson json = ParseJson(info.GetResponseText());
    info.SetErrorCode(MemberText(json, TaxAnswerKeys.Code));
    info.SetErrorMessage(MemberText(json, TaxAnswerKeys.Message));
    info.SetReason(MemberText(json, TaxAnswerKeys.Reason));
    const std::string code = info.GetErrorCode();
    const std::string message = info.GetErrorMessage();
    // A JSON null already reads as empty; this also takes the literal text null as no error.
    if (code.empty() || code == "null") return TFeedback::Done;
    if (code == PendingCode) {
        // Stored although the exchange goes on: if this was the last round, the message is what
        // the caller finds beside the -1.
        SetError(1, message);
        DebugWriteLog("[TNetManager.HttpPost]异步请求反馈正在处理中：" + message);
        return TFeedback::Pending;
    }
    if (code == "19008" || code == "19009") {
        SetError(1, message.empty() ? rtl::Format("错误代码【%s】，令牌失效。", {code}) : message);
        return TFeedback::Failed;
    }
    SetError(1, message);
    DebugLogError("[TNetManager.HttpPost]异步请求反馈错误：" + message);
    return TFeedback::Failed;
}

// A YBFK other than "1" means a single post. Otherwise YBQQCS counts the first request too: with 2
// there is one feedback request, sent after YBFKSJ seconds, and with 1 there is none and the first
// answer's 0 is returned.
int32_t TNetManagerJson::HttpPost(INetInfo* info) {
    return Guarded("TNetManagerJson.HttpPost", [&]() -> int32_t {
        if (info == nullptr || !info->GetRequestHead()) throw rtl::Exception("请求信息为空！");
        if (RefusedWhileWaiting()) return -1;
        // Settings saved since the last request (the time-out among them) apply from this one.
        SetNetParam();
        auto head = info->GetRequestHead();
        if (head->GetYBFK() != "1") return PostJson(*info, 0);

        int32_t result = PostJson(*info, 1);
        if (result == -1) return -1;
        // The progress of the one action that shows its own is left alone.
        const bool advance = head->GetACTION_CODE() != "J062";
        for (int32_t round = 1; round < head->GetYBQQCS(); ++round) {
            if (!WaitWithMessages(WaitMilliseconds(head->GetYBFKSJ()), advance)) return -1;
            if (PostJson(*info, 2) == -1) return -1;
            switch (ReadFeedback(*info)) {
                case TFeedback::Done:
                    // An earlier pending round left its message in the error record, which must
                    // not remain beside a success.
                    GetErrorInfo()->Clear();
                    return 0;
                case TFeedback::Pending:
                    // Holds only if no round follows; a later answer that is done or failed
                    // returns its own result.
                    result = -1;
                    break;
                case TFeedback::Failed:
                    return -1;
            }
        }
        return result;
    });
}

}  // namespace framework
