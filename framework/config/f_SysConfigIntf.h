#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/BusinessObject.h"
#include "framework/config/f_SysConfigKeys.h"
#include "framework/f_BaseGlobalVar.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"

// Typed, defaulted access to the system configuration of the withholding client.
namespace framework {

// The stored choice of the HTTPS protocol ("sSSLVersion": the ordinal). Kept readable for the
// files that hold it; the HTTP client offers TLS 1.2 or later whatever the value, since SSL 3
// and TLS 1.0/1.1 are unsafe.
enum TSSLMethod : uint8_t { smSSLv2 = 0, smSSLv23 = 1, smSSLv3 = 2, smTLSv1 = 3 };
ULV_ENUM_INFO(TSSLMethod, "smSSLv2", "smSSLv23", "smSSLv3", "smTLSv1")

namespace sysconfig {
// The value types of the key table.
using Int = int32_t;
using Curr = rtl::Currency;
using Str = std::string;
using Bool = bool;
using SSL = TSSLMethod;
// What a setter takes: texts as views.
template <class T>
using Arg = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;

// The value type of each interface operation, by operation name.
struct TTypes {
#define ULV_SC_TYPE(Prop, Op, Type, ...) using Op = Type;
    ULV_SYSCONFIG_KEYS(ULV_SC_TYPE)
#undef ULV_SC_TYPE
};
}  // namespace sysconfig

// The system configuration. Every getter reads "SysConfig.dat" through the withholding client's
// descriptor (ISubAppInfo::ReadSysConfigDat) and answers the key's default when the key is
// absent, so a missing file gives a complete configuration; a few values are computed, fixed or
// kept (see f_SysConfigKeys.h). Setters write the file at once and announce nothing to the
// handlers of IBaseGlobalVar. Init forgets the kept values.
// Throws rtl::EConvertError from the getter of a plain integer or amount key holding no number.
struct ISysConfig : IBaseGlobalVar {
    ULV_INTERFACE(IBaseGlobalVar, "{78F170DC-039B-4138-81F8-60DEF3FD51E0}")

#define ULV_G(Op) virtual sysconfig::TTypes::Op Get##Op() = 0;
#define ULV_S(Op) virtual void Set##Op(sysconfig::Arg<sysconfig::TTypes::Op> value) = 0;
    // clang-format off
    ULV_G(PageSize) ULV_G(BlockSize) ULV_G(MaxPrompt) ULV_G(ZFGJJSXCS) ULV_G(ShowBalloon)
    ULV_G(AuthorizePhone) ULV_G(MDclrUseExPKI) ULV_G(NetWorkOnlyUseExPKI) ULV_G(ConnectedBIMS)
    ULV_G(FkIntervalWszm) ULV_G(FkInterval) ULV_G(MainListShowCount) ULV_G(BLYearCount)
    ULV_G(FkIntervalDtmm) ULV_G(ChannelID) ULV_G(TranID) ULV_G(ChannelID_DL) ULV_G(TranID_DL)
    ULV_G(PayType) ULV_G(ShowPrintWszm) ULV_G(IsDLBUse) ULV_S(BlockSize) ULV_S(PageSize)
    ULV_S(MaxPrompt) ULV_S(ZFGJJSXCS) ULV_S(ShowBalloon) ULV_S(AuthorizePhone) ULV_S(MDclrUseExPKI)
    ULV_S(NetWorkOnlyUseExPKI) ULV_S(ConnectedBIMS) ULV_S(FkIntervalWszm) ULV_S(FkInterval)
    ULV_S(MainListShowCount) ULV_S(BLYearCount) ULV_S(FkIntervalDtmm) ULV_S(PayType)
    ULV_S(ShowPrintWszm) ULV_S(IsDLBUse) ULV_G(NSGLZDYSXSL) ULV_S(NSGLZDYSXSL) ULV_G(NCXYSJB)
    ULV_S(NCXYSJB) ULV_G(SBMS) ULV_S(SBMS) ULV_G(SFYXYQKK) ULV_S(SFYXYQKK) ULV_G(MinCanAmendKJYF)
    ULV_S(MinCanAmendKJYF) ULV_S(FXMFSLTJ) ULV_S(GRSRTJ) ULV_G(FXMFSLTJ) ULV_G(GRSRTJ) ULV_G(TXMSSZ)
    ULV_S(TXMSSZ) ULV_S(RYDJYCLZRY) ULV_G(RYDJYCLZRY) ULV_G(ShowTDHY) ULV_S(ShowTDHY) ULV_G(ShowXSG)
    ULV_S(ShowXSG) ULV_G(ShowZFSB) ULV_S(ShowZFSB) ULV_G(ShowGZSB) ULV_S(ShowGZSB)
    ULV_G(SelfInitFunc) ULV_S(SelfInitFunc) ULV_G(ChannelID_ZF) ULV_G(TranID_ZF) ULV_G(SFHDZS)
    ULV_S(SFHDZS) ULV_G(ShowSBTS) ULV_S(ShowSBTS) ULV_G(DQYSDYFTip) ULV_S(DQYSDYFTip)
    ULV_G(NeedSetJMSE) ULV_G(CJLSGLJMSE) ULV_G(CJLSGLJMSXDM) ULV_G(CJLSGLJMXZDM) ULV_G(ShowCZTFYJSE)
    ULV_G(RevenueFilePath) ULV_G(CheckKjywrRevenueFile) ULV_G(UseCA) ULV_G(FakeCANumber)
    ULV_G(CheckZFGJJSX) ULV_G(QnycxjjFSSlType) ULV_G(Show1YMZ) ULV_G(ShowUpgrade) ULV_G(NeedCheckCA)
    ULV_G(ShowDeclareHint) ULV_G(ShowCompMgr) ULV_G(SimpleDeclareMode) ULV_G(ShowNsrClearGuide)
    ULV_G(ShowExtaMenu) ULV_G(ShowBCSBDownload) ULV_G(NeedDZBSZH) ULV_G(NeedIdentityVerify)
    ULV_G(ChannelID_FQBA) ULV_G(TranID_FQBA) ULV_G(ShowGZSBHint) ULV_G(CanDeclareCurrentSDYF)
    ULV_G(HideSYJKBX) ULV_G(ShowJMSXPLXG) ULV_G(CXGJJYXKC) ULV_G(CheckNJSX) ULV_G(CXNJYXKC)
    ULV_G(TransID_FQBAGQJL) ULV_G(TransID_FQBAZZGB) ULV_G(XTZXKYNY) ULV_G(MRQYDLMM) ULV_G(ShowQTTXF)
    ULV_G(ShowWJRSKFDFS) ULV_G(HintAfterWLSBSuccess) ULV_G(ShowJSWJRYNDSB) ULV_G(SBJCLXDH)
    ULV_G(GZYFReadOnly) ULV_G(CheckLXDH) ULV_G(GZYFUseKJYF) ULV_G(JZSBFirstHint) ULV_G(CanSaveSFZ15)
    ULV_G(SaveSFZ15Msg) ULV_G(SupportForeignExtraInfo) ULV_G(isKickOutZeroIncome) ULV_G(IsCZTFMXMS)
    ULV_G(IsInputSFZCheckBitError) ULV_G(IsHintImpSFZCheckBitError) ULV_G(ShowXnNsr)
    ULV_G(DownLoadCZTFKJXX) ULV_G(isNeedPreMonthFeedBack) ULV_G(GZYFJZBKXZ)
    ULV_G(NeedSolidificationData) ULV_G(TransID_DYBAFSSGS) ULV_G(TransID_DYBASSGS)
    ULV_G(TransID_DYBAJSCG) ULV_G(ChannelID_DYBA) ULV_G(HideFQBA) ULV_G(ShowSDYFChangeMessage)
    ULV_G(AutoFeedbackTime) ULV_G(ZCMS) ULV_G(TransID_DYBANDBG) ULV_G(CheckBSRY)
    ULV_G(CheckWarningSBData) ULV_G(IsRegCheckSBMM) ULV_G(HideKJBGBQuery) ULV_G(HideNsrPLXG)
    ULV_G(IsCompanyCountCtrl) ULV_G(MaxCompanyCount) ULV_G(HideDYBA) ULV_G(SFGLSKSSSWJG)
    ULV_G(ShowWSZM) ULV_G(SelectNextSDYF) ULV_G(ShowGZSBTip) ULV_G(SBCheck15SFZ)
    ULV_G(SBCheck15SFZErrorMsg) ULV_G(HZSB) ULV_G(SaveSBMM) ULV_G(ShowSKJNMessageInfo)
    ULV_G(IsShowYST) ULV_G(CanUseSCJYYHDDY) ULV_G(HideSBExport) ULV_G(ShowSMZCMXZ)
    ULV_G(IsShowYHDDYSZ) ULV_G(NeedSMS) ULV_G(NeedHarvkRegist) ULV_G(SFZDYTSZF) ULV_G(TSZF_NSRXM)
    ULV_G(CheckTSZFBeforeSB) ULV_G(SFQYZDBF) ULV_G(IsFXTSUse) ULV_G(NeedCheckBSRYExist)
    ULV_G(NotShowSBMS) ULV_G(IsLogInByMorvel) ULV_G(CanEditLWBCYSBSE) ULV_G(CZTFMXTXJZYF)
    ULV_G(ShowGRFWCZSD) ULV_G(IsNeedSSTX) ULV_G(DUDIGuidFileName)
    // Writes "True" or "False" and forgets the kept value, so the next read takes the new one.
    ULV_S(CheckZFGJJSX) ULV_G(ShowZBXSYJKBX) ULV_G(OnlyCheckGYLXDH) ULV_G(CheckSBMM)
    ULV_G(SBCheckSFZGZ) ULV_G(XWTSMsg) ULV_G(ShowSwitchSKJN) ULV_G(CheckSBDtyzm) ULV_G(SFQYSBMMSZ)
    ULV_G(ShowTarvoDR) ULV_G(ShowTaxClearList) ULV_G(ShowTarvoYJTJ) ULV_G(ShowTarvoTQ)
    ULV_G(NeedCheckTarvoFilled) ULV_G(NeedBFPSQ) ULV_G(ShowXydjYpbz) ULV_G(IsCqwjr)
    ULV_G(StartCertificate)
    // True when the key "ASDXM" holds "0" (also when it is absent).
    virtual bool SDXMEnable() = 0;
    ULV_G(MustDeclareNSRJCXX) ULV_G(NoPhoneHint) ULV_G(SfrzFbcxCount) ULV_G(IfAutoGetFeedback)
    ULV_G(AutoGetFeedbackWaittingTime) ULV_G(IdentifyURL) ULV_G(CanSyylbxUse) ULV_G(SSLMethod)
    ULV_G(IsDJXHGX)
#undef ULV_G
#undef ULV_S

protected:
    ~ISysConfig() = default;
    // clang-format on
};

}  // namespace framework
