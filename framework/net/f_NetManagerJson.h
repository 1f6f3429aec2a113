#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/net/f_NetManagerImpl.h"
#include "rtl/Interface.h"
#include "svclib/IHttpClient.h"
#include "svclib/IListService.h"

// The managers whose requests are JSON texts: the tax authority's JSON services (with feedback
// polling for asynchronous actions) and the tax-risk service platform.
namespace framework {

// Values of the service factory's shared parameter list, which every HTTP client sends with
// every request. Set puts a value for good (the name's entry is removed and added again at the
// end); Put and Hide change a name only while the scope lives and give it back afterwards, so
// that credentials reach only the server of the request they belong to.
class TSharedParamScope {
public:
    // Without a factory or a list every operation does nothing.
    TSharedParamScope();
    ~TSharedParamScope();
    TSharedParamScope(const TSharedParamScope&) = delete;
    TSharedParamScope& operator=(const TSharedParamScope&) = delete;

    void Set(std::string_view name, std::string_view value);
    void Put(std::string_view name, std::string_view value);
    void Hide(std::string_view name);

private:
    struct TKept {
        std::string Name;
        bool Present;
        std::string Value;
    };
    void Keep(std::string_view name);
    void Remove(std::string_view name);

    rtl::Ref<svclib::INamedStringList> FParams;
    std::vector<TKept> FKept;
};

// What the JSON managers share: the checks of a request, the UTF-8 body, the log folder of one
// request, one post, and reading a JSON answer into the envelope.
class TNetManagerJsonBase : public TNetManager {
public:
    static constexpr const char* NoUrlText = "JSON请求配置地址为空！";
    static constexpr const char* BadRequestText = "JSON请求字符串不合法！";
    static constexpr const char* NotPostedText = "系统异常，请稍后再试！";

    // The members of a failed answer that go to the envelope's code, message and reason, and
    // what is said of an answer that is no JSON.
    struct TAnswerKeys {
        const char* Code;
        const char* Message;
        const char* Reason;
        const char* BadText;
        const char* BadLog;
    };
    static const TAnswerKeys TaxAnswerKeys;

protected:
    // 0 when the request header holds a JSON address path and the request text is JSON;
    // otherwise -1 with the error stored.
    int32_t CheckRequest(INetInfo& info);
    // The log folder of the request below the income month, by action.
    static void SetRequestLogFolder(svclib::IHttpClient& client, INetInfo& info);
    // Posts the body to `address`; false, with the error stored and the failure logged, when
    // the client could not post it. `answer` receives the answer's body. The envelope's answer
    // bound, when it sets one, holds for this post only.
    bool PostBody(svclib::IHttpClient& client, INetInfo& info, const std::string& address,
                  std::string& answer);
    // Reads the answer into the envelope: 0 for type "SUCCESS" (only the answer text kept), -1
    // otherwise with the error stored (the server's message, or BadText for an answer that is
    // no JSON).
    int32_t ReadAnswer(INetInfo& info, const std::string& answer, const TAnswerKeys& keys);
    // Logs an answer that is no JSON, shortened and without anything that looks like a
    // credential.
    static void LogBadAnswer(const char* prefix, const std::string& answer);

    // The UTF-8 body of the request being sent.
    std::string FBody;
};

// Requests whose body is a JSON text ("J..." actions) to the tax authority's services, over the
// network managers' own HTTP client (IGlobalVars::GetNetHttpClient). The company's values
// (DJXH, NSRSBH, VERSION, REQSOURCE, token) travel as shared parameters; DJXH, NSRSBH and the
// token only for the time of the post. With YBFK "1" the answer is polled at JSONUrlFK until it
// is no longer pending ("10042"), at most YBQQCS requests in all, YBFKSJ seconds apart. Each
// HttpPost takes the host's server settings anew: a time-out saved meanwhile applies to it.
class TNetManagerJson : public TNetManagerJsonBase {
public:
    static constexpr const char* PendingCode = "10042";

    int32_t Init(std::string_view params) override;
    int32_t HttpPost(INetInfo* info) override;

private:
    static rtl::Ref<svclib::IHttpClient> Client();
    void SetNetParam();
    // 0 synchronous, 1 first request of an asynchronous exchange, 2 its feedback.
    int32_t BuildHttpRequest(INetInfo& info, int32_t mode);
    int32_t PostJson(INetInfo& info, int32_t mode);
    enum class TFeedback { Done, Pending, Failed };
    // The code of a feedback answer of type "SUCCESS", stored in the envelope; the error is
    // stored unless the feedback is done.
    TFeedback ReadFeedback(INetInfo& info);
};

}  // namespace framework
