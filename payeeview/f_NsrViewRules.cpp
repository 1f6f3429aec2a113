/*
 * Turns search input, codes, counts and typed texts into query values, messages, colours, limits
 * and edit locks for the person list, its editor and its dialogs. Search values pass through
 * lookups supplied by the caller into the query condition; the other functions work on plain
 * values. An unset choice or an unreadable number leads to a default, not to an error. The range
 * check and the writing of the condition are separate calls, so the check has to come first. Only
 * the wheel helper keeps state between calls.
 */
#include "payeeview/f_NsrViewRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Text.h"

namespace payeeview {

namespace {

std::string Trimmed(std::string_view s) { return rtl::Trim(s); }

// An empty name counts as the placeholder, so a control without a text sets no filter.
bool IsSelect(const std::string& name) { return name.empty() || name == PleaseSelectText; }

// A whole decimal number; false for anything else (also an empty text).
bool ParseInt(std::string_view text, int64_t& value) {
    const std::string t = Trimmed(text);
    // At most 18 digits are read, which keeps the sum below within int64_t without an overflow
    // test; a longer text counts as not a number, and so does a sign.
    if (t.empty() || t.size() > 18) return false;
    int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    // Written only on success, so after a failure the caller still has its own starting value.
    value = v;
    return true;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool LettersAndDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!ok) return false;
    }
    return true;
}

bool OneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
    for (std::string_view c : codes)
        if (code == c) return true;
    return false;
}

// A lookup result other than 1 or 0 becomes 255, so an unknown name leaves the option unset and
// does not turn into "no".
uint8_t OptionOf(const std::string& name, const TSearchLookups& l) {
    if (IsSelect(name) || !l.YesNo) return NoOption;
    const int32_t v = l.YesNo(name);
    return v == 1 ? 1 : v == 0 ? 0 : NoOption;
}

// The host of a URL or server address ("https://a.b:443/x" and "a.b:443" give "a.b").
std::string HostOf(std::string_view url) {
    std::string_view s = url;
    if (const size_t p = s.find("://"); p != std::string_view::npos) s = s.substr(p + 3);
    const size_t end = s.find_first_of(":/?#");
    return rtl::LowerCase(std::string(s.substr(0, end)));
}

}  // namespace

rtl::TDateTime MaxSearchDate() { return rtl::EncodeDate(9999, 12, 31); }

std::string CheckUpdateRange(const TSearchValues& v) {
    // Equal dates pass, so a range of a single day is accepted.
    if (v.GXSJ_Q > v.GXSJ_Z) return "[更新时间]起始日期不能大于终止日期。";
    return {};
}

void SetQueryCondition(const TSearchValues& v, const TSearchLookups& l,
                       payeecore::INsrQueryCondition& c) {
    c.SetGH(Trimmed(v.GH));
    c.SetXM(Trimmed(v.XM));
    c.SetNSRSBH(Trimmed(v.NSRSBH));
    // A missing lookup is treated like the placeholder. The unset value differs by field: an empty
    // text here, the number -1 for NSRZT, and the text "-1" for RZZT and SBZT.
    c.SetZZLX(IsSelect(v.ZZLXName) || !l.ZZLXCode ? std::string() : l.ZZLXCode(v.ZZLXName));
    c.SetZZHM(Trimmed(v.ZZHM));
    c.SetNSRZT(IsSelect(v.NSRZTName) || !l.NSRZTCode ? -1 : l.NSRZTCode(v.NSRZTName));
    c.SetRZZT(IsSelect(v.RZZTName) || !l.RZZTCode ? "-1" : rtl::IntToStr(l.RZZTCode(v.RZZTName)));
    c.SetSBZT(IsSelect(v.SBZTName) || !l.SBZTCode ? "-1" : rtl::IntToStr(l.SBZTCode(v.SBZTName)));
    c.SetOption1(OptionOf(v.SFJCLSGLName, l));
    c.SetOption2(OptionOf(v.SFGDTZZName, l));
    c.SetOption3(OptionOf(v.SFGYName, l));
    c.SetBYWSR(v.BYWSR);
    c.SetBYWSK(v.BYWSK);
    c.SetSYWSR(v.SYWSR);
    c.SetSYWSK(v.SYWSK);
    c.SetGXSJ_Q(rtl::FormatDateTime("yyyy-mm-dd", v.GXSJ_Q));
    // The end date is written as given. TSearchValues starts it at MinDateTime, so the caller has
    // to put in MaxSearchDate for an open end.
    c.SetGXSJ_Z(rtl::FormatDateTime("yyyy-mm-dd", v.GXSJ_Z));
    c.SetHasAdvOption(true);
}

std::string TipLineText(std::string_view sfrz, std::string_view qzsbbs) {
    // "Y" in sfrz wins over qzsbbs, whose tip differs by not naming the failed state.
    if (sfrz == "Y")
        return "温馨提示：身份验证状态为“验证不通过”、“待验证”和“待报送”的人员不能进行申报操作，"
               "请及时进行“报送”和“获取反馈”。";
    if (qzsbbs == "Y")
        return "温馨提示：身份验证状态为“待验证”和“待报送”的人员不能进行申报操作，请及时进行“报送”"
               "和“获取反馈”。";
    return "温馨提示：请及时报送新增和修改的人员。";
}

int32_t ConfiguredPageSize(std::string_view userValue, std::string_view systemValue) {
    int64_t v = 0;
    // A 0 counts as unset at both levels. User "0" with system "20000" reads 20000 and is cut to
    // 10000; "abc" with an empty system value gives 1000.
    if (!ParseInt(userValue, v) || v == 0) {
        if (!ParseInt(systemValue, v) || v == 0) v = DefaultPageSize;
    }
    if (v < 1) v = 1;
    if (v > MaxPageSize) v = MaxPageSize;
    return static_cast<int32_t>(v);
}

void PageNumChanged(std::string& text, std::string& message) {
    message.clear();
    int64_t v = 0;
    if (ParseInt(text, v) && v > MaxPageSize) {
        // The limit in the message and the text put back are literals, so a change of MaxPageSize
        // or DefaultPageSize has to be made here too. Exactly 10000 passes.
        message = "每页最多显示10000条！";
        text = "1000";
    }
}

int32_t PageNumOnExit(std::string_view text) {
    int64_t v = 0;
    if (!ParseInt(text, v) || v < 1) return DefaultPageSize;
    return static_cast<int32_t>(std::min<int64_t>(v, MaxPageSize));
}

std::string PageInfoText(int32_t index, int32_t count) {
    return rtl::IntToStr(index) + "/" + rtl::IntToStr(count);
}

std::string RecordCountText(int32_t count) { return "共" + rtl::IntToStr(count) + "条记录"; }

// The first match decides. The SBZT cell reacts to clicks in every state but gets a colour of its
// own only for state 3.
uint32_t CellColor(std::string_view prop, int32_t sbzt, int32_t rzzt) {
    if (prop == "SBZT" && sbzt == 3) return ColorFailed;
    if (prop == "XM") return ColorLink;
    if (prop == "RZZT" && (rzzt == 1 || rzzt == 3)) return ColorLink;
    return ColorText;
}

bool IsLinkCell(std::string_view prop, int32_t rzzt) {
    if (prop == "SBZT" || prop == "XM") return true;
    // States 1 and 3 are the ones for which RZZTClickText has a text and CellColor uses the link
    // colour; the three have to change together.
    return rtl::SameText(prop, "RZZT") && (rzzt == 1 || rzzt == 3);
}

std::string RZZTClickText(int32_t rzzt) {
    if (rzzt == 1)
        return "公安验证服务开放时间为每天 8:00 - "
               "18:00，系统将在服务时间内自动提交验证并获取验证结果，无需您另外操作。";
    if (rzzt == 3)
        return "此验证结果由公安系统提供，如核实身份信息准确无误，则请该人员前往办税服务厅进行现场身份"
               "核验，并在核验通过后重新报送。";
    return {};
}

std::string HideAbnormalText(int32_t count) {
    return "共隐藏[" + rtl::IntToStr(count) + "]条非正常纳税人信息。";
}

std::string ShowAbnormalText(int32_t count) {
    return "共恢复[" + rtl::IntToStr(count) + "]条非正常纳税人信息。";
}

bool VerifyFetchDue(std::string_view lastText, rtl::TDateTime now) {
    const std::optional<rtl::TDateTime> last = rtl::TryParseTolerantDateTime(lastText);
    // A stored text that cannot be read, such as before the first fetch, makes the fetch due.
    if (!last) return true;
    // The distance is in days: 23 hours is about 0.96 and not yet due. The absolute value also
    // makes it due when the stored time lies a day or more ahead, as after the clock was set back.
    return std::fabs(now - *last) >= 1.0;
}

TZzlxRules ZzlxRulesOf(std::string_view z) {
    // A kind that no list names keeps the defaults: free nationality, all choices, birth date
    // enabled, no Chinese name, star shown.
    TZzlxRules r;
    r.BirthDateEnabled = z != "201";
    if (OneOf(z, {"201", "203", "30", "40", "227"}))
        r.Nationality = TGJFix::China;
    else if (OneOf(z, {"220", "213", "238"}))
        r.Nationality = TGJFix::Taiwan;
    if (OneOf(z, {"210", "237"}))
        r.Choices = TGJChoices::HongKongMacao;
    else if (OneOf(z, {"233", "208"}))
        r.Choices = TGJChoices::NotChinaNorSpecialAreas;
    // The lists overlap: "233" and "208" get both the narrowed choices and the Chinese name.
    r.ChineseNameEnabled = OneOf(z, {"208", "233", "239", "240", "241"});
    r.BirthCountryStar = !OneOf(z, {"201", "227"});
    return r;
}

TRzztLocks RzztLocksOf(int32_t rzzt, bool foreign) {
    TRzztLocks l;
    // True means editable. State 2 locks all four fields, state 0 opens them (GJ only for foreign
    // persons), and other states leave just the name open.
    l.XM = rzzt != 2;
    const bool open = rzzt == 0;
    l.ZZLX = open;
    l.ZZHM = open;
    // At home the nationality then follows the document kind.
    l.GJ = open && foreign;
    return l;
}

// Only the five kinds tested here are questioned. The number is taken untrimmed, so a trailing
// blank counts as a character, and an empty number fails its kind's test. For "213", "12345678"
// passes and "1234567" asks.
std::string OtherDocQuestion(std::string_view kind, std::string_view number,
                             std::string_view name) {
    const std::string n(name);
    if (kind == "210" && !(LettersAndDigits(number) && number.size() == 9))
        return "[" + n + "]的号码只能为9位数字和字母混和，是否确认无误？";
    if (kind == "213" && !(AllDigits(number) && number.size() == 8))
        return "[" + n + "]的号码只能为8位数字，是否确认无误？";
    if ((kind == "237" || kind == "238") && !(AllDigits(number) && number.size() == 18))
        return "[" + n + "]的号码只能为18位数字，是否确认无误？";
    if (kind == "233" && !(LettersAndDigits(number) && number.size() == 15))
        return "[" + n + "]的号码只能为15位数字和字母混和，是否确认无误？";
    return {};
}

std::string DuplicatePersonText(std::string_view kindName, std::string_view zzhm) {
    return "保存失败，人员 [证照类型:" + std::string(kindName) + "] [证照号码:" +
           std::string(zzhm) + "]已存在。";
}

std::string NameChangeLogLine(std::string_view oldName, std::string_view oldKindName,
                              std::string_view oldZzhm, std::string_view newName) {
    return "纳税人：【" + std::string(oldName) + "】" + "（" + std::string(oldKindName) + "-" +
           std::string(oldZzhm) + "）的姓名改为【" + std::string(newName) + "】";
}

int TWheelScroll::Step(int delta, int lines, int lineStep) {
    // Sums in 1/120 pixel, before dividing, so small turns are not lost. With 3 lines of 20
    // pixels, a delta of -1 adds 60 and moves nothing; the second one reaches 120 and moves 1
    // pixel.
    FRest -= delta * std::max(1, lines) * std::max(1, lineStep);
    const int pixels = FRest / 120;
    // Division truncates toward zero, so the rest keeps its sign and upward turns add up the same
    // way.
    FRest -= pixels * 120;
    return pixels;
}

std::string RareCharUrl(std::string_view configured, std::string_view address, int32_t port) {
    std::string url(configured);
    if (url.find("http") != std::string::npos) return url;
    std::string server(address);
    if (server.find("://") == std::string::npos) server = "https://" + server;
    return server + ":" + rtl::IntToStr(port) + url;
}

bool RareCharUrlAllowed(std::string_view url, std::string_view address, std::string& reason) {
    reason.clear();
    if (!rtl::StartsText("https://", url)) {
        reason = "生僻字页面不是https地址";
        return false;
    }
    const std::string host = HostOf(address);
    if (host.empty() || HostOf(url) != host) {
        reason = "生僻字页面不在通讯服务器上";
        return false;
    }
    return true;
}

}  // namespace payeeview

namespace payeeview {

std::string DeleteQuestion(const std::vector<std::string>& names) {
    if (names.size() == 1) return "您确认要删除[" + names.front() + "]这个纳税人的信息吗？";
    // An empty list also ends here and would ask about 0 persons.
    return "您确认要删除这[" + std::to_string(names.size()) + "]个纳税人的信息吗？";
}

std::string ExportProposedName(int32_t tab) {
    if (tab == 0) return "境内人员信息列表";
    if (tab == 1) return "境外人员信息列表";
    return "人员信息列表";
}

namespace {
bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    // Keeps the index below from wrapping around when the text is shorter than the tail.
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
            std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}
}  // namespace

std::string WithExtension(const std::string& chosen, const std::string& extension) {
    const std::string name = rtl::Trim(chosen);
    // The extension has to bring its dot. With ".txt", "a.TXT" stays as it is and "a" becomes
    // "a.txt".
    return EndsWithNoCase(name, extension) ? name : name + extension;
}

int32_t ExportFileKind(const std::string& chosen) {
    // A name without an extension counts as a workbook, so a text export needs its ".txt" before
    // this is asked.
    return EndsWithNoCase(rtl::Trim(chosen), ".txt") ? 0 : 1;
}

}  // namespace payeeview

namespace payeeview {

std::string SubmitQuestion(int32_t count, int32_t newCount, const std::string& limit) {
    const std::string n = std::to_string(count), added = std::to_string(newCount);
    // Exactly 10000 persons still fit one request; the batch wording starts at 10001.
    const std::string tail = count > SubmitBatchSize
                                 ? "由于人数过多，系统将进行分批处理，请确认是否现在报送？"
                                 : "请确认是否现在报送？";
    std::string text = "当前有[" + n + "]位人员信息需要报送，";
    if (newCount > 0) text += "其中有[" + added + "]位新增人员，";
    text += tail;
    if (limit.empty()) return text;
    const std::string period = limit[0] == 'D' ? "天" : "月";
    // Skips the period letter and the one-byte separator: "D,5" gives "天" and "5". Any first
    // letter but "D" reads as a month.
    const std::string times = limit.size() > 2 ? limit.substr(2) : std::string();
    return "人员信息报送每" + period + "限制[" + times + "]次，请合理控制次数。" + text;
}

}  // namespace payeeview
