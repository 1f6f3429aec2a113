#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/f_ItemsImpl.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/Interface.h"

// The records of an exchange: header, files and the envelope.
namespace framework {

class THttpHead : public rtl::TInterfacedObject<IHttpHead> {
public:
    // The text fields, in the order of the getters.
    enum TField : uint8_t {
        hfACTION_CODE,
        hfCPBM,
        hfCREATE_DATE,
        hfDATA,
        hfHAS_BODY,
        hfIS_COMPRESS,
        hfIS_CRYPT,
        hfNEWSBMM,
        hfRESERVE,
        hfRESUME,
        hfRESUME_BEGIN,
        hfSBMM,
        hfSENDER,
        hfSJJMFS,
        hfWYSBH,
        hfXJHZBZ,
        hfZIPFILENAME,
        hfZYXX,
        hfZZDJXH,
        hfSBPCH,
        hfSWJGDM,
        hfVERSION,
        hfDZBSZHH,
        hfCAXLH,
        hfZFPCH,
        hfTAG,
        hfDJXHHZBZ,
        hfYBLSH,
        hfYBFK,
        hfJSONUrl,
        hfJSONUrlFK,
        hfsfpz,
        hfCount
    };

    THttpHead();
    std::string ClassName() const override { return "THttpHead"; }

    // By field, for code that walks the header values in a fixed order.
    const std::string& Get(TField field) const { return FTexts[field]; }
    void Set(TField field, std::string_view value);

#define ULV_HEAD_FIELD(Name)                                      \
    std::string Get##Name() override { return FTexts[hf##Name]; } \
    void Set##Name(std::string_view value) override { Set(hf##Name, value); }
    ULV_HEAD_FIELD(ACTION_CODE)
    ULV_HEAD_FIELD(CPBM)
    ULV_HEAD_FIELD(CREATE_DATE)
    ULV_HEAD_FIELD(DATA)
    ULV_HEAD_FIELD(HAS_BODY)
    ULV_HEAD_FIELD(IS_COMPRESS)
    ULV_HEAD_FIELD(IS_CRYPT)
    ULV_HEAD_FIELD(NEWSBMM)
    ULV_HEAD_FIELD(RESERVE)
    ULV_HEAD_FIELD(RESUME)
    ULV_HEAD_FIELD(RESUME_BEGIN)
    ULV_HEAD_FIELD(SBMM)
    ULV_HEAD_FIELD(SENDER)
    ULV_HEAD_FIELD(SJJMFS)
    ULV_HEAD_FIELD(WYSBH)
    ULV_HEAD_FIELD(XJHZBZ)
    ULV_HEAD_FIELD(ZIPFILENAME)
    ULV_HEAD_FIELD(ZYXX)
    ULV_HEAD_FIELD(ZZDJXH)
    ULV_HEAD_FIELD(SBPCH)
    ULV_HEAD_FIELD(SWJGDM)
    ULV_HEAD_FIELD(VERSION)
    ULV_HEAD_FIELD(DZBSZHH)
    ULV_HEAD_FIELD(CAXLH)
    ULV_HEAD_FIELD(ZFPCH)
    ULV_HEAD_FIELD(TAG)
    ULV_HEAD_FIELD(DJXHHZBZ)
    ULV_HEAD_FIELD(YBLSH)
    ULV_HEAD_FIELD(YBFK)
    ULV_HEAD_FIELD(JSONUrl)
    ULV_HEAD_FIELD(JSONUrlFK)
    ULV_HEAD_FIELD(sfpz)
#undef ULV_HEAD_FIELD

    int32_t GetYBFKSJ() override { return FYBFKSJ; }
    void SetYBFKSJ(int32_t value) override { FYBFKSJ = value; }
    int32_t GetYBQQCS() override { return FYBQQCS; }
    void SetYBQQCS(int32_t value) override { FYBQQCS = value; }

private:
    std::array<std::string, hfCount> FTexts;
    int32_t FYBFKSJ = 0;
    int32_t FYBQQCS = 0;
};

class TNetFileItem : public rtl::TInterfacedObject<INetFileItem> {
public:
    std::string ClassName() const override { return "TNetFileItem"; }
    std::string GetFileName() override { return FFileName; }
    std::string GetFilePath() override { return FFilePath; }
    void SetFileName(std::string_view value) override { FFileName = value; }
    void SetFilePath(std::string_view value) override { FFilePath = value; }

private:
    std::string FFileName, FFilePath;
};

// The list keeps its entries in a TItems, so the IItems operations behave as every item list
// of the framework (the change handler included).
class TNetFileItems : public rtl::TInterfacedObject<INetFileItems> {
public:
    TNetFileItems();
    std::string ClassName() const override { return "TNetFileItems"; }

    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override { return FItems->GetItem(index); }
    int32_t GetCount() override { return FItems->GetCount(); }
    TListNotifyEvent GetOnChange() override { return FItems->GetOnChange(); }
    void SetOnChange(TListNotifyEvent handler) override { FItems->SetOnChange(std::move(handler)); }
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override;
    rtl::TObject* GetObject() override { return this; }
    void Clear() override { FItems->Clear(); }
    void Delete(int32_t index) override { FItems->Delete(index); }
    void Exchange(int32_t index1, int32_t index2) override { FItems->Exchange(index1, index2); }
    int32_t Add(rtl::Ref<rtl::IInterface> item) override;

    rtl::Ref<INetFileItem> GetNetItem(int32_t index) override;
    int32_t IndexOf(INetFileItem* item) override;
    int32_t Add(rtl::Ref<INetFileItem> item) override;
    void Insert(int32_t index, rtl::Ref<INetFileItem> item) override;
    int32_t Remove(INetFileItem* item) override;
    rtl::Ref<INetFileItem> NewItem() override;

    // Set by Insert, Clear, Delete and Exchange.
    bool Modified() const { return FModified || FItems->Modified(); }

private:
    rtl::Ref<TItems> FItems;
    bool FModified = false;
};

class TNetInfo : public rtl::TInterfacedObject<INetInfo> {
public:
    // Fresh headers and empty lists; a failure is logged and leaves the rest empty.
    TNetInfo();
    std::string ClassName() const override { return "TNetInfo"; }

    rtl::Ref<INetFileItems> GetRequestFiles() override { return FRequestFiles; }
    rtl::Ref<IHttpHead> GetRequestHead() override { return FRequestHead; }
    rtl::Ref<INetFileItems> GetResponseFiles() override { return FResponseFiles; }
    rtl::Ref<IHttpHead> GetResponseHead() override { return FResponseHead; }
    void SetRequestFiles(rtl::Ref<INetFileItems> value) override { FRequestFiles = value; }
    void SetRequestHead(rtl::Ref<IHttpHead> value) override { FRequestHead = value; }
    void SetResponseFiles(rtl::Ref<INetFileItems> value) override { FResponseFiles = value; }
    void SetResponseHead(rtl::Ref<IHttpHead> value) override { FResponseHead = value; }
    std::string GetResponseText() override { return FResponseText; }
    void SetResponseText(std::string_view value) override { FResponseText = value; }
    std::string GetRequestText() override { return FRequestText; }
    void SetRequestText(std::string_view value) override { FRequestText = value; }
    std::string GetErrorCode() override { return FErrorCode; }
    void SetErrorCode(std::string_view value) override { FErrorCode = value; }
    std::string GetErrorMessage() override { return FErrorMessage; }
    void SetErrorMessage(std::string_view value) override { FErrorMessage = value; }
    std::string GetReason() override { return FReason; }
    void SetReason(std::string_view value) override { FReason = value; }
    bool GetForceCrypt() override { return FForceCrypt; }
    void SetForceCrypt(bool value) override { FForceCrypt = value; }
    int64_t GetMaxAnswerBytes() override { return FMaxAnswerBytes; }
    void SetMaxAnswerBytes(int64_t value) override {
        FMaxAnswerBytes = std::max<int64_t>(value, 0);
    }

private:
    rtl::Ref<IHttpHead> FRequestHead, FResponseHead;
    rtl::Ref<INetFileItems> FRequestFiles, FResponseFiles;
    std::string FResponseText, FRequestText, FErrorCode, FErrorMessage, FReason;
    bool FForceCrypt = false;
    int64_t FMaxAnswerBytes = 0;
};

}  // namespace framework
