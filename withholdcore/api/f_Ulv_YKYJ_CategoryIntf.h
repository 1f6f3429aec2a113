#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "withholdcore/api/f_Ulv_YKYJ_JMXXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYJKBXMgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYYLBXMgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXZDDKMgrIntf.h"

// The single entry through which everything outside the withholding plug-in reaches its
// managers. Each getter creates its manager on first request and hands every caller the same
// instance; other plug-ins call the operations by position, so the order is binding.
namespace withholdcore {

struct IYKYJCalcItem;

// The per-person detail query: the stored rows behind one calculation record.
struct IUlv_YKYJ_QueryManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{CA02526A-AAFA-430F-B339-36433D2A244B}")
    // The rows of the record's person, month and income item as a JSON array with one object
    // of column texts per row ("[]" without rows). 0, or -1 with the reason in LastError (code 1
    // for a missing record or income item, 1000002 for a failed statement).
    virtual int32_t QueryCalcItemMX(IYKYJCalcItem* record, std::string& text) = 0;
    virtual rtl::Ref<framework::IErrorInfo> LastError() = 0;

protected:
    ~IUlv_YKYJ_QueryManager() = default;
};

// The operations on a declaration, in ordinal order; daNull is never in a set.
enum class TDeclareAction : uint8_t {
    daDeclare,
    daFeedback,
    daCancel,
    daPay,
    daStartAmend,
    daRevokeAmend,
    daNull
};
ULV_ENUM_INFO(TDeclareAction, "daDeclare", "daFeedback", "daCancel", "daPay", "daStartAmend",
              "daRevokeAmend", "daNull")
using TDeclareActions = framework::TSet<TDeclareAction>;

// Where the declaration of one withholding agent, income month and declaration count (SBCS)
// stands: its answers, invalidation, deduction and the month's totals. Other plug-ins call the
// operations by position, so the order is binding.
struct IUlv_DeclareInfo : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{826FF7ED-F212-4BA9-8674-138896FFA500}")
    virtual std::string GetWYSBH() = 0;
    // "SB0701", the first part of WYSBH.
    virtual std::string GetDeclareKind() = 0;
    virtual int32_t GetKJYWRID() = 0;
    virtual std::string GetSDYF() = 0;
    virtual std::string GetKJYF() = 0;
    virtual int32_t GetSBRS() = 0;
    virtual int32_t GetSBRC() = 0;
    virtual int32_t GetSBCS() = 0;
    virtual int32_t GetSBBZ() = 0;
    virtual int32_t GetZFBZ() = 0;
    virtual rtl::TDateTime GetSBSJ() = 0;
    virtual rtl::TDateTime GetFKSJ() = 0;
    virtual int32_t GetSBLX() = 0;
    virtual rtl::Currency GetSRE() = 0;
    virtual rtl::Currency GetYNSE() = 0;
    virtual rtl::Currency GetYINGKJSE() = 0;
    virtual rtl::Currency GetYKJSE() = 0;
    virtual rtl::Currency GetYBTSE() = 0;
    virtual int32_t GetSBFKBZ() = 0;
    virtual std::string GetSBFKXX() = 0;
    virtual int32_t GetKKFKBZ() = 0;
    virtual std::string GetKKFKXX() = 0;
    virtual std::string GetZFPCH() = 0;
    virtual std::string GetYZPZXH() = 0;
    // What the record allows now, from its flags.
    virtual TDeclareActions GetDeclareActions() = 0;
    // The state as the views show it ("未申报", "申报成功,未扣款", ...); empty for flags that
    // name no state.
    virtual std::string GetDeclareStateText() = 0;
    virtual std::string GetYHDZSPHM() = 0;
    virtual std::string GetMD5BM() = 0;
    virtual void SetWYSBH(std::string_view value) = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetKJYF(std::string_view value) = 0;
    virtual void SetSBRS(int32_t value) = 0;
    virtual void SetSBRC(int32_t value) = 0;
    virtual void SetSBCS(int32_t value) = 0;
    virtual void SetSBBZ(int32_t value) = 0;
    virtual void SetZFBZ(int32_t value) = 0;
    virtual void SetSBSJ(rtl::TDateTime value) = 0;
    virtual void SetFKSJ(rtl::TDateTime value) = 0;
    virtual void SetSBLX(int32_t value) = 0;
    virtual void SetSRE(rtl::Currency value) = 0;
    virtual void SetYNSE(rtl::Currency value) = 0;
    virtual void SetYINGKJSE(rtl::Currency value) = 0;
    virtual void SetYKJSE(rtl::Currency value) = 0;
    virtual void SetYBTSE(rtl::Currency value) = 0;
    virtual void SetSBFKBZ(int32_t value) = 0;
    virtual void SetSBFKXX(std::string_view value) = 0;
    virtual void SetKKFKBZ(int32_t value) = 0;
    virtual void SetKKFKXX(std::string_view value) = 0;
    virtual void SetZFPCH(std::string_view value) = 0;
    virtual void SetYZPZXH(std::string_view value) = 0;
    virtual void SetYHDZSPHM(std::string_view value) = 0;
    virtual void SetMD5BM(std::string_view value) = 0;

protected:
    ~IUlv_DeclareInfo() = default;
};

// The withholding declaration's record: the only kind the declaration manager creates, loads
// or saves.
struct IYKYJDeclareInfo : IUlv_DeclareInfo {
    ULV_INTERFACE(IUlv_DeclareInfo, "{0614F64D-AB62-4FCA-A891-8676E7EE4DF7}")
    virtual rtl::TDateTime GetSCSJ() = 0;
    virtual rtl::TDateTime GetZFSJ() = 0;
    // A free integer for callers; the plug-in neither reads nor writes it.
    virtual int32_t GetTag() = 0;
    virtual void SetSCSJ(rtl::TDateTime value) = 0;
    virtual void SetZFSJ(rtl::TDateTime value) = 0;
    virtual void SetTag(int32_t value) = 0;

protected:
    ~IYKYJDeclareInfo() = default;
};

struct IUlv_DeclareInfos : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{213F6F10-AD07-499B-AAA4-2C4EE24EA657}")
    // Appends; the record's index.
    virtual int32_t AddDeclareInfo(rtl::Ref<IUlv_DeclareInfo> item) = 0;
    // Empty outside the list.
    virtual rtl::Ref<IUlv_DeclareInfo> Items(int32_t index) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void SetItems(int32_t index, rtl::Ref<IUlv_DeclareInfo> item) = 0;
    // The first record whose WYSBH equals the text exactly; -1 when none.
    virtual int32_t IndexOfWYSBH(std::string_view wysbh) = 0;

protected:
    ~IUlv_DeclareInfos() = default;
};

// The declaration state of the withholding agent's months: the current income month (taken
// from the current tax periods on first use and kept until ClearCurDeclareInfo), its current
// record, the records of table Ulv_YKYJ_SBZB and the operations on a declaration. Integer
// results are 0 or -1 with the reason in GetLastError; nothing throws. Other plug-ins call the
// operations by position, so the order is binding.
struct IYKYJDeclareManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{05E9BDA7-7BC4-43E1-8EC2-7931D667FC55}")
    virtual int32_t Init() = 0;
    virtual std::string GetSDYF() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // The current month's record, created and written when the month has none; nothing when it
    // can be neither loaded nor written.
    virtual void GetCurDeclareInfo(rtl::Ref<IUlv_DeclareInfo>& info) = 0;
    // Another month (compared without case) becomes current with its stored record (or none);
    // the initialised state stays.
    virtual void SetSDYF(std::string_view sdyf) = 0;
    virtual void NewDeclareInfo(rtl::Ref<IYKYJDeclareInfo>& info) = 0;
    virtual void NewDeclareInfos(rtl::Ref<IUlv_DeclareInfos>& infos) = 0;
    // Writes the record (INSERT OR REPLACE by KJYWRID, SDYF and SBCS); -1 for a record of
    // another kind.
    virtual int32_t SaveDeclareInfo(IUlv_DeclareInfo* info) = 0;
    // The month's stored record with the highest SBCS; nothing when there is none (the error
    // info says so) or the read fails.
    virtual void LoadData(std::string_view sdyf, rtl::Ref<IYKYJDeclareInfo>& info) = 0;
    // The current record of every month of the agent, newest month first; a nil list is
    // created. The integer is ignored.
    virtual int32_t LoadData(int32_t ignored, rtl::Ref<IUlv_DeclareInfos>& infos) = 0;
    // The operations on a declaration; progress may be nil.
    virtual int32_t Declare(IUlv_DeclareInfo* info, svclib::IProgressView* progress) = 0;
    virtual int32_t FeedBack(IUlv_DeclareInfo* info, svclib::IProgressView* progress) = 0;
    virtual int32_t StartAmend(IUlv_DeclareInfo* info, svclib::IProgressView* progress) = 0;
    virtual int32_t RevokeAmend(IUlv_DeclareInfo* info, svclib::IProgressView* progress) = 0;
    virtual int32_t InvalidDeclare(IUlv_DeclareInfo* info, svclib::IProgressView* progress) = 0;
    // A current record is held and allows daFeedback; never loads.
    virtual bool CanFeedBack() = 0;
    // Runs the pre-declaration checks; the error info holds (1, a JSON object of the failed
    // checks' texts by key), "{}" when all passed. A check that cannot run refuses.
    virtual bool CanDeclare() = 0;
    // Forgets the current month and its record, so that the next request loads them again.
    virtual void ClearCurDeclareInfo() = 0;
    virtual bool GenerateQueryFile(IUlv_DeclareInfo* info, std::string& path) = 0;
    // The current month's stored record is declared (SBBZ 2); never creates a record.
    virtual bool IsDeclared() = 0;
    // Any agent's stored record of a month with the highest SBCS, as the company list shows
    // it; never creates one. Nothing when the month has none (0) or the read fails (-1, the
    // reason in the error info).
    virtual int32_t LoadAgentData(int32_t kjywrid, std::string_view sdyf,
                                  rtl::Ref<IYKYJDeclareInfo>& info) = 0;

protected:
    ~IYKYJDeclareManager() = default;
};

struct IUlv_YKYJ_CategoryManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{0688C2F6-B7AE-4D0F-9565-F680E8C8BF2E}")
    virtual void GetGZXJManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ>& manager) = 0;
    virtual void GetLWBCManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerLWBC>& manager) = 0;
    virtual void GetGCSDManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerGCSD>& manager) = 0;
    virtual void GetTXQSYFSDManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerTXQSYFSD>& manager) = 0;
    virtual void GetJMXXManager(rtl::Ref<IUlv_YKYJ_JMXXManager>& manager) = 0;
    virtual void GetSYJKBXManager(rtl::Ref<IUlv_YKYJ_SYJKBXManager>& manager) = 0;
    virtual void GetSYYLBXManager(rtl::Ref<IUlv_YKYJ_SYYLBXManager>& manager) = 0;
    virtual void GetZBXZDDKManager(rtl::Ref<IUlv_YKYJ_ZBXZDDKManager>& manager) = 0;
    virtual void GetZBXSYJKBXManager(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager>& manager) = 0;
    virtual void GetZBXSYYLBXManager(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXManager>& manager) = 0;
    virtual void GetDeclareManager(rtl::Ref<IYKYJDeclareManager>& manager) = 0;
    virtual void GetQueryManager(rtl::Ref<IUlv_YKYJ_QueryManager>& manager) = 0;
    // Empties the item managers' rows and forgets the declaration manager's current month.
    // 0 done, -1 failed (logged, never raised).
    virtual int32_t ReSet() = 0;
    virtual void GetQNJManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerQNJ>& manager) = 0;
    virtual void GetNJLQManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerNJLQ>& manager) = 0;

protected:
    ~IUlv_YKYJ_CategoryManager() = default;
};

// The process's category manager; empty (and logged) when no loaded plug-in provides it.
inline rtl::Ref<IUlv_YKYJ_CategoryManager> Ulv_YKYJ_CategoryManager() {
    return framework::AccessService<IUlv_YKYJ_CategoryManager, framework::TAccessorKind::Guarded>(
        "创建所得项目管理接口失败！", "[Ulv_YKYJ_CategoryManager]");
}

// The six income item managers, in the order of the declaration summaries.
enum class TYKYJItemKind : uint8_t { GZXJ, LWBC, GCSD, TXQSYFSD, QNJ, NJLQ };

namespace detail {
template <class I>
rtl::Ref<IUlv_YKYJ_TaxItemManager> HandedItemManager(
    IUlv_YKYJ_CategoryManager& category, void (IUlv_YKYJ_CategoryManager::*get)(rtl::Ref<I>&)) {
    rtl::Ref<I> manager;
    (category.*get)(manager);
    return manager;
}
}  // namespace detail

// The category manager's item manager of that kind; nil when it hands none. Only the managers
// asked for are made.
inline rtl::Ref<IUlv_YKYJ_TaxItemManager> YKYJItemManager(IUlv_YKYJ_CategoryManager& category,
                                                          TYKYJItemKind kind) {
    using C = IUlv_YKYJ_CategoryManager;
    switch (kind) {
        case TYKYJItemKind::GZXJ:
            return detail::HandedItemManager(category, &C::GetGZXJManager);
        case TYKYJItemKind::LWBC:
            return detail::HandedItemManager(category, &C::GetLWBCManager);
        case TYKYJItemKind::GCSD:
            return detail::HandedItemManager(category, &C::GetGCSDManager);
        case TYKYJItemKind::TXQSYFSD:
            return detail::HandedItemManager(category, &C::GetTXQSYFSDManager);
        case TYKYJItemKind::QNJ:
            return detail::HandedItemManager(category, &C::GetQNJManager);
        case TYKYJItemKind::NJLQ:
            return detail::HandedItemManager(category, &C::GetNJLQManager);
    }
    return {};
}

// Those of the kinds asked for, in that order.
inline std::vector<rtl::Ref<IUlv_YKYJ_TaxItemManager>> YKYJItemManagers(
    IUlv_YKYJ_CategoryManager& category, std::initializer_list<TYKYJItemKind> kinds) {
    std::vector<rtl::Ref<IUlv_YKYJ_TaxItemManager>> managers;
    for (const TYKYJItemKind kind : kinds) managers.push_back(YKYJItemManager(category, kind));
    return managers;
}

}  // namespace withholdcore
