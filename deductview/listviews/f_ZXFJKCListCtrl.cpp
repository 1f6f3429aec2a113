/*
 * Holds the data side of a deduction list view: loading the year's records, filtering them, giving
 * cell texts and sort order, and deciding what a click or a delete may do. FormCreate comes first,
 * as it sets the year, the manager, the record list and the query that the other steps share.
 * LoadData then fills Records, and Rows filters that list for the grid. Cell texts and actions
 * find a record's person through PersonOf. Problems reach the user as messages or the manager's
 * error window, while a missing manager throws in FormCreate, LoadData and a delete with a
 * selection.
 */
#include "deductview/listviews/f_ZXFJKCListCtrl.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"

namespace deductview {

using namespace deductcore;

namespace {

// More selected rows than this show the progress view while they are checked.
constexpr size_t ProgressAbove = 500;
// While a large selection is checked, the progress view moves at rows 0, 50, 100 and so on, so
// that repainting doesn't slow the loop.
constexpr size_t StepEvery = 50;

void Message(const std::string& text) {
    framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
}

// A failing lookup is logged and gives an empty name, so one bad code leaves a blank cell instead
// of breaking the grid.
std::string ZZLXName(const std::string& code) {
    try {
        return viewlib::GetZZLXCodeDict()->GetNameByCode(code);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TZXFJKCListCtrl.ZZLXName]") + e.what());
        return {};
    }
}

std::string UpdateTimeText(rtl::TDateTime time) {
    if (time <= 0) return {};  // unset: the minimum date or none
    // Minutes are written nn because mm is the month.
    return rtl::FormatDateTime("yyyy/mm/dd hh:nn", time);
}

}  // namespace

// Stores just the kind. Until FormCreate has run, Rows gives an empty list and LoadData throws.
TZXFJKCListCtrl::TZXFJKCListCtrl(TZXFJKCKind kind) : FKind(kind) {}

std::string TZXFJKCListCtrl::Tag(std::string_view method) const {
    return std::string("[") + Info().ClassName + "." + std::string(method) + "]";
}

// The year is taken from the current business month once, here, and later loads keep using it. The
// manager is tested before the lists are requested from it, so after an exception Records and
// Query are still unset.
void TZXFJKCListCtrl::FormCreate() {
    const std::string sdyf = framework::GlobalVarsSystemBusinessInfo()->GetSDYF();
    Year = framework::GlobalVarsBaseFuncs()->FormatMonth(sdyf, "yyyy");
    Manager = KindManager(FKind);
    if (!Manager) throw rtl::Exception("专项附加扣除管理接口为空。");
    Records = Manager->NewSBZBItems();
    Query = Manager->NewQueryCondition();
    VisibleColumns = rtl::MakeRef<framework::TColumnInfos>();
}

// Returns the visible columns and also adds them to VisibleColumns. Nothing here clears that list,
// so a second call without a new FormCreate would add the same columns twice. No manager gives an
// empty result quietly; a manager without columns shows its error first.
std::vector<rtl::Ref<framework::IColumnInfo>> TZXFJKCListCtrl::TakeVisibleColumns() {
    std::vector<rtl::Ref<framework::IColumnInfo>> shown;
    if (!Manager) return shown;
    rtl::Ref<framework::IColumnInfos> all = Manager->GetColumnInfos();
    if (!all) {
        ShowManagerError(Info().Caption);
        return shown;
    }
    for (int32_t i = 0; i < all->GetCount(); ++i) {
        rtl::Ref<framework::IColumnInfo> info = all->GetItem(i);
        if (!info || !info->GetVisible()) continue;
        if (VisibleColumns) VisibleColumns->Add(info);
        shown.push_back(info);
    }
    return shown;
}

// Uses Manager without a test, so callers must have made sure that it is set.
void TZXFJKCListCtrl::ShowManagerError(const std::string& title) {
    viewlib::ShowResultInfo(QString::fromStdString(title), Manager->GetErrorInfo().Get(),
                            QStringLiteral("关闭"));
}

// Fills Records for the year. On failure the error has already been shown when false is returned,
// so the caller needs no message of its own.
bool TZXFJKCListCtrl::LoadData(rtl::Ref<IUlv_ZXFJKC_SBZBs>& showErrors) {
    showErrors = nullptr;
    if (!Manager || !Records) throw rtl::Exception("专项附加扣除管理接口为空。");
    rtl::Ref<IUlv_ZXFJKC_SBZBs> unusable;
    rtl::Ref<svclib::IProgressView> progress = framework::GlobalVarsUIService()->GetProgressView();
    if (!Manager->QueryObjects(Year, Records.Get(), unusable, progress.Get())) {
        ShowManagerError(Info().Caption);
        return false;
    }
    // The flag falls only when unusable records were handed over, not on the first load as such.
    // If the first load finds none and the second finds three, the second still reports them; from
    // then on showErrors stays null.
    if (FirstLoad && unusable && unusable->GetCount() > 0) {
        showErrors = unusable;
        FirstLoad = false;
    }
    return true;
}

// Filters the records already loaded, so a new search needs no new LoadData. Without FormCreate
// the result is empty, not an error.
std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>> TZXFJKCListCtrl::Rows(const TZXFJKCSearch& search) {
    std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>> rows;
    if (!Records || !Query) return rows;
    // The query object is reused between searches, so the former conditions must go first: a field
    // left blank now is not set below and would otherwise keep its old value.
    Query->Reset();
    const std::string gh = rtl::Trim(search.GH), xm = rtl::Trim(search.XM),
                      zzhm = rtl::Trim(search.ZZHM);
    if (!gh.empty()) Query->SetGH(gh);
    if (!xm.empty()) Query->SetXM(xm);
    if (!zzhm.empty()) Query->SetZZHM(zzhm);
    Query->SetSBZT0(search.States[0]);
    Query->SetSBZT1(search.States[1]);
    Query->SetSBZT2(search.States[2]);
    Query->SetSBZT3(search.States[3]);
    rtl::Ref<IUlv_ZXFJKC_SBZBs> matching = Records->Filter(Query.Get());
    if (!matching) return rows;
    rows.reserve(matching->GetCount());
    // Null entries are dropped, so the result can be shorter than the filter's count.
    for (int32_t i = 0; i < matching->GetCount(); ++i)
        if (rtl::Ref<IUlv_ZXFJKC_SBZB> r = matching->GetSBZB(i)) rows.push_back(r);
    return rows;
}

// The person attached to the record is preferred; the lookup by id is the fallback. The result can
// be null, and callers have to test it.
rtl::Ref<payeecore::INsrItem> TZXFJKCListCtrl::PersonOf(IUlv_ZXFJKC_SBZB* record) {
    if (!record) return {};
    if (rtl::Ref<payeecore::INsrItem> own = record->GetNsrItem()) return own;
    rtl::Ref<payeecore::ITaxNsrManager> persons = payeecore::TaxNsrManager();
    return persons ? persons->GetNsrItemByNsrid(record->GetNSRID()) : nullptr;
}

std::string TZXFJKCListCtrl::CellText(IUlv_ZXFJKC_SBZB* record, std::string_view prop) {
    rtl::Ref<payeecore::INsrItem> person = PersonOf(record);
    // A record without a person shows blank in all columns, its state included. This test also
    // covers a null record, for which PersonOf returns null, so record can be used freely below.
    if (!person) return {};
    if (prop == "GH") return person->GetGH();
    if (prop == "XM") return person->GetXM();
    if (prop == "ZZLX") return ZZLXName(person->GetZZLX());
    if (prop == "ZZHM") return person->GetZZHM();
    if (prop == "SBZT" || prop == "SBZTMC") return record->GetSBZTMC();
    if (prop == "GXSJ") return UpdateTimeText(record->GetGXSJ());
    // These two give blank text at once and don't reach the property lookup below.
    if (prop == "CZ" || prop.empty()) return {};
    // The kind's further columns (year, feedback) show the record's own value.
    return record->HasProp(prop) ? record->GetPropTextByName(prop) : std::string();
}

// Returns -1, 0 or 1. Columns other than the two named here compare as equal, so this function
// gives them no order.
int TZXFJKCListCtrl::Compare(const std::string& a, const std::string& b, std::string_view prop) {
    if (prop == "GH") {
        const int c = framework::GlobalVarsBaseFuncs()->CompareStr(a, b);
        // Reduces whatever size of result comes back to its sign: -5 gives 0 - 1 = -1.
        return (c > 0) - (c < 0);
    }
    if (prop == "SL") {
        // Compared as numbers, "9" comes before "10", which a text comparison would reverse. Text
        // that doesn't start with a number counts as 0.
        const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
        return (x > y) - (x < y);
    }
    return 0;
}

bool TZXFJKCListCtrl::ShowsEditImage(IUlv_ZXFJKC_SBZB* record) {
    return record && record->GetSBZT() != SBZTUnusable && record->GetSFZDLL() != 1;
}

// Narrower than the edit image: it also needs a feedback text and one of three states, so a row
// never shows this image without the other.
bool TZXFJKCListCtrl::ShowsFeedbackImage(IUlv_ZXFJKC_SBZB* record) {
    if (!ShowsEditImage(record) || record->GetFKXX().empty()) return false;
    const int32_t state = record->GetSBZT();
    return state == SBZTReported || state == SBZTFailed || state == SBZTWithdrawn;
}

TZXFJKCCellAction TZXFJKCListCtrl::ClickAction(IUlv_ZXFJKC_SBZB* record, bool overEdit,
                                               bool overFeedback) {
    if (!record) return TZXFJKCCellAction::None;
    // The feedback image is tested first and decides alone: over it, a record that hasn't failed
    // gives None even if overEdit is set. A reported or withdrawn record can thus show the image
    // without reacting to a click.
    if (overFeedback) {
        return record->GetSBZT() == SBZTFailed ? TZXFJKCCellAction::ShowFeedback
                                               : TZXFJKCCellAction::None;
    }
    return overEdit ? TZXFJKCCellAction::Edit : TZXFJKCCellAction::None;
}

bool TZXFJKCListCtrl::CheckEditSelection(size_t selected) {
    if (selected == 0) {
        Message("没有选择修改的数据！");
        return false;
    }
    if (selected > 1) {
        Message("同时只能对一位人员进行修改，您选择了多位，请重新选择。");
        return false;
    }
    return true;
}

// True means that records were deleted; each refusal, cancel or failure gives false after its
// message or question.
bool TZXFJKCListCtrl::Delete(const std::vector<IUlv_ZXFJKC_SBZB*>& selected) {
    if (selected.empty()) {
        Message("请先选择待删除数据！");
        return false;
    }
    if (!Manager) throw rtl::Exception("专项附加扣除管理接口为空。");
    rtl::Ref<svclib::IUIService> ui = framework::GlobalVarsUIService();
    rtl::Ref<svclib::IProgressView> progress = ui->GetProgressView();
    // 500 selected rows are checked without the progress view, 501 with it.
    const bool showProgress = selected.size() > ProgressAbove;
    if (showProgress) progress->Start("正在检查待删除数据", 100, "进度");
    rtl::Ref<IUlv_ZXFJKC_SBZBs> list = Manager->NewSBZBItems();
    bool awaiting = false;
    try {
        if (showProgress) progress->SetMax(static_cast<int32_t>(selected.size()));
        for (size_t i = 0; i < selected.size(); ++i) {
            IUlv_ZXFJKC_SBZB* record = selected[i];
            if (!record) continue;
            // Records awaiting feedback are left out of the list but remembered, as the two tests
            // after the loop tell the cases apart.
            if (record->GetSBZT() == SBZTAwaiting) {
                awaiting = true;
                continue;
            }
            list->AddSBZB(rtl::Ref<IUlv_ZXFJKC_SBZB>(record));
            if (showProgress && i % StepEvery == 0) {
                progress->SetPosition(static_cast<int32_t>(i));
                framework::ProcessMessages();
            }
        }
    } catch (...) {
        if (showProgress) progress->Hide();
        throw;
    }
    if (showProgress) progress->Hide();
    if (list->GetCount() == 0) {
        Message("当前无可删除的记录。");
        return false;
    }
    // One awaiting record blocks the whole deletion: of three selected with one awaiting, the list
    // holds two, yet nothing is deleted. If all are awaiting, the empty list has already ended the
    // method with the other message.
    if (awaiting) {
        Message("待反馈的记录不允许删除，请先【获取反馈】或重新选择。");
        return false;
    }
    char question[96];
    std::snprintf(question, sizeof question, "确认删除这【%d】条数据？", list->GetCount());
    if (ui->Confirm(question, "") != svclib::mrYes) return false;
    // The progress view goes to the manager for any number of records; the limit above concerns
    // the check alone.
    if (!Manager->DeleteObjects(list.Get(), progress.Get())) {
        ShowManagerError(std::string(Info().Caption) + "删除结果");
        return false;
    }
    char done[64];
    std::snprintf(done, sizeof done, "成功删除%d条数据", list->GetCount());
    Message(done);
    return true;
}

}  // namespace deductview
