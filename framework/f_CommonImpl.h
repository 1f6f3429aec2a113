#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"

namespace framework {

class TErrorInfo : public TBusinessObjectImpl<IErrorInfo> {
public:
    int32_t GetErrorCode() override { return FErrorCode; }
    std::string GetErrorMsg() override { return FErrorMsg; }
    void SetErrorCode(int32_t code) override { FErrorCode = code; }
    void SetErrorMsg(std::string_view msg) override { FErrorMsg = msg; }
    void Assign(IErrorInfo* source) override;
    void Clear() override;
    void SetError(int32_t code, std::string_view msg) override;
    void SetErrorFmt(int32_t code, std::string_view fmt,
                     std::initializer_list<rtl::FormatArg> args) override;
    std::string GetErrorText() override;

private:
    int32_t FErrorCode = 0;
    std::string FErrorMsg;
};

class TPageInfo : public TBusinessObjectImpl<IPageInfo> {
public:
    TPageInfo();

    rtl::Ref<IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t GetRecordCount() override;
    int32_t GetPageCount() override;
    int32_t GetPageSize() override { return FPageSize; }
    int32_t GetPageIndex() override;
    rtl::Ref<IItems> GetItems() override { return FItems; }
    rtl::Ref<IItems> GetPageItems() override;
    void SetPageIndex(int32_t index) override;
    void SetPageSize(int32_t size) override;
    int32_t Init(rtl::Ref<IItems> items, rtl::Ref<IItems> pageItems, int32_t pageSize) override;
    bool Next() override;
    bool Prior() override;
    void GotoPage(int32_t index) override { SetPageIndex(index); }
    bool IsLast() override { return GetPageIndex() >= GetPageCount(); }
    bool IsFirst() override { return GetPageIndex() < 2; }
    void Rebuild() override;
    int32_t InitWithNewPage(rtl::Ref<IItems> items, int32_t pageSize) override;

protected:
    void MarkDirty() { *FDirty = true; }

private:
    rtl::Ref<IErrorInfo> FErrorInfo;
    // Shared with the full list's change handler, which may outlive this object.
    std::shared_ptr<bool> FDirty = std::make_shared<bool>(true);
    int32_t FPageIndex = 0;
    int32_t FPageSize = 1000;
    rtl::Ref<IItems> FItems;
    rtl::Ref<IItems> FPageItems;
};

class TImportInfo : public TBusinessObjectImpl<IImportInfo> {
public:
    TImportInfo() { Reset(); }

    std::string GetFileName() override { return FFileName; }
    int32_t GetFileType() override { return FFileType; }
    std::string GetImportRule() override { return FImportRule; }
    std::string GetParams() override { return FParams; }
    void SetFileName(std::string_view value) override { FFileName = value; }
    void SetFileType(int32_t value) override { FFileType = value; }
    void SetImportRule(std::string_view value) override { FImportRule = value; }
    void SetParams(std::string_view value) override { FParams = value; }
    void Reset() override;

private:
    std::string FFileName;
    int32_t FFileType = 0;
    std::string FImportRule;
    std::string FParams;
};

class TExportInfo : public TBusinessObjectImpl<IExportInfo> {
public:
    std::string GetFileName() override { return FFileName; }
    int32_t GetFileType() override { return FFileType; }
    int32_t GetExportRange() override { return FExportRange; }
    std::string GetParams() override { return FParams; }
    rtl::Ref<IItems> GetItems() override { return FItems; }
    void SetFileName(std::string_view value) override { FFileName = value; }
    void SetFileType(int32_t value) override { FFileType = value; }
    void SetExportRange(int32_t value) override { FExportRange = value; }
    void SetItems(rtl::Ref<IItems> value) override { FItems = std::move(value); }
    void SetParams(std::string_view value) override { FParams = value; }
    void Reset() override;

private:
    std::string FFileName;
    int32_t FFileType = 0;
    int32_t FExportRange = 0;
    rtl::Ref<IItems> FItems;
    std::string FParams;
};

class TPrintInfo : public TBusinessObjectImpl<IPrintInfo> {
public:
    int32_t GetPrintType() override { return FPrintType; }
    int32_t GetPrintFlag() override { return FPrintFlag; }
    std::string GetPrintText() override { return FPrintText; }
    rtl::Ref<rtl::IInterface> GetPrintData() override { return FPrintData; }
    void SetPrintFlag(int32_t value) override { FPrintFlag = value; }
    void SetPrintType(int32_t value) override { FPrintType = value; }
    void SetPrintData(rtl::Ref<rtl::IInterface> value) override { FPrintData = std::move(value); }
    void SetPrintText(std::string_view value) override { FPrintText = value; }
    void Reset() override;

private:
    int32_t FPrintType = 0;
    int32_t FPrintFlag = 0;
    rtl::Ref<rtl::IInterface> FPrintData;
    std::string FPrintText;
};

}  // namespace framework
