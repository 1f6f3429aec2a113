/*
 * Checks how TSysConfig turns the texts of the client's encrypted SysConfig.dat into typed
 * settings, and back. The tables list each published property with its storage place, default, a
 * stored text and the expected answer, and AllKeyCases joins them for the tests that go through
 * the whole set. Store writes through the client's descriptor, so a setting that is read on each
 * call shows the change at once, while a kept one waits for Init. Changing the file behind the
 * descriptor needs ShipSysConfigDat followed by Restart, because the descriptor remembers what it
 * has read. The remaining tests cover the settings that depend on the date, the edition, the
 * company or the region.
 */
#include "framework/config/f_SysConfigImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GlobalVarsEnv.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_VarConstIntf.h"
#include "framework/f_FileText.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "svclib/BaseFuncs.h"

namespace framework {
namespace {

// One setting: its published property, where it is stored, the property's text on a fresh
// installation, and the text it answers once `Stored` is in the file.
struct TKeyCase {
    // The published name often differs from the place of storage: NSGLZDYSXSL is found under the
    // key ZDYSXSL in the section NSGL.
    std::string Prop;
    std::string Section;
    std::string Key;
    // The property's text, not the raw default of the file: a missing HideSBExport reads as "0",
    // although a stored "0" reads as "1".
    std::string Default;
    std::string Stored;
    // Differs from Stored where the text is interpreted: a stored "3" for SSLMethod answers
    // "smTLSv1".
    std::string Expected;
};

// Lets a failed check be streamed with the case itself and name the property concerned.
std::ostream& operator<<(std::ostream& os, const TKeyCase& c) { return os << c.Prop; }

// Switches stored as "1"/"0" (property and key).
struct TSwitch {
    const char* Prop;
    // The key in the section SysConfig, which may differ from the property: ShowGZSB is stored as
    // CanUseGZSB.
    const char* Key;
};

// AllKeyCases expects "1" for these while the key is missing and stores "0", so each case has to
// flip its switch.
const TSwitch OnByDefault[] = {
    {"ShowBalloon", "ShowBalloon"},
    {"IsDLBUse", "IsDLBUse"},
    {"ShowTDHY", "ShowTDHYReport"},
    {"ShowXSG", "ShowXSGReport"},
    {"ShowGZSB", "CanUseGZSB"},
    {"ShowCZTFYJSE", "ShowCZTFYJSE"},
    {"ShowJMSXPLXG", "SHOWJMSXPLXG"},
    {"CheckLXDH", "CheckLXDH"},
    {"IsCZTFMXMS", "IsCZTFMXMS"},
    {"IsHintImpSFZCheckBitError", "IsHintImpSFZCheckBitError"},
    {"ShowXnNsr", "ShowXnNsr"},
    {"NeedHarvkRegist", "NeedHarvkRegist"},
    {"SFQYZDBF", "SFQYZDBF"},
    {"MustDeclareNSRJCXX", "MustDeclareNSRJCXX"},
    {"IfAutoGetFeedback", "IfAutoGetFeedback"},
};

// The mirror image: "0" while the key is missing, and "1" is stored. A switch placed in the wrong
// table fails at its default.
const TSwitch OffByDefault[] = {
    {"MDclrUseExPKI", "MDclrUseExPKI"},
    {"NetWorkOnlyUseExPKI", "NetWorkOnlyUseExPKI"},
    {"ConnectedBIMS", "ConnectBIMS"},
    {"ShowPrintWszm", "PrintWszm"},
    {"NCXYSJB", "NCXYSJB"},
    {"ShowZFSB", "ShowZFSB"},
    {"SelfInitFunc", "SelfInitFunc"},
    {"Show1YMZ", "Show1YMZ"},
    {"ShowUpgrade", "ShowUpgrade"},
    {"NeedCheckCA", "NeedCheckCA"},
    {"NeedDZBSZH", "NeedDZBSZH"},
    {"NeedIdentityVerify", "NeedIdentityVerify"},
    {"ShowDeclareHint", "ShowDeclareHint"},
    {"SimpleDeclareMode", "SimpleDeclareMode"},
    {"ShowNsrClearGuide", "ShowNsrClearGuide"},
    {"ShowExtaMenu", "ShowETaxMenu"},
    {"ShowBCSBDownload", "ShowBCSBDownload"},
    {"ShowGZSBHint", "ShowGZSBHint"},
    {"CanDeclareCurrentSDYF", "CanDeclareCurrentSDYF"},
    {"MRQYDLMM", "MRQYDLMM"},
    {"SBJCLXDH", "SBJCLXDH"},
    {"GZYFReadOnly", "GZYFBKXZ"},
    {"GZYFUseKJYF", "GZYFUseKJYF"},
    {"ShowQTTXF", "ShowQTTXF"},
    {"ShowWJRSKFDFS", "SHOWWJRSKFDFS"},
    {"ShowJSWJRYNDSB", "JSWJRYNDSB"},
    {"isKickOutZeroIncome", "KICKOUTZEROINCOME"},
    {"HasDownLoadCZTFKJXX", "HasDownLoadCZTFKJXX"},
    {"isNeedPreMonthFeedBack", "isNeedPreMonthFeedBack"},
    {"GZYFJZReadOnly", "GZYFJZBKXZ"},
    {"NeedSolidificationData", "NeedSolidificationData"},
    {"ShowSDYFChangeMessage", "ShowSDYFChangeMessage"},
    {"CheckBSRY", "CheckBSRY"},
    {"CheckWarningSBData", "CheckWarningSBData"},
    {"isRegCheckSBMM", "IsRegCheckSBMM"},
    {"IsCompanyCountCtrl", "IsCompanyCountCtrl"},
    {"SFGLSKSSSWJG", "SFGLSKSSSWJG"},
    {"ShowGZSBTip", "ShowGZSBTip"},
    {"HZSB", "HZSB"},
    {"SaveSBMM", "SaveSBMM"},
    {"ShowSKJNMessageInfo", "ShowSKJNMessageInfo"},
    {"IsShowYST", "IsShowYST"},
    {"CanUseSCJYYHDDY", "CanUseSCJYYHDDY"},
    {"ShowSMZCMXZ", "ShowSMZCMXZ"},
    {"IsShowYHDDYSZ", "IsShowYHDDYSZ"},
    {"NeedSMS", "NeedSMS"},
    {"SFZDYTSZF", "SFZDYTSZF"},
    {"CheckTSZFBeforeSB", "CheckTSZFBeforeSB"},
    {"IsFXTSUse", "IsFXTSUse"},
    {"NeedCheckBSRYExist", "NeedCheckBSRYExist"},
    {"NotShowSBMS", "NotShowSBMS"},
    {"IsLogInByMorvel", "IsLogInByMorvel"},
    {"CanEditLWBCYSBSE", "CanEditLWBCYSBSE"},
    {"ShowGRFWCZSD", "ShowGRFWCZSD"},
    {"NeedSSTX", "IsNeedSSTX"},
    {"ShowZBXSYJKBX", "ShowZBXSYJKBX"},
    {"OnlyCheckGYLXDH", "OnlyCheckGYLXDH"},
    {"CheckSBMM", "CheckSBMM"},
    {"SBCheckSFZGZ", "SBCheckSFZGZ"},
    {"ShowSwitchSKJN", "ShowSwitchSKJN"},
    {"CheckSBDtyzm", "CheckSBDtyzm"},
    {"SFQYSBMMSZ", "SFQYSBMMSZ"},
    {"ShowTarvoDR", "ShowTarvoDR"},
    {"ShowTaxClearList", "ShowTaxClearList"},
    {"ShowTarvoYJTJ", "ShowTarvoYJTJ"},
    {"ShowTarvoTQ", "ShowTarvoTQ"},
    {"NeedCheckTarvoFilled", "NeedCheckTarvoFilled"},
    {"NeedBFPSQ", "NeedBFPSQ"},
    {"ShowXydjYpbz", "ShowXydjYpbz"},
    {"StartCertificate", "StartCertificate"},
    {"NoPhoneHint", "NoPhoneHint"},
    {"IsDJXHGX", "IsDJXHGX"},
};

// Texts whose stored value passes unchanged, with their defaults.
const TKeyCase Texts[] = {
    {"AuthorizePhone", "SysConfig", "AuthorizePhone", "12366或12345", "", ""},
    {"ChannelID", "SysConfig", "ChannelID", "GDDS.ZJNB.GSQD", "", ""},
    {"TranID", "SysConfig", "TranID", "SWZJ.GSGL.SB.CLWWXTSBXX", "", ""},
    {"ChannelID_DL", "SysConfig", "ChannelID_DL", "GDDS.ZJNB.GSQD", "", ""},
    {"TranID_DL", "SysConfig", "TranID_DL", "SWZJ.GSGL.SB.JSWWXTDLSBXX", "", ""},
    {"ChannelID_ZF", "SysConfig", "ChannelID_ZF", "GDDS.NFWB.DZBST", "", ""},
    {"TranID_ZF", "SysConfig", "TranID_ZF", "SWZJ.GSGL.SH.SB.JSWWXTSBZF", "", ""},
    {"ChannelID_FQBA", "SysConfig", "ChannelID_FQBA", "XMDS.ZJNB.GSDKDJKHD", "", ""},
    {"TranID_FQBA", "SysConfig", "TranID_FQBA", "SWZJ.GSGL.SB.BCFQJNBAGPQQRGGPXX", "", ""},
    {"TransID_FQBAGQJL", "SysConfig", "TranID_FQBAGQJL", "SWZJ.GSGL.SB.BCGQJLGRSDSFQBA", "", ""},
    {"TransID_FQBAZZGB", "SysConfig", "TranID_FQBAZZGB", "SWZJ.GSGL.SB.BCZZGBGRSDSFQBA", "", ""},
    {"TransID_DYBAFSSGS", "SysConfig", "TransID_DYBAFSSGS", "SWZJ.GSGL.SB.BCGQJLFSSGSFQBA", "", ""},
    {"TransID_DYBASSGS", "SysConfig", "TransID_DYBASSGS", "SWZJ.GSGL.SB.BCSSGQJLGRSDSYQNS", "", ""},
    {"TransID_DYBAJSCG", "SysConfig", "TransID_DYBAJSCG", "SWZJ.GSGL.SB.BCJSCGTZRGDYBAXX", "", ""},
    {"TransID_DYBANDBG", "SysConfig", "TransID_DYBANDBG", "SWZJ.GSGL.SB.BCNDBGGRSDSYQNS", "", ""},
    {"ChannelID_DYBA", "SysConfig", "ChannelID_DYBA", "GDDS.ZJNB.GSQD", "", ""},
    {"MinCanAmendKJYF", "SysConfig", "MinCanAmendKJYF", "000000", "", ""},
    {"CJLSGLJMSXDM", "SysConfig", "CJLSGLJMSXDM", "", "", ""},
    {"CJLSGLJMXZDM", "SysConfig", "CJLSGLJMXZDM", "", "", ""},
    {"RevenueFilePath", "SysConfig", "RevenueFilePath", "", "", ""},
    {"FakeCANumber", "SysConfig", "FakeCANumber", "999999999", "", ""},
    {"SBCheck15SFZErrorMsg", "SysConfig", "SBCheck15SFZErrorMsg", "", "", ""},
    {"TSZF_NSRXM", "SysConfig", "TSZF_NSRXM", "", "", ""},
    {"DUDIGuidFileName", "SysConfig", "DUDIGuidFileName", "myGuide.xml", "", ""},
    {"XWTSMsg", "SysConfig", "XWTSMsg", "具体流程请咨询主管税务机关。", "", ""},
    {"IdentifyURL", "SysConfig", "IdentifyURL", "", "", ""},
};

// Everything else: numbers, amounts, the other switches, computed and fixed values. A fixed
// value is given a stored key of its own name to show that it reads nothing.
const TKeyCase Others[] = {
    {"PageSize", "SysConfig", "PageSize", "1000", "25", "25"},
    {"BlockSize", "SysConfig", "MaxPrompt", "2000", "500", "500"},
    {"MaxPrompt", "SysConfig", "MaxPrompt", "10000", "500", "500"},
    {"FkIntervalWszm", "SysConfig", "FkIntervalWszm", "30", "31", "31"},
    {"FkInterval", "SysConfig", "FkInterval", "0", "5", "5"},
    {"FkIntervalDtmm", "SysConfig", "FkIntervalDtmm", "180", "181", "181"},
    {"MainListShowCount", "SysConfig", "MainListShowCount", "9", "12", "12"},
    {"BLYearCount", "SysConfig", "BLYearCount", "10", "3", "3"},
    {"PayType", "PayTaxes", "PayType", "0", "2", "2"},
    {"NSGLZDYSXSL", "NSGL", "ZDYSXSL", "10", "20", "20"},
    {"SBMS", "SysConfig", "SBMS", "0", "1", "1"},
    {"SFYXYQKK", "PayTaxes", "SFYXYQKK", "0", "1", "1"},
    {"RYDJYCLZRY", "SysConfig", "RYDJYCLZRY", "1", "0", "0"},
    {"GRSRTJ", "SysConfig", "GRSRTJ", "1", "0", "0"},
    {"FXMFSLTJ", "SysConfig", "FXMFSLTJ", "1", "0", "0"},
    {"TXMSSZ", "SysConfig", "TXMSSZ", "1", "0", "0"},
    {"SFHDZS", "SysConfig", "SFHDZS", "0", "1", "1"},
    {"ShowSBTS", "SysConfig", "ShowSBTS", "0", "1", "1"},
    {"DQYSDYFTip", "SysConfig", "DQYSDYFTip", "1", "0", "0"},
    {"QnycxjjFSSlType", "SysConfig", "QnycxjjFSSlType", "0", "x", "0"},
    {"AutoFeedbackTime", "SysConfig", "AutoFeedbackTime", "30", "x", "30"},
    {"ZCMS", "SysConfig", "ZCMS", "0", "2", "2"},
    {"MaxCompanyCount", "SysConfig", "MaxCompanyCount", "30", "50", "50"},
    {"ShowWSZM", "SysConfig", "ShowWSZM", "0", "1", "1"},
    {"SelectNextSDYF", "SysConfig", "SelectNextSDYF", "0", "1", "1"},
    {"CZTFMXTXJZYF", "SysConfig", "CZTFMXTXJZYF", "0", "1", "1"},
    {"AutoGetFeedbackWaittingTime", "SysConfig", "AutoGetFeedbackWaittingTime", "30", "45", "45"},
    {"SSLMethod", "SysConfig", "sSSLVersion", "smSSLv3", "3", "smTLSv1"},
    {"ZFGJJSXCS", "SysConfig", "ZFGJJSXCS", "0.12", "0.15", "0.15"},
    {"CJLSGLJMSE", "SysConfig", "CJLSGLJMSE", "0.00", "12.5", "12.50"},
    {"CheckKjywrRevenueFile", "SysConfig", "CheckKjywrRevenueFile", "1", "false", "0"},
    {"CheckZFGJJSX", "SysConfig", "CheckZFGJJSX", "1", "no", "0"},
    {"CheckNJSX", "SysConfig", "CheckNJSX", "1", "1", "0"},
    {"CXGJJYXKC", "SysConfig", "CXGJJYXKC", "0", "true", "1"},
    {"CXNJYXKC", "SysConfig", "CXNJYXKC", "0", "True", "1"},
    {"UseCA", "SysConfig", "UseCA", "1", "0", "0"},
    {"HideSBExport", "SysConfig", "HideSBExport", "0", "0", "1"},
    {"SBCheck15SFZ", "SysConfig", "SBCheck15SFZ", "0", "2", "1"},
    {"HideKJBGBQuery", "SysConfig", "HideKJBGBQuery", "0", "1", "1"},
    {"HideNsrPLXG", "SysConfig", "HideNsrPLXG", "0", "1", "1"},
    {"XTZXKYNY", "SysConfig", "XTZXKYYF", "", "202001", "202001"},
    {"HintAfterWLSBSuccess", "SysConfig", "HintAfterWLSBSuccess", "", "提示", "提示"},
    {"CanSyylbxUse", "SysConfig", "CanSyylbxUse", "0", "1", "0"},
    // Read once already on the fresh installation: the company has seen it.
    {"JZSBFirstHint", "SysConfig", "JZSBHint", "", "提示", ""},
    {"NeedSetJMSE", "SysConfig", "NeedSetJMSE", "0", "1", "0"},
    {"ShowCompMgr", "SysConfig", "ShowCompMgr", "1", "0", "1"},
    {"HideSYJKBX", "SysConfig", "HideSYJKBX", "0", "1", "0"},
    {"CanSaveSFZ15", "SysConfig", "CanSaveSFZ15", "0", "1", "0"},
    {"SaveSFZ15Msg", "SysConfig", "SaveSFZ15Msg", "", "x", ""},
    {"SupportForeignExtraInfo", "SysConfig", "SupportForeignExtraInfo", "0", "1", "0"},
    {"IsInputSFZCheckBitError", "SysConfig", "IsInputSFZCheckBitError", "0", "1", "0"},
    {"HideFQBA", "SysConfig", "HideFQBA", "0", "1", "0"},
    {"HideDYBA", "SysConfig", "HideDYBA", "0", "1", "0"},
    {"IsCqwjr", "SysConfig", "IsCqwjr", "0", "1", "0"},
    {"SfrzFbcxCount", "SysConfig", "SfrzFbcxCount", "20000", "5", "20000"},
};

// Brings the four tables into one form, so that a new setting needs a single row to be covered by
// the tests that loop over all the cases.
std::vector<TKeyCase> AllKeyCases() {
    std::vector<TKeyCase> cases;
    for (const TSwitch& s : OnByDefault)
        cases.push_back({s.Prop, "SysConfig", s.Key, "1", "0", "0"});
    for (const TSwitch& s : OffByDefault)
        cases.push_back({s.Prop, "SysConfig", s.Key, "0", "1", "1"});
    // Taken by value, because the table is constant and the two fields are filled in here.
    for (TKeyCase c : Texts) {
        // The quotes and the bar would reveal a reader that strips quotes or splits the text. The
        // property's name at the end makes each value different, so two mixed-up keys cannot pass
        // unnoticed.
        c.Stored = c.Expected = "值'\"|" + c.Prop;
        cases.push_back(c);
    }
    cases.insert(cases.end(), std::begin(Others), std::end(Others));
    return cases;
}

class SysConfigTest : public ::testing::Test {
protected:
    // Asks the root each time instead of holding a reference, so that after Restart the helpers
    // reach the new object.
    rtl::Ref<ISysConfig> Config() { return FEnv.Root()->GetSysConfig(); }
    // The same object seen through its property interface, for access by name.
    rtl::Ref<IBusinessObject> Props() { return rtl::Query<IBusinessObject>(Config()); }
    // Reaches members outside the interface, such as SetClock. The reference outlives the
    // temporary Ref because the root keeps the object; a cast to the wrong type would throw
    // std::bad_cast.
    TSysConfig& Impl() { return dynamic_cast<TSysConfig&>(*Props()->GetObject()); }
    // TSysConfig takes its settings from the SysConfig.dat of this descriptor, so writing here
    // changes what it reads.
    rtl::Ref<ISubAppInfo> Client() { return FEnv.Root()->GetDUDIAppInfo(); }
    void Store(const std::string& section, const std::string& key, const std::string& value) {
        // A failure ends this helper but not the calling test; the key is streamed because many
        // tests store several values.
        ASSERT_TRUE(Client()->WriteSysConfigDat(section, key, value)) << key;
    }
    void Store(const std::string& key, const std::string& value) { Store("SysConfig", key, value); }

    // Replaces "SysConfig.dat" as an installer would, encrypted, in one piece.
    void ShipSysConfigDat(const std::string& plain) {
        // Goes past the descriptor, which may still remember the old content, so Restart has to
        // follow before the new values can be seen.
        std::string cipher;
        ASSERT_TRUE(GetBaseFuncs()->EncryptBytes(plain, FEnv.Root()->GetConfigFileKey(), cipher));
        SaveStringToFile(cipher, Client()->GetPath() + "SysConfig.dat");
    }

    // A new process on the same installation: the root, its descriptor with its memory of
    // "SysConfig.dat" and the configuration objects are made anew.
    void Restart() {
        // Dropping comes first, since services registered before it would be dropped too. The
        // common functions and the platform are then registered again, because the new root and
        // its objects need them.
        FEnv.Factory().DropServices();
        FEnv.Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        FEnv.Platform().RegisterWith(FEnv.Factory());
    }

    // Today for the values that depend on the date.
    void SetToday(int year, int month, int day) {
        // The date is captured by value, so the clock stays valid after this call. It is set on
        // the current object, so a Restart would require setting it again.
        Impl().SetClock([=] { return rtl::EncodeDate(year, month, day); });
    }

    testenv::TGlobalVarsEnv FEnv;
};

// Equal counts together with known names tie the tables to the class: publishing a property
// without adding a row fails here.
TEST_F(SysConfigTest, EveryPropertyHasOneCase) {
    const std::vector<TKeyCase> cases = AllKeyCases();
    EXPECT_EQ(static_cast<int32_t>(cases.size()), Props()->PropCount());
    for (const TKeyCase& c : cases) EXPECT_TRUE(Props()->HasProp(c.Prop)) << c.Prop;
}

// A fresh installation answers every default; the stored values are read after a restart.
TEST_F(SysConfigTest, EveryKeyAnswersItsDefaultThenItsStoredValue) {
    const std::vector<TKeyCase> cases = AllKeyCases();
    // This first pass also makes the descriptor read its file and some settings keep their values,
    // which is why the second half needs a restart.
    for (const TKeyCase& c : cases) EXPECT_EQ(Props()->GetPropTextByName(c.Prop), c.Default) << c;
    // SDXMEnable is not a published property, so it has no row and is checked through its method,
    // here and after the restart.
    EXPECT_TRUE(Config()->SDXMEnable());

    rtl::TIniFile ini = rtl::TIniFile::FromText("");
    // BlockSize and MaxPrompt write to the same key; this works because both rows store 500. Rows
    // for fixed values store a key as well, which must turn out to have no effect.
    for (const TKeyCase& c : cases) ini.WriteString(c.Section, c.Key, c.Stored);
    // The key works against the method's name: a stored "1" switches SDXMEnable off, and a missing
    // key leaves it on.
    ini.WriteString("SysConfig", "ASDXM", "1");
    ShipSysConfigDat(ini.ToText());
    Restart();
    // Some rows show a text that is not taken over. "x" for AutoFeedbackTime falls back to 30, and
    // "1" for CheckNJSX reads as off because that switch wants the word "true".
    for (const TKeyCase& c : cases) EXPECT_EQ(Props()->GetPropTextByName(c.Prop), c.Expected) << c;
    EXPECT_FALSE(Config()->SDXMEnable());
}

// Value is the text given to the property, and Stored the text then expected in the file under
// Section and Key.
struct TSetterCase {
    const char* Prop;
    const char* Value;
    const char* Section;
    const char* Key;
    const char* Stored;
};

// Every settable property, written by name: the file holds the stored form and a new process
// reads the value back.
TEST_F(SysConfigTest, WrittenValuesAreReadBackAfterARestart) {
    // The telephone text carries both kinds of quotes and a bar to show that they survive
    // encryption, the INI format and the restart.
    const TSetterCase cases[] = {
        {"PageSize", "25", "SysConfig", "PageSize", "25"},
        {"MaxPrompt", "500", "SysConfig", "MaxPrompt", "500"},
        {"ZFGJJSXCS", "0.15", "SysConfig", "ZFGJJSXCS", "0.15"},
        {"ShowBalloon", "0", "SysConfig", "ShowBalloon", "0"},
        {"AuthorizePhone", "0571-1'2\"3|4", "SysConfig", "AuthorizePhone", "0571-1'2\"3|4"},
        {"MDclrUseExPKI", "1", "SysConfig", "MDclrUseExPKI", "1"},
        {"NetWorkOnlyUseExPKI", "1", "SysConfig", "NetWorkOnlyUseExPKI", "1"},
        {"ConnectedBIMS", "1", "SysConfig", "ConnectBIMS", "1"},
        {"FkIntervalWszm", "31", "SysConfig", "FkIntervalWszm", "31"},
        {"FkInterval", "5", "SysConfig", "FkInterval", "5"},
        {"MainListShowCount", "12", "SysConfig", "MainListShowCount", "12"},
        {"BLYearCount", "3", "SysConfig", "BLYearCount", "3"},
        {"FkIntervalDtmm", "181", "SysConfig", "FkIntervalDtmm", "181"},
        {"PayType", "2", "PayTaxes", "PayType", "2"},
        {"ShowPrintWszm", "1", "SysConfig", "PrintWszm", "1"},
        {"IsDLBUse", "0", "SysConfig", "IsDLBUse", "0"},
        {"NSGLZDYSXSL", "20", "NSGL", "ZDYSXSL", "20"},
        {"NCXYSJB", "1", "SysConfig", "NCXYSJB", "1"},
        {"SBMS", "1", "SysConfig", "SBMS", "1"},
        {"SFYXYQKK", "1", "PayTaxes", "SFYXYQKK", "1"},
        {"MinCanAmendKJYF", "202001", "SysConfig", "MinCanAmendKJYF", "202001"},
        {"FXMFSLTJ", "0", "SysConfig", "FXMFSLTJ", "0"},
        {"GRSRTJ", "0", "SysConfig", "GRSRTJ", "0"},
        {"TXMSSZ", "0", "SysConfig", "TXMSSZ", "0"},
        {"RYDJYCLZRY", "0", "SysConfig", "RYDJYCLZRY", "0"},
        {"ShowTDHY", "0", "SysConfig", "ShowTDHYReport", "0"},
        {"ShowXSG", "0", "SysConfig", "ShowXSGReport", "0"},
        {"ShowZFSB", "1", "SysConfig", "ShowZFSB", "1"},
        {"ShowGZSB", "0", "SysConfig", "CanUseGZSB", "0"},
        {"SelfInitFunc", "1", "SysConfig", "SelfInitFunc", "1"},
        {"SFHDZS", "1", "SysConfig", "SFHDZS", "1"},
        {"ShowSBTS", "1", "SysConfig", "ShowSBTS", "1"},
        {"DQYSDYFTip", "0", "SysConfig", "DQYSDYFTip", "0"},
        {"ShowCZTFYJSE", "0", "SysConfig", "ShowCZTFYJSE", "0"},
    };
    // All the writes happen before the single restart, so a setter that disturbed another's key
    // would show up below.
    for (const TSetterCase& c : cases) Props()->SetPropTextByName(c.Prop, c.Value);
    // Kept out of the table because it shares its key with MaxPrompt. Writing the same 500 lets
    // both checks hold, whichever write comes last.
    Props()->SetPropTextByName("BlockSize", "500");
    // Read-only properties ignore a write by name.
    Props()->SetPropTextByName("ChannelID", "X");
    // Without this, the answers could come from memory and would not prove that anything was
    // saved.
    Restart();
    for (const TSetterCase& c : cases) {
        EXPECT_EQ(Props()->GetPropTextByName(c.Prop), c.Value) << c.Prop;
        // "absent" is returned if the key was never written, which tells a missing key from a
        // default that merely looks right.
        EXPECT_EQ(Client()->ReadSysConfigDat(c.Section, c.Key, "absent"), c.Stored) << c.Prop;
    }
    EXPECT_EQ(Config()->GetBlockSize(), 500);
    // The attempted "X" has left no trace: the default still answers.
    EXPECT_EQ(Config()->GetChannelID(), "GDDS.ZJNB.GSQD");
}

// While the key is missing, each getter has its own default, 2000 and 10000. Once it exists they
// cannot differ, so setting one moves the other.
TEST_F(SysConfigTest, BlockSizeAndMaxPromptShareTheirKey) {
    auto config = Config();
    EXPECT_EQ(config->GetBlockSize(), 2000);
    EXPECT_EQ(config->GetMaxPrompt(), 10000);
    config->SetMaxPrompt(500);
    EXPECT_EQ(config->GetBlockSize(), 500);
    config->SetBlockSize(700);
    EXPECT_EQ(config->GetMaxPrompt(), 700);
}

// Two ways of reading numbers exist side by side. Callers of the first three getters must be ready
// for EConvertError, while the last two never let a bad text through.
TEST_F(SysConfigTest, PlainNumbersRaiseOnGarbageTolerantOnesFallBack) {
    auto config = Config();
    Store("PageSize", "abc");
    Store("sSSLVersion", "x");
    Store("ZFGJJSXCS", "abc");
    Store("AutoGetFeedbackWaittingTime", "abc");
    Store("CJLSGLJMSE", "abc");
    EXPECT_THROW(config->GetPageSize(), rtl::EConvertError);
    EXPECT_THROW(config->GetSSLMethod(), rtl::EConvertError);
    EXPECT_THROW(config->GetZFGJJSXCS(), rtl::EConvertError);
    // Falls back to the same 30 that a missing key gives.
    EXPECT_EQ(config->GetAutoGetFeedbackWaittingTime(), 30);
    // A default-constructed Currency is zero, which matches the "0.00" of a fresh installation.
    EXPECT_EQ(config->GetCJLSGLJMSE(), rtl::Currency());
}

// A number is checked against the range of the enumeration, 0 to 3. Outside it the default smSSLv3
// answers, whereas a text that is no number raises, as the test above shows.
TEST_F(SysConfigTest, SSLMethodOutsideItsValuesIsTheDefault) {
    for (const char* stored : {"-1", "4", "99"}) {
        Store("sSSLVersion", stored);
        EXPECT_EQ(Config()->GetSSLMethod(), smSSLv3) << stored;
    }
    // The lowest valid value, to show that the range check does not cut off zero.
    Store("sSSLVersion", "0");
    EXPECT_EQ(Config()->GetSSLMethod(), smSSLv2);
}

TEST_F(SysConfigTest, SwitchReadings) {
    struct TCase {
        const char* Key;
        const char* Stored;
        // Holds a pointer to a member function of the interface; std::function calls it on the
        // object passed in.
        std::function<bool(ISysConfig&)> Get;
        bool Expected;
    };
    // Three ways of reading appear here: the word "true" in either case, the exact text "1", and
    // the inverted switches, for which "1" and an empty text both mean off. An empty stored text
    // is not the same as a missing key: ShowBalloon is on when its key is missing but off when it
    // is empty.
    const TCase cases[] = {
        {"UseCA", "tRuE", &ISysConfig::GetUseCA, true},
        {"UseCA", "yes", &ISysConfig::GetUseCA, false},
        {"UseCA", "", &ISysConfig::GetUseCA, false},
        {"CheckNJSX", "true", &ISysConfig::GetCheckNJSX, true},
        {"ShowBalloon", "2", &ISysConfig::GetShowBalloon, false},
        {"ShowBalloon", "", &ISysConfig::GetShowBalloon, false},
        {"HideSBExport", "1", &ISysConfig::GetHideSBExport, false},
        {"HideSBExport", "", &ISysConfig::GetHideSBExport, false},
        {"SBCheck15SFZ", "1", &ISysConfig::GetSBCheck15SFZ, false},
        {"HideKJBGBQuery", "2", &ISysConfig::GetHideKJBGBQuery, false},
        {"ASDXM", "", &ISysConfig::SDXMEnable, false},
    };
    for (const TCase& c : cases) {
        Store(c.Key, c.Stored);
        // Some settings keep their first reading, and several rows use the same key, so a value
        // kept from an earlier row could otherwise answer for this one.
        ASSERT_EQ(Config()->Init(), 0);
        EXPECT_EQ(c.Get(*Config()), c.Expected) << c.Key << "=" << c.Stored;
    }
}

// Each stored value is the opposite of what the edition dictates, so a getter that still read the
// file would be caught.
TEST_F(SysConfigTest, TheHvk2EditionFixesItsFiveValues) {
    Store("FXMFSLTJ", "0");
    Store("GRSRTJ", "0");
    Store("RYDJYCLZRY", "5");
    Store("HideKJBGBQuery", "1");
    Store("HideNsrPLXG", "1");
    Store("TXMSSZ", "0");
    // Set before the first getter runs, then changed below without an Init in between: the edition
    // is looked up on each call.
    FEnv.Platform().EditionCode = "Hvk2";
    auto config = Config();
    EXPECT_EQ(config->GetFXMFSLTJ(), 1);
    EXPECT_EQ(config->GetGRSRTJ(), 1);
    EXPECT_EQ(config->GetRYDJYCLZRY(), 1);
    EXPECT_FALSE(config->GetHideKJBGBQuery());
    EXPECT_FALSE(config->GetHideNsrPLXG());
    EXPECT_EQ(config->GetTXMSSZ(), 0);  // not one of them

    // The lower-case code does not match, so the stored values come through again, among them the
    // 5 that the edition had replaced by 1.
    FEnv.Platform().EditionCode = "hvk2";  // compared exactly
    EXPECT_EQ(config->GetFXMFSLTJ(), 0);
    EXPECT_EQ(config->GetRYDJYCLZRY(), 5);
    EXPECT_TRUE(config->GetHideNsrPLXG());
}

// Some settings are read once and then kept; Init is what makes the object forget them.
TEST_F(SysConfigTest, KeptValuesStayUntilInit) {
    auto config = Config();
    // These three reads matter beyond their checks, because they make the object keep the values
    // that the stores below try to change.
    EXPECT_EQ(config->GetXWTSMsg(), "具体流程请咨询主管税务机关。");
    EXPECT_EQ(config->GetZCMS(), 0);
    EXPECT_FALSE(config->GetShowQTTXF());
    Store("XWTSMsg", "新");
    Store("ZCMS", "3");
    Store("ShowQTTXF", "1");
    Store("PageSize", "7");
    EXPECT_EQ(config->GetXWTSMsg(), "具体流程请咨询主管税务机关。");
    EXPECT_EQ(config->GetZCMS(), 0);
    EXPECT_FALSE(config->GetShowQTTXF());
    EXPECT_EQ(config->GetPageSize(), 7);  // not kept
    // Init forgets the kept values without making a new object, so the reference held here stays
    // usable and sees the file again.
    EXPECT_EQ(config->Init(), 0);
    EXPECT_EQ(config->GetXWTSMsg(), "新");
    EXPECT_EQ(config->GetZCMS(), 3);
    EXPECT_TRUE(config->GetShowQTTXF());
}

TEST_F(SysConfigTest, SetCheckZFGJJSXWritesTrueOrFalseAndForgetsTheKeptValue) {
    auto config = Config();
    // This first read keeps the default, so the check after the setter proves that the setter
    // discards the kept value; no Init is called in between.
    EXPECT_TRUE(config->GetCheckZFGJJSX());
    config->SetCheckZFGJJSX(false);
    // Written as a word, unlike the switches stored as "1" and "0"; the getter looks for "true"
    // without regard to case.
    EXPECT_EQ(Client()->ReadSysConfigDat("SysConfig", "CheckZFGJJSX", ""), "False");
    EXPECT_FALSE(config->GetCheckZFGJJSX());
    config->SetCheckZFGJJSX(true);
    EXPECT_EQ(Client()->ReadSysConfigDat("SysConfig", "CheckZFGJJSX", ""), "True");
    EXPECT_TRUE(config->GetCheckZFGJJSX());
}

// Zero serves as the mark for "not read yet". A stored 0 is therefore read again on each call,
// while the first other value, 0.1 here, stays until Init.
TEST_F(SysConfigTest, ZFGJJSXCSIsKeptOnlyOnceNonZero) {
    auto config = Config();
    Store("ZFGJJSXCS", "0");
    EXPECT_EQ(config->GetZFGJJSXCS(), rtl::Currency());
    Store("ZFGJJSXCS", "0.1");
    EXPECT_EQ(config->GetZFGJJSXCS(), rtl::Currency::Parse("0.1"));  // a stored 0 is read again
    // The setter changes the file alone and leaves the kept value, the opposite of
    // SetCheckZFGJJSX. All four decimals of 0.0725 must reach the file.
    config->SetZFGJJSXCS(rtl::Currency::Parse("0.0725"));
    EXPECT_EQ(Client()->ReadSysConfigDat("SysConfig", "ZFGJJSXCS", ""), "0.0725");
    EXPECT_EQ(config->GetZFGJJSXCS(), rtl::Currency::Parse("0.1"));  // kept until Init
    EXPECT_EQ(config->Init(), 0);
    EXPECT_EQ(config->GetZFGJJSXCS(), rtl::Currency::Parse("0.0725"));
}

// A missing key of their own makes both fall back to the current ChannelID, not to a fixed text.
// Giving one its own key ends the fallback for that one and leaves the other as it was.
TEST_F(SysConfigTest, ChannelIDsOfDLAndDYBADefaultToChannelID) {
    Store("ChannelID", "CH");
    EXPECT_EQ(Config()->GetChannelID_DL(), "CH");
    EXPECT_EQ(Config()->GetChannelID_DYBA(), "CH");
    Store("ChannelID_DYBA", "DY");
    EXPECT_EQ(Config()->GetChannelID_DYBA(), "DY");
    EXPECT_EQ(Config()->GetChannelID_DL(), "CH");
}

// The setting is either a single month or a start month with an offset. With an offset, the result
// is the later of the start and the current month moved back: for "202001|-18" May 2021 less 18
// months is November 2019, so the start 202001 wins. For "202108|-1" the moved month is April
// 2021, so 202108 stays.
TEST_F(SysConfigTest, XTZXKYNY) {
    struct TCase {
        const char* Stored;
        const char* Expected;
    };
    const TCase cases[] = {
        {"202003", "202003"},     // a single month as stored
        {"000000", ""},           // no month
        {"20200", ""},            // too short
        {"      ", ""},           // blanks only: no part
        {"2020031", ""},          // one part of seven characters
        {"000000|-2", "202103"},  // two months before the current one
        {"000000|x", "202105"},   // no number counts as 0
        {"000000|3", "202105"},   // never forward
        {"202001|3", "202105"},   // an earlier start gives the current month
        {"202108|-1", "202108"},  // a later start stays
        {"20210|-1", "202104"},   // a start of the wrong length is no bound
        {"202001|-18", "202001"},
        {"202001 -18", "202001"},  // blanks separate parts as "|" does
    };
    // The last day of a long month is chosen on purpose: one month back there is no 31 April, and
    // the answer must still be 202104 instead of slipping into May.
    SetToday(2021, 5, 31);
    for (const TCase& c : cases) {
        // No Init is needed between the rows, since this setting is worked out anew on each call.
        Store("XTZXKYYF", c.Stored);
        EXPECT_EQ(Config()->GetXTZXKYNY(), c.Expected) << c.Stored;
    }
}

// The text is a list of first month, end month and hint, parted by bars. The end month is
// excluded: with 202101 and 202103 the hint shows on 28 February 2021 and is gone on 1 March. Six
// zeros leave that side open, and a malformed month suppresses the hint altogether.
TEST_F(SysConfigTest, HintAfterWLSBSuccess) {
    struct TCase {
        const char* Stored;
        int Year, Month, Day;
        const char* Expected;
    };
    // A text with fewer than three parts is no list and comes back whole, bar included. In the row
    // with quotes, the quotes and the blanks inside them are taken off.
    const TCase cases[] = {
        {"202101|202103|请核对", 2021, 1, 1, "请核对"},
        {"202101|202103|请核对", 2021, 2, 28, "请核对"},
        {"202101|202103|请核对", 2021, 3, 1, ""},
        {"202101|202103|请核对", 2020, 12, 31, ""},
        {"000000|000000|请核对", 1990, 1, 1, "请核对"},
        {"000000|202103|请核对", 1990, 1, 1, "请核对"},
        {"202101|000000|请核对", 2099, 1, 1, "请核对"},
        {"20211|202103|请核对", 2021, 2, 1, ""},   // a month of the wrong length
        {"2021ab|202103|请核对", 2021, 2, 1, ""},  // no month
        {"000000|000000|\"  请核对 \"", 2021, 2, 1, "请核对"},
        {"只有提示", 2021, 2, 1, "只有提示"},  // no list: the text itself
        {"202101|只有两段", 2021, 2, 1, "202101|只有两段"},
    };
    for (const TCase& c : cases) {
        Store("HintAfterWLSBSuccess", c.Stored);
        // Replaces the clock on the same configuration object for each row, so the order of the
        // dates does not matter.
        SetToday(c.Year, c.Month, c.Day);
        EXPECT_EQ(Config()->GetHintAfterWLSBSuccess(), c.Expected)
            << c.Stored << " on " << c.Year << "-" << c.Month << "-" << c.Day;
    }
}

// Reading the hint has a side effect: it records the company in the user configuration, and a
// recorded company gets an empty text from then on.
TEST_F(SysConfigTest, JZSBFirstHintIsShownOncePerCompany) {
    Store("JZSBHint", "第一行|第二行");
    auto agent = FEnv.Root()->GetKjywrInfo();
    agent->SetKJYWRBM("A001");
    // Bars in the stored text become line breaks in the answer.
    EXPECT_EQ(Config()->GetJZSBFirstHint(), "第一行\r\n第二行");
    EXPECT_EQ(Config()->GetJZSBFirstHint(), "");
    auto user = FEnv.Root()->GetUserConfig();
    // A company is recorded as its KJYWRBM, an underscore and its BMBH, with "~" standing in while
    // the latter is not set. Each record begins with a bar.
    EXPECT_EQ(user->ReadValue("SysConfig", "JZSBHintQY", ""), "|A001_~");

    // Another BMBH under the same KJYWRBM counts as another company, so the hint shows again and a
    // second record is appended.
    agent->SetBMBH("07");
    EXPECT_EQ(Config()->GetJZSBFirstHint(), "第一行\r\n第二行");
    EXPECT_EQ(user->ReadValue("SysConfig", "JZSBHintQY", ""), "|A001_~|A001_07");

    agent->SetKJYWRBM("B002");
    // With SBMS at 1 the hint is withheld even from a company not seen before, and nothing is
    // recorded, so its first showing is not used up.
    agent->SetSBMS(1);
    EXPECT_EQ(Config()->GetJZSBFirstHint(), "");
    EXPECT_EQ(user->ReadValue("SysConfig", "JZSBHintQY", ""), "|A001_~|A001_07");
}

// The answer comes from the platform's region and the agent's tax office, not from a stored key.
// In the first row the region is enough without an office. Under 320100 the office decides:
// 23217010000 and 23217030000 qualify, 23217040000 does not. Region codes that are empty or one
// character long must give false and not fail.
TEST_F(SysConfigTest, CanSyylbxUse) {
    struct TCase {
        const char* Region;
        const char* TaxOffice;
        bool Expected;
    };
    const TCase cases[] = {
        {"310101", "", true},
        {"350200", "14401000000", true},
        {"320100", "23217010000", true},
        {"320100", "23217030000", true},
        {"320100", "23217040000", false},
        {"3", "", false},
        {"", "", false},
    };
    auto agent = FEnv.Root()->GetKjywrInfo();
    for (const TCase& c : cases) {
        // Both inputs change between calls on the same object without an Init, so the answer must
        // not be kept.
        FEnv.Platform().CurrentXZQHDM = c.Region;
        agent->SetZGSWJG(c.TaxOffice);
        EXPECT_EQ(Config()->GetCanSyylbxUse(), c.Expected) << c.Region << " " << c.TaxOffice;
    }
}

// Unlike the descriptor's SetMainViewHandle, these setters do not notify, whether called directly
// or by property name. Code that depends on a setting has to read it again.
TEST_F(SysConfigTest, SettersAnnounceNothing) {
    int calls = 0;
    Config()->AddNotify("watch", [&](svclib::INamedStringList*) { ++calls; });
    Config()->SetPageSize(20);
    // A switch written by name accepts the word "False" as well as the "0" used in the setter
    // table.
    Props()->SetPropTextByName("ShowBalloon", "False");
    EXPECT_EQ(calls, 0);
    // The values did change, so the silent listener is not explained by writes that were ignored.
    EXPECT_EQ(Config()->GetPageSize(), 20);
    EXPECT_FALSE(Config()->GetShowBalloon());
}

// The root creates the configuration object once and hands out the same one afterwards.
TEST_F(SysConfigTest, TheRootKeepsOneInitialisedObject) {
    auto first = Config();
    Store("XWTSMsg", "甲");
    EXPECT_EQ(first->GetXWTSMsg(), "甲");
    Store("XWTSMsg", "乙");
    EXPECT_EQ(Config().Get(), first.Get());
    // XWTSMsg is a kept setting, so still seeing the first text shows that asking the root again
    // does not run Init a second time.
    EXPECT_EQ(Config()->GetXWTSMsg(), "甲");
    // The log entry shows that the root ran Init itself, as this test never calls it.
    EXPECT_TRUE(FEnv.Logged("TSysConfig.Init"));
}

}  // namespace
}  // namespace framework
