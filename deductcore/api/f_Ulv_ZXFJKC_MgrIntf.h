#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The managers of the six deduction kinds. Each is registered under its kind interface's GUID
// and reached through the service factory; all share this layout, and three add one operation of
// their kind. Operations answer false, -1 or nil on failure with the reason in GetErrorInfo; none
// throws. A nil progress view shows nothing.
namespace deductcore {

struct IUlv_ZXFJKC_Manager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{DFD29C7C-DF6D-458E-A386-6D9C2E73577C}")
    // The grid columns of the kind's list view, from its column file; nil when it can't be read.
    virtual rtl::Ref<framework::IColumnInfos> GetColumnInfos() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // A new main record of the kind for the current company (no person, the current year).
    virtual rtl::Ref<IUlv_ZXFJKC_SBZB> NewSBZB() = 0;
    // A new detail row of the kind's main row kind, collected by the withholding agent.
    virtual rtl::Ref<IUlv_ZXFJKC_SBMXB> NewSBMXB() = 0;
    virtual rtl::Ref<IUlv_ZXFJKC_SBZBs> NewSBZBItems() = 0;
    virtual rtl::Ref<IUlv_ZXFJKC_Query> NewQueryCondition() = 0;
    // The company's records of the year into `records` (emptied first); those of persons not in
    // normal state and those in state -1 go to `unusable` instead (a new list).
    virtual bool QueryObjects(std::string_view year, IUlv_ZXFJKC_SBZBs* records,
                              rtl::Ref<IUlv_ZXFJKC_SBZBs>& unusable,
                              svclib::IProgressView* progress) = 0;
    // The person's record of the year: 0 loaded, 1 none stored (`record` a new one for the
    // person and year), -1 failure.
    virtual int32_t LoadObject(std::string_view year, payeecore::INsrItem* person,
                               rtl::Ref<IUlv_ZXFJKC_SBZB>& record,
                               svclib::IProgressView* progress) = 0;
    virtual bool ReportObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView* progress) = 0;
    // Whether a spouse's document may be named: -1 refused (reason in GetErrorInfo), else 0.
    virtual int32_t CheckSpouse(std::string_view zzlx, std::string_view zzhm) = 0;
    virtual int32_t CheckReportObjects(IUlv_ZXFJKC_SBZBs* records,
                                       rtl::Ref<IUlv_ZXFJKC_SBZBs>& sendable,
                                       svclib::IProgressView* progress) = 0;
    virtual bool FeedBackObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView* progress) = 0;
    // Saves the record with its rows and the person's deduction amounts of the kind and year in
    // one transaction. `check` "1" runs the record's checks first (a question counts as passed);
    // the two integers are reserved.
    virtual bool SaveObject(IUlv_ZXFJKC_SBZB* record, std::string& check, int32_t reserved1,
                            int32_t reserved2) = 0;
    // Deletes the records, all or none; refused when one awaits feedback. A record with reported
    // rows keeps them marked deleted, to be reported.
    virtual bool DeleteObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView* progress) = 0;
    virtual bool ExportNsrObjects(payeecore::INsrItems* persons, std::string_view folder,
                                  svclib::IProgressView* progress) = 0;

protected:
    ~IUlv_ZXFJKC_Manager() = default;
};

// Continuing education; its kind operation makes a degree (0) or vocational (1) row.
struct IUlv_ZXFJKC_JXJYManager : IUlv_ZXFJKC_Manager {
    ULV_INTERFACE(IUlv_ZXFJKC_Manager, "{115967F1-9EC4-402D-A6C2-CBF759D81511}")
    virtual rtl::Ref<IUlv_ZXFJKC_SBMXB> NewJXJYMXB(int32_t kind) = 0;

protected:
    ~IUlv_ZXFJKC_JXJYManager() = default;
};

// Children's education; its kind operation completes a child row for the year: the validity
// from the stage's dates within the year. 0, else -1.
struct IUlv_ZXFJKC_ZNJYManager : IUlv_ZXFJKC_Manager {
    ULV_INTERFACE(IUlv_ZXFJKC_Manager, "{3DD7E16E-C286-4042-ACC7-2B0DD6837A58}")
    virtual int32_t CompleteZNJYMXB(std::string_view year, rtl::Ref<IUlv_ZXFJKC_ZNJYMXB>& row) = 0;

protected:
    ~IUlv_ZXFJKC_ZNJYManager() = default;
};

// Elderly support; its kind operation makes a co-supporter row.
struct IUlv_ZXFJKC_SYLRManager : IUlv_ZXFJKC_Manager {
    ULV_INTERFACE(IUlv_ZXFJKC_Manager, "{552B0700-A3C3-4851-BD22-EBD594742B98}")
    virtual rtl::Ref<IUlv_ZXFJKC_GTSYR> NewGTSYR() = 0;
    // The year's standard: an only child's monthly amount, or (false) the most a share may be.
    virtual rtl::Currency GetElderStandard(std::string_view year, bool onlyChild) = 0;

protected:
    ~IUlv_ZXFJKC_SYLRManager() = default;
};

struct IUlv_ZXFJKC_ZFZJZCManager : IUlv_ZXFJKC_Manager {
    ULV_INTERFACE(IUlv_ZXFJKC_Manager, "{95064B33-6F77-48B8-8036-34FBFDFEAB3A}")

protected:
    ~IUlv_ZXFJKC_ZFZJZCManager() = default;
};

struct IUlv_ZXFJKC_ZFDKZCManager : IUlv_ZXFJKC_Manager {
    ULV_INTERFACE(IUlv_ZXFJKC_Manager, "{38E612DA-D11A-4976-9B68-16BA6F0A4BBF}")

protected:
    ~IUlv_ZXFJKC_ZFDKZCManager() = default;
};

struct IUlv_ZXFJKC_DBYLManager : IUlv_ZXFJKC_Manager {
    ULV_INTERFACE(IUlv_ZXFJKC_Manager, "{CF16BB0F-AF83-484A-86FD-B0ACDDA3EE57}")

protected:
    ~IUlv_ZXFJKC_DBYLManager() = default;
};

}  // namespace deductcore
