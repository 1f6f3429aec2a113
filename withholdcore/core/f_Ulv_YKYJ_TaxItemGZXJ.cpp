#include "withholdcore/core/f_Ulv_YKYJ_TaxItemGZXJ.h"

#include <cstdint>

#include "codedict/api/f_CodeDictIntf.h"
#include "deductcore/api/f_Ulv_ZXFJKC_Standards.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace withholdcore {

namespace {

constexpr std::string_view WageAmountPaths[] = {
    "BQZXKC.JBYLAOBXF",  "BQZXKC.JBYLBXF",  "BQZXKC.SYBXF",      "BQZXKC.ZFGJJ",
    "BQZXFJKC.ZNJYZC",   "BQZXFJKC.DBYLZC", "BQZXFJKC.JXJYZC",   "BQZXFJKC.SYLRZC",
    "BQZXFJKC.ZFDKLXZC", "BQZXFJKC.ZFZJZC", "LJZXFJKC.ZNJYZC",   "LJZXFJKC.DBYLZC",
    "LJZXFJKC.JXJYZC",   "LJZXFJKC.SYLRZC", "LJZXFJKC.ZFDKLXZC", "LJZXFJKC.ZFZJZC",
    "BQQTKC.NJ",         "BQQTKC.SYJKBX",   "BQQTKC.SYYLBX",     "BQQTKC.QT",
    "BQQTKC.JCFY",
};

rtl::Ref<codedict::IZHCSCodeDict> ParameterDict() {
    auto dict = framework::GetCodeDictService()->GetZHCSCodeDict();
    if (!dict) throw rtl::Exception("综合参数字典不可用。");
    return dict;
}

const rtl::Currency Zero;

}  // namespace

TUlv_YKYJ_TaxItemGZXJ::TUlv_YKYJ_TaxItemGZXJ()
    : TUlv_YKYJ_ItemRowT(false),
      FBQZXKC(rtl::MakeRef<TUlv_YKYJ_BQZXKC>()),
      FBQZXFJKC(rtl::MakeRef<TUlv_YKYJ_BQZXFJKC>()),
      FLJZXFJKC(rtl::MakeRef<TUlv_YKYJ_BQZXFJKC>()) {
    FBQQTKC->SetJCFY(ParameterDict()->GetYZSFYKCS());
}

rtl::Currency TUlv_YKYJ_TaxItemGZXJ::GetQTJE() { return FBQQTKC->GetQT(); }

rtl::Currency TUlv_YKYJ_TaxItemGZXJ::GetKCJJCHJ() {
    // TJJCFY is false, so the part's sum leaves JCFY out and it counts exactly once here.
    return FBQZXKC->GetBQZXKCHJ() + FBQQTKC->GetBQQTKCHJ() + FBQZXFJKC->GetBQZXFJKCHJ() +
           FBQQTKC->GetJCFY();
}

void TUlv_YKYJ_TaxItemGZXJ::Reset() {
    TUlv_YKYJ_ItemRowT::Reset();
    FBQZXKC->ClearAmounts();
    FBQZXFJKC->ClearAmounts();
    FLJZXFJKC->ClearAmounts();
}

std::span<const std::string_view> TUlv_YKYJ_TaxItemGZXJ::CopiedAmountPaths() const {
    return WageAmountPaths;
}

TUlv_YKYJ_TaxItemGZXJ::TLJZXFJKCLimits TUlv_YKYJ_TaxItemGZXJ::GetLJZXFJKCLimits() {
    int64_t months = 0;
    int32_t year = 0;
    const std::string_view sdyf = FSDYF.View();
    if (sdyf.size() >= 6) {
        months = rtl::StrToIntDef(sdyf.substr(4, 2), 0);
        year = rtl::StrToIntDef(sdyf.substr(0, 4), 0);
    }
    auto rent = framework::GetCodeDictService()->GetZFZJDKJECodeDict();
    if (!rent) throw rtl::Exception("住房租金扣除字典不可用。");
    // The monthly amounts are the deductions' own standards of the income year, so that the
    // pre-filled cumulative amounts always pass.
    const deductcore::TYearStandard& standard = deductcore::StandardOf(year);
    TLJZXFJKCLimits limits;
    limits.ZFDKLXZC = standard.LoanMonthly * months;
    limits.SYLRZC = standard.ElderOnlyChild * months;
    limits.ZFZJZC = rent->GetMaxDKJE() * months;
    return limits;
}

// --- verification

int32_t TUlv_YKYJ_TaxItemGZXJ::Verify(std::string_view rowId) {
    return RunVerify("TUlv_YKYJ_TaxItemGZXJ.Verify", rowId, [&](TRowVerify& run) {
        // Step 1: what the period's deductions take may not exceed the income.
        if (FSRE < FBQZXKC->GetBQZXKCHJ() + FBQQTKC->GetBQQTKCHJ())
            Fail(run, "SRE", "本期专项扣除+本期其他扣除不能大于收入额，请检查。");
        // Steps 2 to 4: the insurance premiums.
        FailAboveLimit(run, FBQZXKC->GetJBYLAOBXF(), "基本养老保险费", "BQZXKC.JBYLAOBXF");
        FailBelowZero(run, FBQZXKC->GetJBYLAOBXF(), "基本养老保险费", "BQZXKC.JBYLAOBXF");
        FailAboveLimit(run, FBQZXKC->GetJBYLBXF(), "基本医疗保险费", "BQZXKC.JBYLBXF");
        FailBelowZero(run, FBQZXKC->GetJBYLBXF(), "基本医疗保险费", "BQZXKC.JBYLBXF");
        FailAboveLimit(run, FBQZXKC->GetSYBXF(), "失业保险费", "BQZXKC.SYBXF");
        FailBelowZero(run, FBQZXKC->GetSYBXF(), "失业保险费", "BQZXKC.SYBXF");
        CheckZFGJJ(run);
        CheckHousingExclusive(run);
        CheckLJZXFJKCLimits(run);
        CheckNJ(run);
        // Steps 10 and 11: an insurance above its cap is a hint, which leaves an otherwise valid
        // row importable.
        CheckSYJKBX(run, false);
        CheckSYYLBXCap(run, false);
        FailBelowZero(run, FBQQTKC->GetSYYLBX(), "税延养老保险费", "BQQTKC.SYYLBX");
        CheckJCFY(run);
        CheckQTRemark(run);
    });
}

// A local cap of the parameter dictionary, rounded to two decimals by the common functions; an
// amount above it is a hint when the setting lets it pass, else an error. The formats take the
// cap as the common functions' amount text.
void TUlv_YKYJ_TaxItemGZXJ::CheckLocalCap(TRowVerify& run, std::string_view propName,
                                          rtl::Currency value, rtl::Currency dictionaryCap,
                                          bool passes, std::string_view hintFormat,
                                          std::string_view errorFormat) {
    auto funcs = framework::GetBaseFuncs();
    const rtl::Currency cap = funcs->RoundCurrency(2, dictionaryCap);
    if (value <= cap) return;
    const std::string capText = funcs->FormatCurrency(cap);
    if (passes)
        Warn(run, propName, rtl::Format(hintFormat, {capText}), false);
    else
        Fail(run, propName, rtl::Format(errorFormat, {capText}));
}

// Step 5: the housing fund against the local cap of the income month.
void TUlv_YKYJ_TaxItemGZXJ::CheckZFGJJ(TRowVerify& run) {
    static constexpr std::string_view Label = "住房公积金";
    static constexpr std::string_view Prop = "BQZXKC.ZFGJJ";
    const rtl::Currency value = FBQZXKC->GetZFGJJ();
    if (value > MaxTaxAmount) {
        FailAboveLimit(run, value, Label, Prop);
    } else if (value > Zero && framework::GlobalVarsSysConfig()->GetCheckZFGJJSX()) {
        CheckLocalCap(run, Prop, value, ParameterDict()->GetZYKCGJJBySDYF(FSDYF.View()),
                      framework::GlobalVarsSysConfig()->GetCXGJJYXKC(),
                      "您填写的公积金已超过本地可扣除上限%s元，请注意。",
                      "您填写的公积金已超过本地可扣除上限%s元，按政策规定只能按上限标准扣除，请修"
                      "改。并请确认填写的收入额是否已包含单位缴纳公积金超过上限部分。");
    }
    FailBelowZero(run, value, Label, Prop);
}

// Steps 6 and 7: housing loan interest and housing rent exclude each other.
void TUlv_YKYJ_TaxItemGZXJ::CheckHousingExclusive(TRowVerify& run) {
    if (FBQZXFJKC->GetZFDKLXZC() > Zero && FBQZXFJKC->GetZFZJZC() > Zero)
        Fail(run, "BQZXFJKC.ZFDKLXZC", "住房贷款利息支出和租房租金支出不允许同时填写");
    if (FLJZXFJKC->GetZFDKLXZC() > Zero && FLJZXFJKC->GetZFZJZC() > Zero) {
        // The message names the deduction that was there before the user's last change.
        const std::string changed = GetTagValue("COL_USERCHANGE");
        if (rtl::SameText(changed, "LJZXFJKC.ZFDKLXZC"))
            Fail(run, "LJZXFJKC.ZFDKLXZC", "已填写了住房租金支出扣除额，不允许同时享受这两项扣除");
        else if (rtl::SameText(changed, "LJZXFJKC.ZFZJZC"))
            Fail(run, "LJZXFJKC.ZFZJZC",
                 "已填写了住房贷款利息支出扣除额，不允许同时享受这两项扣除");
        else
            Fail(run, "LJZXFJKC.ZFDKLXZC",
                 "纳税人不得同时享受住房贷款利息专项附加扣除和住房租金专项附加扣除");
    }
}

// Step 8: the cumulative amounts against the caps of the months so far.
void TUlv_YKYJ_TaxItemGZXJ::CheckLJZXFJKCLimits(TRowVerify& run) {
    const rtl::Currency loan = FLJZXFJKC->GetZFDKLXZC();
    const rtl::Currency rent = FLJZXFJKC->GetZFZJZC();
    const rtl::Currency elderly = FLJZXFJKC->GetSYLRZC();
    if (loan <= Zero && rent <= Zero && elderly <= Zero) return;
    const TLJZXFJKCLimits limits = GetLJZXFJKCLimits();
    auto check = [&](rtl::Currency value, rtl::Currency cap, std::string_view label,
                     std::string_view prop) {
        if (value > Zero && value > cap) {
            // The cap as its shortest decimal text ("3000", "4500.5").
            Fail(run, prop,
                 rtl::Format("当前税款所属期，【%s】不能超过最大扣除额度【%s】元", {label, cap}));
        }
    };
    check(loan, limits.ZFDKLXZC, "住房贷款利息支出", "LJZXFJKC.ZFDKLXZC");
    check(rent, limits.ZFZJZC, "住房租金支出", "LJZXFJKC.ZFZJZC");
    check(elderly, limits.SYLRZC, "赡养老人支出", "LJZXFJKC.SYLRZC");
}

// Step 9: the annuity needs the company's filing, then the limit and the local cap.
void TUlv_YKYJ_TaxItemGZXJ::CheckNJ(TRowVerify& run) {
    static constexpr std::string_view Label = "年金";
    static constexpr std::string_view Prop = "BQQTKC.NJ";
    const rtl::Currency value = FBQQTKC->GetNJ();
    if (value > Zero) {
        auto agent = framework::GlobalVarsKjywrInfo();
        if (!agent) throw rtl::Exception("扣缴义务人信息不可用。");
        if (agent->GetNJBABZ() != 1) {
            Fail(run, Prop,
                 "系统未获取到本单位的年金申报资格，请到主管税务机关备案后重新获取税务局信息。");
            return;
        }
    }
    if (value > MaxTaxAmount) {
        FailAboveLimit(run, value, Label, Prop);
    } else if (value > Zero && framework::GlobalVarsSysConfig()->GetCheckNJSX()) {
        CheckLocalCap(run, Prop, value, ParameterDict()->GetZYKCNJBySDYF(FSDYF.View()),
                      framework::GlobalVarsSysConfig()->GetCXNJYXKC(),
                      "您填写的【年金】已超过本地缴存上限[%s]，请注意。",
                      "您填写的【年金】已超过本地缴存上限[%s]，请修改。");
    }
    FailBelowZero(run, value, Label, Prop);
}

}  // namespace withholdcore
