#include "framework/f_CommonImpl.h"

#include <algorithm>
#include <atomic>

#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"

namespace framework {

// --- TErrorInfo

void TErrorInfo::Assign(IErrorInfo* source) {
    if (!source) return;
    FErrorCode = source->GetErrorCode();
    FErrorMsg = source->GetErrorMsg();
}

void TErrorInfo::Clear() {
    FErrorCode = 1;
    FErrorMsg.clear();
}

void TErrorInfo::SetError(int32_t code, std::string_view msg) {
    FErrorCode = code;
    FErrorMsg = msg;
    if (!msg.empty()) DebugWriteLog("UpdateError:" + FErrorMsg);
}

void TErrorInfo::SetErrorFmt(int32_t code, std::string_view fmt,
                             std::initializer_list<rtl::FormatArg> args) {
    SetError(code, rtl::Format(fmt, args));
}

std::string TErrorInfo::GetErrorText() {
    // Codes from 1000000 on stand for failures the user cannot act on; their text stays in the log.
    if (FErrorCode < 1000000 && !FErrorMsg.empty()) return FErrorMsg;
    return rtl::Format("系统处理失败，请联系服务商。错误代码[%d]", {FErrorCode});
}

// --- TPageInfo

TPageInfo::TPageInfo() : FErrorInfo(NewErrorInfoObject()) {}

int32_t TPageInfo::GetRecordCount() { return FItems ? FItems->GetCount() : 0; }

int32_t TPageInfo::GetPageCount() {
    if (!FItems) return 0;
    return (FItems->GetCount() + FPageSize - 1) / FPageSize;
}

int32_t TPageInfo::GetPageIndex() {
    int32_t pages = GetPageCount();
    if (pages == 0) return 0;
    if (FPageIndex > pages) FPageIndex = pages;
    return FPageIndex;
}

rtl::Ref<IItems> TPageInfo::GetPageItems() {
    if (FPageItems) Rebuild();
    return FPageItems;
}

void TPageInfo::SetPageIndex(int32_t index) {
    if (index == FPageIndex) return;
    if (index < 1) index = 1;
    int32_t pages = GetPageCount();
    if (pages > 0 && pages < index) index = pages;
    FPageIndex = index;
    MarkDirty();
}

void TPageInfo::SetPageSize(int32_t size) {
    if (size == FPageSize) return;
    FPageSize = size < 1 ? 1 : size;
    MarkDirty();
}

int32_t TPageInfo::Init(rtl::Ref<IItems> items, rtl::Ref<IItems> pageItems, int32_t pageSize) {
    return RunGuarded(FErrorInfo.Get(), "TPageInfo.Init", [&] {
        FErrorInfo->Clear();
        FItems = std::move(items);
        if (FItems) {
            FItems->SetOnChange([dirty = std::weak_ptr<bool>(FDirty)](void*, TListNotification) {
                if (auto flag = dirty.lock()) *flag = true;
            });
        }
        FPageItems = std::move(pageItems);
        // A page holds at least one record, as SetPageSize keeps it.
        FPageSize = pageSize < 1 ? 1 : pageSize;
        MarkDirty();
    });
}

bool TPageInfo::Next() {
    SetPageIndex(GetPageIndex() + 1);
    return !IsLast();
}

bool TPageInfo::Prior() {
    SetPageIndex(GetPageIndex() - 1);
    return !IsFirst();
}

void TPageInfo::Rebuild() {
    if (!*FDirty || !FPageItems) return;
    FPageItems->Clear();
    if (FItems) {
        int32_t first = std::max(FPageIndex - 1, 0) * FPageSize;
        int32_t count = FItems->GetCount();
        for (int32_t pos = first; pos < first + FPageSize && pos < count; ++pos)
            FPageItems->Add(FItems->GetItem(pos));
    }
    *FDirty = false;
}

int32_t TPageInfo::InitWithNewPage(rtl::Ref<IItems> items, int32_t pageSize) {
    int32_t result = Init(std::move(items), nullptr, pageSize);
    FPageItems = NewItems();
    return result;
}

// --- descriptors

void TImportInfo::Reset() {
    FFileName.clear();
    FFileType = 0;
    FImportRule.clear();
    FParams.clear();
}

void TExportInfo::Reset() {
    FFileName.clear();
    FParams.clear();
    FFileType = 0;
    FExportRange = -1;
    if (FItems) FItems->Clear();
}

void TPrintInfo::Reset() {
    FPrintType = -1;
    FPrintData = nullptr;
    FPrintText.clear();
}

// --- creation

rtl::Ref<IErrorInfo> NewErrorInfoObject() { return rtl::MakeRef<TErrorInfo>(); }

rtl::Ref<IPrintInfo> NewPrintInfoObject() { return rtl::MakeRef<TPrintInfo>(); }

rtl::Ref<IErrorInfo> CreateErrorInfo() {
    // The export's address stays valid while globalsvc is loaded, which outlasts every plug-in.
    static std::atomic<TNewObjectProc> cached{nullptr};
    TNewObjectProc proc = cached.load();
    if (!proc) {
        if (auto factory = GetServiceFactory()) {
            proc = reinterpret_cast<TNewObjectProc>(factory->GetExportProc("NewErrorInfo"));
            cached.store(proc);
        }
    }
    if (proc) {
        void* out = nullptr;
        proc(&out);
        if (out) return rtl::Ref<IErrorInfo>::Adopt(static_cast<IErrorInfo*>(out));
    }
    return NewErrorInfoObject();
}

void ReportGuardedError(IErrorInfo* err, std::string_view qualifiedName, std::string_view message) {
    std::string text = "[" + std::string(qualifiedName) + "]" + std::string(message);
    DebugLogError(text);
    if (err) err->SetError(ErrorCodeException, text);
}

void ReportFileAccessError(IErrorInfo* err, std::string_view qualifiedName,
                           std::string_view message) {
    DebugLogError("[" + std::string(qualifiedName) + "]" + std::string(message));
    if (err) err->SetError(1, message);
}

}  // namespace framework
