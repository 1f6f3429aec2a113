#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "deductcore/api/f_Ulv_ZXFJKC_Fields.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

// The special additional deduction records: per person, kind and year a main record with its
// detail rows, the lists of both and the query that filters records. Other plug-ins call the
// operations by position; the fields' accessors stand first, in the order of their field tables.
// A text getter hands out a copy; a getter of a row or list hands out the record's own object.
namespace deductcore {

// Report states of records and rows.
inline constexpr int32_t SBZTUnusable = -1;
inline constexpr int32_t SBZTToReport = 0;
inline constexpr int32_t SBZTAwaiting = 1;
inline constexpr int32_t SBZTReported = 2;
inline constexpr int32_t SBZTFailed = 3;
inline constexpr int32_t SBZTWithdrawn = 4;
// Change kinds of a row.
inline constexpr int32_t BGLXModified = 1;
inline constexpr int32_t BGLXDeleted = 2;

// The text of a report state: "待报送", "待反馈", "报送成功", "报送失败", "不可用" (-1),
// "已作废" (4); empty for another value.
std::string SBZTText(int32_t state);

// One detail row.
struct IUlv_ZXFJKC_SBMXB : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{7A55A57F-4107-4384-97B6-6E4A9501D953}")
    ULV_ZXFJKC_SBMXB_FIELDS(ULV_ZXFJKC_PURE)
    // The published fields (and the kind's parts: loans) of the source.
    virtual void Assign(IUlv_ZXFJKC_SBMXB* source) = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // The row's field checks for its record's year: every field, or only the one named by the
    // pair "VERIFY_PROP" = name in `param`. 0 passed, else -1 with the reason in GetLastError.
    virtual int32_t Verify(std::string& param) = 0;

protected:
    ~IUlv_ZXFJKC_SBMXB() = default;
};

struct IUlv_ZXFJKC_SBMXBs : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{7B06D998-C1E2-4A65-9DD9-70BCB7B97077}")
    // Nil outside the list.
    virtual rtl::Ref<IUlv_ZXFJKC_SBMXB> GetSBMXB(int32_t index) = 0;
    virtual int32_t AddSBMXB(rtl::Ref<IUlv_ZXFJKC_SBMXB> row) = 0;

protected:
    ~IUlv_ZXFJKC_SBMXBs() = default;
};

struct IUlv_ZXFJKC_XLJYMXB : IUlv_ZXFJKC_SBMXB {
    ULV_INTERFACE(IUlv_ZXFJKC_SBMXB, "{E211F5F1-EF1E-44A0-9F78-532B8893CAAE}")
    ULV_ZXFJKC_XLJYMXB_FIELDS(ULV_ZXFJKC_PURE)

protected:
    ~IUlv_ZXFJKC_XLJYMXB() = default;
};

struct IUlv_ZXFJKC_FXLJYMXB : IUlv_ZXFJKC_SBMXB {
    ULV_INTERFACE(IUlv_ZXFJKC_SBMXB, "{1C7C4B87-A208-4C72-BD44-7E84AF334EE6}")
    ULV_ZXFJKC_FXLJYMXB_FIELDS(ULV_ZXFJKC_PURE)

protected:
    ~IUlv_ZXFJKC_FXLJYMXB() = default;
};

struct IUlv_ZXFJKC_ZNJYMXB : IUlv_ZXFJKC_SBMXB {
    ULV_INTERFACE(IUlv_ZXFJKC_SBMXB, "{D01D41D5-3161-4BB1-9229-8AD288F27550}")
    ULV_ZXFJKC_ZNJYMXB_FIELDS(ULV_ZXFJKC_PURE)

protected:
    ~IUlv_ZXFJKC_ZNJYMXB() = default;
};

// One loan of a house.
struct IUlv_ZXFJKC_DKFSItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{708DF9A0-BB82-48B1-9794-3F5C564ABC6D}")
    ULV_ZXFJKC_DKFSITEM_FIELDS(ULV_ZXFJKC_PURE)
    virtual void Assign(IUlv_ZXFJKC_DKFSItem* source) = 0;

protected:
    ~IUlv_ZXFJKC_DKFSItem() = default;
};

// The loan item kinds of a house.
inline constexpr int32_t DKLBProvidentFund = 1;
inline constexpr int32_t DKLBCommercial = 2;

struct IUlv_ZXFJKC_ZFDKZCMXB : IUlv_ZXFJKC_SBMXB {
    ULV_INTERFACE(IUlv_ZXFJKC_SBMXB, "{D0B0EA24-2D60-4C5C-A002-F7AAAA7B5889}")
    ULV_ZXFJKC_ZFDKZCMXB_FIELDS(ULV_ZXFJKC_PURE)
    // The house's two loan items; an item without a loan kind holds no loan.
    virtual rtl::Ref<IUlv_ZXFJKC_DKFSItem> GetGJJDKItem() = 0;
    virtual rtl::Ref<IUlv_ZXFJKC_DKFSItem> GetSYDKItem() = 0;

protected:
    ~IUlv_ZXFJKC_ZFDKZCMXB() = default;
};

struct IUlv_ZXFJKC_ZFZJZCMXB : IUlv_ZXFJKC_SBMXB {
    ULV_INTERFACE(IUlv_ZXFJKC_SBMXB, "{2CD01C44-5A80-4299-88B6-AD3875239D39}")
    ULV_ZXFJKC_ZFZJZCMXB_FIELDS(ULV_ZXFJKC_PURE)

protected:
    ~IUlv_ZXFJKC_ZFZJZCMXB() = default;
};

struct IUlv_ZXFJKC_SYLRMXB : IUlv_ZXFJKC_SBMXB {
    ULV_INTERFACE(IUlv_ZXFJKC_SBMXB, "{C7271796-1226-4389-B870-FDFAE186CBEC}")
    ULV_ZXFJKC_SYLRMXB_FIELDS(ULV_ZXFJKC_PURE)

protected:
    ~IUlv_ZXFJKC_SYLRMXB() = default;
};

struct IUlv_ZXFJKC_DBYLMXB : IUlv_ZXFJKC_SBMXB {
    ULV_INTERFACE(IUlv_ZXFJKC_SBMXB, "{78B5F85D-0589-4789-AECB-3B54B3ED7682}")
    ULV_ZXFJKC_DBYLMXB_FIELDS(ULV_ZXFJKC_PURE)

protected:
    ~IUlv_ZXFJKC_DBYLMXB() = default;
};

// A co-supporter of an elderly-support record.
struct IUlv_ZXFJKC_GTSYR : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{B717E077-18C4-4427-B790-C700C82F2DCE}")
    ULV_ZXFJKC_GTSYR_FIELDS(ULV_ZXFJKC_PURE)
    virtual void Assign(IUlv_ZXFJKC_GTSYR* source) = 0;

protected:
    ~IUlv_ZXFJKC_GTSYR() = default;
};

struct IUlv_ZXFJKC_GTSYRs : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{010F3517-0B26-407B-ACA5-4A5C1989C0A0}")
    virtual rtl::Ref<IUlv_ZXFJKC_GTSYR> GetGTSYR(int32_t index) = 0;
    virtual int32_t AddGTSYR(rtl::Ref<IUlv_ZXFJKC_GTSYR> row) = 0;

protected:
    ~IUlv_ZXFJKC_GTSYRs() = default;
};

// The main record of one person, kind and year.
struct IUlv_ZXFJKC_SBZB : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{658FDA41-30A5-4060-B9FE-251D62DF054B}")
    ULV_ZXFJKC_SBZB_FIELDS(ULV_ZXFJKC_PURE)
    // The published fields, the person and new copies of the source's rows.
    virtual void Assign(IUlv_ZXFJKC_SBZB* source) = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // May be nil.
    virtual rtl::Ref<payeecore::INsrItem> GetNsrItem() = 0;
    virtual void SetNsrItem(rtl::Ref<payeecore::INsrItem> person) = 0;
    virtual rtl::Ref<IUlv_ZXFJKC_SBMXBs> GetSBMXBs() = 0;
    // Whether the record may be saved at all: a person, a year, and not awaiting feedback.
    virtual bool IsReady() = 0;
    // The record's checks (every row's field checks, then the record's own), or only the field
    // named by "VERIFY_PROP" = name in `param`: -1 refused, 1 a question for the user (the text in
    // GetLastError), else passed.
    virtual int32_t Verify(std::string& param) = 0;
    // Saves the record through its kind's manager (flag 1 checks first). False with the reason in
    // GetLastError.
    virtual bool Save(int32_t flag) = 0;

protected:
    ~IUlv_ZXFJKC_SBZB() = default;
};

#define ULV_ZXFJKC_KIND_RECORD(Name, Guid)    \
    struct Name : IUlv_ZXFJKC_SBZB {          \
        ULV_INTERFACE(IUlv_ZXFJKC_SBZB, Guid) \
                                              \
    protected:                                \
        ~Name() = default;                    \
    };
ULV_ZXFJKC_KIND_RECORD(IUlv_ZXFJKC_JXJYZB, "{984EDC20-0DA4-46B8-A2FD-A9F80E37AF0C}")
ULV_ZXFJKC_KIND_RECORD(IUlv_ZXFJKC_ZNJYZB, "{8E20A462-399E-40E5-BED8-57DE5B9DED50}")
ULV_ZXFJKC_KIND_RECORD(IUlv_ZXFJKC_ZFDKZCZB, "{F6A97F78-4659-49BD-AAEA-CA217CBB4E8C}")
ULV_ZXFJKC_KIND_RECORD(IUlv_ZXFJKC_ZFZJZCZB, "{79A00582-ACEC-4D1E-A8DC-74A0E52C0A7D}")
ULV_ZXFJKC_KIND_RECORD(IUlv_ZXFJKC_DBYLZB, "{352F90F8-8696-4581-9E06-00CAC1A3FE0D}")
#undef ULV_ZXFJKC_KIND_RECORD

struct IUlv_ZXFJKC_SYLRZB : IUlv_ZXFJKC_SBZB {
    ULV_INTERFACE(IUlv_ZXFJKC_SBZB, "{A3F54837-D251-43D8-9A69-B1DA104F09CD}")
    ULV_ZXFJKC_SYLRZB_FIELDS(ULV_ZXFJKC_PURE)
    virtual rtl::Ref<IUlv_ZXFJKC_GTSYRs> GetGTSYRs() = 0;

protected:
    ~IUlv_ZXFJKC_SYLRZB() = default;
};

struct IUlv_ZXFJKC_Query : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{6B3DB1C8-5682-4155-A3A1-AD590B867E97}")
    // Empty texts and every state on.
    virtual void Reset() = 0;
    ULV_ZXFJKC_QUERY_FIELDS(ULV_ZXFJKC_PURE)

protected:
    ~IUlv_ZXFJKC_Query() = default;
};

struct IUlv_ZXFJKC_SBZBs : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{08AC1494-258B-4237-A604-4A5C361A15FB}")
    // Nil outside the list.
    virtual rtl::Ref<IUlv_ZXFJKC_SBZB> GetSBZB(int32_t index) = 0;
    virtual int32_t AddSBZB(rtl::Ref<IUlv_ZXFJKC_SBZB> record) = 0;
    // A new list of the records that match the query: work number and number exactly, the name
    // as a part, and a state that is on (states -1 and 4 always pass). A nil query keeps all.
    virtual rtl::Ref<IUlv_ZXFJKC_SBZBs> Filter(IUlv_ZXFJKC_Query* query) = 0;
    // The position of the person's record, -1 when none.
    virtual int32_t IndexOfNSRID(std::string_view nsrid) = 0;

protected:
    ~IUlv_ZXFJKC_SBZBs() = default;
};

}  // namespace deductcore
