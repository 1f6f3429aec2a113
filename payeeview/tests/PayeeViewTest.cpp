// The person views: their rules as tables, the management view over the shared view fixture with
// the real person manager, and the editor driven through its controls.
#include <QTimer>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "rtl/Format.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "svclib/IHttpClient.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/window/HostWindows.h"
#include "payeecore/core/f_NsrQueryConditionImpl.h"
#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "payeecore/core/tests/NsrManagerTestDicts.h"
#include "payeeview/f_FrmNsrEditView.h"
#include "payeeview/f_FrmNsrMgrView.h"
#include "payeeview/f_NsrViewRules.h"
#include "payeeview/f_PayeeViewPublic.h"
#include "viewlib/views/KTDKDJHint.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/views/f_VertListPreload.h"
#include "payeeview/f_frmNsrPlxg.h"
#include "testing/QtTyping.h"
#include "testing/RefusedCharacters.h"
#include "testing/WorkNumberCases.h"
#include "payeeview/tests/PayeeViewTestEnv.h"
#include "payeeview/tests/PersonTaxServer.h"
#include "payeeview/tests/QtTsanSuppression.h"
#include <array>
#include <map>
#include <unistd.h>

#include "excel/ExcelService.h"
#include "excel/TextService.h"
#include "svclib/ScriptedUIService.h"
#include "svclib/SilentProgressView.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/views/f_TaxServerChecks.h"
#include "host/window/IHostWindows.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/PersonSubmission.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FontLeakSuppression.h"
#include "testing/ViewFixture.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/MonthCalendar.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/VertList.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/tests/PastedLines.h"
#include "viewlib/tests/QtTestApp.h"
#include "viewlib/import/f_FrmImportExcelRole.h"
#include "viewlib/import/f_FrmShowExcelContent.h"

namespace payeeview {
namespace {

using payeecore::testenv::TNsrDBEnv;

// --- rules

TEST(NsrViewRulesTest, QueryConditionFromTheSearch) {
    // The lookups turn a name shown in a combo box into its code. Here they are plain functions,
    // so the table needs no dictionary and no database. Their results are chosen to tell the
    // fields apart: 正常 gives 0, 验证通过 gives 2 and 报送失败 gives 3, so a "2" in RZZT must have come
    // through RZZTCode.
    TSearchLookups lookups;
    lookups.ZZLXCode = [](const std::string& n) { return n == "居民身份证" ? "201" : ""; };
    lookups.NSRZTCode = [](const std::string& n) { return n == "正常" ? 0 : 1; };
    lookups.RZZTCode = [](const std::string& n) { return n == "验证通过" ? 2 : 3; };
    lookups.SBZTCode = [](const std::string& n) { return n == "报送失败" ? 3 : 0; };
    lookups.YesNo = [](const std::string& n) { return n == "是" ? 1 : n == "否" ? 0 : -1; };
    // Set changes the search values and Check looks at the condition built from them. Each case
    // names just the fields it is about; the rest keep the values the loop below gives them, so a
    // new case needs no other setup.
    struct Case {
        const char* Name;
        std::function<void(TSearchValues&)> Set;
        std::function<void(payeecore::INsrQueryCondition&)> Check;
    };
    const Case cases[] = {
        {"nothing chosen", [](TSearchValues&) {},
         [](payeecore::INsrQueryCondition& c) {
             // The placeholder text must not reach a lookup's result. NSRZTCode would answer 1 and
             // RZZTCode 3 for a name they do not know, so the expected -1 shows that an unchosen
             // box is recognised before it is translated. HasAdvOption is expected to be set even
             // when nothing was chosen.
             EXPECT_EQ(c.GetNSRZT(), -1);
             EXPECT_EQ(c.GetRZZT(), "-1");
             EXPECT_EQ(c.GetSBZT(), "-1");
             EXPECT_EQ(c.GetOption1(), NoOption);
             EXPECT_EQ(c.GetOption3(), NoOption);
             EXPECT_EQ(c.GetZZLX(), "");
             EXPECT_TRUE(c.GetHasAdvOption());
         }},
        {"name part trimmed", [](TSearchValues& v) { v.XM = "  王 "; },
         [](payeecore::INsrQueryCondition& c) { EXPECT_EQ(c.GetXM(), "王"); }},
        {"state", [](TSearchValues& v) { v.NSRZTName = "正常"; },
         [](payeecore::INsrQueryCondition& c) { EXPECT_EQ(c.GetNSRZT(), 0); }},
        {"verification and submission",
         [](TSearchValues& v) {
             v.RZZTName = "验证通过";
             v.SBZTName = "报送失败";
         },
         [](payeecore::INsrQueryCondition& c) {
             // These two states are held as text, which is why "2" and "3" are compared as
             // strings, while NSRZT above is compared as a number. Unset, they are "-1", not an
             // empty text.
             EXPECT_EQ(c.GetRZZT(), "2");
             EXPECT_EQ(c.GetSBZT(), "3");
         }},
        {"yes and no boxes",
         [](TSearchValues& v) {
             v.SFJCLSGLName = "是";
             v.SFGYName = "否";
         },
         [](payeecore::INsrQueryCondition& c) {
             // The two boxes end up in numbered options: SFJCLSGL in Option1 and SFGY in Option3.
             // 否 gives 0, which is a real choice and has to stay distinct from NoOption.
             EXPECT_EQ(c.GetOption1(), 1);
             EXPECT_EQ(c.GetOption3(), 0);
         }},
        {"update range",
         [](TSearchValues& v) {
             v.GXSJ_Q = rtl::EncodeDate(2019, 3, 1);
             v.GXSJ_Z = rtl::EncodeDate(2019, 3, 31);
         },
         [](payeecore::INsrQueryCondition& c) {
             // Dates go into the condition as yyyy-mm-dd text without a time, both for the start
             // and for the end of the range.
             EXPECT_EQ(c.GetGXSJ_Q(), "2019-03-01");
             EXPECT_EQ(c.GetGXSJ_Z(), "2019-03-31");
         }},
        {"month flags",
         [](TSearchValues& v) {
             v.BYWSR = true;
             v.SYWSK = true;
         },
         [](payeecore::INsrQueryCondition& c) {
             // BYWSK is left out of the case and expected to be false, so flags with similar names
             // that got mixed up on the way to the condition would show here.
             EXPECT_TRUE(c.GetBYWSR());
             EXPECT_FALSE(c.GetBYWSK());
             EXPECT_TRUE(c.GetSYWSK());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from a fresh set of values: the end date at MaxSearchDate and the five
        // boxes on the placeholder. Set then changes what the case is about. Without this reset a
        // choice of one case would leak into the next.
        TSearchValues values;
        values.GXSJ_Z = MaxSearchDate();
        values.NSRZTName = values.RZZTName = values.SBZTName = PleaseSelectText;
        values.SFJCLSGLName = values.SFGYName = PleaseSelectText;
        c.Set(values);
        auto condition = rtl::MakeRef<payeecore::TNsrQueryCondition>();
        // Option5 is set before the conversion and read again after the case's own check.
        // SetQueryCondition fills an existing condition rather than a new one, so a field it has
        // no business with must come out as it went in.
        condition->SetOption5(1);
        SetQueryCondition(values, lookups, *condition);
        c.Check(*condition);
        EXPECT_EQ(condition->GetOption5(), 1);  // the tabs own it
    }
    // CheckUpdateRange returns the refusal text, and an empty text means the range is accepted.
    // The start of 1 April against an end of 1 March is refused; the same start with the end at
    // MaxSearchDate passes, so an end date left open never blocks the start.
    TSearchValues reversed;
    reversed.GXSJ_Q = rtl::EncodeDate(2019, 4, 1);
    reversed.GXSJ_Z = rtl::EncodeDate(2019, 3, 1);
    EXPECT_EQ(CheckUpdateRange(reversed), "[更新时间]起始日期不能大于终止日期。");
    reversed.GXSJ_Z = MaxSearchDate();
    EXPECT_EQ(CheckUpdateRange(reversed), "");
}

TEST(NsrViewRulesTest, PageSizeTipsAndTexts) {
    // The first argument is the configured size and the second the fallback. "0" is no usable size
    // and gives the fallback, 50 is taken as it is, 20000 is cut to the limit of 10000, and when
    // neither text is a number the result is 1000.
    EXPECT_EQ(ConfiguredPageSize("0", "1000"), 1000);
    EXPECT_EQ(ConfiguredPageSize("50", "1000"), 50);
    EXPECT_EQ(ConfiguredPageSize("20000", "1000"), 10000);
    EXPECT_EQ(ConfiguredPageSize("x", "abc"), 1000);
    // PageNumChanged works on both strings in place. An entry over the limit is replaced by 1000,
    // not by the limit of 10000, and the message is set. The same message variable goes into the
    // second call, so the empty text afterwards proves that an accepted entry clears an old
    // message.
    std::string text = "20000", message;
    PageNumChanged(text, message);
    EXPECT_EQ(message, "每页最多显示10000条！");
    EXPECT_EQ(text, "1000");
    text = "500";
    PageNumChanged(text, message);
    EXPECT_EQ(message, "");
    EXPECT_EQ(text, "500");
    // Leaving the field is the point where zero and an empty entry are replaced by 1000. While the
    // user is still typing, an empty field has to be allowed, which is why this rule is kept apart
    // from PageNumChanged.
    EXPECT_EQ(PageNumOnExit("0"), 1000);
    EXPECT_EQ(PageNumOnExit(""), 1000);
    EXPECT_EQ(PageNumOnExit("30"), 30);
    EXPECT_NE(TipLineText("Y", "Y").find("“验证不通过”"), std::string::npos);
    EXPECT_NE(TipLineText("N", "Y").find("“待验证”和“待报送”"), std::string::npos);
    EXPECT_EQ(TipLineText("", ""), "温馨提示：请及时报送新增和修改的人员。");
    // The arguments after the property name are the submission state and then the verification
    // state. SBZT 3 is painted as failed; RZZT 3 and RZZT 0 differ from RZZT 2 in that 2 is plain
    // text. The name column is a link in any case shown here, with both states at 0.
    EXPECT_EQ(CellColor("SBZT", 3, 0), ColorFailed);
    EXPECT_EQ(CellColor("SBZT", 2, 0), ColorText);
    EXPECT_EQ(CellColor("XM", 0, 0), ColorLink);
    EXPECT_EQ(CellColor("RZZT", 0, 3), ColorLink);
    EXPECT_EQ(CellColor("RZZT", 0, 2), ColorText);
    // The property name is matched without regard to case. State 2 is no link, and in step with
    // that RZZTClickText(2) is empty: a cell that cannot be clicked has no text to show. Change
    // the two rules together.
    EXPECT_TRUE(IsLinkCell("rzzt", 1));
    EXPECT_FALSE(IsLinkCell("RZZT", 2));
    EXPECT_EQ(RZZTClickText(2), "");
    EXPECT_EQ(HideAbnormalText(2), "共隐藏[2]条非正常纳税人信息。");
    EXPECT_EQ(ShowAbnormalText(0), "共恢复[0]条非正常纳税人信息。");
    // The interval is counted from the time of the last fetch, not by calendar day. At 09:00 on 10
    // March a fetch at 10:00 on the 9th is 23 hours old and not due, one at 08:59:59 is a second
    // over 24 hours and due. A missing stamp is due, a stamp later than now is not.
    const rtl::TDateTime now = rtl::EncodeDateTime(2019, 3, 10, 9, 0, 0);
    EXPECT_TRUE(VerifyFetchDue("", now));
    EXPECT_FALSE(VerifyFetchDue("2019-03-09 10:00:00", now));
    EXPECT_TRUE(VerifyFetchDue("2019-03-09 08:59:59", now));
    EXPECT_FALSE(VerifyFetchDue("2019-03-10 20:00:00", now));
}

TEST(NsrViewRulesTest, DocumentKindsLocksAndQuestions) {
    // One row per document kind: may the birth date be edited, is the nationality fixed, which
    // nationalities are offered, may the Chinese name be edited, and does the birth country carry
    // the star. Choices matters where Fix is Free; with a fixed nationality the table expects All.
    struct Case {
        const char* Zzlx;
        bool Birth;
        TGJFix Fix;
        TGJChoices Choices;
        bool Chinese;
        bool Star;
    };
    const Case cases[] = {
        {"201", false, TGJFix::China, TGJChoices::All, false, false},
        {"227", true, TGJFix::China, TGJChoices::All, false, false},
        {"213", true, TGJFix::Taiwan, TGJChoices::All, false, true},
        {"210", true, TGJFix::Free, TGJChoices::HongKongMacao, false, true},
        {"237", true, TGJFix::Free, TGJChoices::HongKongMacao, false, true},
        {"208", true, TGJFix::Free, TGJChoices::NotChinaNorSpecialAreas, true, true},
        {"233", true, TGJFix::Free, TGJChoices::NotChinaNorSpecialAreas, true, true},
        {"240", true, TGJFix::Free, TGJChoices::All, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Zzlx);
        // The editor sets its controls from this record whenever the kind changes. 201 is the one
        // kind here whose birth date is closed, because the editor reads the date out of the
        // identity number; 227 has China fixed as well but keeps the date open.
        const TZzlxRules r = ZzlxRulesOf(c.Zzlx);
        EXPECT_EQ(r.BirthDateEnabled, c.Birth);
        EXPECT_EQ(r.Nationality, c.Fix);
        EXPECT_EQ(r.Choices, c.Choices);
        EXPECT_EQ(r.ChineseNameEnabled, c.Chinese);
        EXPECT_EQ(r.BirthCountryStar, c.Star);
    }
    // Despite the name of the type, true means that the field can be edited. The editor test for a
    // failed verification bears this out: with RZZT 2 it finds the name disabled, with RZZT 3
    // enabled, just as in the rows for 2 and 3.
    struct Lock {
        int32_t Rzzt;
        bool Foreign, XM, ZZLX, GJ;
    };
    // State 0 leaves everything open, except that the nationality opens for persons abroad only.
    // State 2 closes all four fields. States 1, 3 and 4 leave the name alone open, whether or not
    // the person is foreign in the rows given.
    const Lock locks[] = {{0, false, true, true, false}, {0, true, true, true, true},
                          {1, true, true, false, false}, {2, false, false, false, false},
                          {3, false, true, false, false}, {4, true, true, false, false}};
    for (const Lock& l : locks) {
        SCOPED_TRACE(l.Rzzt);
        const TRzztLocks r = RzztLocksOf(l.Rzzt, l.Foreign);
        EXPECT_EQ(r.XM, l.XM);
        EXPECT_EQ(r.ZZLX, l.ZZLX);
        // The number is expected to follow the kind: both are open or both closed. That is why
        // Lock has no column of its own for ZZHM.
        EXPECT_EQ(r.ZZHM, l.ZZLX);
        EXPECT_EQ(r.GJ, l.GJ);
    }
    // Kind is the code of the second document, Number what was typed, and Text the expected
    // question. An empty Text means the number looks right, or the kind has no rule, as with 208
    // and the number "x".
    struct Question {
        const char *Kind, *Number, *Text;
    };
    // The length is tested and so are the characters: the number for 238 has its 18 characters but
    // ends in X, so the digits-only rule still asks. For 210 and 233 letters are accepted, and the
    // rows miss the length by one: 8 instead of 9 and 14 instead of 15.
    const Question questions[] = {
        {"213", "12345678", ""},
        {"213", "1234567", "[台胞证]的号码只能为8位数字，是否确认无误？"},
        {"210", "H12345678", ""},
        {"210", "H1234567", "[台胞证]的号码只能为9位数字和字母混和，是否确认无误？"},
        {"237", "810000199001010011", ""},
        {"238", "81000019900101001X", "[台胞证]的号码只能为18位数字，是否确认无误？"},
        {"233", "USA123456789012", ""},
        {"233", "USA12345678901", "[台胞证]的号码只能为15位数字和字母混和，是否确认无误？"},
        {"208", "x", ""},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(std::string(q.Kind) + " " + q.Number);
        // The third argument is put into the brackets of the question as it stands. The same name
        // is passed for all kinds, so the rule is seen to depend on the code and not on the name.
        EXPECT_EQ(OtherDocQuestion(q.Kind, q.Number, "台胞证"), q.Text);
    }
    EXPECT_EQ(DuplicatePersonText("居民身份证", "110101199003070019"),
              "保存失败，人员 [证照类型:居民身份证] [证照号码:110101199003070019]已存在。");
    EXPECT_EQ(NameChangeLogLine("王芳", "居民身份证", "1101", "王方"),
              "纳税人：【王芳】（居民身份证-1101）的姓名改为【王方】");
    // One notch moves the desktop's lines at once, both ways; parts of a notch add up.
    TWheelScroll wheel;
    // Step takes the wheel's delta, the lines per notch and the height of a line, and returns the
    // distance to add to the scroll bar. A delta of -120 is one notch towards the user: 3 lines of
    // 20 pixels give +60. Two notches at one line give 40, a quarter notch at three lines gives
    // 15.
    EXPECT_EQ(wheel.Step(-120, 3, 20), 60);
    EXPECT_EQ(wheel.Step(120, 3, 20), -60);
    EXPECT_EQ(wheel.Step(-240, 1, 20), 40);
    EXPECT_EQ(wheel.Step(-30, 3, 20), 15);
    EXPECT_EQ(wheel.Step(-10, 3, 20), 5);
    // A delta of -1 is worth 1 * 3 * 20 / 120 = 0.5 pixel. The first call returns 0 and keeps the
    // half, the second completes it and returns 1. The two calls have to use the same object in
    // this order, since the remainder lives in it.
    EXPECT_EQ(wheel.Step(-1, 3, 20), 0);
    EXPECT_EQ(wheel.Step(-1, 3, 20), 1);
    std::string reason;
    // A path is joined to the server address with the port written out, even 443. The check that
    // follows must then accept this address against a server given without a port, so scheme and
    // host are what it compares.
    const std::string built = RareCharUrl("/spz/index.html", "https://tax.example.cn", 443);
    EXPECT_EQ(built, "https://tax.example.cn:443/spz/index.html");
    EXPECT_TRUE(RareCharUrlAllowed(built, "https://tax.example.cn", reason));
    EXPECT_FALSE(RareCharUrlAllowed("http://tax.example.cn/spz", "https://tax.example.cn", reason));
    EXPECT_FALSE(RareCharUrlAllowed("https://evil.example/spz", "https://tax.example.cn", reason));
    // The host here begins with the server's name but is a different host. Comparing the start of
    // the text alone would accept it, so the host has to match as a whole. The server is also
    // given without a scheme in this call.
    EXPECT_FALSE(RareCharUrlAllowed("https://tax.example.cn.evil/x", "tax.example.cn", reason));
}

TEST(NsrViewRulesTest, ActionQuestionsAndFileNames) {
    // One person is named in the question, several are only counted. The function takes the names
    // and derives the count from them, so the caller passes the full list in both cases.
    EXPECT_EQ(DeleteQuestion({"张伟"}), "您确认要删除[张伟]这个纳税人的信息吗？");
    EXPECT_EQ(DeleteQuestion({"张伟", "王芳", "李娜"}), "您确认要删除这[3]个纳税人的信息吗？");
    EXPECT_EQ(ExportProposedName(0), "境内人员信息列表");
    EXPECT_EQ(ExportProposedName(1), "境外人员信息列表");
    EXPECT_EQ(ExportProposedName(2), "人员信息列表");
    struct NameCase {
        const char* Chosen;
        int32_t Kind;
        const char* File;
    };
    // Kind 0 is text and 1 is Excel. Blanks around the path are dropped, an extension that is
    // already there is recognised in capitals and kept as typed, and just the last extension
    // counts: 名单.txt.bak is treated as having none and becomes 名单.txt.bak.xls.
    const NameCase names[] = {
        {"/tmp/名单", 1, "/tmp/名单.xls"},
        {" /tmp/名单.XLS ", 1, "/tmp/名单.XLS"},
        {"/tmp/名单.txt", 0, "/tmp/名单.txt"},
        {"/tmp/名单.TXT", 0, "/tmp/名单.TXT"},
        {"/tmp/名单.txt.bak", 1, "/tmp/名单.txt.bak.xls"},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.Chosen);
        EXPECT_EQ(ExportFileKind(c.Chosen), c.Kind);
        EXPECT_EQ(WithExtension(c.Chosen, c.Kind == 0 ? ".txt" : ".xls"), c.File);
    }
    // Count is the number of waiting persons, New how many of them are new, and Limit the
    // configured limit on submissions: a letter for the period and a number. An empty Limit or a
    // New of 0 leaves the matching clause out of the question.
    struct AskCase {
        int32_t Count, New;
        const char* Limit;
        const char* Text;
    };
    // The clauses are independent and keep a fixed order: limit, count, new persons, batches,
    // question. D reads as 每天 and M as 每月, and both the comma and the bar separate letter and
    // number. The batch clause begins above 10000: 10000 persons do not have it, 10001 do.
    const AskCase asks[] = {
        {5, 0, "", "当前有[5]位人员信息需要报送，请确认是否现在报送？"},
        {5, 2, "", "当前有[5]位人员信息需要报送，其中有[2]位新增人员，请确认是否现在报送？"},
        {25000, 0, "",
         "当前有[25000]位人员信息需要报送，由于人数过多，系统将进行分批处理，请确认是否现在报送？"},
        {25000, 7, "",
         "当前有[25000]位人员信息需要报送，其中有[7]位新增人员，由于人数过多，系统将进行分批处理，"
         "请确认是否现在报送？"},
        {10000, 0, "D,5",
         "人员信息报送每天限制[5]次，请合理控制次数。当前有[10000]位人员信息需要报送，请确认是否现在"
         "报送？"},
        {3, 1, "M|12",
         "人员信息报送每月限制[12]次，请合理控制次数。当前有[3]位人员信息需要报送，其中有[1]位新增"
         "人员，请确认是否现在报送？"},
        {10001, 1, "D,5",
         "人员信息报送每天限制[5]次，请合理控制次数。当前有[10001]位人员信息需要报送，其中有[1]位新增"
         "人员，由于人数过多，系统将进行分批处理，请确认是否现在报送？"},
    };
    for (const AskCase& c : asks) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(SubmitQuestion(c.Count, c.New, c.Limit), c.Text);
    }
}

// --- the views over the fixture month

class PersonViewTest : public ::testing::Test, protected testing::TPersonViewEnv {
protected:
    // The texts of all recorded calls to the user, in their order: boxes, questions and file
    // dialogs alike, because Records holds them together. A test that compares the whole list or
    // the last text should call Env.UI().Clear() just before the step it is about.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& r : Env.UI().Records()) texts.push_back(r.Text);
        return texts;
    }
    // True if some recorded call had exactly this text; a part of a longer message does not count.
    // Records of earlier steps are searched too, so a negative check is worth something only after
    // Clear or when the text could not have come before.
    bool Shown(const std::string& text) {
        for (const auto& t : Messages())
            if (t == text) return true;
        return false;
    }
    // A view shown and loaded as after its timer; until then nothing in it can be clicked.
    std::unique_ptr<TfrmNsrMgrView> OpenView() {
        // The view is shown first and loaded by a timer. The helper calls the timer's handler
        // itself, so a test neither waits nor depends on the event loop. The checks before and
        // after pin the rule that the buttons stay off until the data is there.
        auto view = std::make_unique<TfrmNsrMgrView>();
        view->resize(1200, 700);
        view->show();
        EXPECT_TRUE(view->tmFormInit->isActive());
        EXPECT_FALSE(view->btnHQFK->isEnabled());
        view->tmFormInitTimer();
        EXPECT_TRUE(view->btnHQFK->isEnabled());
        return view;
    }
    // The number of rows on the page being shown, not of persons in the month. With a page size of
    // 7 this is 7 however many persons the query found.
    int Rows(TfrmNsrMgrView& view) { return view.GridViewer->Model().rowCount(); }
    int ColumnOf(TfrmNsrMgrView& view, const char* prop) {
        return view.GridViewer->Columns.IndexOfFieldName(QString::fromUtf8(prop));
    }
    // Finds a person by name on the page being shown and returns -1 if the name is not there. Row
    // numbers shift with each query, sort and deletion, so look the row up again after any of
    // these instead of keeping it. Of two equal names the first is returned.
    int RowOf(TfrmNsrMgrView& view, const std::string& name) {
        for (int r = 0; r < Rows(view); ++r)
            if (view.PersonAt(r)->GetXM() == name) return r;
        return -1;
    }

};

TEST_F(PersonViewTest, ShowsTheMonthWithCountersNoticeOnceAndTip) {
    auto view = OpenView();
    // The expected counts come from the fixture's own list, so persons can be added to it without
    // touching this test. The page text "1/1" holds as long as they fit on one page of the
    // configured size.
    const int persons = int(testsupport::TViewFixture::Persons().size());
    EXPECT_EQ(Rows(*view), persons);
    EXPECT_EQ(view->lblPageRecCount->text(), QString("共%1条记录").arg(persons));
    EXPECT_EQ(view->lblPageInfo->text(), QStringLiteral("1/1"));
    EXPECT_EQ(view->lblZRS->text(), QString::number(persons));
    EXPECT_EQ(view->lblSDYF->text(), QStringLiteral("2019年03月"));
    EXPECT_EQ(view->lblWXTS->text(), QStringLiteral("温馨提示：请及时报送新增和修改的人员。"));
    const auto& first = testsupport::TViewFixture::Persons().front();
    const int row = RowOf(*view, first.Name);
    ASSERT_GE(row, 0);
    EXPECT_EQ(view->GridViewer->Model().CellText(row, ColumnOf(*view, "ZZHM")),
              QString::fromStdString(first.Id));
    // Modal.Shown collects the names of the dialogs run modally. Form1 must have come exactly once
    // during loading; the second load below leaves the count at 1, and the button raises it to 2.
    EXPECT_EQ(Modal.Shown, std::vector<std::string>{"Form1"});
    // Loaded again: the notice stays away; "功能说明" shows it every time.
    view->tmFormInitTimer();
    EXPECT_EQ(Modal.Shown.size(), 1u);
    view->btnGNSM->click();
    EXPECT_EQ(Modal.Shown.size(), 2u);
    EXPECT_TRUE(view->btnExport->isEnabled());
}

TEST_F(PersonViewTest, QueriesTabsPagingAndSorting) {
    auto view = OpenView();
    // The steps of this test build on each other with one view: search, reset, page size, sorting,
    // tabs. Moving a step changes what the later ones find, above all the page size of 7, which
    // stays in force to the end.
    const auto& persons = testsupport::TViewFixture::Persons();
    // A name part.
    view->edtXM_search->setText(QString::fromStdString(persons[3].Name));
    view->btn1->click();
    EXPECT_EQ(Rows(*view), 1);
    // Start after end: refused, the list stays.
    view->dtGXSJ_Q->SetDate(QDate(2019, 4, 1));
    view->dtGXSJ_Z->SetDate(QDate(2019, 3, 1));
    view->btn1->click();
    EXPECT_TRUE(Shown("[更新时间]起始日期不能大于终止日期。"));
    EXPECT_EQ(Rows(*view), 1);
    // btn6 resets the search fields, btn1 runs the query. Both reversed dates have to be gone as
    // well, or the next query would be refused again and the list would stay at one person.
    view->btn6->click();
    EXPECT_TRUE(view->edtXM_search->text().isEmpty());
    view->btn1->click();
    EXPECT_EQ(Rows(*view), int(persons.size()));
    // Nobody is "验证通过" in the fixture: an empty result disables the export.
    view->cbxRZZT_search->setCurrentText(QStringLiteral("验证通过"));
    view->btn1->click();
    EXPECT_EQ(Rows(*view), 0);
    EXPECT_EQ(view->lblPageRecCount->text(), QStringLiteral("共0条记录"));
    EXPECT_EQ(view->lblPageInfo->text(), QStringLiteral("0/0"));
    EXPECT_FALSE(view->btnExport->isEnabled());
    view->btn6->click();

    // Page size: too many rows per page, then 7 per page.
    view->edtPageNum->setText("20000");
    // The change handler is called directly after the text is set. It puts the entry back to 1000
    // and shows the message, while the exit handler further down is the one that stores the value
    // as the user's setting.
    view->edtPageNumChange();
    EXPECT_TRUE(Shown("每页最多显示10000条！"));
    EXPECT_EQ(view->edtPageNum->text(), QStringLiteral("1000"));
    view->edtPageNum->setText("7");
    view->edtPageNumExit();
    EXPECT_EQ(Env.Platform().SubApps.empty(), false);
    EXPECT_EQ(framework::GlobalVarsSubAppInfo()->ReadUserConfig("SysConfig", "PageSize", ""), "7");
    view->btn1->click();
    EXPECT_EQ(Rows(*view), 7);
    // The number of pages is rounded up: adding 6 before dividing by 7 gives a page to a
    // remainder. 15 persons give 21 / 7 = 3 pages, 14 give 20 / 7 = 2.
    EXPECT_EQ(view->lblPageInfo->text(), QString("1/%1").arg((persons.size() + 6) / 7));

    // Header sort by name on page 1 sorts the whole list; on page 2 only that page.
    const int xm = ColumnOf(*view, "XM");
    view->GridViewer->HeaderClicked(xm);
    std::vector<std::string> names;
    for (const auto& p : persons) names.push_back(p.Name);
    auto sorted = names;
    // The work list is the whole query result across all pages, while the grid has just the rows
    // of one. Comparing the list with a sorted copy of itself therefore proves that the click on
    // page 1 sorted everything. The order expected is the byte order of the UTF-8 names, which
    // std::sort uses.
    rtl::Ref<payeecore::INsrItems> work = view->NsrManager->GetWorkNsrItems();
    std::vector<std::string> workNames;
    for (int32_t i = 0; i < work->GetCount(); ++i) workNames.push_back(work->GetNsrItem(i)->GetXM());
    auto check = workNames;
    std::sort(check.begin(), check.end());
    EXPECT_EQ(workNames, check);
    // The sort column is remembered in the column set manager as well as in the grid. Reading it
    // back there shows that the header click was recorded under the property name XM.
    auto sets = ColumnSetManager();
    admincore::TColSortDirection direction = admincore::sdNull;
    std::string field;
    sets->GetSortColumn(direction, field);
    EXPECT_EQ(field, "XM");
    view->btnPageNextClick();
    EXPECT_EQ(view->lblPageInfo->text().left(2), QStringLiteral("2/"));
    view->GridViewer->HeaderClicked(xm);  // descending now, page 2 only
    EXPECT_EQ(view->lblPageInfo->text().left(2), QStringLiteral("2/"));
    // Page 2 holds the entries 7 to 13 of the ascending list. Turned round on that page alone, it
    // begins with entry 13. Had the whole list been turned, some other person would stand there,
    // unless the list were 21 long. workNames was copied before this click and keeps the ascending
    // order.
    EXPECT_EQ(view->PersonAt(0)->GetXM(), workNames[13]);

    // The abroad tab: its column file and column set.
    view->btnForeigner->click();
    // The two tabs use different column sets, so XMZW exists as a column here and column numbers
    // taken on one tab must not be used on the other.
    EXPECT_EQ(view->ColumnSetKey, "NSRJCXXB_WJR");
    EXPECT_GE(ColumnOf(*view, "XMZW"), 0);
    EXPECT_EQ(Rows(*view), 0);  // the fixture's persons are all at home
    view->btnChinese->click();
    EXPECT_EQ(view->ColumnSetKey, "NSRJCXXB_ZGJ");
    EXPECT_EQ(Rows(*view), 7);
}

// 查询已复制人员 (a hidden entry of 更多操作): the persons whose document numbers were copied,
// rows of a copied sheet with the number in any column; nothing usable copied says so.
TEST_F(PersonViewTest, CopiedPersonsAreQueriedFromTheClipboard) {
    auto view = OpenView();
    const auto& persons = testsupport::TViewFixture::Persons();
    // The text has the form a spreadsheet puts on the clipboard: tabs between the cells, CR LF
    // between the rows. The heading row holds no person's number and must not hurt; the numbers
    // stand in the second column, so the column has to be found from the contents.
    Env.UI().ClipboardText = "序号\t证照号码\r\n1\t" + persons[2].Id + "\r\n2\t" + persons[5].Id;
    Env.UI().Clear();
    view->N12->trigger();
    EXPECT_FALSE(Shown("该功能暂未提供。"));
    EXPECT_EQ(Rows(*view), 2) << ::testing::PrintToString(Messages());
    EXPECT_GE(RowOf(*view, persons[2].Name), 0);
    EXPECT_GE(RowOf(*view, persons[5].Name), 0);
    EXPECT_EQ(view->lblPageRecCount->text(), QStringLiteral("共2条记录"));

    Env.UI().ClipboardText = "nobody";
    view->N12->trigger();
    EXPECT_TRUE(Shown("您复制的内容中找不到有效的[工号]或[证照号码]或[姓名]！"))
        << ::testing::PrintToString(Messages());
}

TEST_F(PersonViewTest, AbnormalPersonsLinksAndClicks) {
    const auto& persons = testsupport::TViewFixture::Persons();
    // Each of the first four persons gets one special state: person 0 abnormal, 1 a failed
    // submission with its reason, 2 under verification, 3 a failed verification. They are written
    // before the view opens, since it is the loading that brings them into the list. NSRZT lies in
    // another table than the other states.
    Env.Exec("UPDATE NSRJCXXBDB SET NSRZT = 1 WHERE NSRID = '" + persons[0].NSRID + "'");
    Env.Exec("UPDATE NSRJCXXZB SET SBZT = 3, FKXX = '证件号码与姓名不一致' WHERE NSRID = '" +
             persons[1].NSRID + "'");
    Env.Exec("UPDATE NSRJCXXZB SET RZZT = 1 WHERE NSRID = '" + persons[2].NSRID + "'");
    Env.Exec("UPDATE NSRJCXXZB SET RZZT = 3 WHERE NSRID = '" + persons[3].NSRID + "'");
    auto view = OpenView();
    const int all = int(persons.size());
    EXPECT_EQ(Rows(*view), all);
    view->HideUnNomalNSR->trigger();
    EXPECT_TRUE(Shown("共隐藏[1]条非正常纳税人信息。"));
    EXPECT_EQ(Rows(*view), all - 1);
    // The two menu entries take turns: once persons are hidden, the entry for showing them
    // replaces the one for hiding. This is why the test can trigger ShowUnNomalNSR next.
    EXPECT_TRUE(view->ShowUnNomalNSR->isVisible());
    EXPECT_FALSE(view->HideUnNomalNSR->isVisible());
    view->ShowUnNomalNSR->trigger();
    EXPECT_TRUE(Shown("共恢复[1]条非正常纳税人信息。"));
    EXPECT_EQ(Rows(*view), all);

    // The failed submission in red; a click on its text shows the feedback.
    const int sbzt = ColumnOf(*view, "SBZT");
    const int failed = RowOf(*view, persons[1].Name);
    QFont font;
    QColor color;
    // The paint handler is called as the grid would call it, with font and colour passed by
    // reference for it to change. This checks the colour without reading pixels.
    view->GridViewer->Events.OnPaintText(failed, sbzt, false, false, font, color);
    EXPECT_EQ(color, QColor(255, 0, 0));
    // The third argument is the distance from the cell's left edge. A click is told just the
    // person, so the column comes from the last mouse move: it sets or clears the link flags, and
    // the click acts on them. Every click here therefore needs its move first.
    view->GridMouseMove(failed, sbzt, 200);  // beside the text
    EXPECT_FALSE(view->SBZTLinkHot);
    view->GridCellClick(view->PersonAt(failed));
    EXPECT_FALSE(Shown("证件号码与姓名不一致"));
    view->GridMouseMove(failed, sbzt, 10);
    EXPECT_TRUE(view->SBZTLinkHot);
    view->GridCellClick(view->PersonAt(failed));
    EXPECT_TRUE(Shown("证件号码与姓名不一致"));
    const int rzzt = ColumnOf(*view, "RZZT");
    for (int i : {2, 3}) {
        const int row = RowOf(*view, persons[i].Name);
        view->GridMouseMove(row, rzzt, 10);
        EXPECT_TRUE(view->RZZTLinkHot);
        view->GridCellClick(view->PersonAt(row));
        // Person 2 was given state 1 and person 3 state 3, so the index is translated to the state
        // before the expected text is looked up.
        EXPECT_TRUE(Shown(RZZTClickText(i == 2 ? 1 : 3)));
    }
    // A name click opens the editor with that person.
    std::vector<std::pair<std::string, int>> opened;
    // EditPerson is the view's way into the editor and is replaced here, so no dialog opens. Mode
    // 1 comes with the person clicked; mode 0, from the add button, comes with a null person,
    // which is recorded as an empty name.
    view->EditPerson = [&](payeecore::INsrItem* p, int mode) {
        opened.push_back({p ? p->GetXM() : "", mode});
        return 0;
    };
    const int row = RowOf(*view, persons[5].Name);
    view->GridMouseMove(row, ColumnOf(*view, "XM"), 8);
    EXPECT_TRUE(view->XMLinkHot);
    view->GridCellClick(view->PersonAt(row));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::pair<std::string, int>{persons[5].Name, 1}));
    view->btnAdd->click();
    EXPECT_EQ(opened.back(), (std::pair<std::string, int>{"", 0}));
    // "同步人员" asks first; cancelled, nothing follows.
    view->btnClerkSyn->click();
    // The modal runner has no answer set, so the confirmation dialog ends without consent. That it
    // is the last dialog recorded shows that no further one followed it.
    EXPECT_EQ(Modal.Shown.back(), "frm_ClerkTransConfirm");
}

// The mouse over the grid as a user moves and clicks it: the name in the frozen part and the
// employment state in the scrolling part show the hand over their text and act on a click; beside
// the text nothing happens.
TEST_F(PersonViewTest, LinksInTheFrozenAndTheScrollingPartAnswerTheMouse) {
    const auto& persons = testsupport::TViewFixture::Persons();
    Env.Exec("UPDATE NSRJCXXZB SET RZZT = 3 WHERE NSRID = '" + persons[3].NSRID + "'");
    auto view = OpenView();
    std::vector<std::string> opened;
    view->EditPerson = [&](payeecore::INsrItem* p, int) {
        opened.push_back(p ? p->GetXM() : "");
        return 0;
    };
    struct TCase {
        const char* Name;
        const char* Prop;
        int Person;
        // From the cell's left edge.
        int X;
        bool Hand;
    };
    // 8 pixels from the left lie over the text of a name, 200 lie beside it. Person 3 is used for
    // the state because the statement above gave that person RZZT 3, a state that is a link.
    const TCase cases[] = {{"name, over its text", "XM", 5, 8, true},
                           {"name, beside its text", "XM", 5, 200, false},
                           {"employment state, over its text", "RZZT", 3, 8, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int column = ColumnOf(*view, c.Prop);
        const int row = RowOf(*view, persons[c.Person].Name);
        ASSERT_GE(column, 0);
        ASSERT_GE(row, 0);
        // The part of the grid that shows the column.
        QTreeView* tree = view->GridViewer->Frame().Fixed();
        if (!tree->isVisible() || tree->isColumnHidden(column) || tree->columnWidth(column) == 0)
            tree = view->GridViewer->Frame().Main();
        if (std::string(c.Prop) == "XM") {
            EXPECT_EQ(tree, view->GridViewer->Frame().Fixed()) << "the name is frozen";
        }
        // The frozen part follows the scrolling part's rows.
        view->GridViewer->Frame().Main()->scrollTo(tree->model()->index(row, column));
        QApplication::processEvents();
        const QRect cell = tree->visualRect(tree->model()->index(row, column));
        ASSERT_TRUE(cell.isValid());
        // The distance is limited to two pixels inside the cell's right edge. In a cell 100 pixels
        // wide, 200 becomes 98: still in the cell and still beside a short text, rather than over
        // the next column.
        const QPoint at(cell.left() + std::min(c.X, cell.width() - 2), cell.center().y());
        QTest::mouseMove(tree->viewport(), at);
        // The move is also sent straight to the viewport with no button pressed. sendEvent returns
        // after the handlers have run, so the cursor can be checked in the next line without
        // waiting.
        QMouseEvent move(QEvent::MouseMove, at, tree->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        EXPECT_EQ(tree->viewport()->cursor().shape(),
                  c.Hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Both records are emptied after the move and before the click, so what is found below was
        // caused by the click alone.
        Env.UI().Clear();
        opened.clear();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        if (std::string(c.Prop) == "XM") {
            EXPECT_EQ(opened, c.Hand ? std::vector<std::string>{persons[c.Person].Name}
                                     : std::vector<std::string>{});
        } else {
            EXPECT_EQ(Shown(RZZTClickText(3)), c.Hand);
        }
    }
}

// The local tax server answers the verification request J075 for two persons under verification.
class VerificationTest : public PersonViewTest, protected testing::TPersonTaxServer {
protected:
    void SetUp() override {
        // StartTaxServer reports a failed start as a fatal failure, but that leaves only its own
        // function. The check after it stops the setup, since adding persons to a server that does
        // not run would bury the real cause.
        StartTaxServer(Env);
        if (HasFatalFailure()) return;
        const auto& fixture = testsupport::TViewFixture::Persons();
        for (int i : {0, 1}) {
            // The registration number written to the database and the one given to the server have
            // to be the same, D00 and D01, because the request asks by it. Person 0 is answered
            // with "1" and person 1 with "7"; the test below finds them stored as 2 and 3.
            Env.Exec("UPDATE NSRJCXXZB SET RZZT = 1, ZZRDJXH = 'D0" + std::to_string(i) +
                     "' WHERE NSRID = '" + fixture[i].NSRID + "'");
            Persons.AddPerson({"201", fixture[i].Id, fixture[i].Name, "156",
                               "D0" + std::to_string(i), "A0" + std::to_string(i),
                               "S0" + std::to_string(i), i == 0 ? "1" : "7"});
        }
    }
    void TearDown() override { Server.Stop(); }
    // Reads the state from the database, not from the list in memory, so a result that was applied
    // but not saved is noticed.
    std::string State(int i) {
        return Env.Text("SELECT RZZT FROM NSRJCXXZB WHERE NSRID = '" +
                        testsupport::TViewFixture::Persons()[i].NSRID + "'");
    }

};

TEST_F(VerificationTest, ResultsAreFetchedOncePerDayAndStored) {
    auto view = std::make_unique<TfrmNsrMgrView>();
    // The clock is a local variable read through the view's Now function. The lambda holds a
    // reference, so assigning to `now` moves the view's time; the variable has to live as long as
    // the view uses it.
    rtl::TDateTime now = rtl::EncodeDateTime(2019, 3, 10, 9, 0, 0);
    view->Now = [&] { return now; };
    view->show();
    const std::string key = rtl::IntToStr(TNsrDBEnv::Agent);
    auto config = framework::GlobalVarsUserConfig();
    view->GetIdentityVerifyResult();
    // The request is checked through what the server received. The numbers are sorted before
    // comparing, because the order in which the persons are asked is no part of the rule.
    ASSERT_EQ(Persons.VerifyBatches().size(), 1u);
    auto asked = Persons.VerifyBatches()[0][0];
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"D00", "D01"}));
    EXPECT_EQ(State(0), "2");
    EXPECT_EQ(State(1), "3");
    EXPECT_EQ(config->ReadValue("GetIdentityVerifyResult", key, ""), "2019-03-10 09:00:00");
    // Later the same day: nothing is asked.
    now = rtl::EncodeDateTime(2019, 3, 10, 18, 0, 0);
    // Nine hours after the first fetch. The stamp must stay at 09:00: if a skipped call moved it
    // on, frequent calls would push the next fetch away for good.
    view->GetIdentityVerifyResult();
    EXPECT_EQ(Persons.VerifyBatches().size(), 1u);
    EXPECT_EQ(config->ReadValue("GetIdentityVerifyResult", key, ""), "2019-03-10 09:00:00");
    // The next day the person under verification again is asked.
    auto month = payeecore::TaxNsrManager()->GetNsrItems();
    month->GetNsrItem(month->IndexOfNsrID(testsupport::TViewFixture::Persons()[1].NSRID))
        ->SetRZZT(1);
    // 24 hours and 30 minutes after the stored stamp, so the fetch is due again by the rule of
    // VerifyFetchDue.
    now = rtl::EncodeDateTime(2019, 3, 11, 9, 30, 0);
    view->GetIdentityVerifyResult();
    EXPECT_EQ(config->ReadValue("GetIdentityVerifyResult", key, ""), "2019-03-11 09:30:00");
    ASSERT_EQ(Persons.VerifyBatches().size(), 2u);
    EXPECT_EQ(Persons.VerifyBatches()[1][0], std::vector<std::string>{"D01"});
}

// Two provinces for the address controls.
class TTwoProvinces : public payeecore::testenv::TTinyJZDZ {
public:
    // The names come as one text with CR LF after each, the last included. A reader has to drop
    // the empty rest after the final line break; EditorTest::Open expects exactly these two names
    // in each address list.
    std::string GetProvincesNameList() override { return "北京市\r\n上海市\r\n"; }
};

// The loaded dictionaries with the address tree and the help texts.
class TDictsWithAddresses : public testing::TDictsWithHelp {
public:
    rtl::Ref<codedict::IJZDZCodeDict> GetJZDZCodeDict() override { return FTree; }
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FCountries; }

private:
    // China and the three areas the document kinds treat apart, beside two other countries.
    rtl::Ref<codedict::IGJDQCodeDict> FCountries =
        rtl::MakeRef<payeecore::testenv::TRowsDict<codedict::TGJDQCodeDict>>(
            std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                {"156", "中华人民共和国", "中国"}, {"840", "美利坚合众国", "美国"},
                {"344", "中国香港", "香港"}, {"446", "中国澳门", "澳门"},
                {"158", "中国台湾", "台湾"}, {"392", "日本", "日本"}});
    rtl::Ref<codedict::IJZDZCodeDict> FTree =
        rtl::Query<codedict::IJZDZCodeDict>(rtl::MakeRef<TTwoProvinces>());
};

// The actions on the ticked persons and the month, through the real view and manager.
class ActionsTest : public VerificationTest {
protected:
    // The export names every coded field, addresses included.
    ActionsTest() {
        // Registered in the constructor, which runs before SetUp and before any view exists, so
        // whoever asks for the dictionaries during loading already gets these.
        Env.Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<payeecore::testenv::TColumnDictService>()));
    }
    void SetUp() override {
        VerificationTest::SetUp();
        // The export and the import find their readers and writers through the factory's class
        // list. These are the real Excel and text services, so the tests below can check files on
        // disk.
        auto classes = Env.Factory().ClassList();
        classes->AddClass(svclib::IExcelService::IID.ToString(), &svclib::ExcelServiceClass);
        classes->AddClass(svclib::ITextService::IID.ToString(), &svclib::TextServiceClass);
        // The certificate and token checks sit in a global table of functions. The certificate
        // check counts its calls and gives the answer the test has chosen; the token check agrees
        // without asking anyone.
        withholdview::calctax::TaxServerChecks().CaVerify = [this] {
            ++CaChecks;
            return CaAnswer;
        };
        withholdview::calctax::TaxServerChecks().CheckToken = [](svclib::IProgressView*,
                                                                 std::string&) { return true; };
        // The result window is replaced by a recorder, and the function that was there is kept for
        // TearDown. These hooks are global and capture this fixture, so one left in place would be
        // called after the fixture is gone.
        FResultView = viewlib::ResultInfoUi().ResultView;
        viewlib::ResultInfoUi().ResultView = [this](const QString& title, const QString& text,
                                                    const QString& button) {
            Results.push_back({S(title), S(text), S(button)});
        };
    }
    void TearDown() override {
        withholdview::calctax::TaxServerChecks() = withholdview::calctax::DefaultTaxServerChecks();
        viewlib::ResultInfoUi().ResultView = FResultView;
        VerificationTest::TearDown();
    }
    // Persons never submitted and without income rows may be deleted.
    void MakeDeletable(const std::vector<int>& which) {
        // Removes what forbids a deletion: the registration number and the rows in the two income
        // tables. Call it before the view is opened, so that the persons are loaded in this state.
        for (int i : which) {
            const std::string id = testsupport::TViewFixture::Persons()[i].NSRID;
            Env.Exec("UPDATE NSRJCXXZB SET ZZRDJXH = '' WHERE NSRID = '" + id + "'");
            Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB WHERE NSRID = '" + id + "'");
            Env.Exec("DELETE FROM Ulv_YKYJ_JMMXB WHERE NSRID = '" + id + "'");
        }
    }
    int Stored(int i) {
        // The number of database rows for a fixture person: 1 while stored, 0 once deleted. It
        // tells a real deletion from a row that merely vanished from the grid.
        return std::stoi(Env.Text("SELECT COUNT(*) FROM NSRJCXXZB WHERE NSRID = '" +
                                  testsupport::TViewFixture::Persons()[i].NSRID + "'"));
    }
    // Like Shown, but counts confirmation questions only. A message box with the same text would
    // not satisfy it, which matters where the user must have had the chance to say no.
    bool Asked(const std::string& text) {
        for (const auto& r : Env.UI().Records())
            if (r.What == svclib::TScriptedUIService::Call::Confirm && r.Text == text) return true;
        return false;
    }
    int CaChecks = 0;
    bool CaAnswer = true;
    // The result windows shown: title, text, buttons.
    std::vector<std::array<std::string, 3>> Results;

private:
    decltype(viewlib::TResultInfoUi::ResultView) FResultView;
};

TEST_F(ActionsTest, DeletesOneAndSeveralPersonsAfterTheQuestion) {
    const auto& persons = testsupport::TViewFixture::Persons();
    MakeDeletable({10, 11, 12, 13});
    auto view = OpenView();
    // The number of rows before any deletion. The cases below run on the same view one after the
    // other, so their expected counts add up: all, then all - 1, then all - 4.
    const int all = Rows(*view);
    // Nothing ticked.
    view->GridViewer->SelectRows({});
    view->miDel->trigger();
    EXPECT_TRUE(Shown("请选择您要删除的纳税人信息。"));
    struct Case {
        std::vector<int> Persons;
        int Answer;
        const char* Question;
        int RowsAfter;
    };
    const Case cases[] = {
        {{10}, svclib::mrNo, "one, declined", all},
        {{10}, svclib::mrYes, "one", all - 1},
        {{11, 12, 13}, svclib::mrYes, "您确认要删除这[3]个纳税人的信息吗？", all - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Question);
        std::vector<int> rows;
        // The rows are looked up by name for each case, since an earlier deletion has moved the
        // persons below it up.
        for (int i : c.Persons) rows.push_back(RowOf(*view, persons[size_t(i)].Name));
        view->GridViewer->SelectRows(rows);
        Env.UI().Clear();
        Env.UI().QueueResult(c.Answer);
        view->miDel->trigger();
        // For a single person the question contains the name, so it is built here and the table's
        // text serves just as the label of the case. For several persons the table's text is the
        // expected question itself.
        std::string question = c.Question;
        if (c.Persons.size() == 1)
            question = "您确认要删除[" + persons[size_t(c.Persons[0])].Name + "]这个纳税人的信息吗？";
        EXPECT_TRUE(Asked(question)) << ::testing::PrintToString(Messages());
        EXPECT_EQ(Rows(*view), c.RowsAfter);
        for (int i : c.Persons) EXPECT_EQ(Stored(i), c.Answer == svclib::mrYes ? 0 : 1);
    }
    // Several persons: the report goes to a result window; one person: its line to a box.
    ASSERT_EQ(Results.size(), 1u);
    EXPECT_EQ(Results[0][0], "删除结果");
    EXPECT_EQ(Results[0][2], "关闭");
    EXPECT_FALSE(Results[0][1].empty());
    EXPECT_EQ(view->lblPageRecCount->text(), QString("共%1条记录").arg(all - 4));
    // A person with income rows stays, and stays listed.
    view->GridViewer->SelectRows({RowOf(*view, persons[0].Name)});
    Env.UI().QueueResult(svclib::mrYes);
    view->miDel->trigger();
    EXPECT_TRUE(Shown("人员[" + persons[0].Name +
                      "]不能删除，因为存在收入明细数据。若该人员已离职或退休，请将人员状态修改为非正常。"));
    EXPECT_EQ(Rows(*view), all - 4);
    EXPECT_EQ(Stored(0), 1);
}

// Watches the manager's export flags when the export starts.
class TFlagWatcher : public svclib::TSilentProgressView {
public:
    void Start(std::string_view caption, int32_t max, std::string_view title) override {
        // Watch runs before the base class starts the progress. At that moment the export has set
        // its flags and not yet restored them, which makes this the one place where a test can see
        // them.
        if (Watch) Watch();
        svclib::TSilentProgressView::Start(caption, max, title);
    }
    std::function<void()> Watch;
};

TEST_F(ActionsTest, ExportsWithTheGridsColumnsAndRestoresTheFlags) {
    namespace fs = std::filesystem;
    const auto& persons = testsupport::TViewFixture::Persons();
    auto view = OpenView();
    auto columns = view->NsrManager->GetColumnInfos();
    // Takes a picture of all export flags by property name. Three pictures are compared: before,
    // during and after the export. The manager's column list is shared, so flags that stayed
    // changed would affect whoever uses it next.
    auto flagsNow = [&] {
        std::map<std::string, bool> flags;
        for (int32_t i = 0; i < columns->GetCount(); ++i)
            flags[columns->GetItem(i)->GetPropName()] = columns->GetItem(i)->GetIsExport();
        return flags;
    };
    const auto before = flagsNow();
    // "工号" hidden in the grid: not exported; "证照号码" shown: exported.
    view->GridViewer->Columns.GetColumn(ColumnOf(*view, "GH"))->SetVisible(false);
    auto watcher = rtl::MakeRef<TFlagWatcher>();
    std::map<std::string, bool> during;
    watcher->Watch = [&] {
        // The first start of the progress counts; later starts within the same export leave the
        // picture alone. The map has to be cleared before the next export, or it would still hold
        // the old one.
        if (during.empty()) during = flagsNow();
    };
    Env.UI().SetProgressView(watcher);
    // The process number in the folder's name keeps test processes that run at the same time from
    // writing into each other's files.
    const fs::path folder = fs::temp_directory_path() / ("pactions_export_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    view->GridViewer->SelectRows({});
    view->DoExportSelected->trigger();
    EXPECT_TRUE(Shown("请选择您要导出的纳税人信息。"));
    view->GridViewer->SelectRows({RowOf(*view, persons[0].Name), RowOf(*view, persons[1].Name)});
    Env.UI().Clear();
    // The chosen name has no extension, so the extension has to be added by the export. The answer
    // is queued before the trigger because the dialog takes it as soon as it opens.
    Env.UI().QueueText((folder / "名单").string());
    view->DoExportSelected->trigger();
    ASSERT_FALSE(Env.UI().Records().empty());
    const auto& ask = Env.UI().Records().front();
    EXPECT_EQ(ask.What, svclib::TScriptedUIService::Call::SelectSaveFile);
    EXPECT_EQ(ask.Caption, "导出纳税人信息");
    EXPECT_EQ(ask.Text, "境内人员信息列表");
    EXPECT_EQ(ask.Filter, "导出EXCEL文件（*.xls）|*.xls|导出文本文件（*.txt）|*.txt");
    // The workbook writer stores the xlsx format under its own extension.
    EXPECT_TRUE(fs::exists(folder / "名单.xls") || fs::exists(folder / "名单.xlsx"))
        << ::testing::PrintToString(Messages());
    EXPECT_TRUE(Shown("成功导出2条信息。")) << ::testing::PrintToString(Messages());
    ASSERT_FALSE(during.empty());
    EXPECT_FALSE(during["GH"]);
    EXPECT_TRUE(during["ZZHM"]);
    EXPECT_FALSE(during["XMZW"]);  // no such grid column here
    EXPECT_EQ(flagsNow(), before);
    // All persons as text under a name ending in capitals; the flags come back again.
    during.clear();
    Env.UI().QueueText((folder / "全部.TXT").string());
    view->DoExportAll->trigger();
    EXPECT_TRUE(fs::exists(folder / "全部.TXT"));
    EXPECT_FALSE(fs::exists(folder / "全部.TXT.txt"));
    // Persons' data: both files for the owner only.
    for (const char* name : {"名单.xls", "名单.xlsx", "全部.TXT"})
        if (fs::exists(folder / name))
            EXPECT_EQ(fs::status(folder / name).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write)
                << name;
    {
        auto text = framework::GetTextService();
        ASSERT_TRUE(text->Open((folder / "全部.TXT").string())) << text->GetLastError();
        std::vector<std::string> heads;
        auto sheet = text->GetTable();
        // Cells are addressed by column first and row second, so this collects the headings in row
        // 0. Counting them shows that a column is written exactly once or not at all, and checks
        // the file itself rather than the flags.
        for (int32_t k = 0; k < sheet->GetColCount(); ++k) heads.push_back(sheet->GetCellText(k, 0));
        text->Close();
        auto caption = [&](const char* prop) {
            return columns->GetItem(columns->IndexOfPropName(prop))->GetCaption();
        };
        EXPECT_EQ(std::count(heads.begin(), heads.end(), caption("GH")), 0) << "hidden in the grid";
        EXPECT_EQ(std::count(heads.begin(), heads.end(), caption("ZZHM")), 1);
        EXPECT_EQ(std::count(heads.begin(), heads.end(), caption("XMZW")), 0) << "no grid column";
    }
    EXPECT_FALSE(during.empty());
    EXPECT_EQ(flagsNow(), before);
    // Cancelled: nothing written.
    during.clear();
    // An empty file name is what a cancelled dialog returns. The watcher stays silent, so the
    // export ended before it touched a flag or started the progress.
    Env.UI().QueueText("");
    view->DoExportAll->trigger();
    EXPECT_TRUE(during.empty());
    fs::remove_all(folder);
}

TEST_F(ActionsTest, DownloadsTheTemplate) {
    namespace fs = std::filesystem;
    auto view = OpenView();
    const fs::path folder = fs::temp_directory_path() / ("pactions_tpl_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // TemplateFile can be set, so the test supplies its own template. The first name points to a
    // file that was never created, and this must be reported before any save dialog matters.
    view->TemplateFile = (folder / "absent.xls").string();
    view->N_ModuleDownload->trigger();
    EXPECT_TRUE(Shown("模板文件不存在！"));
    view->TemplateFile = (folder / "template.xls").string();
    std::ofstream(view->TemplateFile) << "template";
    // The permissions are set outright instead of being left to the process's umask. The source is
    // thus readable by others for certain, and the narrower rights of the copy below cannot simply
    // have been inherited.
    fs::permissions(view->TemplateFile, fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::others_read);
    Env.UI().Clear();
    Env.UI().QueueText((folder / "我的模板").string());
    view->N_ModuleDownload->trigger();
    ASSERT_FALSE(Env.UI().Records().empty());
    EXPECT_EQ(Env.UI().Records().front().Caption, "保存");
    EXPECT_EQ(Env.UI().Records().front().Text, "人员信息.xls");
    EXPECT_EQ(Env.UI().Records().front().Filter, "导出EXCEL文件（*.xls）|*.xls");
    EXPECT_TRUE(Shown("人员信息模板下载成功！"));
    std::ifstream copied(folder / "我的模板.xls");
    std::string text;
    copied >> text;
    EXPECT_EQ(text, "template");
    // The shipped template is readable by all; the copy the user fills is the user's alone.
    EXPECT_EQ(fs::status(folder / "我的模板.xls").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A target that cannot be written is reported as in use.
    const fs::path locked = folder / "锁定.xls";
    std::ofstream(locked) << "x";
    // A file that may only be read makes the copy fail. The check below is skipped for the
    // superuser, who can write to the file regardless of its permissions.
    fs::permissions(locked, fs::perms::owner_read);
    Env.UI().Clear();
    Env.UI().QueueText(locked.string());
    view->N_ModuleDownload->trigger();
    if (::geteuid() != 0)
        EXPECT_TRUE(Shown("\"" + locked.string() +
                          "\"文件正在被使用，请先关闭该文件，再进行本操作。"));
    fs::remove_all(folder);
}

TEST_F(ActionsTest, SubmitsTheWaitingPersonsAndFetchesTheFeedback) {
    const auto& persons = testsupport::TViewFixture::Persons();
    // Every fixture person waits for submission; one abnormal person never registered stays
    // out, a person never registered counts as new, one already submitted stays out.
    Env.Exec("UPDATE NSRJCXXZB SET SBZT = 0");
    Env.Exec("UPDATE NSRJCXXZB SET ZZRDJXH = '' WHERE NSRID IN ('" + persons[2].NSRID + "','" +
             persons[3].NSRID + "')");
    Env.Exec("UPDATE NSRJCXXBDB SET NSRZT = 1 WHERE NSRID = '" + persons[2].NSRID + "'");
    Env.Exec("UPDATE NSRJCXXZB SET SBZT = 2 WHERE NSRID = '" + persons[4].NSRID + "'");
    // Two persons drop out: person 2, abnormal and without a registration number, and person 4,
    // already submitted. Person 3 has no registration number either but is normal, and so is the
    // one new person in the question.
    const int waiting = int(persons.size()) - 2;
    auto view = OpenView();
    const std::string question = "当前有[" + std::to_string(waiting) +
                                 "]位人员信息需要报送，其中有[1]位新增人员，请确认是否现在报送？";
    // Declined: nothing is sent.
    Env.UI().Clear();
    // No answer was queued, and the question then counts as declined. CaChecks stays at 0, which
    // fixes the order: the question first, then the certificate check, then the request.
    view->btnBSDJ->click();
    EXPECT_TRUE(Asked(question)) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(Persons.Submissions().empty());
    EXPECT_EQ(CaChecks, 0);
    // The certificate check refuses: nothing is sent.
    CaAnswer = false;
    Env.UI().QueueResult(svclib::mrYes);
    view->btnBSDJ->click();
    EXPECT_EQ(CaChecks, 1);
    EXPECT_TRUE(Persons.Submissions().empty());
    // Sent.
    CaAnswer = true;
    Env.UI().Clear();
    Env.UI().QueueResult(svclib::mrYes);
    view->btnBSDJ->click();
    ASSERT_EQ(Persons.Submissions().size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(int(Persons.Submissions()[0].Persons.size()), waiting);
    EXPECT_TRUE(Shown("人员信息报送成功，请稍后获取反馈。")) << ::testing::PrintToString(Messages());
    // Submitting moves a person from state 0 to 1, awaiting feedback. Person 2 was left out and
    // keeps 0, so the change reaches the persons that were sent and not the whole table.
    EXPECT_EQ(Env.Text("SELECT SBZT FROM NSRJCXXZB WHERE NSRID = '" + persons[0].NSRID + "'"), "1");
    EXPECT_EQ(Env.Text("SELECT SBZT FROM NSRJCXXZB WHERE NSRID = '" + persons[2].NSRID + "'"), "0");
    // Nothing left to send but the batch awaiting its feedback: the clerk is sent there.
    Env.UI().Clear();
    // The same button with the batch still unanswered. No second request may go out, so the number
    // of submissions stays at 1 down to the end of the test.
    view->btnBSDJ->click();
    EXPECT_TRUE(Shown("已报送的人员信息正在等待反馈，请先点击【获取反馈】查看结果。"))
        << ::testing::PrintToString(Messages());
    EXPECT_EQ(Persons.Submissions().size(), 1u);
    // The feedback: the persons are no longer awaiting it.
    Env.UI().Clear();
    view->btnHQFK->click();
    // The manager reports the persons whose verification failed in a result file.
    ASSERT_FALSE(Results.empty()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Results.back()[0], "人员信息反馈结果");
    EXPECT_EQ(Results.back()[2], "保存;关闭");
    EXPECT_NE(Env.Text("SELECT SBZT FROM NSRJCXXZB WHERE NSRID = '" + persons[0].NSRID + "'"), "1");
    // An agent without a registration number: the media-mode message from both buttons.
    framework::GetGlobalVars()->GetKjywrInfo()->SetDJXH("");
    for (QPushButton* b : {view->btnBSDJ, view->btnHQFK}) {
        Env.UI().Clear();
        b->click();
        EXPECT_EQ(Messages(), std::vector<std::string>{
                                  "您当前选择的是介质申报模式，系统暂不支持网上报送人员信息，请在申"
                                  "报表报送功能下，点击【导出申报文件】带至大厅申报"});
    }
    EXPECT_EQ(Persons.Submissions().size(), 1u);
}

// Workbooks of persons in the shipped template's columns, imported through the view.
class ImportTest : public ActionsTest {
protected:
    using TPerson = testing::TPersonWorkbooks::TPerson;
    void SetUp() override {
        ActionsTest::SetUp();
        Books = std::make_unique<testing::TPersonWorkbooks>(Folder);
    }
    std::string Workbook(const std::vector<TPerson>& persons, const std::string& name) {
        return Books->Write(persons, name);
    }
    static std::string Id(const std::string& first17) {
        return testing::TPersonWorkbooks::Id(first17);
    }
    static TPerson Home(const std::string& name, const std::string& id) {
        return testing::TPersonWorkbooks::Home(name, id);
    }
    static TPerson Abroad(const std::string& name, const std::string& passport) {
        return testing::TPersonWorkbooks::Abroad(name, passport);
    }
    // Chooses `file` in the open dialog and runs the import.
    void Import(TfrmNsrMgrView& view, const std::string& file) {
        // The file name has to be in the queue before the action starts, because the open dialog
        // takes its answer at once. The import then runs within trigger, and its window can be
        // read from ImportFlow.Window afterwards.
        Env.UI().QueueText(file);
        view.N_ImportFile->trigger();
    }
    std::string Stored(const std::string& zzhm) {
        // Hides the base class's Stored(int): here the argument is a document number and the
        // result the stored name. group_concat joins the names of all matching rows with commas,
        // so comparing with a single name also proves that the document was stored once.
        return Env.Text("SELECT group_concat(XM) FROM NSRJCXXZB WHERE ZZHM = '" + zzhm + "'");
    }
    // The reason of the first faulty row, for the failure message of a check, or "(none)" when no
    // row is faulty, so that the helper can be used without looking at the list first.
    static std::string FirstError(withholdview::import::TfrmYKYJShowExcelContent& w) {
        const auto& rows = w.FailureViewer()->DataList;
        return rows.empty() ? std::string("(none)") : rows[0]->GetPropTextByName("ErrorMsg");
    }

    std::filesystem::path Folder = Env.Platform().SubApps.front().RootPath;
    std::unique_ptr<testing::TPersonWorkbooks> Books;
};

TEST_F(ImportTest, SavedPersonsSwitchTheTabByTheirKinds) {
    auto view = OpenView();
    // Nothing chosen, or a file that is not there: nothing happens.
    view->N_ImportFile->trigger();
    Import(*view, (Folder / "none.xlsx").string());
    EXPECT_FALSE(view->ImportFlow.Window);
    // Other columns open the mapping dialog; meanwhile the view starts nothing else.
    bool menuOn = true, mapping = false;
    // The answer runs while the mapping dialog is open, so this is where the state of the menu can
    // be seen. Rejecting the dialog ends the import: no result window may exist afterwards and the
    // menu has to be on again.
    Modal.Answer = [&](QDialog& d) {
        mapping = dynamic_cast<withholdview::import::TfrmImportExcelRole*>(&d) != nullptr;
        menuOn = view->pnlMenu->isEnabled();
        d.reject();
        return 0;
    };
    Import(*view, withholdview::import::testenv::WriteWorkbook(
                      {{"姓名", "身份证号", "电话"}, {"王伟", Id("31011519880102001"), "13900139000"}},
                      Folder / "other.xlsx"));
    EXPECT_TRUE(mapping);
    EXPECT_FALSE(menuOn);
    EXPECT_TRUE(view->pnlMenu->isEnabled());
    EXPECT_FALSE(view->ImportFlow.Window);
    // The answer and the list of dialogs are reset, because the cases below expect Modal.Shown to
    // be empty as proof that the standard template needs no mapping.
    Modal.Answer = {};
    Modal.Shown.clear();
    const std::string id1 = Id("31011519880102001"), id2 = Id("31011519900315002");
    const std::string passport = "E98765432", passport2 = "E98765433";
    struct Case {
        const char* Name;
        std::vector<TPerson> Persons;
        int TabBefore, TabAfter;
        int Correct;
        // Document, stored name.
        std::vector<std::pair<std::string, std::string>> Stored;
        // The names the tab shows afterwards.
        std::vector<std::string> Listed;
    };
    // The order of the cases matters. The persons saved by one are still stored in the next: John
    // Smith from the second case is expected in the list of the third, and 王晓明 is imported twice
    // and must still be one row.
    const Case cases[] = {
        // Two rows of one document: the later one is saved.
        {"home only", {Home("王小明", id1), Home("王晓明", id1), Home("李芳", id2)}, 1, 0, 3,
         {{id1, "王晓明"}, {id2, "李芳"}}, {"王晓明", "李芳"}},
        {"abroad only", {Abroad("John Smith", passport)}, 0, 1, 1, {{passport, "John Smith"}},
         {"John Smith"}},
        // Both kinds: the abroad tab stays and is loaded again.
        {"mixed", {Home("王晓明", id1), Abroad("Anna Berg", passport2)}, 1, 1, 2,
         {{id1, "王晓明"}, {passport2, "Anna Berg"}}, {"John Smith", "Anna Berg"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The tab is clicked just when it is not the wanted one already. ForeignTab is 0 for
        // persons at home and 1 for persons abroad, the same numbers the cases use.
        if (view->ForeignTab != c.TabBefore)
            c.TabBefore == 0 ? view->btnChineseClick() : view->btnForeignerClick();
        Import(*view, Workbook(c.Persons, "persons" + std::to_string(++n) + ".xlsx"));
        auto* window = view->ImportFlow.Window.data();
        ASSERT_TRUE(window);
        // The standard template needs no mapping dialog.
        EXPECT_TRUE(Modal.Shown.empty());
        EXPECT_TRUE(view->pnlImport->isVisible());
        // The host's page switch hides and shows the view: the result stays over it.
        view->hide();
        view->show();
        EXPECT_TRUE(view->pnlImport->isVisible());
        EXPECT_TRUE(view->pnlMenu->isEnabled());
        // The three numbers are the rows read, the correct ones and the difference. The first case
        // has 3 rows, all correct although two share a document: the repetition is settled on
        // saving and is no fault of a row.
        EXPECT_EQ(window->lblTitle->text(),
                  QString("共读取【%1】条信息,其中【%2】信息正确,【%3】条信息有误")
                      .arg(c.Persons.size())
                      .arg(c.Correct)
                      .arg(int(c.Persons.size()) - c.Correct))
            << FirstError(*window);
        window->btnSaveData->click();
        EXPECT_TRUE(window->Submitted()) << ::testing::PrintToString(Messages());
        EXPECT_EQ(view->ForeignTab, c.TabAfter);
        for (const auto& [document, name] : c.Stored)
            EXPECT_EQ(Stored(document), name) << document;
        for (const std::string& name : c.Listed) EXPECT_GE(RowOf(*view, name), 0) << name;
        EXPECT_LT(RowOf(*view, "王小明"), 0);
        // "完成" closes the window and the view is seen again.
        window->btnFinish->click();
        // Lets the pending events run before the panel is checked, as the closing of the window is
        // finished through the event loop.
        QApplication::processEvents();
        EXPECT_FALSE(view->pnlImport->isVisible());
    }
}

TEST_F(ImportTest, FaultyRowsAreRecheckedAndExported) {
    auto view = OpenView();
    const std::string good = Id("31011519880102001");
    std::string bad = Id("31011519900315002");
    // Index 16 is the last of the 17 digits before the check character. It is moved by one, down
    // from 9 and up otherwise: the 2 becomes a 3 while the old check character stays, so the two
    // no longer fit together.
    bad[16] = bad[16] == '9' ? '8' : char(bad[16] + 1);  // a wrong check character
    const std::string file = Workbook({Home("王晓明", good), Home("李芳", bad)}, "faulty.xlsx");
    Import(*view, file);
    auto* window = view->ImportFlow.Window.data();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【2】条信息,其中【1】信息正确,【1】条信息有误"));
    EXPECT_TRUE(window->ShowingFailures());
    // The faulty rows go to a workbook of the user's choice.
    const std::string target = (Folder / "errors").string();
    Env.UI().QueueText(target);
    window->btnExportExcel->click();
    const auto& records = Env.UI().Records();
    // The records are searched from the end, since the success message was recorded after the save
    // dialog. The last save dialog is the one opened by this export.
    auto dialog = std::find_if(records.rbegin(), records.rend(), [](const auto& r) {
        return r.What == svclib::TScriptedUIService::Call::SelectSaveFile;
    });
    ASSERT_NE(dialog, records.rend());
    EXPECT_EQ(dialog->Caption, "导出纳税人信息");
    EXPECT_EQ(dialog->Filter, "导出EXCEL文件（*.xls）|*.xls");
    auto agent = framework::GetGlobalVars()->GetKjywrInfo();
    EXPECT_EQ(dialog->Text, "人员信息错误数据_201903_" + agent->GetKJYWRMC() + "(" +
                                agent->GetKJYWRBM() + ")");
    EXPECT_TRUE(Shown("成功导出1条信息。")) << ::testing::PrintToString(Messages());
    bool written = false;
    // The file is found by the start of its name, which matches both errors.xls and errors.xlsx,
    // as the writer decides on the final extension.
    for (const auto& f : std::filesystem::directory_iterator(Folder))
        if (f.path().filename().string().rfind("errors.xls", 0) == 0) {
            written = true;
            // Persons' data: for the owner only.
            EXPECT_EQ(f.status().permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    EXPECT_TRUE(written);
    // No workbook any more: the re-check shows the manager's reason.
    std::ofstream(file, std::ios::trunc) << "no workbook";
    const size_t before = Messages().size();
    window->btnReLoad->click();
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_EQ(Messages().back(), payeecore::TaxNsrManager()->GetErrorInfo()->GetErrorMsg());
    EXPECT_TRUE(window->ShowingFailures());
    // Corrected in the file and checked again: both rows are correct.
    Workbook({Home("王晓明", good), Home("李芳", Id(bad.substr(0, 17)))}, "faulty.xlsx");
    window->btnReLoad->click();
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【2】条信息,其中【2】信息正确,【0】条信息有误"));
}

// Persons waiting beyond a batch go in batches of the batch's size, the last one with the rest:
// 10000 a batch in the product (the question's text over 10000 persons is in the rules' table);
// 25 persons in batches of ten show the split as well as 25000 in batches of 10000.
TEST_F(ActionsTest, ManyPersonsAreSubmittedInBatchesOfTenThousand) {
    // Takes all fixture persons out of the waiting ones, so the 25 added below are the only
    // persons to be sent and the counts come out exactly.
    Env.Exec("UPDATE NSRJCXXZB SET SBZT = 2");
    const int extra = 25;
    // All inserts run in one transaction, which spares the database a commit for each of the 50
    // statements.
    Env.Exec("BEGIN");
    for (int i = 0; i < extra; ++i) {
        char first17[18];
        // The ten fixed digits and seven from the counter make the 17 digits of the number, and
        // the buffer of 18 has room for the closing zero. The check character is added after that,
        // so each person gets a document number of its own.
        std::snprintf(first17, sizeof first17, "1101051985%07d", i);
        const std::string id = first17 + std::string(1, testsupport::IdCheckChar(first17));
        const std::string nsrid = "B" + std::to_string(100000 + i);
        // The registration number R... makes these persons known ones, so the question has no
        // clause about new persons. SBZT 0 makes them wait for submission. The second insert gives
        // each one the row with the state that the person list needs too.
        Env.Exec("INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, GJ, XB, CSNY, GXSJ, "
                 "ZZRDJXH, SBZT) VALUES (" + std::to_string(TNsrDBEnv::Agent) + ", '" + nsrid +
                 "', 201, '" + id + "', '批量" + std::to_string(i) +
                 "', '156', 1, '1985-01-01', '2019-03-01 08:00:00', 'R" + nsrid + "', 0)");
        Env.Exec("INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) VALUES (" +
                 std::to_string(TNsrDBEnv::Agent) + ", '" + nsrid + "', '201801', '999999', 1, 0)");
    }
    Env.Exec("COMMIT");
    auto view = OpenView();
    // Pins the product's batch size before the test lowers it. With 10 a batch, 25 persons go out
    // as 10, 10 and 5, which covers full batches as well as a remainder.
    EXPECT_EQ(view->SubmitBatch, 10000);
    view->SubmitBatch = 10;
    Env.UI().Clear();
    Env.UI().QueueResult(svclib::mrYes);
    view->btnBSDJ->click();
    EXPECT_TRUE(Asked("当前有[25]位人员信息需要报送，请确认是否现在报送？"))
        << ::testing::PrintToString(Messages());
    const auto sent = Persons.Submissions();
    ASSERT_EQ(sent.size(), 3u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(sent[0].Persons.size(), 10u);
    EXPECT_EQ(sent[1].Persons.size(), 10u);
    EXPECT_EQ(sent[2].Persons.size(), 5u);
    // Every waiting person once, in one of the batches.
    std::set<std::string> persons;
    // Collecting the document numbers in a set drops repetitions. 25 distinct numbers from 25
    // persons sent mean that nobody was sent twice and nobody was left out between two batches.
    for (const auto& batch : sent)
        for (const auto& person : batch.Persons) persons.insert(person.Sfzjhm);
    EXPECT_EQ(persons.size(), 25u);
    EXPECT_TRUE(Shown("人员信息报送成功，请稍后获取反馈。"));
}

// The tax authority turns away the third batch: its refusal is shown under the batch's number,
// and the persons of the two batches received stay stored as submitted.
TEST_F(ActionsTest, ARefusedBatchIsReportedUnderItsNumber) {
    Env.Exec("UPDATE NSRJCXXZB SET SBZT = 0");
    Env.Exec("UPDATE NSRJCXXBDB SET NSRZT = 0");
    const std::string all = Env.Text("SELECT COUNT(*) FROM NSRJCXXZB");
    auto view = OpenView();
    const int waiting = std::stoi(all);
    // Three batches over the fixture's persons: two full ones and the rest.
    view->SubmitBatch = (waiting + 2) / 3;
    ASSERT_LT(2 * view->SubmitBatch, waiting);
    Persons.RefuseSubmission(3, taxsim::TPersonSubmission::RefusedCode,
                             taxsim::TPersonSubmission::RefusedText);
    Env.UI().Clear();
    Env.UI().QueueResult(svclib::mrYes);
    view->btnBSDJ->click();
    const auto sent = Persons.Submissions();
    // Submissions lists what the server accepted, so the refused third batch is missing from it.
    // The success message must be missing as well, although two of the three batches went through.
    ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(Messages());
    ASSERT_EQ(Results.size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Results[0][0], "第3批人员信息报送结果");
    EXPECT_EQ(Results[0][1], taxsim::TPersonSubmission::RefusedText);
    EXPECT_EQ(Results[0][2], "保存;关闭");
    EXPECT_FALSE(Shown("人员信息报送成功，请稍后获取反馈。"));
    // Nothing lost: the received persons await the feedback of their request.
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM NSRJCXXZB"), all);
    size_t received = 0;
    for (const auto& submission : sent) {
        EXPECT_EQ(int(submission.Persons.size()), view->SubmitBatch);
        for (const auto& person : submission.Persons) {
            ++received;
            // Each person of an accepted batch must stand at state 1 and carry the number of that
            // batch's own request. The feedback is fetched by this number, so one from the other
            // batch would leave the person waiting.
            EXPECT_EQ(Env.Text("SELECT SBZT || '/' || WYSBH FROM NSRJCXXZB WHERE ZZHM = '" +
                               person.Sfzjhm + "'"),
                      "1/" + submission.Yblsh)
                << person.Sfzjhm;
        }
    }
    EXPECT_EQ(received, size_t(2 * view->SubmitBatch));
}

// Clears CanClose of the close query, as a window procedure in front of the view may.
class TRefuseClose : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        // The record to be changed is reached through LParam and is valid while the message is
        // being handled. The filter returns false in every case, so the event goes on to the view:
        // the refusal lies in CanClose and not in swallowing the event.
        if (e->type() == host::TWindowMessageEvent::EventType()) {
            auto* m = static_cast<host::TWindowMessageEvent*>(e);
            if (m->Msg == CloseQueryMessage) {
                ++Seen;
                if (Refuse) reinterpret_cast<TCloseQueryRec*>(m->LParam)->CanClose = false;
            }
        }
        return false;
    }
    bool Refuse = false;
    int Seen = 0;
};

// The view's tool tips are balloons; while the editor is open the view's switch is off, and it
// is on again afterwards, whatever the editor answered.
TEST_F(PersonViewTest, BalloonHintsAreOffWhileTheEditorIsOpen) {
    {
        // The block ends the view's life before the last check, which shows that the balloon hints
        // are switched off again with the view.
        auto view = OpenView();
        EXPECT_TRUE(shellview::forms::CustomHintOn());
        std::vector<bool> during;
        view->EditPerson = [&](payeecore::INsrItem*, int mode) {
            // The switch is read from inside the call, which is the only moment the editor counts
            // as open. Returning the mode gives 0 for adding and 1 for modifying, so both answers
            // of the editor are covered.
            during.push_back(shellview::forms::CustomHintOn());
            return mode;
        };
        view->btnAdd->click();
        view->GridViewer->SelectRows({0});
        view->miModify->trigger();
        EXPECT_EQ(during, (std::vector<bool>{false, false}));
        EXPECT_TRUE(shellview::forms::CustomHintOn());
    }
    EXPECT_FALSE(shellview::forms::CustomHintOn());
}

TEST_F(PersonViewTest, NextStepOpensTheReportFillUnlessTheCloseQueryRefuses) {
    auto view = OpenView();
    TRefuseClose filter;
    view->installEventFilter(&filter);
    filter.Refuse = true;
    view->btnSBBBS->click();
    // Seen proves that the view did ask before leaving. Without it, a button that does nothing at
    // all would pass the refused half of the test.
    EXPECT_EQ(filter.Seen, 1);
    EXPECT_TRUE(Env.Platform().OpenedFunctions.empty());
    filter.Refuse = false;
    view->btnSBBBS->click();
    EXPECT_EQ(filter.Seen, 2);
    ASSERT_EQ(Env.Platform().OpenedFunctions.size(), 1u);
    EXPECT_EQ(Env.Platform().OpenedFunctions[0],
              framework::GlobalVarsSubAppInfo()->GetCode() + "300-06-01-00-00|");
    view->removeEventFilter(&filter);
}

TEST_F(PersonViewTest, CustomColumnsOpenTheColumnSetAndRebuildTheGrid) {
    auto view = OpenView();
    const int before = view->GridViewer->Columns.Count();
    // The dialog is closed with 0, that is without a change. The grid is expected to have as many
    // columns as before and to show all persons again.
    Modal.Answer = [](QDialog&) { return 0; };
    view->CustomShowCol->trigger();
    EXPECT_EQ(Modal.Shown.back(), "frm_ColumnSet");
    EXPECT_EQ(view->GridViewer->Columns.Count(), before);
    EXPECT_EQ(Rows(*view), int(testsupport::TViewFixture::Persons().size()));
}

// --- the editor

// Drives the editor inside the modal runner: shown, loaded as after its timer, then `Edit`.
class EditorTest : public PersonViewTest {
protected:
    EditorTest() {
        Env.Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TDictsWithAddresses>()));
    }
    // Opens the editor through the same function the view uses and runs `edit` inside the modal
    // runner, where the dialog exists. The checks on loading are made for each editor test here,
    // so `edit` begins with a fully loaded form. The value `edit` returns becomes the dialog's
    // result.
    int Open(payeecore::INsrItem* person, int mode,
             std::function<int(TfrmNsrEditView&)> edit) {
        Modal.Answer = [this, edit](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmNsrEditView&>(d);
            // Has to be set before the timer's handler runs, because the handler loads the
            // certificate list depending on it.
            if (Cqwjr) dialog.FIsCqwjr = true;
            dialog.show();
            dialog.tmrSetDataTimer();
            // The title-bar close waits for the address lists.
            EXPECT_FALSE(dialog.btn_Close->isEnabled());
            // The address lists are read in a thread. Join waits for the thread, and processEvents
            // then delivers what it left for the form; without the second step the close button
            // would still be off.
            if (dialog.Preloader) dialog.Preloader->Join();
            QApplication::processEvents();
            EXPECT_TRUE(dialog.btn_Close->isEnabled());
            for (auto* v : {dialog.vlcEdtLXDZ_SHENG, dialog.vlcEdtHJSZD_SHENG,
                            dialog.vlcEdtNEWLXDZ_SHENG}) {
                EXPECT_TRUE(IsPreloaded(*v));
                v->Model().Open(false);
                QStringList items = v->Model().Items(1);
                // Sorted because the order of the provinces does not matter here. Sorting goes by
                // code point, which puts 上 before 北, so the expected list is written in that order
                // and not in the dictionary's.
                items.sort();
                EXPECT_EQ(items, (QStringList{QStringLiteral("上海市"), QStringLiteral("北京市")}));
            }
            const int result = edit(dialog);
            return result;
        };
        return ShowNsrEditView(person, mode);
    }
    void Init() {
        std::string message;
        // Loads the month into the manager, which the editor needs and which the management view
        // does in the other tests. The assertion leaves just this helper; the test that called it
        // goes on and fails at its own checks.
        ASSERT_EQ(payeecore::TaxNsrManager()->Init(message, nullptr), 0);
    }
    // Leaves a control as the user does.
    static void Leave(TfrmNsrEditView& d, QWidget* control) { d.ValidateControl(control); }
    // An employee at home with everything a save needs.
    static void FillEmployee(TfrmNsrEditView& d, const QString& name, const std::string& id) {
        d.edtEdtXM->setText(name);
        d.edtEdtZZHM->setText(QString::fromStdString(id));
        // Leaving the number field is what makes the editor read the birth date and the sex from
        // it. Setting the text alone would leave both empty and a later save would be refused.
        Leave(d, d.edtEdtZZHM);
        d.cbbEdtSFGY->setCurrentText(QStringLiteral("是"));
        d.dtpEdtRZSGRQ->SetDate(QDate(2019, 1, 2));
        d.edtEdtLXDH->setText("13912345678");
    }
    // The setting "IsCqwjr" as the opened editors take it.
    bool Cqwjr = false;
};

// The caption label of a cell.
QLabel* Caption(QWidget& form, const char* text) {
    // Returns the first label with exactly this text, or null if the form has none. A caption that
    // gets a star or a colon in its own text would no longer be found.
    for (QLabel* l : form.findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8(text)) return l;
    return nullptr;
}

TEST_F(EditorTest, LabelHintsAsBalloonsWhileTheEditorIsOpen) {
    Init();
    EXPECT_FALSE(shellview::forms::CustomHintOn());
    Open(nullptr, 0, [](TfrmNsrEditView& d) {
        EXPECT_TRUE(shellview::forms::CustomHintOn());
        QLabel* name = Caption(d, "姓名");
        QLabel* number = Caption(d, "证照号码");
        QLabel* education = Caption(d, "学历");
        EXPECT_EQ(name->toolTip(), QStringLiteral("填写证件上的姓名。"));
        EXPECT_EQ(number->toolTip(), QStringLiteral("填写证件上的号码。"));
        // The star of 姓名 is named after its field: the same text.
        EXPECT_EQ(d.findChild<QLabel*>("lbl_XM")->toolTip(), name->toolTip());
        // No text in the dictionary: no hint, the hand pointer all the same.
        EXPECT_TRUE(education->toolTip().isEmpty());
        EXPECT_EQ(education->cursor().shape(), Qt::PointingHandCursor);
        // Resting the mouse on a caption shows the balloon window, not the plain tool tip.
        const QPoint at = number->mapToGlobal(QPoint(4, 4));
        // The event is sent straight to the label, so the balloon is up when sendEvent returns and
        // no waiting for the tool tip delay is needed.
        QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), at);
        QApplication::sendEvent(number, &tip);
        auto* balloon = shellview::forms::ApplicationHint();
        EXPECT_TRUE(balloon && balloon->isVisible());
        EXPECT_EQ(balloon->Text().Metrics().Lines.size(), 1u);
        // Turns off the question about unsaved changes, so the dialog can end without an answer
        // being queued. The other tests that leave changes behind do the same as their last step.
        d.FCheckClose = false;
        return 0;
    });
    // Closed: the plain tool tips are back.
    EXPECT_FALSE(shellview::forms::CustomHintOn());
    EXPECT_EQ(shellview::forms::ApplicationHint(), nullptr);
}

TEST_F(EditorTest, CertificateListIsLoadedWhenTheSettingIsOn) {
    const auto& persons = testsupport::TViewFixture::Persons();
    Env.Exec("INSERT INTO CQWJR_RYPZXXB (NSRID, PZXX) VALUES ('" + persons[0].NSRID +
             "', '{\"PzxxLb\":[{\"FileName\":\"护照首页.jpg\",\"WJDX\":\"215.34kb\","
             "\"SCZT\":\"1\",\"SCSJ\":\"2019-03-01\"}]}')");
    Init();
    auto month = payeecore::TaxNsrManager()->GetNsrItems();
    auto person = month->GetNsrItem(month->IndexOfNsrID(persons[0].NSRID));
    // Off (the shipped value): nothing is loaded.
    Open(person.Get(), 1, [](TfrmNsrEditView& d) {
        EXPECT_FALSE(d.FIsCqwjr);
        EXPECT_FALSE(d.FZJXXItems);
        return 0;
    });
    Cqwjr = true;
    Open(person.Get(), 1, [&](TfrmNsrEditView& d) {
        EXPECT_TRUE(d.FZJXXItems);
        // The callback returns an int, so the ASSERT macros, which return nothing, cannot be used
        // in it. An early return keeps the next lines from using a list that is not there.
        if (!d.FZJXXItems) return 0;
        EXPECT_EQ(d.FZJXXItems->GetNsrID(), persons[0].NSRID);
        auto files = d.FZJXXItems->GetPzxxItems();
        EXPECT_EQ(files->GetCount(), 1);
        if (files->GetCount() == 1)
            EXPECT_EQ(files->GetPzxxItem(0)->GetFileName(), "护照首页.jpg");
        return 0;
    });
    // A failing load shows the manager's message; the editor still opens.
    Env.Exec("DROP TABLE CQWJR_RYPZXXB");
    const size_t before = Messages().size();
    Open(person.Get(), 1, [](TfrmNsrEditView& d) {
        EXPECT_TRUE(d.isVisible());
        return 0;
    });
    const std::string reason = payeecore::CqwjrPzxxManager()->GetErrorInfo()->GetErrorMsg();
    EXPECT_FALSE(reason.empty());
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_EQ(Messages().back(), reason);
}

TEST_F(EditorTest, AddsAPersonAtHomeAndRefusesADuplicate) {
    Init();
    // The digits are the area, the birth date 19900307 and the sequence 001. The 17th digit is
    // odd, which stands for a man, so leaving the field must fill in 7 March 1990 and 男. The 18th
    // character is computed.
    const std::string id = "11010119900307" + std::string("001");
    const std::string full = id + testsupport::IdCheckChar(id);
    const int result = Open(nullptr, 0, [&](TfrmNsrEditView& d) {
        EXPECT_EQ(d.lblSysTitle->text(), QStringLiteral("境内人员信息"));
        EXPECT_EQ(d.cbbEdtZZLX->count(), 2);
        EXPECT_EQ(d.cbbEdtZZLX->currentText(), QStringLiteral("居民身份证"));
        EXPECT_FALSE(d.cbbEdtGJ->isEnabled());
        EXPECT_FALSE(d.dtpEdtCSNY->isEnabled());
        EXPECT_FALSE(d.pnlJcxxMid->isVisible());
        // Tab goes along the row, then down.
        EXPECT_EQ(d.cbbEdtZZLX->nextInFocusChain(), d.edtEdtZZHM);
        d.edtEdtXM->setText(QStringLiteral("周晓明"));
        d.edtEdtZZHM->setText(QString::fromStdString(full));
        Leave(d, d.edtEdtZZHM);
        EXPECT_EQ(d.dtpEdtCSNY->Date(), QDate(1990, 3, 7));
        EXPECT_EQ(d.cbbEdtXB->currentText(), QStringLiteral("男"));
        EXPECT_TRUE(d.edtEdtZZHM->CustomedHintText().isEmpty());
        d.cbbEdtSFGY->setCurrentText(QStringLiteral("是"));
        d.dtpEdtRZSGRQ->SetDate(QDate(2019, 1, 2));
        d.edtEdtLXDH->setText("13912345678");
        d.btnSave->click();
        return d.result();
    });
    EXPECT_EQ(result, 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Env.Text("SELECT XM FROM NSRJCXXZB WHERE ZZHM = '" + full + "'"), "周晓明");
    // The same document again.
    Open(nullptr, 0, [&](TfrmNsrEditView& d) {
        FillEmployee(d, QStringLiteral("周晓明"), full);
        // The duplicate is found while saving and not by the field's own check. It is therefore
        // reported in a box, and the field's hint stays empty.
        EXPECT_FALSE(d.DoSave());
        EXPECT_EQ(d.edtEdtZZHM->CustomedHintText().toStdString(), "");
        d.FCheckClose = false;
        return 0;
    });
    EXPECT_TRUE(Shown(DuplicatePersonText("居民身份证", full)));
}

// A wrong check digit in the ID number: "保存" refuses and shows the field's reason at once,
// the focus on the field, and the editor stays open.
TEST_F(EditorTest, ARefusedSaveShowsTheFieldsReasonAtOnce) {
    Init();
    const std::string id = "11010119900307" + std::string("002");
    const char right = testsupport::IdCheckChar(id);
    // Picks a check character that is wrong for certain: 1, unless 1 is the right one, and then 2.
    const std::string wrong = id + (right == '1' ? '2' : '1');
    std::string hint;
    bool open = false, focused = false;
    Open(nullptr, 0, [&](TfrmNsrEditView& d) {
        d.edtEdtXM->setText(QStringLiteral("周晓红"));
        QTest::mouseClick(d.edtEdtZZHM, Qt::LeftButton);
        QTest::keyClicks(d.edtEdtZZHM, QString::fromStdString(wrong));
        d.cbbEdtSFGY->setCurrentText(QStringLiteral("是"));
        d.dtpEdtRZSGRQ->SetDate(QDate(2019, 1, 2));
        d.edtEdtLXDH->setText("13912345678");
        Env.UI().Clear();
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
        // The state is copied to variables outside while the dialog is open, as its controls
        // cannot be read once Open has returned.
        hint = d.edtEdtZZHM->CustomedHintText().toStdString();
        open = d.isVisible();
        focused = d.focusWidget() == d.edtEdtZZHM;
        d.FCheckClose = false;
        return 0;
    });
    EXPECT_FALSE(hint.empty());
    EXPECT_TRUE(open);
    EXPECT_TRUE(focused);
    // The box must show the very text of the field's hint, so the user reads the same reason in
    // both places.
    EXPECT_TRUE(Shown(hint)) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM NSRJCXXZB WHERE ZZHM = '" + wrong + "'"), "0");
}

// What a clerk types that is no value of its field is refused with the field's name; one
// refusal is one box, whichever check finds it; nothing is stored and the editor stays open.
TEST_F(EditorTest, ARefusedSaveShowsOneBoxNamingTheField) {
    // Two stored persons hold the shared cases' work numbers.
    const auto& persons = testsupport::TViewFixture::Persons();
    // Gives the shared work numbers to the first persons of the fixture before the month is
    // loaded, so the manager knows them as taken when a new person is typed with one of them.
    for (size_t i = 0; i < std::size(testsupport::StoredWorkNumbers); ++i)
        Env.Exec(std::string("UPDATE NSRJCXXZB SET GH = '") + testsupport::StoredWorkNumbers[i] +
                 "' WHERE NSRID = '" + persons[i].NSRID + "'");
    Init();
    const std::string id = "11010119900307" + std::string("003");
    const std::string full = id + testsupport::IdCheckChar(id);
    // Types into a field as the clerk does: a click, Ctrl+A, the text, then Tab.
    const auto typeInto = [](QLineEdit* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        testsupport::TypeAsUser(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    struct TCase {
        const char* Name;
        // Type spoils a form that is otherwise complete, and Message is the one text that must
        // follow. A case with two faults would not do, because the test expects a single box.
        std::function<void(TfrmNsrEditView&)> Type;
        std::string Message;
    };
    std::vector<TCase> cases = {
        {"an amount that is no amount",
         [&](TfrmNsrEditView& d) { typeInto(d.edtEdtGRGBZE, QStringLiteral("12abc")); },
         "项目[个人投资额]不是正确的金额！"},
        {"a share that is no number",
         [&](TfrmNsrEditView& d) { typeInto(d.edtEdtGRTZBL, QStringLiteral("1O")); },
         "项目[个人投资比例(%)]不是正确的金额！"},
        {"a date that does not exist",
         [&](TfrmNsrEditView& d) {
             typeInto(d.dtpEdtRZSGRQ->EditControl(), QStringLiteral("2026-02-30"));
         },
         "人员[任职受雇日期]“2026-02-30”不是有效的日期。"},
        {"an employee without the date of employment",
         [&](TfrmNsrEditView& d) {
             QLineEdit* date = d.dtpEdtRZSGRQ->EditControl();
             // The date is taken out by selecting and deleting, so the field is really empty, and
             // 未填写 is expected instead of the text about an invalid date.
             QTest::mouseClick(date, Qt::LeftButton);
             QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(date, Qt::Key_Delete);
             QTest::keyClick(date, Qt::Key_Tab);
         },
         "人员[任职受雇日期]未填写。"},
        {"a one-character name",
         [&](TfrmNsrEditView& d) { typeInto(d.edtEdtXM, QStringLiteral("张")); },
         "姓名至少是两个汉字，请修改。"},
        // An emoji comes from the input method's picker, committed at once.
        {"an emoji in the name",
         [&](TfrmNsrEditView& d) {
             QTest::mouseClick(d.edtEdtXM, Qt::LeftButton);
             testsupport::TypeAsUser(d.edtEdtXM, QString::fromUtf8("\U0001F600"));
             QTest::keyClick(d.edtEdtXM, Qt::Key_Tab);
         },
         "人员[姓名]含有不能显示的字符。第1个字符U+1F600" + std::string(testsupport::NotGbk)},
        {"a zero-width space pasted into the name",
         [&](TfrmNsrEditView& d) {
             QApplication::clipboard()->setText(QString::fromUtf8("丁\u200B四"));
             QTest::mouseClick(d.edtEdtXM, Qt::LeftButton);
             QTest::keyClick(d.edtEdtXM, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(d.edtEdtXM, Qt::Key_V, Qt::ControlModifier);
             QTest::keyClick(d.edtEdtXM, Qt::Key_Tab);
         },
         "人员[姓名]含有不能显示的字符。第2个字符U+200B" + std::string(testsupport::Invisible)},
    };
    // What shows nothing or GBK cannot write is refused in the words a control gets, and named.
    for (const testsupport::TRefusedCharacter& c : testsupport::RefusedCharacters) {
        // The character stands between two ordinary ones, which makes it the second, hence the 2
        // in the expected note. The name is captured by value, as the function runs long after
        // this step of the loop.
        const QString name = QString::fromStdString(std::string("丁") + c.Text + "四");
        cases.push_back({c.What, [&, name](TfrmNsrEditView& d) { typeInto(d.edtEdtXM, name); },
                         "人员[姓名]含有不能显示的字符。" + testsupport::RefusalNote(c, 2)});
    }
    // The shared work numbers another person holds; the editor adds one person, so there is no
    // earlier one of the same batch.
    for (const testsupport::TWorkNumberCase& c : testsupport::WorkNumberCases) {
        if (c.Clash != testsupport::TWorkNumberClash::Stored) continue;
        const QString gh = QString::fromUtf8(c.Typed);
        cases.push_back({c.What, [&, gh](TfrmNsrEditView& d) { typeInto(d.edtEdtGH, gh); },
                         std::string("工号[") + c.Kept + "]已经存在。"});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> shown;
        bool open = false;
        Open(nullptr, 0, [&](TfrmNsrEditView& d) {
            // The form is filled correctly first and spoiled second. The records are cleared
            // between typing and saving, so what is compared is the output of 保存 alone and not a
            // hint given on leaving the field.
            FillEmployee(d, QStringLiteral("周晓华"), full);
            c.Type(d);
            Env.UI().Clear();
            QTest::mouseClick(d.btnSave, Qt::LeftButton);
            shown = Messages();
            open = d.isVisible();
            d.FCheckClose = false;
            return 0;
        });
        EXPECT_EQ(shown, std::vector<std::string>{c.Message});
        EXPECT_TRUE(open);
        EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM NSRJCXXZB WHERE ZZHM = '" + full + "'"), "0");
    }
}

// The calendar of an empty date of employment, opened and closed without a choice, leaves the
// field empty; a day chosen in it is the field's date.
TEST_F(EditorTest, AnEmptyDateStaysEmptyUntilADayIsChosen) {
    Init();
    Open(nullptr, 0, [&](TfrmNsrEditView& d) {
        // The steps run in an inner lambda that returns nothing, since ASSERT needs such a
        // function. A failed assertion leaves just the inner one, and the lines after it still
        // switch off the close question and let the dialog end.
        [&] {
            viewlib::TktXPTolvikDateEdit* date = d.dtpEdtRZSGRQ;
            QLineEdit* field = date->EditControl();
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClick(field, Qt::Key_Tab);
            ASSERT_EQ(date->Text(), QString());
            viewlib::TktXPCalendarForm* calendar = date->CalendarForm();
            for (bool escape : {true, false}) {
                SCOPED_TRACE(escape ? "Escape" : "a click elsewhere");
                QTest::mouseClick(date, Qt::LeftButton, {}, date->ButtonRect().center());
                ASSERT_TRUE(calendar->isVisible());
                if (escape)
                    QTest::keyClick(calendar, Qt::Key_Escape);
                else
                    QTest::mouseClick(calendar, Qt::LeftButton, {},
                                      QPoint(calendar->width() + 30, calendar->height() / 2));
                QApplication::processEvents();
                EXPECT_FALSE(calendar->isVisible());
                EXPECT_EQ(date->Text(), QString()) << "no day was chosen";
                EXPECT_FALSE(date->Date().isValid());
            }
            QTest::mouseClick(date, Qt::LeftButton, {}, date->ButtonRect().center());
            ASSERT_TRUE(calendar->isVisible());
            // The expected day is read from the cell that is about to be clicked. The test
            // therefore holds in whatever month the calendar opens.
            const QDate day = calendar->Calendar().Cells()[17].Date;
            QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->CellRect(17).center());
            EXPECT_EQ(date->Date(), day);
        }();
        d.FCheckClose = false;
        return 0;
    });
}

// Names pasted as lines of a list are refused in 姓名, with the balloon saying why: they would
// pass for one name run together.
TEST_F(EditorTest, PastedLinesAreNoName) {
    Init();
    Open(nullptr, 0, [&](TfrmNsrEditView& d) {
        [&] {
            QTest::mouseClick(d.edtEdtXM, Qt::LeftButton);
            QApplication::clipboard()->setText(QString::fromUtf8("王强\n李四\n张三"));
            QTest::keySequence(d.edtEdtXM, QKeySequence::Paste);
            // Nothing at all may arrive, not even the first line: a field holding 王强 would look as
            // if the paste had worked. The reason has to be set as the field's hint and be visible
            // in the balloon.
            EXPECT_EQ(d.edtEdtXM->text(), QString());
            EXPECT_EQ(d.edtEdtXM->CustomedHintText(), viewlib::TEditRules::MultiLineRefusal());
            ASSERT_NE(d.edtEdtXM->Balloon(), nullptr);
            EXPECT_TRUE(d.edtEdtXM->Balloon()->isVisible());
            // One name copied from a cell, with the cell's line break, is taken.
            QApplication::clipboard()->setText(QString::fromUtf8("王强\r\n"));
            QTest::keySequence(d.edtEdtXM, QKeySequence::Paste);
            EXPECT_EQ(d.edtEdtXM->text(), QString::fromUtf8("王强"));
        }();
        d.FCheckClose = false;
        return 0;
    });
}

// The editor watches every input, yet a click into an input is the input's: it takes the focus
// and what is typed, a combo box opens, a double click selects instead of maximising, and the
// dialog stays where it was.
TEST_F(EditorTest, ClicksIntoInputsReachTheInputsNotTheTitle) {
    Init();
    Open(nullptr, 0, [&](TfrmNsrEditView& d) {
        // The position is kept for the comparison at the end. If a click on an input were taken
        // for a grip on the title, the dialog could move or be maximised.
        const QPoint where = d.pos();
        struct TCase {
            const char* Name;
            QWidget* Target;
            QLineEdit* Text;
        };
        const TCase cases[] = {
            {"姓名", d.edtEdtXM, d.edtEdtXM},
            {"证照号码", d.edtEdtZZHM, d.edtEdtZZHM},
            {"联系电话", d.edtEdtLXDH, d.edtEdtLXDH},
            {"任职受雇从业日期", d.dtpEdtRZSGRQ->EditControl(), d.dtpEdtRZSGRQ->EditControl()},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            c.Text->clear();
            // Under a window manager a closed popup may leave the dialog inactive for a moment.
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            QTest::mouseClick(c.Target, Qt::LeftButton, {}, QPoint(8, c.Target->height() / 2));
            // The focus may arrive late under a window manager, so it is polled for at most 80 *
            // 25 ms, that is two seconds. The loop ends as soon as the field has it.
            for (int i = 0; i < 80 && QApplication::focusWidget() != c.Text; ++i) QTest::qWait(25);
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus, c.Text);
            // The keys go to whichever widget has the focus, not to the expected field. If the
            // focus went astray, the text would be missing from the field and the next check would
            // say so.
            if (focus) QTest::keyClicks(focus, QStringLiteral("2019"));
            EXPECT_EQ(c.Text->text().left(4), QStringLiteral("2019"));
            QTest::mouseDClick(c.Target, Qt::LeftButton, {}, QPoint(8, c.Target->height() / 2));
            EXPECT_FALSE(d.IsMaximizedToWorkArea());
        }
        for (viewlib::TUlvComboBox* box : {d.cbbEdtSFGY, d.cbbEdtXL}) {
            SCOPED_TRACE(box->objectName().toStdString());
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
            EXPECT_TRUE(box->view()->isVisible());
            box->hidePopup();
        }
        EXPECT_FALSE(d.IsMaximizedToWorkArea());
        EXPECT_EQ(d.pos(), where);
        // The title area still maximises on a double click.
        QTest::mouseDClick(d.lblSysTitle, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(d.IsMaximizedToWorkArea());
        d.FCheckClose = false;
        return 0;
    });
}

// One wheel notch over the form scrolls it by the desktop's lines at once, over an input too.
TEST_F(EditorTest, OneWheelNotchScrollsTheDesktopsLines) {
    Init();
    Open(nullptr, 0, [&](TfrmNsrEditView& d) {
        QScrollBar* bar = d.scrlArea->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        // The expected distance is worked out from the desktop's setting and the bar's own step,
        // so the test holds for any number of lines per notch. It is limited to the bar's maximum
        // further down, in case the form can scroll by less than a notch.
        const int lines = QApplication::wheelScrollLines() * bar->singleStep();
        for (QWidget* over : {d.scrlArea->viewport(), static_cast<QWidget*>(d.edtEdtXM)}) {
            SCOPED_TRACE(over->objectName().toStdString());
            bar->setValue(0);
            const QPointF at(10, 10);
            // A delta of -120 is one notch towards the user. The event is handled before sendEvent
            // returns, and the bar is read right after it: the form has to jump at once, without
            // an animation.
            QWheelEvent down(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &down);
            EXPECT_EQ(bar->value(), std::min(lines, bar->maximum()));
            QWheelEvent up(at, over->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &up);
            EXPECT_EQ(bar->value(), 0);
        }
        d.FCheckClose = false;
        return 0;
    });
}

TEST_F(EditorTest, LocksRepairAndNameChangeOfAFailedVerification) {
    const auto& persons = testsupport::TViewFixture::Persons();
    // Four persons for four situations: 0 with a passed verification, 1 awaiting feedback, 2 with
    // a nationality that does not fit an identity card, 3 with a failed verification. They are
    // written before Init, which loads them.
    Env.Exec("UPDATE NSRJCXXZB SET RZZT = 2 WHERE NSRID = '" + persons[0].NSRID + "'");
    Env.Exec("UPDATE NSRJCXXZB SET SBZT = 1 WHERE NSRID = '" + persons[1].NSRID + "'");
    Env.Exec("UPDATE NSRJCXXZB SET GJ = '840' WHERE NSRID = '" + persons[2].NSRID + "'");
    Env.Exec("UPDATE NSRJCXXZB SET RZZT = 3 WHERE NSRID = '" + persons[3].NSRID + "'");
    Init();
    auto month = payeecore::TaxNsrManager()->GetNsrItems();
    // Finds the person in the month by NSRID at each call. The checks after the save therefore
    // read the manager's entry and not a copy of the test's own.
    auto person = [&](int i) {
        return month->GetNsrItem(month->IndexOfNsrID(persons[i].NSRID));
    };
    Open(person(0).Get(), 1, [](TfrmNsrEditView& d) {
        EXPECT_FALSE(d.edtEdtXM->isEnabled());
        EXPECT_FALSE(d.cbbEdtZZLX->isEnabled());
        EXPECT_FALSE(d.edtEdtZZHM->isEnabled());
        EXPECT_FALSE(d.cbbEdtGJ->isEnabled());
        EXPECT_TRUE(d.btnSave->isEnabled());
        return 0;
    });
    Open(person(1).Get(), 1, [](TfrmNsrEditView& d) {
        EXPECT_FALSE(d.btnSave->isEnabled());
        EXPECT_FALSE(d.edtEdtLXDH->isEnabled());
        return 0;
    });
    // The nationality repaired on opening: closing without edits asks.
    Open(person(2).Get(), 1, [&](TfrmNsrEditView& d) {
        // The document kind demands China, so the editor has replaced the stored 840 on opening.
        // This counts as a change the user has not saved, hence the question though nobody typed
        // anything. The queued 3 cancels the closing.
        EXPECT_TRUE(d.FAutoFixed);
        EXPECT_EQ(d.cbbEdtGJ->Text(), QStringLiteral("中华人民共和国"));
        Env.UI().QueueResult(3);  // 取消
        EXPECT_FALSE(d.FormCloseQuery());
        return 0;
    });
    EXPECT_EQ(Env.UI().Records().back().Text, "您的数据尚未保存,是否保存?");
    // Unchanged: no question; a name change of a failed verification stores state 0.
    const std::string oldName = persons[3].Name;
    const int result = Open(person(3).Get(), 1, [&](TfrmNsrEditView& d) {
        // The number of records is taken before the query and must be the same after it: an
        // untouched person closes without a question.
        const size_t before = Env.UI().Records().size();
        EXPECT_TRUE(d.FormCloseQuery());
        EXPECT_EQ(Env.UI().Records().size(), before);
        EXPECT_TRUE(d.edtEdtXM->isEnabled());
        d.edtEdtXM->setText(QString::fromStdString(oldName + "明"));
        d.edtEdtLXDH->setText("13812345678");
        d.dtpEdtRZSGRQ->SetDate(QDate(2018, 5, 2));
        d.btnSave->click();
        return d.result();
    });
    EXPECT_EQ(result, 1) << ::testing::PrintToString(Messages());
    // A new name makes the old result worthless, so the state goes back to 0. It is checked in the
    // manager, in the database and, with the old and the new name, in the log.
    EXPECT_EQ(person(3)->GetRZZT(), 0);
    EXPECT_EQ(person(3)->GetXM(), oldName + "明");
    EXPECT_EQ(Env.Text("SELECT RZZT FROM NSRJCXXZB WHERE NSRID = '" + persons[3].NSRID + "'"),
              "0");
    EXPECT_TRUE(Env.Logged(NameChangeLogLine(oldName, "居民身份证", persons[3].Id, oldName + "明")));
}

TEST_F(EditorTest, AbroadLayoutFollowsTheDocumentKind) {
    Init();
    // The editor takes the layout for a new person from the query condition's Option5, which the
    // view's tabs set. 1 means abroad, and it has to be set before the editor opens.
    payeecore::TaxNsrManager()->GetQueryCondition()->SetOption5(1);
    Open(nullptr, 0, [](TfrmNsrEditView& d) {
        EXPECT_EQ(d.lblSysTitle->text(), QStringLiteral("境外人员信息"));
        EXPECT_TRUE(d.pnlJcxxMid->isVisible());
        EXPECT_FALSE(d.vlcEdtHJSZD_SHENG->isVisible());
        d.cbbEdtZZLX->setCurrentText(QStringLiteral("外国护照"));
        EXPECT_TRUE(d.edtEdtXMZW->isEnabled());
        EXPECT_EQ(d.lblXMZW->text(), QStringLiteral("中文名"));
        EXPECT_TRUE(d.cbbEdtGJ->isEnabled());
        bool china = false;
        for (int i = 0; i < d.cbbEdtGJ->Choices().Count(); ++i)
            china = china || d.cbbEdtGJ->Choices().Text(i) == QStringLiteral("中华人民共和国");
        EXPECT_FALSE(china);
        // The kind is changed a second time in the same dialog. What the passport had opened has
        // to be closed again and the caption switched, so the rules must set every control both
        // ways.
        d.cbbEdtZZLX->setCurrentText(QStringLiteral("港澳居民来往内地通行证"));
        EXPECT_FALSE(d.edtEdtXMZW->isEnabled());
        EXPECT_EQ(d.lblXMZW->text(), QStringLiteral("英文名"));
        d.FCheckClose = false;
        return 0;
    });
}

// Closing with changes: "保存" saves and closes with 1, "不保存" closes and stores nothing,
// "取消" keeps the dialog open.
TEST_F(EditorTest, CloseQuestionHasThreeAnswers) {
    Init();
    struct Case {
        int Answer;
        bool Closes;
        int Result;
        bool Stored;
    };
    // Answer 1 saves and closes with result 1, 2 closes with 0 and without storing, 3 keeps the
    // dialog open. Result alone cannot tell 2 from 3, so Closes and Stored are checked as well.
    const Case cases[] = {{1, true, 1, true}, {2, true, 0, false}, {3, false, 0, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        // The sequence is 010, 020 and 030, so each case has a document of its own. The first case
        // stores its person; the same number again would be refused as a duplicate.
        const std::string first17 = "11010119850601" + rtl::Format("%03d", {++n * 10});
        const std::string id = first17 + testsupport::IdCheckChar(first17);
        bool closes = false;
        const int result = Open(nullptr, 0, [&](TfrmNsrEditView& d) {
            d.edtEdtXM->setText(QStringLiteral("孙丽华"));
            d.edtEdtZZHM->setText(QString::fromStdString(id));
            Leave(d, d.edtEdtZZHM);
            d.cbbEdtSFGY->setCurrentText(QStringLiteral("是"));
            d.dtpEdtRZSGRQ->SetDate(QDate(2019, 1, 2));
            d.edtEdtLXDH->setText("13912345678");
            Env.UI().QueueResult(c.Answer);
            closes = d.FormCloseQuery();
            d.FCheckClose = false;
            return d.result();
        });
        const auto& records = Env.UI().Records();
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const auto& r) {
            return r.What == svclib::TScriptedUIService::Call::AskThree &&
                   r.Text == "您的数据尚未保存,是否保存?";
        }));
        Env.UI().Clear();
        EXPECT_EQ(closes, c.Closes);
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM NSRJCXXZB WHERE ZZHM = '" + id + "'"),
                  c.Stored ? "1" : "0");
    }
}

// The nationality choices per document kind abroad.
TEST_F(EditorTest, NationalityChoicesFollowTheDocumentKindAbroad) {
    Init();
    payeecore::TaxNsrManager()->GetQueryCondition()->SetOption5(1);
    Open(nullptr, 0, [](TfrmNsrEditView& d) {
        auto gjdq = CodeDicts()->GetGJDQCodeDict();
        auto name = [&](const std::string& code) {
            return QString::fromStdString(gjdq->GetNameByCode(code));
        };
        const QString please = QString::fromUtf8(PleaseSelectText);
        QStringList all{please};
        // The dictionary gives all names as one text with CR LF between them. Empty parts are
        // dropped and the placeholder is put in front, as the box is expected to offer it first.
        for (const QString& n : QString::fromStdString(gjdq->GetNamesText()).split("\r\n"))
            if (!n.isEmpty()) all << n;
        const QStringList special{name(gjdq->GetChinaCode()), name(gjdq->GetTaiwanCode()),
                                  name(gjdq->GetHongKongCode()), name(gjdq->GetMacaoCode())};
        // Checks the dictionary before the box. Were one of the four names missing from it, the
        // lists built from them would be wrong and the failures below would point at the editor.
        EXPECT_EQ(special, (QStringList{QStringLiteral("中华人民共和国"), QStringLiteral("中国台湾"),
                                        QStringLiteral("中国香港"), QStringLiteral("中国澳门")}));
        QStringList notSpecial;
        for (const QString& n : all)
            if (!special.contains(n)) notSpecial << n;
        const std::pair<const char*, QStringList> cases[] = {
            {"港澳居民来往内地通行证",
             {please, name(gjdq->GetHongKongCode()), name(gjdq->GetMacaoCode())}},
            {"外国护照", notSpecial},
            {"外国人工作许可证（A类）", all},
        };
        for (const auto& [kind, expected] : cases) {
            SCOPED_TRACE(kind);
            d.cbbEdtZZLX->setCurrentText(QString::fromUtf8(kind));
            QStringList shown;
            for (int i = 0; i < d.cbbEdtGJ->Choices().Count(); ++i)
                shown << d.cbbEdtGJ->Choices().Text(i);
            // The lists are compared with their order, so Hong Kong must come before Macao and the
            // others must follow the dictionary.
            EXPECT_EQ(shown, expected);
        }
        d.FCheckClose = false;
        return 0;
    });
}

// An other document whose number does not look like its kind asks before saving; "否" saves
// nothing.
TEST_F(EditorTest, OtherDocumentNumbersAreQuestioned) {
    Init();
    payeecore::TaxNsrManager()->GetQueryCondition()->SetOption5(1);
    auto residence = [](const std::string& first17) {
        return first17 + testsupport::IdCheckChar(first17);
    };
    struct Case {
        const char* Kind;
        std::string Number;
        const char* Country;
        const char* Other;
        const char* OtherNumber;
        const char* Question;
    };
    // In each row the main document is valid and the second one too short by a single character: 7
    // for 8, 8 for 9, 17 for 18 and 14 for 15. The question thus has to come from the second
    // document.
    const Case cases[] = {
        {"台湾居民居住证", residence("83000019900101001"), "中国台湾", "台湾居民来往大陆通行证",
         "1234567", "[台湾居民来往大陆通行证]的号码只能为8位数字，是否确认无误？"},
        {"港澳居民居住证", residence("81000019900101002"), "中国香港", "港澳居民来往内地通行证",
         "H1234567", "[港澳居民来往内地通行证]的号码只能为9位数字和字母混和，是否确认无误？"},
        {"台湾居民来往大陆通行证", "12345678", "中国台湾", "台湾居民居住证",
         "83000019900101001", "[台湾居民居住证]的号码只能为18位数字，是否确认无误？"},
        {"外国护照", "E12345678", "美利坚合众国", "外国人永久居留身份证", "USA12345678901",
         "[外国人永久居留身份证]的号码只能为15位数字和字母混和，是否确认无误？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        Env.UI().Clear();
        bool saved = true;
        Open(nullptr, 0, [&](TfrmNsrEditView& d) {
            // The kind goes first, because it decides which controls are open. The nationality is
            // set just where it can be chosen; for the Taiwan kinds it is fixed already.
            d.cbbEdtZZLX->setCurrentText(QString::fromUtf8(c.Kind));
            d.edtEdtXM->setText(QStringLiteral("Chen Mei"));
            d.edtEdtZZHM->setText(QString::fromStdString(c.Number));
            if (d.cbbEdtGJ->isEnabled()) d.cbbEdtGJ->SetText(QString::fromUtf8(c.Country));
            d.cbbEdtXB->setCurrentText(QStringLiteral("女"));
            d.dtpEdtCSNY->SetDate(QDate(1990, 1, 1));
            d.cbbEdtCSD->SetText(QString::fromUtf8(c.Country));
            d.cbbEdtQTZZLX->setCurrentText(QString::fromUtf8(c.Other));
            d.edtEdtQTZZHM->setText(QString::fromUtf8(c.OtherNumber));
            d.dtpEdtSCRJSJ->SetDate(QDate(2018, 1, 2));
            d.dtpEdtYJLJSJ->SetDate(QDate(2025, 12, 31));
            d.cbbEdtSFGY->setCurrentText(QStringLiteral("是"));
            d.dtpEdtRZSGRQ->SetDate(QDate(2019, 1, 2));
            d.edtEdtLXDH->setText("13912345678");
            // No answer is queued, so the question counts as declined and DoSave must return
            // false. `saved` starts as true, so a callback that never ran would be noticed.
            saved = d.DoSave();
            d.FCheckClose = false;
            return 0;
        });
        const auto& records = Env.UI().Records();
        const bool asked = std::any_of(records.begin(), records.end(), [&](const auto& r) {
            return r.What == svclib::TScriptedUIService::Call::Confirm && r.Text == c.Question;
        });
        EXPECT_TRUE(asked) << ::testing::PrintToString(Messages());
        EXPECT_FALSE(saved);
        EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM NSRJCXXZB WHERE ZZHM = '" + c.Number + "'"), "0");
    }
}

TEST(AddressPreloadTest, EmptyAnswerStaysUnmarkedAndNoHandlerIsLeftAlone) {
    viewlib::TVertListControl none, empty, filled;
    // Without a handler there is nothing to ask, and the control must stay unmarked. The same
    // holds for an empty answer: marked as loaded, the control would keep an empty list for good
    // instead of asking again when it is opened.
    PreloadItems(none);
    EXPECT_FALSE(IsPreloaded(none));
    empty.Model().Handlers.BlankClick = [] { return QStringList{}; };
    PreloadItems(empty);
    EXPECT_FALSE(IsPreloaded(empty));
    int asked = 0;
    filled.Model().Handlers.BlankClick = [&] {
        ++asked;
        return QStringList{QStringLiteral("北京市"), QStringLiteral("上海市")};
    };
    PreloadItems(filled);
    EXPECT_TRUE(IsPreloaded(filled));
    // Opened twice, and the handler has still been asked once, by the preloading. The list shown
    // comes from what was stored then.
    filled.Model().Open(false);
    filled.Model().Open(false);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(filled.Model().Items(1).size(), 2);
}

}  // namespace
}  // namespace payeeview

namespace payeeview {
namespace {

TEST_F(EditorTest, RareCharacterPageOpensOnlyOnTheServer) {
    Init();
    namespace fs = std::filesystem;
    const fs::path client = framework::GlobalVarsSubAppInfo()->GetPath();
    // Server address and port come from the platform. The port of 8443 appears in the first
    // expected address, where the setting holds only a path, and not in the second, which is a
    // complete address and is opened as written.
    Env.Platform().HasHttpServer = true;
    Env.Platform().HttpServer = {"https://tax.example.cn", "dudi/service/sb", 8443, 10};
    struct Case {
        const char* Url;
        const char* Opened;  // empty: not opened
    };
    const Case cases[] = {
        {"/spz/index.html", "https://tax.example.cn:8443/spz/index.html"},
        {"https://tax.example.cn/spz", "https://tax.example.cn/spz"},
        {"http://tax.example.cn/spz", ""},
        {"https://elsewhere.example/spz", ""},
    };
    // Without the font files the link stays hidden.
    Open(nullptr, 0, [](TfrmNsrEditView& d) {
        // The link depends on both font files in the client's folder. They are created after this
        // first opening, so one test sees both states.
        EXPECT_FALSE(d.labSPZ->isVisible());
        d.FCheckClose = false;
        return 0;
    });
    fs::create_directories(client / "FZFont");
    for (const char* f : {"FZZDX(SIP)_2.16.03_国税专用.TTF", "FZZDXK_国税专用.TTF"})
        std::ofstream(client / "FZFont" / f) << "not a font";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        // The stream is a temporary and is closed at the end of the statement, so the setting is
        // complete on disk before the editor reads it. Each case overwrites the file of the one
        // before.
        std::ofstream(client / "SpzConfig.ini") << "[spz]\nurl=" << c.Url << "\n";
        std::vector<std::string> opened;
        Open(nullptr, 0, [&](TfrmNsrEditView& d) {
            EXPECT_TRUE(d.labSPZ->isVisible());
            // Replaces the call that would start a browser and records the address. It is set
            // before the click, and a refused address shows as an empty list.
            d.OpenUrl = [&](const std::string& url) { opened.push_back(url); };
            d.labSPZClick();
            EXPECT_TRUE(d.FRareFontLoaded);
            d.FCheckClose = false;
            return 0;
        });
        EXPECT_EQ(opened, std::string(c.Opened).empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.Opened});
    }
}


// --- the batch edit

class BatchEditTest : public PersonViewTest {
protected:
    BatchEditTest() {
        Env.Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<testing::TDictsWithChoices>()));
    }
    void SetUp() override {
        View = OpenView();
        // The two persons start work on 1 and 2 March and have no leaving date, which MinDateTime
        // stands for. The tests on leaving dates rely on these days being different. The records
        // are cleared last, so messages of the loading do not count.
        for (int r = 0; r < 2; ++r) {
            auto* p = View->PersonAt(r);
            p->SetRZSGRQ(rtl::EncodeDate(2019, 3, r + 1));
            p->SetLZRQ(rtl::MinDateTime);
            Chosen.push_back(p);
        }
        Env.UI().Clear();
    }
    rtl::Ref<payeecore::INsrItems> Selection() {
        // Builds a new list for each run from the chosen persons. The entries are the persons
        // themselves, so a change made through the list is seen in Chosen.
        auto list = GetTaxNsrManager()->NewNsrItems();
        for (auto* p : Chosen) list->AddNsr(p);
        return list;
    }
    static void Choose(TfrmNsrPlxg& d, const std::string& prop) {
        std::string name, caption;
        // Steps through the entries until the dialog reports the wanted property for the current
        // one, so the tests do not depend on the order of the entries. If none matches, the last
        // entry stays selected. The change handler is called at the end to set up the inputs for
        // the choice.
        for (int i = 0; i < d.cbxEditProp->count(); ++i) {
            d.cbxEditProp->setCurrentIndex(i);
            if (d.GetPropName(name, caption) && name == prop) break;
        }
        d.cbxEditPropChange();
    }
    static void ChooseValue(TfrmNsrPlxg& d, int index) {
        d.cbxProp->setCurrentIndex(index);
        d.cbxPropChange();
    }
    // Runs the dialog: `fill` sets the inputs, then "修改" is clicked once.
    struct TRun {
        bool Ok;
        std::string Prop, Value, Format;
    };
    TRun Run(const std::function<void(TfrmNsrPlxg&)>& fill) {
        // The answer captures `fill` by reference and is used within this call. After filling, the
        // button is clicked once; a refused check leaves the dialog's result as it was, and
        // Execute then returns false.
        Modal.Answer = [&](QDialog& dialog) {
            auto& d = static_cast<TfrmNsrPlxg&>(dialog);
            fill(d);
            d.btnOK->click();
            return d.result();
        };
        // Starts with empty texts. The table expects them to be still empty after a refused run,
        // so Execute may fill its output parameters just when it succeeds.
        TRun run{};
        TfrmNsrPlxg dialog;
        run.Ok = dialog.Execute(GetTaxNsrManager().Get(), Selection().Get(), run.Prop, run.Value,
                                run.Format);
        return run;
    }
    std::string LastMessage() { return Messages().empty() ? "" : Messages().back(); }

    std::unique_ptr<TfrmNsrMgrView> View;
    std::vector<payeecore::INsrItem*> Chosen;
};

TEST_F(BatchEditTest, SevenPropertiesTheirInputsOutputsAndRefusals) {
    // The second person is the one employed on 2 March. A leaving date of 1 March is too early for
    // that person alone, so the expected report has one line and not two.
    const std::string second = Chosen[1]->GetXM(), secondId = Chosen[1]->GetZZHM();
    auto dicts = CodeDicts();
    struct TCase {
        const char* Name;
        std::function<void(TfrmNsrPlxg&)> Fill;
        int Answer;  // of a question, -1 for none
        bool Ok;
        std::string Prop, Value, Format, Message;
    };
    const std::string tooEarly = "纳税人姓名[" + second + "]证照号码[" + secondId +
                                 "], [离职日期]必须晚于[任职受雇日期]！\r\n";
    const TCase cases[] = {
        {"nothing chosen", [](TfrmNsrPlxg&) {}, -1, false, "", "", "", "请选择待修改属性！"},
        {"numbered",
         [](TfrmNsrPlxg& d) {
             // The blanks around RD are dropped, and prefix and sequence are joined to the first
             // number, RD0001. The format tells the caller how to write the value: %q here, %s for
             // the state below.
             Choose(d, "GH");
             d.edtProp->setText(" RD ");
             d.edtProp2->setText("0001");
         },
         -1, true, "GH", "RD0001", "%q", ""},
        {"no sequence number",
         [](TfrmNsrPlxg& d) {
             Choose(d, "GH");
             d.edtProp->setText("RD");
             d.edtProp2->setText("A1");
         },
         -1, false, "", "", "", "请输入正确的工号顺序号！"},
        {"clearing refused", [](TfrmNsrPlxg& d) { Choose(d, "GH"); }, svclib::mrNo, false, "", "",
         "", "是否清空所有工号？"},
        {"clearing accepted", [](TfrmNsrPlxg& d) { Choose(d, "GH"); }, svclib::mrYes, true, "GH",
         "", "%q", "是否清空所有工号？"},
        {"state", [](TfrmNsrPlxg& d) {
             Choose(d, "NSRZT");
             ChooseValue(d, 0);
         },
         -1, true, "NSRZT",
         rtl::IntToStr(rtl::StrToInt(CodeOfName(
             dicts->GetNSRZTCodeDict(), NamesOf(dicts->GetNSRZTCodeDict()).value(0).toStdString()))),
         "%s", ""},
        {"no employment date", [](TfrmNsrPlxg& d) { Choose(d, "RZSGRQ"); }, -1, false, "", "",
         "", "请填写纳税人正确的任职受雇从业日期！"},
        {"leaving before one employment",
         [](TfrmNsrPlxg& d) {
             Choose(d, "LZRQ");
             d.dtpEdtProp->SetDate(QDate(2019, 3, 1));
         },
         -1, false, "", "", "", tooEarly},
        {"leaving on the employment day",
         [](TfrmNsrPlxg& d) {
             // The same day as the second person's employment is accepted here. The leaving date
             // that goes with a change of state is stricter, as StateWithLeavingDateAndTheTipOnce
             // shows for the same 2 March.
             Choose(d, "LZRQ");
             d.dtpEdtProp->SetDate(QDate(2019, 3, 2));
         },
         -1, true, "LZRQ", "2019-03-02 00:00:00", "%q", ""},
        {"shareholder yes",
         [](TfrmNsrPlxg& d) {
             Choose(d, "SFGD");
             ChooseValue(d, d.cbxProp->findText(QStringLiteral("是")));
         },
         -1, true, "SFGD", "1", "%q", ""},
        {"shareholder no",
         [](TfrmNsrPlxg& d) {
             Choose(d, "SFGD");
             ChooseValue(d, d.cbxProp->findText(QStringLiteral("否")));
         },
         -1, true, "SFGD", "0", "%q", ""},
        {"education without value", [](TfrmNsrPlxg& d) { Choose(d, "XL"); }, -1, false, "", "",
         "", "请选择学历的属性值！"},
        {"education",
         [](TfrmNsrPlxg& d) {
             Choose(d, "XL");
             ChooseValue(d, 0);
         },
         -1, true, "XL", "20", "%q", ""},
        {"bank",
         [](TfrmNsrPlxg& d) {
             Choose(d, "KHYH");
             ChooseValue(d, 1);
         },
         -1, true, "KHYH", "105", "%q", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Env.UI().Clear();
        // An answer is queued only for cases that ask something. One left in the queue would be
        // taken by a question of a later case.
        if (c.Answer >= 0) Env.UI().QueueResult(c.Answer);
        const TRun run = Run(c.Fill);
        EXPECT_EQ(run.Ok, c.Ok);
        EXPECT_EQ(run.Prop, c.Prop);
        EXPECT_EQ(run.Value, c.Value);
        EXPECT_EQ(run.Format, c.Format);
        // With an empty expected message this also checks that an accepted run says nothing, since
        // the records were cleared at the start of the case.
        EXPECT_EQ(LastMessage(), c.Message);
    }
    // Nothing of a refused or accepted run reached the persons' stored staff numbers.
    EXPECT_EQ(Chosen[0]->GetGH(), View->PersonAt(0)->GetGH());

    // The dialog offers what the column file has, in the order of the seven; none chosen.
    TfrmNsrPlxg dialog;
    std::string p, v, f;
    Modal.Answer = [&](QDialog& d) {
        auto& dlg = static_cast<TfrmNsrPlxg&>(d);
        EXPECT_EQ(dlg.cbxEditProp->currentIndex(), -1);
        EXPECT_EQ(dlg.cbxEditProp->count(), 7);
        EXPECT_EQ(dlg.lblSelectNsr->text(), QStringLiteral("已选择人数      2人"));
        Choose(dlg, "GH");
        // isHidden tells whether the control itself was hidden, whatever the state of its window.
        // isVisible would also be false for a control whose dialog is not on the screen.
        EXPECT_FALSE(dlg.edtProp->isHidden());
        EXPECT_FALSE(dlg.edtProp2->isHidden());
        EXPECT_TRUE(dlg.cbxProp->isHidden());
        EXPECT_EQ(dlg.lblNote->text(),
                  QStringLiteral("如上分别输入RD，0001，则从RD0001开始给所选人员自动生成工号！"));
        EXPECT_EQ(dlg.edtProp2->maxLength(), 10);
        Choose(dlg, "XL");
        EXPECT_TRUE(dlg.edtProp->isHidden());
        EXPECT_FALSE(dlg.cbxProp->isHidden());
        EXPECT_EQ(dlg.lblProp->text(), QStringLiteral("学历"));
        dlg.btnCancel->click();
        return dlg.result();
    };
    EXPECT_FALSE(dialog.Execute(GetTaxNsrManager().Get(), Selection().Get(), p, v, f));
    EXPECT_EQ(p + v + f, "");
}

// The staff number's prefix and sequence are one line each: three lines pasted over what was
// typed are refused at the field, and 修改 numbers the persons from what was typed.
TEST_F(BatchEditTest, ThreePastedLinesAreRefusedAndWhatWasTypedNumbersThePersons) {
    struct TCase {
        const char* Window;
        const char* Field;
    };
    const TCase cases[] = {{"frmNsrPlxg", "edtProp"}, {"frmNsrPlxg", "edtProp2"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Window) + "." + c.Field);
        Env.UI().Clear();
        const TRun run = Run([&](TfrmNsrPlxg& d) {
            ASSERT_EQ(d.objectName().toStdString(), c.Window);
            // The window has to be shown for the mouse and the keys to reach its fields. Run alone
            // fills the dialog without showing it.
            d.show();
            Choose(d, "GH");
            for (auto [edit, typed] : {std::pair{d.edtProp, QStringLiteral("RD")},
                                       std::pair{d.edtProp2, QStringLiteral("0001")}}) {
                // The field under test gets its text typed and three lines pasted over it, the
                // other one is just typed. RD0001 has to come out either way, so the refused paste
                // must leave the typed text as it was.
                if (edit->objectName() == QLatin1String(c.Field)) {
                    testsupport::PasteThreeLinesOver(edit, typed);
                } else {
                    QTest::mouseClick(edit, Qt::LeftButton);
                    testsupport::TypeAsUser(edit, typed);
                }
            }
        });
        EXPECT_TRUE(run.Ok);
        EXPECT_EQ(run.Value, "RD0001");
        EXPECT_EQ(LastMessage(), "");
    }
}

TEST_F(BatchEditTest, StateWithLeavingDateAndTheTipOnce) {
    auto nsrzt = CodeDicts()->GetNSRZTCodeDict();
    // The position of the normal state is found through code 0, since the box lists the names in
    // the dictionary's order. `other` is then a neighbour; the test asserts further down that it
    // is 1, because the expected code is read from that position.
    const int normal = NamesOf(nsrzt).indexOf(Q(nsrzt->GetNameByCode("0")));
    const int other = normal == 1 ? 0 : 1;
    Chosen[1]->SetLZRQ(rtl::EncodeDate(2019, 12, 31));
    // Normal: the leaving dates may be cleared.
    auto normalRun = Run([&](TfrmNsrPlxg& d) {
        Choose(d, "NSRZT");
        ChooseValue(d, normal);
        EXPECT_FALSE(d.chkClearLZRQ->isHidden());
        EXPECT_TRUE(d.dtpEdtLZRQ->isHidden());
        d.chkClearLZRQ->setChecked(true);
    });
    EXPECT_TRUE(normalRun.Ok);
    // The dialog has no output for the leaving dates, so it clears them in the selected persons
    // itself when it is accepted. The date set above for person 1 must be gone.
    EXPECT_FALSE(ToQDate(Chosen[1]->GetLZRQ()).isValid());

    // Another state asks for the leaving date, lists a person employed on it, then sets it.
    ASSERT_EQ(other, 1);
    // Queues the answer for the tip together with a ticked check box. The tick is what gets stored
    // as "0" under NoTip, and the last run relies on it to see no tip.
    Env.UI().QueueCheck(svclib::mrOk, true);
    std::vector<std::string> lines;
    auto run = Run([&](TfrmNsrPlxg& d) {
        Choose(d, "NSRZT");
        ChooseValue(d, other);
        EXPECT_TRUE(d.chkClearLZRQ->isHidden());
        EXPECT_FALSE(d.dtpEdtLZRQ->isHidden());
        // CheckData is called directly to collect two refusals before the button is clicked: first
        // without a date, then with 2 March. That day equals the second person's employment date
        // and has to be later, so 3 March is the first one accepted.
        EXPECT_FALSE(d.CheckData());
        lines.push_back(LastMessage());
        d.dtpEdtLZRQ->SetDate(QDate(2019, 3, 2));
        EXPECT_FALSE(d.CheckData());
        lines.push_back(LastMessage());
        d.dtpEdtLZRQ->SetDate(QDate(2019, 3, 3));
    });
    EXPECT_TRUE(run.Ok);
    EXPECT_EQ(run.Value, nsrzt->GetCodeByName(Lines(nsrzt->GetNamesText()).value(1).toStdString()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "请选择离职日期。");
    EXPECT_EQ(lines[1], "纳税人姓名[" + Chosen[1]->GetXM() + "]证照号码[" + Chosen[1]->GetZZHM() +
                            "], [离职日期]必须大于[任职受雇日期]！\r\n");
    for (auto* p : Chosen) EXPECT_EQ(ToQDate(p->GetLZRQ()), QDate(2019, 3, 3));
    // The tip was shown with its check box, ticked, and stays away from now on.
    int tips = 0;
    // Counted and not just looked for: the tip must come once, although the check ran three times
    // in this dialog.
    for (const auto& r : Env.UI().Records())
        tips += r.Text == RYZTTipText && r.Caption == "下次不再提示。";
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(framework::GlobalVarsUserConfig()->ReadValue("NoTip", "RYZTTip", "-1"), "0");
    Env.UI().Clear();
    Run([&](TfrmNsrPlxg& d) {
        Choose(d, "NSRZT");
        ChooseValue(d, other);
        d.dtpEdtLZRQ->SetDate(QDate(2019, 3, 3));
    });
    for (const auto& r : Env.UI().Records()) EXPECT_NE(r.Text, RYZTTipText);
}

// "修改" with several persons selected opens the batch edit, which changes them.
TEST_F(BatchEditTest, ModifyWithSeveralSelectedOpensTheBatchEdit) {
    View->GridViewer->SelectRows({0, 1});
    int batch = 0;
    Modal.Answer = [&](QDialog& dialog) {
        auto* d = dynamic_cast<TfrmNsrPlxg*>(&dialog);
        // Turns away any dialog other than the batch edit. If 修改 opened the editor for one person,
        // `batch` would stay 0 and the test would fail without a wrong cast.
        if (!d) return int(QDialog::Rejected);
        ++batch;
        Choose(*d, "GH");
        d->edtProp->setText("MX");
        d->edtProp2->setText("0001");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        return d->result();
    };
    Env.UI().Clear();
    View->miModify->trigger();
    EXPECT_EQ(batch, 1);
    for (const auto& r : Env.UI().Records()) EXPECT_NE(r.Text, "该功能暂未提供。");
    EXPECT_EQ(LastMessage(), "成功修改2条人员信息！");
    // Counts the stored rows with the new prefix, so the change is seen to have reached the
    // database and exactly two persons.
    EXPECT_EQ(Env.Text("select count(*) from NSRJCXXZB where GH like 'MX%'"), "2");
}

TEST_F(BatchEditTest, TheViewChangesTheSelectedPersonsThroughTheManager) {
    // Nothing selected.
    View->N6->trigger();
    EXPECT_EQ(LastMessage(), "没有选择修改的数据！");
    // The identifiers are copied before the change, so the query at the end does not depend on the
    // pointers in Chosen still being valid.
    const std::vector<std::string> ids = {Chosen[0]->GetNSRID(), Chosen[1]->GetNSRID()};
    Env.UI().Clear();
    Modal.Answer = [&](QDialog& dialog) {
        auto& d = static_cast<TfrmNsrPlxg&>(dialog);
        Choose(d, "GH");
        d.edtProp->setText("RD");
        d.edtProp2->setText("0001");
        d.btnOK->click();
        return d.result();
    };
    EXPECT_TRUE(BatchModifyNSR(Chosen));
    EXPECT_EQ(LastMessage(), "成功修改2条人员信息！");
    // The inner query sorts the numbers before they are joined, which makes the text predictable.
    // RD0001 and RD0002 show that the sequence goes up by one per person and keeps its leading
    // zeros.
    EXPECT_EQ(Env.Text("select group_concat(GH) from (select GH from NSRJCXXZB where NSRID in ('" +
                       ids[0] + "', '" + ids[1] + "') order by GH)"),
              "RD0001,RD0002");
}

}  // namespace
}  // namespace payeeview
