#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"

namespace payeecore {
struct INsrQueryCondition;
}

// The rules of the person views without a window: what the search writes into the query, which
// tip and texts are shown, the page size, the document-kind rules of the editor, and the checks
// before a save. The windows only bind controls to these.
namespace payeeview {

inline constexpr const char* PleaseSelectText = "－请选择－";
inline constexpr int32_t MaxPageSize = 10000;
inline constexpr int32_t DefaultPageSize = 1000;
// The "unset" value of the byte options of the person query.
inline constexpr uint8_t NoOption = 255;

// --- the management view

// The search controls as the view shows them (texts as shown, dates as chosen; an unset date is
// rtl::MinDateTime for the start and MaxSearchDate for the end).
struct TSearchValues {
    std::string GH, XM, NSRSBH, ZZLXName, ZZHM, NSRZTName, RZZTName, SBZTName;
    std::string SFJCLSGLName, SFGDTZZName, SFGYName;
    bool BYWSR = false, BYWSK = false, SYWSR = false, SYWSK = false;
    rtl::TDateTime GXSJ_Q = rtl::MinDateTime;
    rtl::TDateTime GXSJ_Z = rtl::MinDateTime;
};
// The latest date the update-time range offers: the unset end.
rtl::TDateTime MaxSearchDate();

// The lookups that turn shown names into the query's codes.
struct TSearchLookups {
    std::function<std::string(const std::string&)> ZZLXCode;
    std::function<int32_t(const std::string&)> NSRZTCode;
    std::function<int32_t(const std::string&)> RZZTCode;
    std::function<int32_t(const std::string&)> SBZTCode;
    // 1 yes, 0 no, -1 neither.
    std::function<int32_t(const std::string&)> YesNo;
};

// "[更新时间]起始日期不能大于终止日期。" when the start lies after the end; empty otherwise.
std::string CheckUpdateRange(const TSearchValues& values);

// Writes the search into the condition; Option5 is left to the tabs.
void SetQueryCondition(const TSearchValues& values, const TSearchLookups& lookups,
                       payeecore::INsrQueryCondition& condition);

// The tip line under the list by the system parameters "sfrz" and "qzsbbs".
std::string TipLineText(std::string_view sfrz, std::string_view qzsbbs);

// The page size: the user's stored "PageSize" when it is a number other than 0, else the
// system's; within 1 to 10000.
int32_t ConfiguredPageSize(std::string_view userValue, std::string_view systemValue);

// The page-size edit after a change: a value above 10000 is answered by the message and the text
// "1000". `message` empty and `text` unchanged otherwise.
void PageNumChanged(std::string& text, std::string& message);
// The page size the edit holds when it is left: 1000 below 1 or when not a number.
int32_t PageNumOnExit(std::string_view text);

// "%d/%d" and "共%d条记录".
std::string PageInfoText(int32_t index, int32_t count);
std::string RecordCountText(int32_t count);

// Cell colours of the person grid (0xRRGGBB).
inline constexpr uint32_t ColorText = 0x333333;
inline constexpr uint32_t ColorFailed = 0xFF0000;
inline constexpr uint32_t ColorLink = 0x4285F4;
uint32_t CellColor(std::string_view propName, int32_t sbzt, int32_t rzzt);
// Whether the cell reacts to a click on its text.
bool IsLinkCell(std::string_view propName, int32_t rzzt);
// The text a click on the verification-state text shows; empty for other states.
std::string RZZTClickText(int32_t rzzt);

// "共隐藏[%d]条非正常纳税人信息。" / "共恢复[%d]条非正常纳税人信息。".
std::string HideAbnormalText(int32_t count);
std::string ShowAbnormalText(int32_t count);

// The identity-verification fetch is due unless the last one (stored text, read leniently) lies
// less than one day from `now` in either direction.
bool VerifyFetchDue(std::string_view lastText, rtl::TDateTime now);

// --- the editor

enum class TGJFix { Free, China, Taiwan };
enum class TGJChoices { All, HongKongMacao, NotChinaNorSpecialAreas };

// What a document kind decides in the editor.
struct TZzlxRules {
    bool BirthDateEnabled = true;
    TGJFix Nationality = TGJFix::Free;
    TGJChoices Choices = TGJChoices::All;
    bool ChineseNameEnabled = false;
    bool BirthCountryStar = true;
};
TZzlxRules ZzlxRulesOf(std::string_view zzlx);

// Which identity fields stay editable for a verification state.
struct TRzztLocks {
    bool XM = true, ZZLX = true, ZZHM = true, GJ = true;
};
TRzztLocks RzztLocksOf(int32_t rzzt, bool foreign);

// The question asked before a save for an other-document number of unusual form (%s the kind's
// name filled in); empty when the number fits its kind.
std::string OtherDocQuestion(std::string_view qtzzlx, std::string_view qtzzhm,
                             std::string_view kindName);

// "保存失败，人员 [证照类型:%s] [证照号码:%s]已存在。".
std::string DuplicatePersonText(std::string_view kindName, std::string_view zzhm);

// The business-log line of a name change.
std::string NameChangeLogLine(std::string_view oldName, std::string_view oldKindName,
                              std::string_view oldZzhm, std::string_view newName);

// Turns wheel turns into scroll distances: one notch (delta 120) moves `lines` lines of
// `lineStep` pixels, the desktop's setting; parts of a notch (touchpads) add up.
class TWheelScroll {
public:
    // The pixels to move the bar by, positive downwards (a negative delta).
    int Step(int delta, int lines, int lineStep);

private:
    int FRest = 0;
};

// The rare-character page. The URL of "SpzConfig.ini": when it holds no "http" it is prefixed
// with the communication server's address and port. It is opened only when it is an https URL
// on that server's host; `reason` says why not otherwise.
std::string RareCharUrl(std::string_view configured, std::string_view serverAddress,
                        int32_t serverPort);
bool RareCharUrlAllowed(std::string_view url, std::string_view serverAddress,
                        std::string& reason);

}  // namespace payeeview

namespace payeeview {

// The question before persons are deleted: by name for one, by count for several.
std::string DeleteQuestion(const std::vector<std::string>& names);
// The proposed export file name of a tab (0 home, 1 abroad, else neither).
std::string ExportProposedName(int32_t tab);
// The target of a save dialog: the trimmed name with `extension` appended unless it already ends
// with it (case ignored).
std::string WithExtension(const std::string& chosen, const std::string& extension);
// The export kind of a chosen name: 0 text for a name ending with ".txt" (case ignored), else 1
// workbook.
int32_t ExportFileKind(const std::string& chosen);

// The question before persons are submitted: `count` persons of which `newCount` are new, with
// the submission limit parameter "sbcsqz" (period letter, separator, number; empty: no limit).
std::string SubmitQuestion(int32_t count, int32_t newCount, const std::string& limit);
// Persons per submission request.
inline constexpr int32_t SubmitBatchSize = 10000;

// The window message the view sends itself before it opens the report fill; a handler put in
// front of the view may clear CanClose.
inline constexpr uint32_t CloseQueryMessage = 33541;
struct TCloseQueryRec {
    bool CanClose = true;
    std::string Text;
};

}  // namespace payeeview
