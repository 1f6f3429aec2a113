#pragma once

// The keys of the system configuration ("SysConfig.dat" of the withholding client), one row per
// published property of ISysConfig. Everything about a setting is written here once: the value
// types of the interface, the getters and setters of the class, its property table and the key
// list are generated from this table (f_SysConfigIntf.h only fixes the order of the operations).
//
// X(Property, Operation, Type, Access, Section, Key, Default, Reading, Match, Flag)
//   Property   the published name.
//   Operation  the name of the interface operations (GetXxx / SetXxx); differs from the property
//              for four settings.
//   Type       Int (int32_t), Curr (rtl::Currency), Str (text), Bool, SSL (TSSLMethod).
//   Access     RO read only; RW settable by name and through the interface; RWP settable by
//              name only (no interface setter).
//   Section    SysConfig, PayTaxes, NSGL; NoSection for values that read nothing.
//   Key        the stored key; several properties may share one.
//   Default    the stored text assumed when the key is absent.
//   Reading    how the stored text becomes the value:
//                Plain  integers and amounts must be numbers (a conversion error otherwise),
//                       texts pass unchanged;
//                Tol    a text that is no number gives the number in Match;
//                Eq     true exactly when the text equals Match;
//                Same   true when the text equals Match ignoring case;
//                Calc   computed by a method of its own from Key and Default.
//   Flag       None; Kept (the first value read is kept until Init); Fixed (the Default, nothing
//              is read); Hvk2 (under the host edition "Hvk2" integers are 1 and switches false,
//              whatever is stored).
//
// Setters store integers as decimal text, switches as "1"/"0", amounts as their shortest
// decimal text and texts unchanged, under the getter's section and key.

// clang-format off
#define ULV_SYSCONFIG_KEYS(X)                                                                      \
    X(PageSize, PageSize, Int, RW, SysConfig, "PageSize", "1000", Plain, "", None)                 \
    X(BlockSize, BlockSize, Int, RW, SysConfig, "MaxPrompt", "2000", Plain, "", None)              \
    X(MaxPrompt, MaxPrompt, Int, RW, SysConfig, "MaxPrompt", "10000", Plain, "", None)             \
    X(ZFGJJSXCS, ZFGJJSXCS, Curr, RW, SysConfig, "ZFGJJSXCS", "0.12", Calc, "", None)              \
    X(ShowBalloon, ShowBalloon, Bool, RW, SysConfig, "ShowBalloon", "1", Eq, "1", None)            \
    X(AuthorizePhone, AuthorizePhone, Str, RW,                                                     \
      SysConfig, "AuthorizePhone", "12366或12345", Plain, "", None)                                 \
    X(MDclrUseExPKI, MDclrUseExPKI, Bool, RW, SysConfig, "MDclrUseExPKI", "0", Eq, "1", None)      \
    X(NetWorkOnlyUseExPKI, NetWorkOnlyUseExPKI, Bool, RW,                                          \
      SysConfig, "NetWorkOnlyUseExPKI", "0", Eq, "1", None)                                        \
    X(ConnectedBIMS, ConnectedBIMS, Bool, RW, SysConfig, "ConnectBIMS", "0", Eq, "1", None)        \
    X(FkIntervalWszm, FkIntervalWszm, Int, RW,                                                     \
      SysConfig, "FkIntervalWszm", "30", Plain, "", None)                                          \
    X(FkInterval, FkInterval, Int, RW, SysConfig, "FkInterval", "0", Plain, "", None)              \
    X(MainListShowCount, MainListShowCount, Int, RW,                                               \
      SysConfig, "MainListShowCount", "9", Plain, "", None)                                        \
    X(BLYearCount, BLYearCount, Int, RW, SysConfig, "BLYearCount", "10", Plain, "", None)          \
    X(FkIntervalDtmm, FkIntervalDtmm, Int, RW,                                                     \
      SysConfig, "FkIntervalDtmm", "180", Plain, "", None)                                         \
    X(ChannelID, ChannelID, Str, RO, SysConfig, "ChannelID", "GDDS.ZJNB.GSQD", Plain, "", None)    \
    X(TranID, TranID, Str, RO, SysConfig, "TranID", "SWZJ.GSGL.SB.CLWWXTSBXX", Plain, "", None)    \
    X(ChannelID_DL, ChannelID_DL, Str, RO, SysConfig, "ChannelID_DL", "", Calc, "", None)          \
    X(TranID_DL, TranID_DL, Str, RO,                                                               \
      SysConfig, "TranID_DL", "SWZJ.GSGL.SB.JSWWXTDLSBXX", Plain, "", None)                        \
    X(PayType, PayType, Int, RW, PayTaxes, "PayType", "0", Plain, "", None)                        \
    X(ShowPrintWszm, ShowPrintWszm, Bool, RW, SysConfig, "PrintWszm", "0", Eq, "1", None)          \
    X(IsDLBUse, IsDLBUse, Bool, RW, SysConfig, "IsDLBUse", "1", Eq, "1", None)                     \
    X(NSGLZDYSXSL, NSGLZDYSXSL, Int, RW, NSGL, "ZDYSXSL", "10", Plain, "", None)                   \
    X(NCXYSJB, NCXYSJB, Bool, RW, SysConfig, "NCXYSJB", "0", Eq, "1", None)                        \
    X(SBMS, SBMS, Int, RW, SysConfig, "SBMS", "0", Plain, "", None)                                \
    X(SFYXYQKK, SFYXYQKK, Int, RW, PayTaxes, "SFYXYQKK", "0", Plain, "", None)                     \
    X(MinCanAmendKJYF, MinCanAmendKJYF, Str, RW,                                                   \
      SysConfig, "MinCanAmendKJYF", "000000", Plain, "", None)                                     \
    X(FXMFSLTJ, FXMFSLTJ, Int, RW, SysConfig, "FXMFSLTJ", "1", Plain, "", Hvk2)                    \
    X(GRSRTJ, GRSRTJ, Int, RW, SysConfig, "GRSRTJ", "1", Plain, "", Hvk2)                          \
    X(TXMSSZ, TXMSSZ, Int, RW, SysConfig, "TXMSSZ", "1", Plain, "", None)                          \
    X(RYDJYCLZRY, RYDJYCLZRY, Int, RW, SysConfig, "RYDJYCLZRY", "1", Plain, "", Hvk2)              \
    X(ShowTDHY, ShowTDHY, Bool, RW, SysConfig, "ShowTDHYReport", "1", Eq, "1", None)               \
    X(ShowXSG, ShowXSG, Bool, RW, SysConfig, "ShowXSGReport", "1", Eq, "1", None)                  \
    X(ShowZFSB, ShowZFSB, Bool, RW, SysConfig, "ShowZFSB", "0", Eq, "1", None)                     \
    X(ShowGZSB, ShowGZSB, Bool, RW, SysConfig, "CanUseGZSB", "1", Eq, "1", None)                   \
    X(SelfInitFunc, SelfInitFunc, Bool, RW, SysConfig, "SelfInitFunc", "0", Eq, "1", None)         \
    X(ChannelID_ZF, ChannelID_ZF, Str, RO,                                                         \
      SysConfig, "ChannelID_ZF", "GDDS.NFWB.DZBST", Plain, "", None)                               \
    X(TranID_ZF, TranID_ZF, Str, RO,                                                               \
      SysConfig, "TranID_ZF", "SWZJ.GSGL.SH.SB.JSWWXTSBZF", Plain, "", None)                       \
    X(SFHDZS, SFHDZS, Int, RW, SysConfig, "SFHDZS", "0", Plain, "", None)                          \
    X(ShowSBTS, ShowSBTS, Int, RW, SysConfig, "ShowSBTS", "0", Plain, "", None)                    \
    X(DQYSDYFTip, DQYSDYFTip, Int, RW, SysConfig, "DQYSDYFTip", "1", Plain, "", None)              \
    X(NeedSetJMSE, NeedSetJMSE, Bool, RO, NoSection, "", "0", Eq, "1", Fixed)                      \
    X(CJLSGLJMSE, CJLSGLJMSE, Curr, RO, SysConfig, "CJLSGLJMSE", "0.00", Tol, "0", Kept)           \
    X(CJLSGLJMSXDM, CJLSGLJMSXDM, Str, RO, SysConfig, "CJLSGLJMSXDM", "", Plain, "", Kept)         \
    X(CJLSGLJMXZDM, CJLSGLJMXZDM, Str, RO, SysConfig, "CJLSGLJMXZDM", "", Plain, "", Kept)         \
    X(ShowCZTFYJSE, ShowCZTFYJSE, Bool, RWP, SysConfig, "ShowCZTFYJSE", "1", Eq, "1", None)        \
    X(RevenueFilePath, RevenueFilePath, Str, RO,                                                   \
      SysConfig, "RevenueFilePath", "", Plain, "", None)                                           \
    X(CheckKjywrRevenueFile, CheckKjywrRevenueFile, Bool, RO,                                      \
      SysConfig, "CheckKjywrRevenueFile", "TRUE", Same, "TRUE", None)                              \
    X(UseCA, UseCA, Bool, RO, SysConfig, "UseCA", "True", Same, "true", None)                      \
    X(FakeCANumber, FakeCANumber, Str, RO,                                                         \
      SysConfig, "FakeCANumber", "999999999", Plain, "", None)                                     \
    X(CheckZFGJJSX, CheckZFGJJSX, Bool, RO,                                                        \
      SysConfig, "CheckZFGJJSX", "TRUE", Same, "TRUE", Kept)                                       \
    X(QnycxjjFSSlType, QnycxjjFSSlType, Int, RO,                                                   \
      SysConfig, "QnycxjjFSSlType", "0", Tol, "0", Kept)                                           \
    X(Show1YMZ, Show1YMZ, Bool, RO, SysConfig, "Show1YMZ", "0", Eq, "1", Kept)                     \
    X(ShowUpgrade, ShowUpgrade, Bool, RO, SysConfig, "ShowUpgrade", "0", Eq, "1", None)            \
    X(NeedCheckCA, NeedCheckCA, Bool, RO, SysConfig, "NeedCheckCA", "0", Eq, "1", None)            \
    X(ShowDeclareHint, ShowDeclareHint, Bool, RO,                                                  \
      SysConfig, "ShowDeclareHint", "0", Eq, "1", None)                                            \
    X(ShowCompMgr, ShowCompMgr, Bool, RO, NoSection, "", "1", Eq, "1", Fixed)                      \
    X(SimpleDeclareMode, SimpleDeclareMode, Bool, RO,                                              \
      SysConfig, "SimpleDeclareMode", "0", Eq, "1", None)                                          \
    X(ShowNsrClearGuide, ShowNsrClearGuide, Bool, RO,                                              \
      SysConfig, "ShowNsrClearGuide", "0", Eq, "1", None)                                          \
    X(ShowExtaMenu, ShowExtaMenu, Bool, RO, SysConfig, "ShowETaxMenu", "0", Eq, "1", None)         \
    X(ShowBCSBDownload, ShowBCSBDownload, Bool, RO,                                                \
      SysConfig, "ShowBCSBDownload", "0", Eq, "1", None)                                           \
    X(NeedDZBSZH, NeedDZBSZH, Bool, RO, SysConfig, "NeedDZBSZH", "0", Eq, "1", None)               \
    X(NeedIdentityVerify, NeedIdentityVerify, Bool, RO,                                            \
      SysConfig, "NeedIdentityVerify", "0", Eq, "1", None)                                         \
    X(ChannelID_FQBA, ChannelID_FQBA, Str, RO,                                                     \
      SysConfig, "ChannelID_FQBA", "XMDS.ZJNB.GSDKDJKHD", Plain, "", None)                         \
    X(TranID_FQBA, TranID_FQBA, Str, RO,                                                           \
      SysConfig, "TranID_FQBA", "SWZJ.GSGL.SB.BCFQJNBAGPQQRGGPXX", Plain, "", None)                \
    X(ShowGZSBHint, ShowGZSBHint, Bool, RO, SysConfig, "ShowGZSBHint", "0", Eq, "1", None)         \
    X(CanDeclareCurrentSDYF, CanDeclareCurrentSDYF, Bool, RO,                                      \
      SysConfig, "CanDeclareCurrentSDYF", "0", Eq, "1", None)                                      \
    X(HideSYJKBX, HideSYJKBX, Bool, RO, NoSection, "", "0", Eq, "1", Fixed)                        \
    X(ShowJMSXPLXG, ShowJMSXPLXG, Bool, RO, SysConfig, "SHOWJMSXPLXG", "1", Eq, "1", None)         \
    X(CXGJJYXKC, CXGJJYXKC, Bool, RO, SysConfig, "CXGJJYXKC", "FALSE", Same, "TRUE", None)         \
    X(CheckNJSX, CheckNJSX, Bool, RO, SysConfig, "CheckNJSX", "TRUE", Same, "TRUE", None)          \
    X(CXNJYXKC, CXNJYXKC, Bool, RO, SysConfig, "CXNJYXKC", "FALSE", Same, "TRUE", None)            \
    X(TransID_FQBAGQJL, TransID_FQBAGQJL, Str, RO,                                                 \
      SysConfig, "TranID_FQBAGQJL", "SWZJ.GSGL.SB.BCGQJLGRSDSFQBA", Plain, "", None)               \
    X(TransID_FQBAZZGB, TransID_FQBAZZGB, Str, RO,                                                 \
      SysConfig, "TranID_FQBAZZGB", "SWZJ.GSGL.SB.BCZZGBGRSDSFQBA", Plain, "", None)               \
    X(XTZXKYNY, XTZXKYNY, Str, RO, SysConfig, "XTZXKYYF", "", Calc, "", None)                      \
    X(MRQYDLMM, MRQYDLMM, Bool, RO, SysConfig, "MRQYDLMM", "0", Eq, "1", None)                     \
    X(ShowQTTXF, ShowQTTXF, Bool, RO, SysConfig, "ShowQTTXF", "0", Eq, "1", Kept)                  \
    X(ShowWJRSKFDFS, ShowWJRSKFDFS, Bool, RO, SysConfig, "SHOWWJRSKFDFS", "0", Eq, "1", None)      \
    X(HintAfterWLSBSuccess, HintAfterWLSBSuccess, Str, RO,                                         \
      SysConfig, "HintAfterWLSBSuccess", "", Calc, "", None)                                       \
    X(ShowJSWJRYNDSB, ShowJSWJRYNDSB, Bool, RO, SysConfig, "JSWJRYNDSB", "0", Eq, "1", None)       \
    X(SBJCLXDH, SBJCLXDH, Bool, RO, SysConfig, "SBJCLXDH", "0", Eq, "1", Kept)                     \
    X(GZYFReadOnly, GZYFReadOnly, Bool, RO, SysConfig, "GZYFBKXZ", "0", Eq, "1", None)             \
    X(CheckLXDH, CheckLXDH, Bool, RO, SysConfig, "CheckLXDH", "1", Eq, "1", None)                  \
    X(GZYFUseKJYF, GZYFUseKJYF, Bool, RO, SysConfig, "GZYFUseKJYF", "0", Eq, "1", None)            \
    X(JZSBFirstHint, JZSBFirstHint, Str, RO, SysConfig, "JZSBHint", "", Calc, "", None)            \
    X(CanSaveSFZ15, CanSaveSFZ15, Bool, RO, NoSection, "", "0", Eq, "1", Fixed)                    \
    X(SaveSFZ15Msg, SaveSFZ15Msg, Str, RO, NoSection, "", "", Plain, "", Fixed)                    \
    X(SupportForeignExtraInfo, SupportForeignExtraInfo, Bool, RO,                                  \
      NoSection, "", "0", Eq, "1", Fixed)                                                          \
    X(isKickOutZeroIncome, isKickOutZeroIncome, Bool, RO,                                          \
      SysConfig, "KICKOUTZEROINCOME", "0", Eq, "1", Kept)                                          \
    X(IsCZTFMXMS, IsCZTFMXMS, Bool, RO, SysConfig, "IsCZTFMXMS", "1", Eq, "1", None)               \
    X(IsInputSFZCheckBitError, IsInputSFZCheckBitError, Bool, RO,                                  \
      NoSection, "", "0", Eq, "1", Fixed)                                                          \
    X(IsHintImpSFZCheckBitError, IsHintImpSFZCheckBitError, Bool, RO,                              \
      SysConfig, "IsHintImpSFZCheckBitError", "1", Eq, "1", Kept)                                  \
    X(ShowXnNsr, ShowXnNsr, Bool, RO, SysConfig, "ShowXnNsr", "1", Eq, "1", Kept)                  \
    X(HasDownLoadCZTFKJXX, DownLoadCZTFKJXX, Bool, RO,                                             \
      SysConfig, "HasDownLoadCZTFKJXX", "0", Eq, "1", Kept)                                        \
    X(isNeedPreMonthFeedBack, isNeedPreMonthFeedBack, Bool, RO,                                    \
      SysConfig, "isNeedPreMonthFeedBack", "0", Eq, "1", Kept)                                     \
    X(GZYFJZReadOnly, GZYFJZBKXZ, Bool, RO, SysConfig, "GZYFJZBKXZ", "0", Eq, "1", None)           \
    X(NeedSolidificationData, NeedSolidificationData, Bool, RO,                                    \
      SysConfig, "NeedSolidificationData", "0", Eq, "1", None)                                     \
    X(TransID_DYBAFSSGS, TransID_DYBAFSSGS, Str, RO,                                               \
      SysConfig, "TransID_DYBAFSSGS", "SWZJ.GSGL.SB.BCGQJLFSSGSFQBA", Plain, "", None)             \
    X(TransID_DYBASSGS, TransID_DYBASSGS, Str, RO,                                                 \
      SysConfig, "TransID_DYBASSGS", "SWZJ.GSGL.SB.BCSSGQJLGRSDSYQNS", Plain, "", None)            \
    X(TransID_DYBAJSCG, TransID_DYBAJSCG, Str, RO,                                                 \
      SysConfig, "TransID_DYBAJSCG", "SWZJ.GSGL.SB.BCJSCGTZRGDYBAXX", Plain, "", None)             \
    X(ChannelID_DYBA, ChannelID_DYBA, Str, RO, SysConfig, "ChannelID_DYBA", "", Calc, "", None)    \
    X(HideFQBA, HideFQBA, Bool, RO, NoSection, "", "0", Eq, "1", Fixed)                            \
    X(ShowSDYFChangeMessage, ShowSDYFChangeMessage, Bool, RO,                                      \
      SysConfig, "ShowSDYFChangeMessage", "0", Eq, "1", None)                                      \
    X(AutoFeedbackTime, AutoFeedbackTime, Int, RO,                                                 \
      SysConfig, "AutoFeedbackTime", "30", Tol, "30", None)                                        \
    X(ZCMS, ZCMS, Int, RO, SysConfig, "ZCMS", "0", Tol, "0", Kept)                                 \
    X(TransID_DYBANDBG, TransID_DYBANDBG, Str, RO,                                                 \
      SysConfig, "TransID_DYBANDBG", "SWZJ.GSGL.SB.BCNDBGGRSDSYQNS", Plain, "", None)              \
    X(CheckBSRY, CheckBSRY, Bool, RO, SysConfig, "CheckBSRY", "0", Eq, "1", None)                  \
    X(CheckWarningSBData, CheckWarningSBData, Bool, RO,                                            \
      SysConfig, "CheckWarningSBData", "0", Eq, "1", Kept)                                         \
    X(isRegCheckSBMM, IsRegCheckSBMM, Bool, RO, SysConfig, "IsRegCheckSBMM", "0", Eq, "1", None)   \
    X(HideKJBGBQuery, HideKJBGBQuery, Bool, RO, SysConfig, "HideKJBGBQuery", "0", Eq, "1", Hvk2)   \
    X(HideNsrPLXG, HideNsrPLXG, Bool, RO, SysConfig, "HideNsrPLXG", "0", Eq, "1", Hvk2)            \
    X(IsCompanyCountCtrl, IsCompanyCountCtrl, Bool, RO,                                            \
      SysConfig, "IsCompanyCountCtrl", "0", Eq, "1", None)                                         \
    X(MaxCompanyCount, MaxCompanyCount, Int, RO,                                                   \
      SysConfig, "MaxCompanyCount", "30", Plain, "", None)                                         \
    X(HideDYBA, HideDYBA, Bool, RO, NoSection, "", "0", Eq, "1", Fixed)                            \
    X(SFGLSKSSSWJG, SFGLSKSSSWJG, Bool, RO, SysConfig, "SFGLSKSSSWJG", "0", Eq, "1", None)         \
    X(ShowWSZM, ShowWSZM, Int, RO, SysConfig, "ShowWSZM", "0", Plain, "", None)                    \
    X(SelectNextSDYF, SelectNextSDYF, Int, RO, SysConfig, "SelectNextSDYF", "0", Plain, "", None)  \
    X(ShowGZSBTip, ShowGZSBTip, Bool, RO, SysConfig, "ShowGZSBTip", "0", Eq, "1", None)            \
    X(SBCheck15SFZ, SBCheck15SFZ, Bool, RO, SysConfig, "SBCheck15SFZ", "0", Eq, "2", Kept)         \
    X(SBCheck15SFZErrorMsg, SBCheck15SFZErrorMsg, Str, RO,                                         \
      SysConfig, "SBCheck15SFZErrorMsg", "", Plain, "", None)                                      \
    X(HZSB, HZSB, Bool, RO, SysConfig, "HZSB", "0", Eq, "1", None)                                 \
    X(SaveSBMM, SaveSBMM, Bool, RO, SysConfig, "SaveSBMM", "0", Eq, "1", None)                     \
    X(ShowSKJNMessageInfo, ShowSKJNMessageInfo, Bool, RO,                                          \
      SysConfig, "ShowSKJNMessageInfo", "0", Eq, "1", None)                                        \
    X(IsShowYST, IsShowYST, Bool, RO, SysConfig, "IsShowYST", "0", Eq, "1", None)                  \
    X(CanUseSCJYYHDDY, CanUseSCJYYHDDY, Bool, RO,                                                  \
      SysConfig, "CanUseSCJYYHDDY", "0", Eq, "1", None)                                            \
    X(HideSBExport, HideSBExport, Bool, RO, SysConfig, "HideSBExport", "1", Eq, "0", None)         \
    X(ShowSMZCMXZ, ShowSMZCMXZ, Bool, RO, SysConfig, "ShowSMZCMXZ", "0", Eq, "1", None)            \
    X(IsShowYHDDYSZ, IsShowYHDDYSZ, Bool, RO, SysConfig, "IsShowYHDDYSZ", "0", Eq, "1", None)      \
    X(NeedSMS, NeedSMS, Bool, RO, SysConfig, "NeedSMS", "0", Eq, "1", None)                        \
    X(NeedHarvkRegist, NeedHarvkRegist, Bool, RO,                                                  \
      SysConfig, "NeedHarvkRegist", "1", Eq, "1", None)                                            \
    X(SFZDYTSZF, SFZDYTSZF, Bool, RO, SysConfig, "SFZDYTSZF", "0", Eq, "1", Kept)                  \
    X(TSZF_NSRXM, TSZF_NSRXM, Str, RO, SysConfig, "TSZF_NSRXM", "", Plain, "", None)               \
    X(CheckTSZFBeforeSB, CheckTSZFBeforeSB, Bool, RO,                                              \
      SysConfig, "CheckTSZFBeforeSB", "0", Eq, "1", None)                                          \
    X(SFQYZDBF, SFQYZDBF, Bool, RO, SysConfig, "SFQYZDBF", "1", Eq, "1", None)                     \
    X(IsFXTSUse, IsFXTSUse, Bool, RO, SysConfig, "IsFXTSUse", "0", Eq, "1", None)                  \
    X(NeedCheckBSRYExist, NeedCheckBSRYExist, Bool, RO,                                            \
      SysConfig, "NeedCheckBSRYExist", "0", Eq, "1", None)                                         \
    X(NotShowSBMS, NotShowSBMS, Bool, RO, SysConfig, "NotShowSBMS", "0", Eq, "1", None)            \
    X(IsLogInByMorvel, IsLogInByMorvel, Bool, RO,                                                  \
      SysConfig, "IsLogInByMorvel", "0", Eq, "1", None)                                            \
    X(CanEditLWBCYSBSE, CanEditLWBCYSBSE, Bool, RO,                                                \
      SysConfig, "CanEditLWBCYSBSE", "0", Eq, "1", Kept)                                           \
    X(CZTFMXTXJZYF, CZTFMXTXJZYF, Int, RO, SysConfig, "CZTFMXTXJZYF", "0", Plain, "", None)        \
    X(ShowGRFWCZSD, ShowGRFWCZSD, Bool, RO, SysConfig, "ShowGRFWCZSD", "0", Eq, "1", None)         \
    X(NeedSSTX, IsNeedSSTX, Bool, RO, SysConfig, "IsNeedSSTX", "0", Eq, "1", None)                 \
    X(DUDIGuidFileName, DUDIGuidFileName, Str, RO,                                                 \
      SysConfig, "DUDIGuidFileName", "myGuide.xml", Plain, "", None)                               \
    X(ShowZBXSYJKBX, ShowZBXSYJKBX, Bool, RO, SysConfig, "ShowZBXSYJKBX", "0", Eq, "1", None)      \
    X(OnlyCheckGYLXDH, OnlyCheckGYLXDH, Bool, RO,                                                  \
      SysConfig, "OnlyCheckGYLXDH", "0", Eq, "1", Kept)                                            \
    X(CheckSBMM, CheckSBMM, Bool, RO, SysConfig, "CheckSBMM", "0", Eq, "1", None)                  \
    X(SBCheckSFZGZ, SBCheckSFZGZ, Bool, RO, SysConfig, "SBCheckSFZGZ", "0", Eq, "1", Kept)         \
    X(XWTSMsg, XWTSMsg, Str, RO, SysConfig, "XWTSMsg", "具体流程请咨询主管税务机关。", Plain, "", Kept)          \
    X(ShowSwitchSKJN, ShowSwitchSKJN, Bool, RO, SysConfig, "ShowSwitchSKJN", "0", Eq, "1", None)   \
    X(CheckSBDtyzm, CheckSBDtyzm, Bool, RO, SysConfig, "CheckSBDtyzm", "0", Eq, "1", None)         \
    X(SFQYSBMMSZ, SFQYSBMMSZ, Bool, RO, SysConfig, "SFQYSBMMSZ", "0", Eq, "1", None)               \
    X(ShowTarvoDR, ShowTarvoDR, Bool, RO, SysConfig, "ShowTarvoDR", "0", Eq, "1", None)            \
    X(ShowTaxClearList, ShowTaxClearList, Bool, RO,                                                \
      SysConfig, "ShowTaxClearList", "0", Eq, "1", None)                                           \
    X(ShowTarvoYJTJ, ShowTarvoYJTJ, Bool, RO, SysConfig, "ShowTarvoYJTJ", "0", Eq, "1", None)      \
    X(ShowTarvoTQ, ShowTarvoTQ, Bool, RO, SysConfig, "ShowTarvoTQ", "0", Eq, "1", None)            \
    X(NeedCheckTarvoFilled, NeedCheckTarvoFilled, Bool, RO,                                        \
      SysConfig, "NeedCheckTarvoFilled", "0", Eq, "1", None)                                       \
    X(NeedBFPSQ, NeedBFPSQ, Bool, RO, SysConfig, "NeedBFPSQ", "0", Eq, "1", None)                  \
    X(ShowXydjYpbz, ShowXydjYpbz, Bool, RO, SysConfig, "ShowXydjYpbz", "0", Eq, "1", None)         \
    X(IsCqwjr, IsCqwjr, Bool, RO, NoSection, "", "0", Eq, "1", Fixed)                              \
    X(StartCertificate, StartCertificate, Bool, RO,                                                \
      SysConfig, "StartCertificate", "0", Eq, "1", Kept)                                           \
    X(MustDeclareNSRJCXX, MustDeclareNSRJCXX, Bool, RO,                                            \
      SysConfig, "MustDeclareNSRJCXX", "1", Eq, "1", None)                                         \
    X(NoPhoneHint, NoPhoneHint, Bool, RO, SysConfig, "NoPhoneHint", "0", Eq, "1", None)            \
    X(SfrzFbcxCount, SfrzFbcxCount, Int, RO, NoSection, "", "20000", Plain, "", Fixed)             \
    X(IfAutoGetFeedback, IfAutoGetFeedback, Bool, RO,                                              \
      SysConfig, "IfAutoGetFeedback", "1", Eq, "1", None)                                          \
    X(AutoGetFeedbackWaittingTime, AutoGetFeedbackWaittingTime, Int, RO,                           \
      SysConfig, "AutoGetFeedbackWaittingTime", "", Tol, "30", None)                               \
    X(IdentifyURL, IdentifyURL, Str, RO, SysConfig, "IdentifyURL", "", Plain, "", Kept)            \
    X(CanSyylbxUse, CanSyylbxUse, Bool, RO, NoSection, "", "", Calc, "", None)                     \
    X(SSLMethod, SSLMethod, SSL, RO, SysConfig, "sSSLVersion", "2", Plain, "", None)               \
    X(IsDJXHGX, IsDJXHGX, Bool, RO, SysConfig, "IsDJXHGX", "0", Eq, "1", None)
// clang-format on
