#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Interface.h"

// The envelope of one exchange with the tax authority's services and the managers that send it.
// A caller asks a manager for a new envelope for an action code (NewNetInfo), fills the request
// files or the request text and a few header fields, sends it (HttpPost) and reads the answer
// files, the answer header or the answer text from the same envelope.
namespace framework {

// The header record of a request or an answer. Each field is sent and received under its own
// name as a header value by the file-based manager; YBFKSJ, YBQQCS, JSONUrl, JSONUrlFK and sfpz
// are never sent, YBFK only as "N" or "Y". A new record holds empty texts except RESUME and
// RESUME_BEGIN ("0") and XJHZBZ ("N"; setting it empty gives "N" again); YBFKSJ and YBQQCS are 0.
struct IHttpHead : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{22EF3F54-EA63-43F8-8D7E-41DDE022FA0A}")
    virtual std::string GetACTION_CODE() = 0;
    virtual std::string GetCPBM() = 0;
    virtual std::string GetCREATE_DATE() = 0;
    virtual std::string GetDATA() = 0;
    virtual std::string GetHAS_BODY() = 0;
    virtual std::string GetIS_COMPRESS() = 0;
    virtual std::string GetIS_CRYPT() = 0;
    virtual std::string GetNEWSBMM() = 0;
    virtual std::string GetRESERVE() = 0;
    virtual std::string GetRESUME() = 0;
    virtual std::string GetRESUME_BEGIN() = 0;
    virtual std::string GetSBMM() = 0;
    virtual std::string GetSENDER() = 0;
    virtual std::string GetSJJMFS() = 0;
    virtual std::string GetWYSBH() = 0;
    virtual std::string GetXJHZBZ() = 0;
    virtual std::string GetZIPFILENAME() = 0;
    virtual std::string GetZYXX() = 0;
    virtual std::string GetZZDJXH() = 0;
    virtual std::string GetSBPCH() = 0;
    virtual std::string GetSWJGDM() = 0;
    virtual void SetACTION_CODE(std::string_view value) = 0;
    virtual void SetCPBM(std::string_view value) = 0;
    virtual void SetCREATE_DATE(std::string_view value) = 0;
    virtual void SetDATA(std::string_view value) = 0;
    virtual void SetHAS_BODY(std::string_view value) = 0;
    virtual void SetIS_COMPRESS(std::string_view value) = 0;
    virtual void SetIS_CRYPT(std::string_view value) = 0;
    virtual void SetNEWSBMM(std::string_view value) = 0;
    virtual void SetRESERVE(std::string_view value) = 0;
    virtual void SetRESUME(std::string_view value) = 0;
    virtual void SetRESUME_BEGIN(std::string_view value) = 0;
    virtual void SetSBMM(std::string_view value) = 0;
    virtual void SetSENDER(std::string_view value) = 0;
    virtual void SetSJJMFS(std::string_view value) = 0;
    virtual void SetWYSBH(std::string_view value) = 0;
    virtual void SetXJHZBZ(std::string_view value) = 0;
    virtual void SetZIPFILENAME(std::string_view value) = 0;
    virtual void SetZYXX(std::string_view value) = 0;
    virtual void SetZZDJXH(std::string_view value) = 0;
    virtual void SetSBPCH(std::string_view value) = 0;
    virtual void SetSWJGDM(std::string_view value) = 0;
    virtual std::string GetVERSION() = 0;
    virtual void SetVERSION(std::string_view value) = 0;
    virtual std::string GetDZBSZHH() = 0;
    virtual void SetDZBSZHH(std::string_view value) = 0;
    virtual std::string GetCAXLH() = 0;
    virtual void SetCAXLH(std::string_view value) = 0;
    virtual std::string GetZFPCH() = 0;
    virtual void SetZFPCH(std::string_view value) = 0;
    // Pairs "NAME=value;" in the form of the common functions' parameter strings.
    virtual std::string GetTAG() = 0;
    virtual void SetTAG(std::string_view value) = 0;
    virtual std::string GetDJXHHZBZ() = 0;
    virtual void SetDJXHHZBZ(std::string_view value) = 0;
    // Serial number of an asynchronous exchange.
    virtual std::string GetYBLSH() = 0;
    virtual void SetYBLSH(std::string_view value) = 0;
    // Feedback mode: "0" synchronous, "1" first request and feedback polls, "2" first request
    // only, "3" feedback request only.
    virtual std::string GetYBFK() = 0;
    virtual void SetYBFK(std::string_view value) = 0;
    // Seconds between feedback polls.
    virtual int32_t GetYBFKSJ() = 0;
    virtual void SetYBFKSJ(int32_t value) = 0;
    // Most requests of one asynchronous exchange.
    virtual int32_t GetYBQQCS() = 0;
    virtual void SetYBQQCS(int32_t value) = 0;
    // Address paths of a JSON request and of its feedback request.
    virtual std::string GetJSONUrl() = 0;
    virtual void SetJSONUrl(std::string_view value) = 0;
    virtual std::string GetJSONUrlFK() = 0;
    virtual void SetJSONUrlFK(std::string_view value) = 0;
    virtual std::string Getsfpz() = 0;
    virtual void Setsfpz(std::string_view value) = 0;

protected:
    ~IHttpHead() = default;
};

// One file of a request or an answer: its name without folder and its full path.
struct INetFileItem : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{1A8B88F8-5A35-4437-ACDB-7C4015385CE5}")
    virtual std::string GetFileName() = 0;
    virtual std::string GetFilePath() = 0;
    virtual void SetFileName(std::string_view value) = 0;
    virtual void SetFilePath(std::string_view value) = 0;

protected:
    ~INetFileItem() = default;
};

// The files of a request or an answer, in order. The IItems operations work on the same list.
struct INetFileItems : IItems {
    ULV_INTERFACE(IItems, "{4C36D39E-C911-4951-8429-2D85DA8E6DED}")
    using IItems::Add;
    // The item at `index`; empty when the index is outside the list.
    virtual rtl::Ref<INetFileItem> GetNetItem(int32_t index) = 0;
    // The position of that very item; -1 when absent.
    virtual int32_t IndexOf(INetFileItem* item) = 0;
    virtual int32_t Add(rtl::Ref<INetFileItem> item) = 0;
    // Throws rtl::EListError for an index outside 0..count.
    virtual void Insert(int32_t index, rtl::Ref<INetFileItem> item) = 0;
    // Deletes the item from the list and answers the position it had; -1 when absent.
    virtual int32_t Remove(INetFileItem* item) = 0;
    // A new empty item, not yet in the list.
    virtual rtl::Ref<INetFileItem> NewItem() = 0;

protected:
    ~INetFileItems() = default;
};

// The envelope of one exchange. Created by INetManager::NewNetInfo with fresh headers and empty
// file lists; the error code, message and reason are those of a JSON answer.
struct INetInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{17A3AAD9-9087-44B7-8CE5-B702BD0AAF0D}")
    virtual rtl::Ref<INetFileItems> GetRequestFiles() = 0;
    virtual rtl::Ref<IHttpHead> GetRequestHead() = 0;
    virtual rtl::Ref<INetFileItems> GetResponseFiles() = 0;
    virtual rtl::Ref<IHttpHead> GetResponseHead() = 0;
    virtual void SetRequestFiles(rtl::Ref<INetFileItems> value) = 0;
    virtual void SetRequestHead(rtl::Ref<IHttpHead> value) = 0;
    virtual void SetResponseFiles(rtl::Ref<INetFileItems> value) = 0;
    virtual void SetResponseHead(rtl::Ref<IHttpHead> value) = 0;
    virtual std::string GetResponseText() = 0;
    virtual void SetResponseText(std::string_view value) = 0;
    virtual std::string GetRequestText() = 0;
    virtual void SetRequestText(std::string_view value) = 0;
    virtual std::string GetErrorCode() = 0;
    virtual void SetErrorCode(std::string_view value) = 0;
    virtual std::string GetErrorMessage() = 0;
    virtual void SetErrorMessage(std::string_view value) = 0;
    virtual std::string GetReason() = 0;
    virtual void SetReason(std::string_view value) = 0;
    // This request's body goes under the file cipher with the configuration-file key (a
    // declaration or its invalidation) when the vendor does not encrypt it.
    virtual bool GetForceCrypt() = 0;
    virtual void SetForceCrypt(bool value) = 0;
    // The largest answer this request takes, in bytes: a larger one is refused while it arrives,
    // before anything is read from it. 0 (the default) leaves the client's own bound.
    virtual int64_t GetMaxAnswerBytes() = 0;
    virtual void SetMaxAnswerBytes(int64_t value) = 0;

protected:
    ~INetInfo() = default;
};

// HttpPost's result for an asynchronous request the server took whose answer did not come (a
// poll failed or the user cancelled between the polls), or whose first request may have reached
// the server before its answer was lost: it was sent, and must be treated so until its feedback
// tells.
inline constexpr int32_t NetTakenNoAnswer = -2;

// A sender of requests to the tax authority (file-based, JSON, or the tax-risk platform).
// IGlobalVars makes each manager once and keeps it. No operation raises: a failure is logged,
// stored in the error record and answered by the failure value; the caller shows the record's
// text after any result other than 0.
//
//     auto info = manager->NewNetInfo("6012");
//     auto files = info->GetRequestFiles();
//     auto item = files->NewItem();
//     item->SetFileName("a.xml");
//     item->SetFilePath(path);
//     files->Add(item);
//     if (manager->HttpPost(info.Get()) != 0) Show(manager->GetErrorInfo()->GetErrorMsg());
struct INetManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{AFE0DE50-13C0-40D2-8625-BAEDA0A46CBF}")
    // The last failure; the file-based manager's HttpPost clears it when it begins.
    virtual rtl::Ref<IErrorInfo> GetErrorInfo() = 0;
    // Applies the server, proxy and client settings to the manager's HTTP client and makes it
    // ready. 0, or -1 with the reason in the error record. `params` are the start parameters.
    virtual int32_t Init(std::string_view params) = 0;
    // Sends the request and reads the answer into the envelope; 0 on success. Other results are
    // -1 (not sent), NetTakenNoAnswer, or the server's or the client's code, with the text in the
    // error record.
    virtual int32_t HttpPost(INetInfo* info) = 0;
    // Applies the server settings again and resets the client: 0 when it is ready, else the
    // client's error code.
    virtual int32_t ResetClient() = 0;
    // A new envelope whose request header is filled for the action from the current agent, the
    // client, the certificate managers and "Action.ini". Empty, with the error stored, when the
    // envelope cannot be made.
    virtual rtl::Ref<INetInfo> NewNetInfo(std::string_view actionCode) = 0;

protected:
    ~INetManager() = default;
};

}  // namespace framework
