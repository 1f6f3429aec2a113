/*
 * Turns a declaration record's numeric flags into the actions it allows and the state text shown
 * for it, builds and renews its WYSBH, and creates new records for the current agent. Both ways of
 * creating a record end in NewOwnDeclareInfo, which takes the agent from the global variables and
 * the time from its caller. The list at the end keeps records and finds them by WYSBH.
 */
#include "withholdcore/declare/f_YKYJDeclareInfo.h"

#include <iterator>
#include <string>
#include <vector>

#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace withholdcore {

// With SBBZ other than 2 only declaring is open, plus revoking when SBLX is 1. SBBZ 2, SBFKBZ 3,
// ZFBZ -2 and KKFKBZ 0 give feedback, start amend, cancel and pay; with KKFKBZ 3 only start amend
// and cancel remain.
TDeclareActions DeclareActionsOf(IUlv_DeclareInfo& info) {
    using enum TDeclareAction;
    const int32_t sbbz = info.GetSBBZ();
    const int32_t zfbz = info.GetZFBZ();
    const int32_t kkfkbz = info.GetKKFKBZ();
    TDeclareActions actions;
    if (sbbz != 2) {
        actions.Include(daDeclare);
        if (info.GetSBLX() == 1) actions.Include(daRevokeAmend);
        return actions;
    }
    if (zfbz == 2 || (kkfkbz != 1 && kkfkbz != 3)) actions.Include(daFeedback);
    if (info.GetSBFKBZ() == 3 && zfbz != 2) {
        actions.Include(daStartAmend);
        if (kkfkbz == 0 || kkfkbz == 3) actions.Include(daCancel);
        if (kkfkbz == 0) actions.Include(daPay);
    }
    return actions;
}

std::string DeclareStateTextOf(IUlv_DeclareInfo& info) {
    const int32_t sbfkbz = info.GetSBFKBZ();
    const int32_t sbbz = info.GetSBBZ();
    // Tested ahead of SBBZ, so a failed declaration shows as failed even while SBBZ is 0 or 1.
    if (sbfkbz == 4) return "申报失败";
    if (sbbz == 0 || sbbz == 1) return "未申报";
    if (sbfkbz == 5) return "申报处理中";
    if (sbfkbz == 3) {
        const int32_t zfbz = info.GetZFBZ();
        if (zfbz == 0) return "申报成功,作废失败";
        if (zfbz == 1) return "申报成功,作废成功";
        if (zfbz == 2 || zfbz == -1) return "作废处理中";
        // By the deduction answer flag 0 to 5.
        static const char* const deduction[] = {"申报成功,未扣款",     "申报成功,扣款成功",
                                                "申报成功,扣款失败",   "申报成功,无需扣款",
                                                "申报成功,扣款已冻结", "申报成功,扣款处理中"};
        // Reached when ZFBZ is none of -1 to 2, such as the -2 of a new record. KKFKBZ 2 gives
        // "申报成功,扣款失败"; a value outside the table gives an empty text.
        const int32_t kkfkbz = info.GetKKFKBZ();
        if (kkfkbz < 0 || kkfkbz >= static_cast<int32_t>(std::size(deduction))) return {};
        return deduction[kkfkbz];
    }
    if (sbfkbz == 0 && sbbz == 2) return "已申报未反馈";
    return {};
}

std::string MakeWYSBH(std::string_view kind, std::string_view kjywrbm, rtl::TDateTime now,
                      int32_t sblx, int32_t sbcs) {
    // Kind "SB0701", agent "A1", 2024-03-05 09:07:02.045, SBLX 0 and SBCS 1 give
    // "SB0701_A1_20240305090702045_0_01". RenewWYSBH finds the stamp by position, so kind and
    // agent code must hold no "_".
    return rtl::Format("%s_%s_%s_%d_%.2d",
                       {std::string(kind), std::string(kjywrbm),
                        rtl::FormatDateTime("yyyymmddhhnnsszzz", now), sblx, sbcs});
}

void RenewWYSBH(IUlv_DeclareInfo& info, std::string_view freshStamp) {
    const std::string wysbh = info.GetWYSBH();
    const std::vector<std::string> parts = rtl::Split(wysbh, "_");
    if (parts.size() < 3 || parts[2].empty()) return;
    info.SetWYSBH(rtl::ReplaceAll(wysbh, parts[2], freshStamp));
}

void RenewWYSBH(IUlv_DeclareInfo& info) {
    auto funcs = framework::GlobalVarsBaseFuncs();
    if (!funcs) throw rtl::Exception("没有公共函数。");
    RenewWYSBH(info, funcs->NewFileStamp());
}

std::string DeclareActionNames(TDeclareActions actions) {
    const framework::TEnumInfo& names = framework::EnumInfoOf<TDeclareAction>();
    std::string text;
    // Walks the ordinals, so the enumerators must run without gaps up to daNull and each needs a
    // registered name.
    for (auto a = TDeclareAction::daDeclare; a != TDeclareAction::daNull;
         a = static_cast<TDeclareAction>(static_cast<int>(a) + 1)) {
        if (!actions.Contains(a)) continue;
        if (!text.empty()) text += ",";
        text += *names.NameOf(static_cast<int64_t>(a));
    }
    return text;
}

namespace {

rtl::Ref<TYKYJDeclareInfo> NewOwnDeclareInfo(std::string_view sdyf, std::string_view kjyf,
                                             int32_t sblx, int32_t sbcs, rtl::TDateTime now) {
    auto agent = framework::GlobalVarsKjywrInfo();
    if (!agent) throw rtl::Exception("没有当前扣缴义务人。");
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    info->SetKJYWRID(agent->GetKJYWRID());
    info->SetSDYF(sdyf);
    info->SetKJYF(kjyf);
    info->SetSBLX(sblx);
    info->SetSBCS(sbcs);
    // The field's default 0 would make DeclareStateTextOf report a failed invalidation once SBFKBZ
    // is 3.
    info->SetZFBZ(-2);
    info->SetSCSJ(now);
    info->SetWYSBH(MakeWYSBH(YKYJDeclareKind, agent->GetKJYWRBM(), now, sblx, sbcs));
    return info;
}

}  // namespace

rtl::Ref<TYKYJDeclareInfo> NewMonthDeclareInfo(std::string_view sdyf, const TDeclareClock& clock) {
    auto business = framework::GlobalVarsSystemBusinessInfo();
    if (!business) throw rtl::Exception("没有当前扣缴月份。");
    return NewOwnDeclareInfo(sdyf, business->GetKJYF(), 0, 1, clock());
}

rtl::Ref<TYKYJDeclareInfo> NewAmendDeclareInfo(std::string_view sdyf, int32_t sblx, int32_t sbcs,
                                               const TDeclareClock& clock) {
    // One reading of the clock serves KJYF, SCSJ and the WYSBH stamp, so they agree even at the
    // turn of a month.
    const rtl::TDateTime now = clock();
    return NewOwnDeclareInfo(sdyf, rtl::FormatDateTime("yyyymm", now), sblx, sbcs, now);
}

// --- the list

int32_t TUlv_DeclareInfos::AddDeclareInfo(rtl::Ref<IUlv_DeclareInfo> item) {
    return Append(std::move(item));
}

rtl::Ref<IUlv_DeclareInfo> TUlv_DeclareInfos::Items(int32_t index) {
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

void TUlv_DeclareInfos::SetItems(int32_t index, rtl::Ref<IUlv_DeclareInfo> item) {
    Put(index, std::move(item));
}

// Compares exactly, skips empty entries and returns the first match, or -1.
int32_t TUlv_DeclareInfos::IndexOfWYSBH(std::string_view wysbh) {
    for (int32_t i = 0; i < Count(); ++i) {
        const auto& entry = At(i);
        if (entry && entry->GetWYSBH() == wysbh) return i;
    }
    return -1;
}

}  // namespace withholdcore
