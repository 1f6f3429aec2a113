#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace zedur {

// Report kinds of the earlier layout.
inline constexpr const char* KindWithholding = "SB0603";
inline constexpr const char* KindRestrictedShares = "SB0636";
inline constexpr const char* KindSpecificIndustry = "SB0611";

// The invalidation of a declaration: state 1 while it is being invalidated, 2 once it is.
struct IInvalidInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{C528D634-681E-4165-9C9D-09EB6E497726}")
    virtual int32_t State() = 0;

protected:
    ~IInvalidInfo() = default;
};

// One declaration record (a row of SBZB) as read when the list was made.
struct IDeclareInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{FC769854-76BD-4AFD-B9B9-02DD6DE4E9D3}")
    virtual int64_t Id() = 0;
    virtual std::string Kind() = 0;  // "SB0603", ...
    virtual std::string SDYF() = 0;  // "YYYYMM"
    // 2 once submitted.
    virtual int32_t SubmitMark() = 0;
    // 0, 1 and 5 in process, 3 declared successfully, others submitted.
    virtual int32_t ProcessState() = 0;
    // 1 paid, 3 settled otherwise, 0 not paid.
    virtual int32_t PayState() = 0;
    virtual rtl::Currency TaxToPay() = 0;
    virtual std::string WYSBH() = 0;
    // Never empty: state 0 when the declaration was never invalidated.
    virtual rtl::Ref<IInvalidInfo> InvalidInfo() = 0;
    // The number of its detail rows (SBCB).
    virtual int32_t DetailCount() = 0;
    virtual bool AwaitsFeedback() = 0;
    // 0 normal declaration, 3 supplementary entry.
    virtual int32_t DeclareType() = 0;

protected:
    ~IDeclareInfo() = default;
};

struct IDeclareInfos : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{30ADC36B-B6BC-434E-AE9E-FAE9E602C732}")
    virtual int32_t Count() = 0;
    // Empty outside 0..Count()-1.
    virtual rtl::Ref<IDeclareInfo> Item(int32_t index) = 0;
    virtual void Add(rtl::Ref<IDeclareInfo> info) = 0;
    // Adds a new, not yet saved record (Id 0, nothing submitted) of the kind for the month.
    virtual rtl::Ref<IDeclareInfo> AddNew(std::string_view sdyf, std::string_view kind) = 0;
    virtual void Clear() = 0;
    // Sorts by a property; only "SDYF" is known (false otherwise, the order left alone).
    // Records of one month keep their order.
    virtual bool Sort(std::string_view property, bool descending) = 0;

protected:
    ~IDeclareInfos() = default;
};

// The period information of the logged-in company.
struct ISBInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{B88D78E5-4778-4F46-A6F5-DC1F1CDA4FAC}")
    // "YYYYMM": the income month being worked on (by default the month before the system
    // month) and the month of the system's clock.
    virtual std::string CurrentSDYF() = 0;
    virtual std::string SystemMonth() = 0;
    // The number of declaration records of the current income month.
    virtual int32_t CountValue() = 0;
    // The SB0603 record of the current income month, empty when there is none.
    virtual rtl::Ref<IDeclareInfo> CurrentDeclare() = 0;
    virtual rtl::Ref<IDeclareInfo> FindDeclare(std::string_view sdyf, std::string_view kind) = 0;
    // Every record of the company, oldest month first.
    virtual rtl::Ref<IDeclareInfos> AllDeclares() = 0;
    virtual rtl::Ref<IDeclareInfos> NewDeclareInfos() = 0;
    // Creates the month's record of a kind with a declaration type; SaveDeclare stores a new
    // record of a list. 0, else non-zero with GetErrorMsg (a month that has the kind already,
    // a month not "YYYYMM", no company logged in).
    virtual int32_t CreateDeclare(std::string_view sdyf, std::string_view kind,
                                  int32_t declareType) = 0;
    virtual int32_t SaveDeclare(IDeclareInfo& info) = 0;
    virtual std::string GetErrorMsg() = 0;
    // Reads the current income month again (after another service changed it).
    virtual void Reload() = 0;

protected:
    ~ISBInfo() = default;
};

// The tax authority's feedback for declarations.
struct IDeclareFeedback : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{CFDD4E07-0EEC-45A9-A1FC-8D08109AB53E}")
    // Fetches the feedback of `list` and adds the records it answered to `results`; 0 on
    // success, else non-zero with LastResult holding the reason.
    virtual int32_t Fetch(IDeclareInfos& results, IDeclareInfos& list,
                          svclib::IProgressView* progress) = 0;
    // The result of the last fetch: a text with one line per record answered, or, when
    // LastResultIsFile, the path of a feedback file to show (never in the stand-in).
    virtual std::string LastResult() = 0;
    virtual bool LastResultIsFile() = 0;

protected:
    ~IDeclareFeedback() = default;
};

// The declaration data of the logged-in company.
struct IDatabaseAccessService : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{99F0D130-E561-4C1E-914F-3E796CAB6E79}")
    virtual rtl::Ref<IDeclareInfos> AllDeclares() = 0;
    virtual rtl::Ref<IDeclareFeedback> Feedback() = 0;

protected:
    ~IDatabaseAccessService() = default;
};

}  // namespace zedur
