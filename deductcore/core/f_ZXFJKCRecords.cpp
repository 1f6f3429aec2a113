/*
 * Holds the bodies behind the deduction records: state texts, copying, kind detection and query
 * matching. Rows and records are handled through interfaces, so copying and kind detection probe
 * which interface an object answers and pick the class from that. Copying a record replaces its
 * rows with new objects, whereas filtering a list puts the same records into a second list. The
 * indexed getters answer nil outside the list instead of failing.
 */
#include "deductcore/core/f_ZXFJKCRecords.h"

#include <vector>

#include "deductcore/core/f_ZXFJKCStore.h"
#include "rtl/Text.h"

namespace deductcore {

// Shared by rows and main records for their state text. A state without a case gives an empty
// text, so a new state needs its line here.
std::string SBZTText(int32_t state) {
    switch (state) {
        case SBZTUnusable:
            return "不可用";
        case SBZTToReport:
            return "待报送";
        case SBZTAwaiting:
            return "待反馈";
        case SBZTReported:
            return "报送成功";
        case SBZTFailed:
            return "报送失败";
        case SBZTWithdrawn:
            return "已作废";
        default:
            return {};
    }
}

// Entries without "=" are skipped, names and values are trimmed, and the first match wins. The
// value starts after the first "=", so "X=1; VERIFY_PROP = A=B" gives "A=B".
std::string VerifyPropOf(std::string_view param) {
    // "VERIFY_PROP=NAME;..." as the views write it.
    for (const std::string& pair : rtl::Split(param, ";")) {
        const auto eq = pair.find('=');
        if (eq == std::string::npos) continue;
        if (rtl::Trim(pair.substr(0, eq)) == "VERIFY_PROP") return rtl::Trim(pair.substr(eq + 1));
    }
    return {};
}

// Both loan items exist from construction, each marked with its loan type, because CopyFrom
// assigns into them without a nil test.
TZFDKZCMXB::TZFDKZCMXB() {
    auto gjj = rtl::MakeRef<TDKFSItem>();
    gjj->SetDKLB(DKLBProvidentFund);
    auto sy = rtl::MakeRef<TDKFSItem>();
    sy->SetDKLB(DKLBCommercial);
    FGJJDK = gjj;
    FSYDK = sy;
}

// The loan items are filled in place, so the copy keeps its own two objects and later edits to it
// don't reach the source. A source that isn't a house stops after the base copy.
void TZFDKZCMXB::CopyFrom(framework::IBusinessObject* source) {
    TRowOf<IUlv_ZXFJKC_ZFDKZCMXB>::CopyFrom(source);
    auto house = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(source);
    if (!house || house.Get() == static_cast<IUlv_ZXFJKC_ZFDKZCMXB*>(this)) return;
    FGJJDK->Assign(house->GetGJJDKItem().Get());
    FSYDK->Assign(house->GetSYDKItem().Get());
}

namespace {

// On a mismatch `copy` stays untouched and the answer is false, which lets CopyRow try the next
// class.
template <class Row, class Intf>
bool CopyAs(IUlv_ZXFJKC_SBMXB* source, rtl::Ref<IUlv_ZXFJKC_SBMXB>& copy) {
    if (!rtl::Query<Intf>(source)) return false;
    auto row = rtl::MakeRef<Row>();
    row->Assign(source);
    copy = row;
    return true;
}

}  // namespace

rtl::Ref<IUlv_ZXFJKC_SBMXB> CopyRow(IUlv_ZXFJKC_SBMXB* source) {
    rtl::Ref<IUlv_ZXFJKC_SBMXB> copy;
    if (!source) return copy;
    // The chain ends at the first interface the row answers. A row that answers none yields nil,
    // so a new row class needs an entry here.
    CopyAs<TXLJYMXB, IUlv_ZXFJKC_XLJYMXB>(source, copy) ||
        CopyAs<TFXLJYMXB, IUlv_ZXFJKC_FXLJYMXB>(source, copy) ||
        CopyAs<TZNJYMXB, IUlv_ZXFJKC_ZNJYMXB>(source, copy) ||
        CopyAs<TZFDKZCMXB, IUlv_ZXFJKC_ZFDKZCMXB>(source, copy) ||
        CopyAs<TZFZJZCMXB, IUlv_ZXFJKC_ZFZJZCMXB>(source, copy) ||
        CopyAs<TSYLRMXB, IUlv_ZXFJKC_SYLRMXB>(source, copy) ||
        CopyAs<TDBYLMXB, IUlv_ZXFJKC_DBYLMXB>(source, copy);
    return copy;
}

rtl::Ref<IUlv_ZXFJKC_SBMXB> TSBMXBs::GetSBMXB(int32_t index) {
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

rtl::Ref<IUlv_ZXFJKC_GTSYR> TGTSYRs::GetGTSYR(int32_t index) {
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

TSYLRZB::TSYLRZB() : TSBZBOf<IUlv_ZXFJKC_SYLRZB>(TKind::SYLR) {}

void TSYLRZB::CopyFrom(framework::IBusinessObject* source) {
    TSBZBOf<IUlv_ZXFJKC_SYLRZB>::CopyFrom(source);
    auto record = rtl::Query<IUlv_ZXFJKC_SYLRZB>(source);
    // Without the self test, the Clear below would empty the very list that is about to be copied.
    if (!record || record.Get() == static_cast<IUlv_ZXFJKC_SYLRZB*>(this)) return;
    FGTSYRs->Clear();
    auto rows = record->GetGTSYRs();
    for (int32_t i = 0; rows && i < rows->GetCount(); ++i) {
        auto copy = rtl::MakeRef<TGTSYR>();
        copy->Assign(rows->GetGTSYR(i).Get());
        FGTSYRs->AddGTSYR(copy);
    }
}

TKind KindOf(IUlv_ZXFJKC_SBZB& record) {
    if (rtl::Query<IUlv_ZXFJKC_JXJYZB>(&record)) return TKind::JXJY;
    if (rtl::Query<IUlv_ZXFJKC_ZFZJZCZB>(&record)) return TKind::ZFZJ;
    if (rtl::Query<IUlv_ZXFJKC_ZNJYZB>(&record)) return TKind::ZNJY;
    if (rtl::Query<IUlv_ZXFJKC_DBYLZB>(&record)) return TKind::DBYL;
    if (rtl::Query<IUlv_ZXFJKC_ZFDKZCZB>(&record)) return TKind::ZFDK;
    // The one kind that isn't tested: whatever fails the five queries above counts as SYLR, so a
    // new kind must be tested before this line.
    return TKind::SYLR;
}

void TQuery::Reset() {
    // Empty texts: "= {}" would pick the C-string assignment with a null pointer.
    FGH = "";
    FXM = "";
    FZZHM = "";
    // With empty texts and all four states on, a reset query lets every record pass.
    FSBZT0 = FSBZT1 = FSBZT2 = FSBZT3 = true;
}

// All conditions must hold, and an empty text sets none. GH and ZZHM must be equal, but XM may be
// any part of the name: "AB" finds "CABD".
bool MatchesQuery(IUlv_ZXFJKC_SBZB& record, IUlv_ZXFJKC_Query& query) {
    const std::string gh = query.GetGH(), xm = query.GetXM(), zzhm = query.GetZZHM();
    if (!gh.empty() && record.GetGH() != gh) return false;
    if (!xm.empty() && record.GetXM().find(xm) == std::string::npos) return false;
    if (!zzhm.empty() && record.GetZZHM() != zzhm) return false;
    switch (record.GetSBZT()) {
        case SBZTToReport:
            return query.GetSBZT0();
        case SBZTAwaiting:
            return query.GetSBZT1();
        case SBZTReported:
            return query.GetSBZT2();
        case SBZTFailed:
            return query.GetSBZT3();
        // Unusable and withdrawn records have no switch in the query, so they pass even with all
        // four states off.
        default:
            return true;
    }
}

rtl::Ref<IUlv_ZXFJKC_SBZB> TSBZBs::GetSBZB(int32_t index) {
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

// A nil query keeps everything. The result holds the same record objects in the same order, so an
// edit made through it shows in the source list too.
rtl::Ref<IUlv_ZXFJKC_SBZBs> TSBZBs::Filter(IUlv_ZXFJKC_Query* query) {
    auto result = rtl::MakeRef<TSBZBs>();
    for (int32_t i = 0; i < Count(); ++i)
        if (!query || MatchesQuery(*At(i), *query)) result->AddSBZB(At(i));
    return result;
}

// Answers the first match when several records carry the same id, and -1 when none does.
int32_t TSBZBs::IndexOfNSRID(std::string_view nsrid) {
    for (int32_t i = 0; i < Count(); ++i)
        if (At(i)->GetNSRID() == nsrid) return i;
    return -1;
}

}  // namespace deductcore
