/*
 * Declares the objects through which callers create, query, check, save, delete and report
 * deduction records. The interface classes hold almost no logic: a call arrives at
 * TZXFJKCManagerOf, which passes it to a Do method of TZXFJKCManagerBase, and that base keeps the
 * kind's definition, the column infos and the error object. Each concrete class passes its TKind
 * up at construction, so one set of bodies serves all the manager interfaces. The error object
 * belongs to the manager and not to a single call, so the reason of a failure has to be fetched
 * from the same manager that answered it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "deductcore/api/f_Ulv_ZXFJKC_MgrIntf.h"
#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"

// The six kind managers: one class over the kind's store definition, registered under each kind
// interface's GUID. Every operation runs guarded and answers its failure value with the reason in
// GetErrorInfo.
namespace deductcore {

// The text of an operation another issue brings.
inline constexpr int32_t NotYetCode = 1000001;
inline constexpr const char* NotYetText = "该功能暂未提供。";

// The current income year ("YYYY" of the income month).
std::string CurrentYear();

// Kept free of the interface type, so the Do methods have one body whatever the manager interface
// is. It has no virtual methods and is inherited as protected, so callers can't hold or destroy a
// manager through this type.
class TZXFJKCManagerBase {
public:
    // FDef is a reference and can't be bound later, so the kind is fixed for the manager's whole
    // life.
    explicit TZXFJKCManagerBase(TKind kind);

protected:
    std::string Qualified(std::string_view method) const;
    rtl::Ref<framework::IColumnInfos> DoGetColumnInfos();
    rtl::Ref<IUlv_ZXFJKC_SBZB> DoNewSBZB();
    rtl::Ref<IUlv_ZXFJKC_SBMXB> DoNewSBMXB();
    // `records` is a list the caller supplies, while `unusable` is a reference to the caller's
    // pointer, so the method can hand back a list of its own there.
    bool DoQueryObjects(std::string_view year, IUlv_ZXFJKC_SBZBs* records,
                        rtl::Ref<IUlv_ZXFJKC_SBZBs>& unusable);
    int32_t DoLoadObject(std::string_view year, payeecore::INsrItem* person,
                         rtl::Ref<IUlv_ZXFJKC_SBZB>& record);
    int32_t DoCheckSpouse(std::string_view zzlx, std::string_view zzhm);
    bool DoSaveObject(IUlv_ZXFJKC_SBZB* record, std::string& check);
    bool DoDeleteObjects(IUlv_ZXFJKC_SBZBs* records);
    int32_t DoCheckReportObjects(IUlv_ZXFJKC_SBZBs* records,
                                 rtl::Ref<IUlv_ZXFJKC_SBZBs>& sendable);
    bool DoReportObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView* progress);
    bool DoFeedBackObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView* progress);
    bool DoExportNsrObjects(payeecore::INsrItems* persons, std::string_view folder,
                            svclib::IProgressView* progress);
    // A row of the class the kind's store table `index` makes, for the current year, collected
    // by the withholding agent.
    rtl::Ref<IUlv_ZXFJKC_SBMXB> NewRowOf(size_t index);

    // Held by reference: the definition must outlive the manager, and a manager can't be
    // reassigned to another kind.
    const TKindDef& FDef;
    // GetErrorInfo hands out this very object, not a copy, so a caller that keeps the reference
    // shares it with the manager's later calls.
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    rtl::Ref<framework::IColumnInfos> FColumnInfos;
};

// Joins one manager interface with the shared base. The overrides only forward, so a change of
// behaviour belongs in the Do methods, where it reaches every kind.
template <class Intf>
class TZXFJKCManagerOf : public framework::TBusinessObjectImpl<Intf>, protected TZXFJKCManagerBase {
public:
    explicit TZXFJKCManagerOf(TKind kind) : TZXFJKCManagerBase(kind) {}

    rtl::Ref<framework::IColumnInfos> GetColumnInfos() override { return DoGetColumnInfos(); }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    rtl::Ref<IUlv_ZXFJKC_SBZB> NewSBZB() override { return DoNewSBZB(); }
    rtl::Ref<IUlv_ZXFJKC_SBMXB> NewSBMXB() override { return DoNewSBMXB(); }
    // Needs no kind definition: TSBZBs stores main records through their common interface, so one
    // list class fits each kind.
    rtl::Ref<IUlv_ZXFJKC_SBZBs> NewSBZBItems() override { return rtl::MakeRef<TSBZBs>(); }
    rtl::Ref<IUlv_ZXFJKC_Query> NewQueryCondition() override { return rtl::MakeRef<TQuery>(); }
    // The progress view is unnamed and dropped here, so a query reports no progress; reporting,
    // feedback and export do pass theirs on.
    bool QueryObjects(std::string_view year, IUlv_ZXFJKC_SBZBs* records,
                      rtl::Ref<IUlv_ZXFJKC_SBZBs>& unusable, svclib::IProgressView*) override {
        return DoQueryObjects(year, records, unusable);
    }
    int32_t LoadObject(std::string_view year, payeecore::INsrItem* person,
                       rtl::Ref<IUlv_ZXFJKC_SBZB>& record, svclib::IProgressView*) override {
        return DoLoadObject(year, person, record);
    }
    bool ReportObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView* progress) override {
        return DoReportObjects(records, progress);
    }
    int32_t CheckSpouse(std::string_view zzlx, std::string_view zzhm) override {
        return DoCheckSpouse(zzlx, zzhm);
    }
    int32_t CheckReportObjects(IUlv_ZXFJKC_SBZBs* records, rtl::Ref<IUlv_ZXFJKC_SBZBs>& sendable,
                               svclib::IProgressView*) override {
        return DoCheckReportObjects(records, sendable);
    }
    bool FeedBackObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView* progress) override {
        return DoFeedBackObjects(records, progress);
    }
    // Both trailing numbers are unnamed and ignored: a save runs the same way whatever the caller
    // passes for them.
    bool SaveObject(IUlv_ZXFJKC_SBZB* record, std::string& check, int32_t, int32_t) override {
        return DoSaveObject(record, check);
    }
    bool DeleteObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView*) override {
        return DoDeleteObjects(records);
    }
    bool ExportNsrObjects(payeecore::INsrItems* persons, std::string_view folder,
                          svclib::IProgressView* progress) override {
        return DoExportNsrObjects(persons, folder, progress);
    }

    ULV_PROPERTIES(TZXFJKCManagerOf, framework::TBusinessObjectImpl<Intf>) {}
};

class TUlv_ZXFJKC_JXJYManager : public TZXFJKCManagerOf<IUlv_ZXFJKC_JXJYManager> {
public:
    TUlv_ZXFJKC_JXJYManager() : TZXFJKCManagerOf(TKind::JXJY) {}
    // `kind` is a plain number here, not a TKind; the manager's own kind is already fixed as JXJY.
    rtl::Ref<IUlv_ZXFJKC_SBMXB> NewJXJYMXB(int32_t kind) override;
    ULV_PROPERTIES(TUlv_ZXFJKC_JXJYManager, TZXFJKCManagerOf<IUlv_ZXFJKC_JXJYManager>) {}
};

class TUlv_ZXFJKC_ZNJYManager : public TZXFJKCManagerOf<IUlv_ZXFJKC_ZNJYManager> {
public:
    TUlv_ZXFJKC_ZNJYManager() : TZXFJKCManagerOf(TKind::ZNJY) {}
    // `row` is a reference to the caller's pointer, so the call may replace the row object itself
    // and not only its fields. Callers should go on with `row` afterwards, not with an earlier
    // copy of the pointer.
    int32_t CompleteZNJYMXB(std::string_view year, rtl::Ref<IUlv_ZXFJKC_ZNJYMXB>& row) override;
    ULV_PROPERTIES(TUlv_ZXFJKC_ZNJYManager, TZXFJKCManagerOf<IUlv_ZXFJKC_ZNJYManager>) {}
};

class TUlv_ZXFJKC_SYLRManager : public TZXFJKCManagerOf<IUlv_ZXFJKC_SYLRManager> {
public:
    TUlv_ZXFJKC_SYLRManager() : TZXFJKCManagerOf(TKind::SYLR) {}
    rtl::Ref<IUlv_ZXFJKC_GTSYR> NewGTSYR() override;
    rtl::Currency GetElderStandard(std::string_view year, bool onlyChild) override;
    ULV_PROPERTIES(TUlv_ZXFJKC_SYLRManager, TZXFJKCManagerOf<IUlv_ZXFJKC_SYLRManager>) {}
};

// Fits only an interface with no pure virtual method beyond those TZXFJKCManagerOf overrides. An
// interface with one more would leave Cls abstract, and its manager has to be written out like the
// three above.
#define ULV_ZXFJKC_PLAIN_MANAGER(Cls, Intf, Kind)      \
    class Cls : public TZXFJKCManagerOf<Intf> {        \
    public:                                            \
        Cls() : TZXFJKCManagerOf(Kind) {}              \
        ULV_PROPERTIES(Cls, TZXFJKCManagerOf<Intf>) {} \
    };
ULV_ZXFJKC_PLAIN_MANAGER(TUlv_ZXFJKC_ZFZJZCManager, IUlv_ZXFJKC_ZFZJZCManager, TKind::ZFZJ)
ULV_ZXFJKC_PLAIN_MANAGER(TUlv_ZXFJKC_ZFDKZCManager, IUlv_ZXFJKC_ZFDKZCManager, TKind::ZFDK)
ULV_ZXFJKC_PLAIN_MANAGER(TUlv_ZXFJKC_DBYLManager, IUlv_ZXFJKC_DBYLManager, TKind::DBYL)
#undef ULV_ZXFJKC_PLAIN_MANAGER

}  // namespace deductcore
