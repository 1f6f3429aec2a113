#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/f_Debug.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Interface.h"

// Small value objects that every manager uses: the last error with the text shown to the user,
// paging over a record list, and the descriptors handed between views and managers for import,
// export and printing. These interfaces do not begin with IBusinessObject's operations.
namespace framework {

// The code a manager stores when one of its methods caught an exception.
inline constexpr int32_t ErrorCodeException = 1000001;

// The last error of a manager. Codes below 1000000 carry a message meant for the user.
struct IErrorInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{47E59546-745A-4695-BB19-1B2166794D00}")
    virtual int32_t GetErrorCode() = 0;
    virtual std::string GetErrorMsg() = 0;
    virtual void SetErrorCode(int32_t code) = 0;
    virtual void SetErrorMsg(std::string_view msg) = 0;
    // The implementing object; borrowed.
    virtual rtl::TObject* GetObject() = 0;
    // Copies code and message.
    virtual void Assign(IErrorInfo* source) = 0;
    // Code 1, empty message.
    virtual void Clear() = 0;
    // Sets both; a non-empty message is also written to the trace as "UpdateError:" + message.
    virtual void SetError(int32_t code, std::string_view msg) = 0;
    virtual void SetErrorFmt(int32_t code, std::string_view fmt,
                             std::initializer_list<rtl::FormatArg> args) = 0;
    // The message when the code is below 1000000 and the message is not empty; otherwise the
    // generic text with the code.
    virtual std::string GetErrorText() = 0;

protected:
    ~IErrorInfo() = default;
};

// Paging over a full list of records into a page list. Page indexes count from 1; 0 means no
// page. Any change of the full list, the page index or the page size rebuilds the page list on
// its next read.
struct IPageInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{C212DB2E-E0F7-48E7-8C73-B67C657D6778}")
    virtual rtl::Ref<IErrorInfo> GetErrorInfo() = 0;
    // 0 without a full list.
    virtual int32_t GetRecordCount() = 0;
    // The record count divided by the page size, rounded up; 0 without a full list.
    virtual int32_t GetPageCount() = 0;
    virtual int32_t GetPageSize() = 0;
    // 0 when there are no pages; an index beyond the last page is first lowered to it.
    virtual int32_t GetPageIndex() = 0;
    virtual rtl::Ref<IItems> GetItems() = 0;
    // The page list, rebuilt first when it is out of date; empty when none is set.
    virtual rtl::Ref<IItems> GetPageItems() = 0;
    // Not positive gives 1; beyond the last page gives the last page.
    virtual void SetPageIndex(int32_t index) = 0;
    // Not positive gives 1.
    virtual void SetPageSize(int32_t size) = 0;
    virtual rtl::TObject* GetObject() = 0;
    // Takes the full list (and watches its changes), the page list and the page size. 0, or -1
    // with the failure in the error info.
    virtual int32_t Init(rtl::Ref<IItems> items, rtl::Ref<IItems> pageItems, int32_t pageSize) = 0;
    // Moves one page on; answers whether the new page is not the last one.
    virtual bool Next() = 0;
    // Moves one page back; answers whether the new page is not the first one.
    virtual bool Prior() = 0;
    virtual void GotoPage(int32_t index) = 0;
    virtual bool IsLast() = 0;
    virtual bool IsFirst() = 0;
    // Refills the page list from the full list when it is out of date.
    virtual void Rebuild() = 0;
    // Init without a page list, then a new empty list becomes the page list.
    virtual int32_t InitWithNewPage(rtl::Ref<IItems> items, int32_t pageSize) = 0;

protected:
    ~IPageInfo() = default;
};

// What to import: file, file type (0 text file, 1 Excel workbook), rule text and parameters.
struct IImportInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{56B7423F-4B0F-4D90-98AF-FC5B2749739E}")
    virtual std::string GetFileName() = 0;
    virtual int32_t GetFileType() = 0;
    virtual std::string GetImportRule() = 0;
    virtual std::string GetParams() = 0;
    virtual void SetFileName(std::string_view value) = 0;
    virtual void SetFileType(int32_t value) = 0;
    virtual void SetImportRule(std::string_view value) = 0;
    virtual void SetParams(std::string_view value) = 0;
    virtual rtl::TObject* GetObject() = 0;
    // Empty texts, file type 0.
    virtual void Reset() = 0;

protected:
    ~IImportInfo() = default;
};

// What to export: file, file type (0 text file, 1 Excel workbook), range, parameters and the
// items. Its GUID is also the print descriptor's: never ask an export descriptor for IPrintInfo.
struct IExportInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{06DAD754-41BD-4A19-B6E8-EBA7A050950F}")
    virtual std::string GetFileName() = 0;
    virtual int32_t GetFileType() = 0;
    virtual int32_t GetExportRange() = 0;
    virtual std::string GetParams() = 0;
    virtual rtl::Ref<IItems> GetItems() = 0;
    virtual void SetFileName(std::string_view value) = 0;
    virtual void SetFileType(int32_t value) = 0;
    virtual void SetExportRange(int32_t value) = 0;
    virtual void SetItems(rtl::Ref<IItems> value) = 0;
    virtual void SetParams(std::string_view value) = 0;
    virtual rtl::TObject* GetObject() = 0;
    // Empty texts, file type 0, range -1, and the item list emptied (the list itself stays).
    virtual void Reset() = 0;

protected:
    ~IExportInfo() = default;
};

// What to print: a print type, a flag, the data and a text. Shares its GUID with IExportInfo
// and is created only through NewPrintInfo, never by class registration.
struct IPrintInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{06DAD754-41BD-4A19-B6E8-EBA7A050950F}")
    virtual int32_t GetPrintType() = 0;
    virtual int32_t GetPrintFlag() = 0;
    virtual std::string GetPrintText() = 0;
    virtual rtl::Ref<rtl::IInterface> GetPrintData() = 0;
    virtual void SetPrintFlag(int32_t value) = 0;
    virtual void SetPrintType(int32_t value) = 0;
    virtual void SetPrintData(rtl::Ref<rtl::IInterface> value) = 0;
    virtual void SetPrintText(std::string_view value) = 0;
    virtual rtl::TObject* GetObject() = 0;
    // Print type -1, no data, empty text; the flag stays.
    virtual void Reset() = 0;

protected:
    ~IPrintInfo() = default;
};

// The signature of globalsvc's creating exports (NewErrorInfo, NewQueryCondition,
// NewPrintInfo): fills *out with the interface pointer (IErrorInfo*, ...) of a new object
// carrying one reference for the caller, which takes it over with Ref<I>::Adopt. *out is
// overwritten without being released.
using TNewObjectProc = void (*)(void** out);

// The creators behind those exports, for the library that exports them.
rtl::Ref<IErrorInfo> NewErrorInfoObject();
rtl::Ref<IPrintInfo> NewPrintInfoObject();

// The way every plug-in creates its error infos: through globalsvc's export "NewErrorInfo",
// found once through the service factory. While no factory or export is reachable, the error
// info is made by this library's own class.
rtl::Ref<IErrorInfo> CreateErrorInfo();

// --- the error handling of every manager method

// Logs "[Name]" + message as an exception line and stores it with code 1000001 in err (when
// given).
void ReportGuardedError(IErrorInfo* err, std::string_view qualifiedName, std::string_view message);

// A file the system would not create, write or read (a full disk, a read-only folder, no right):
// its text names the file and the reason in words the user can act on.
class EFileAccessError : public rtl::EFileError {
public:
    using rtl::EFileError::EFileError;
};

// Logs "[Name]" + message as an exception line and stores the message alone with code 1 in err
// (when given): the user reads what to do, the method's name stays in the log.
void ReportFileAccessError(IErrorInfo* err, std::string_view qualifiedName,
                           std::string_view message);

// Runs a method body between the enter and leave traces of qualifiedName ("TPageInfo.Init"). An
// exception is logged and stored by ReportGuardedError (a file access failure by
// ReportFileAccessError) and the method answers failResult.
template <class R, class F>
R RunGuardedAs(IErrorInfo* err, std::string_view qualifiedName, R failResult, F&& body) {
    TDebugScope scope(qualifiedName);
    try {
        return std::invoke(std::forward<F>(body));
    } catch (const EFileAccessError& e) {
        ReportFileAccessError(err, qualifiedName, e.what());
    } catch (const std::exception& e) {
        ReportGuardedError(err, qualifiedName, e.what());
    } catch (...) {
        ReportGuardedError(err, qualifiedName, "");
    }
    return failResult;
}

// For methods answering 0 or -1: a body returning nothing answers 0.
//     return RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.Load", [&] { ... });
template <class F>
int32_t RunGuarded(IErrorInfo* err, std::string_view qualifiedName, F&& body,
                   int32_t failResult = -1) {
    return RunGuardedAs<int32_t>(err, qualifiedName, failResult, [&]() -> int32_t {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            body();
            return 0;
        } else {
            return body();
        }
    });
}

// For methods answering a Boolean: a body returning nothing answers true, a failure false.
template <class F>
bool RunGuardedBool(IErrorInfo* err, std::string_view qualifiedName, F&& body) {
    return RunGuardedAs<bool>(err, qualifiedName, false, [&]() -> bool {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            body();
            return true;
        } else {
            return body();
        }
    });
}

}  // namespace framework
