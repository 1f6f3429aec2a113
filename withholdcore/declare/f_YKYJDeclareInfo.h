#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_TypedItems.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/declare/f_YKYJDeclareInfoFields.h"

// The declaration records: the common record, the withholding declaration's record and their
// list.
namespace withholdcore {

inline constexpr const char* SBZBTableName = "Ulv_YKYJ_SBZB";
// The kind of declaration a withholding record describes; the first part of its WYSBH.
inline constexpr const char* YKYJDeclareKind = "SB0701";

using TDeclareClock = std::function<rtl::TDateTime()>;

// What a record with these flags allows now.
TDeclareActions DeclareActionsOf(IUlv_DeclareInfo& info);
// The state text of a record with these flags; empty when they name no state.
std::string DeclareStateTextOf(IUlv_DeclareInfo& info);
// "<kind>_<agent code>_<yyyymmddhhnnsszzz of now>_<SBLX>_<SBCS, two digits at least>".
std::string MakeWYSBH(std::string_view kind, std::string_view kjywrbm, rtl::TDateTime now,
                      int32_t sblx, int32_t sbcs);
// Puts a fresh time stamp in place of every occurrence of WYSBH's third "_"-separated part; the
// other parts stay. Nothing changes when WYSBH has no third part.
void RenewWYSBH(IUlv_DeclareInfo& info, std::string_view freshStamp);
// The same with a stamp of the common functions.
// Throws rtl::Exception when the common functions cannot be had.
void RenewWYSBH(IUlv_DeclareInfo& info);
// The names of the actions joined by "," in ordinal order; empty for none.
std::string DeclareActionNames(TDeclareActions actions);

// The fields and rules every declaration record shares; I is the interface the class
// implements.
template <class I>
class TDeclareInfoOf : public framework::TBusinessObjectImpl<I> {
public:
    ULV_DECLARE_INFO_FIELDS(ULV_FIELD_ACCESSORS)
    std::string GetDeclareKind() override { return YKYJDeclareKind; }
    TDeclareActions GetDeclareActions() override { return DeclareActionsOf(*this); }
    std::string GetDeclareStateText() override { return DeclareStateTextOf(*this); }

    ULV_DECLARE_INFO_FIELDS(ULV_FIELD_MEMBER)
};

class TUlv_DeclareInfo : public TDeclareInfoOf<IUlv_DeclareInfo> {
public:
    ULV_PROPERTIES(TUlv_DeclareInfo, TDeclareInfoOf<IUlv_DeclareInfo>) {
        ULV_DECLARE_INFO_FIELDS(ULV_FIELD_PROP)
    }
};

class TYKYJDeclareInfo : public TDeclareInfoOf<IYKYJDeclareInfo> {
public:
    ULV_YKYJ_DECLARE_INFO_FIELDS(ULV_FIELD_ACCESSORS)
    int32_t GetTag() override { return FTag; }
    void SetTag(int32_t value) override { FTag = value; }

    ULV_YKYJ_DECLARE_INFO_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TYKYJDeclareInfo, TDeclareInfoOf<IYKYJDeclareInfo>) {
        ULV_DECLARE_INFO_FIELDS(ULV_FIELD_PROP)
        ULV_YKYJ_DECLARE_INFO_FIELDS(ULV_FIELD_PROP)
    }

private:
    int32_t FTag = 0;
};

// The first record of the month `sdyf` of the current withholding agent: SBCS 1, ZFBZ -2, KJYF
// the system's current withholding month, SCSJ and the time stamp of WYSBH from the clock.
// Throws rtl::Exception when the agent or the tax periods cannot be had.
rtl::Ref<TYKYJDeclareInfo> NewMonthDeclareInfo(std::string_view sdyf, const TDeclareClock& clock);
// An amendment's record of the month: SBLX and SBCS as given, ZFBZ -2, KJYF the calendar month
// of the clock. Throws rtl::Exception when the agent cannot be had.
rtl::Ref<TYKYJDeclareInfo> NewAmendDeclareInfo(std::string_view sdyf, int32_t sblx, int32_t sbcs,
                                               const TDeclareClock& clock);

class TUlv_DeclareInfos : public framework::TTypedItems<IUlv_DeclareInfos, IUlv_DeclareInfo> {
public:
    std::string ClassName() const override { return "TUlv_DeclareInfos"; }

    int32_t AddDeclareInfo(rtl::Ref<IUlv_DeclareInfo> item) override;
    rtl::Ref<IUlv_DeclareInfo> Items(int32_t index) override;
    void SetItems(int32_t index, rtl::Ref<IUlv_DeclareInfo> item) override;
    int32_t IndexOfWYSBH(std::string_view wysbh) override;
};

}  // namespace withholdcore
