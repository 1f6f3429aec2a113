/*
 * Runs an editing session on one yearly record without touching the input widgets itself. Open
 * takes the list's record into the working record FWorking, the row methods change that record's
 * rows, and DoSave checks and stores it. Modified marks row changes and MainModified the other
 * fields; together they decide whether AskSave puts its question before Step or CloseQuery goes
 * on. The window joins in through callbacks that collect, check and show its fields.
 */
#include "deductview/editors/f_ZXFJKCEditCtrl.h"

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/DateTime.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IUIService.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridViewer.h"

#include <QTreeView>

namespace deductview {

using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_SBZB;

namespace {

void Message(const std::string& text) {
    framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
}

bool Confirmed(const std::string& text) {
    return framework::GlobalVarsUIService()->Confirm(text, "") == svclib::mrYes;
}

std::string ErrorText(framework::IErrorInfo* error) {
    return error ? error->GetErrorMsg() : std::string();
}

}  // namespace

QString CJLYName(const std::string& source) {
    return QString::fromStdString(GetCJLYName(source));
}

// The year is the first four characters of the income month: "202403" gives "2024", and a shorter
// text is taken whole.
TZXFJKCEditController::TZXFJKCEditController(const TEditorTexts& texts,
                                             rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> manager,
                                             const std::string& incomeMonth)
    : FTexts(texts),
      FManager(std::move(manager)),
      FIncomeMonth(incomeMonth),
      FYear(incomeMonth.substr(0, std::min<size_t>(4, incomeMonth.size()))) {
    // Without a manager FWorking stays null, which is why HasPerson, CheckReady and DoSave test
    // it.
    if (FManager) FWorking = FManager->NewSBZB();
}

// The method text is a fixed label and can differ from the function's name: EndCellEdit, for
// example, logs as "OnVSTEndEdit".
void TZXFJKCEditController::LogError(const char* method, const std::exception& e) const {
    framework::DebugLogError(std::string("[") + FTexts.LogClass + "." + method + "]" + e.what());
}

// A record whose SFZDLL is 1 opens for browsing whatever its state. DoSave can set that value back
// to 0.
int TZXFJKCEditController::ModeOf(IUlv_ZXFJKC_SBZB* record) {
    if (!record) return ModeNew;
    const int32_t state = record->GetSBZT();
    if (state == deductcore::SBZTAwaiting || state == deductcore::SBZTUnusable ||
        record->GetSFZDLL() == 1)
        return ModeBrowse;
    return ModeEdit;
}

void TZXFJKCEditController::Open(viewlib::TVSTGridViewer* grid, IUlv_ZXFJKC_SBZB* record,
                                 TNavigateEvent navigate, TAfterSaveEvent afterSave) {
    FGrid = grid;
    FNavigate = std::move(navigate);
    FAfterSave = std::move(afterSave);
    FListRecord = rtl::Ref<IUlv_ZXFJKC_SBZB>(record);
    FMode = ModeOf(record);
    // For a new record there is nothing to take over, and the empty record from the constructor is
    // used.
    if (record && FWorking) FWorking->Assign(record);
    Modified = MainModified = false;
    TStepStates steps;
    if (QTreeView* tree = grid ? grid->Frame().Main() : nullptr; tree && tree->model()) {
        const QModelIndex focused = tree->currentIndex();
        steps = StepStates(focused.isValid() ? focused.row() : -1,
                           tree->model()->rowCount(tree->rootIndex()));
    }
    PrevEnabled = steps.Prev;
    NextEnabled = steps.Next;
}

// With three rows, row 0 allows only next, row 2 only previous and row 1 both. Without a valid
// focused row only next is allowed, provided there are rows at all.
TZXFJKCEditController::TStepStates TZXFJKCEditController::StepStates(int focusedRow,
                                                                     int rowCount) {
    if (focusedRow < 0 || focusedRow >= rowCount) return {false, rowCount > 0};
    return {focusedRow > 0, focusedRow < rowCount - 1};
}

QString TZXFJKCEditController::Title() const {
    // Indexed by FMode, so the order of the texts must follow the mode values.
    static const char* const names[] = {"新增", "编辑", "浏览"};
    QString title = QString::fromUtf8(names[FMode]);
    if (!FYear.empty()) title += QStringLiteral(" ") + QString::fromStdString(FYear) + "年";
    return title + QString::fromUtf8(FTexts.Caption);
}

bool TZXFJKCEditController::HasPerson() const {
    return FWorking && !FWorking->GetNSRID().empty();
}

std::vector<TPersonChoice> TZXFJKCEditController::PersonChoices() {
    std::vector<TPersonChoice> choices;
    auto manager = payeecore::TaxNsrManager();
    auto persons = manager ? manager->GetNsrItems() : nullptr;
    for (int32_t i = 0; persons && i < persons->GetCount(); ++i) {
        rtl::Ref<payeecore::INsrItem> person = persons->GetNsrItem(i);
        // Only persons whose NSRZT is 0 are offered.
        if (!person || person->GetNSRZT() != 0) continue;
        const QString name = QString::fromStdString(person->GetXM());
        const QString gh = QString::fromStdString(person->GetGH());
        TPersonChoice choice;
        // A name "N" with GH "7" shows as "N[7]", and without a GH as "N". A person without a name
        // keeps an empty NameText but still gets a NumberText.
        if (!name.isEmpty()) choice.NameText = gh.isEmpty() ? name : name + "[" + gh + "]";
        choice.NumberText = QString::fromStdString(person->GetZZHM()) + "[" + name + "]";
        choice.Pinyin = QString::fromStdString(person->GetXM_PY());
        choice.Person = person;
        choices.push_back(std::move(choice));
    }
    return choices;
}

bool TZXFJKCEditController::ChoosePerson(payeecore::INsrItem* person) {
    try {
        if (!person || !FManager) return false;
        // Loaded into a separate record first, so a failed load leaves FWorking as it was.
        rtl::Ref<IUlv_ZXFJKC_SBZB> loaded = FManager->NewSBZB();
        // 1 is a person without a stored record: a new one for the person and year.
        if (FManager->LoadObject(FYear, person, loaded, nullptr) < 0 || !loaded) {
            Message(ErrorText(FManager->GetErrorInfo().Get()));
            return false;
        }
        FWorking->Assign(loaded.Get());
        // This only shows a message; the person counts as chosen even when the record is not
        // ready.
        CheckReady();
        return true;
    } catch (const std::exception& e) {
        LogError("edtNsrCompleteSelect", e);
    }
    return false;
}

void TZXFJKCEditController::CheckReady() {
    // A new record has no person until one is chosen; that is no error to show at opening.
    if (!FWorking || (FMode == ModeNew && !HasPerson())) return;
    if (!FWorking->IsReady()) Message(ErrorText(FWorking->GetLastError().Get()));
}

// Rows made by AddRow carry CJLY "1" and so can be edited; rows from other sources are read-only
// here.
bool TZXFJKCEditController::RowEditable(IUlv_ZXFJKC_SBMXB* row) const {
    return FMode != ModeBrowse && row && row->GetCJLY() == "1";
}

// Two ranges count as no date: values up to half a day above the minimum, and those strictly
// between -1 and 1. So 0 and 0.5 are unset, while 1 is a date.
bool TZXFJKCEditController::DateSet(rtl::TDateTime date) {
    return date > rtl::MinDateTime + 0.5 && !(date > -1 && date < 1);
}

QString TZXFJKCEditController::DateText(rtl::TDateTime date) {
    if (!DateSet(date)) return {};
    return QString::fromStdString(rtl::FormatDateTime("yyyy-mm-dd", date));
}

bool TZXFJKCEditController::SetDatePropValue(IUlv_ZXFJKC_SBMXB& row, const char* prop,
                                             const QString& text) {
    // An empty text is stored as this date, so clearing a cell that already holds it is no change.
    const std::string value = text.isEmpty() ? std::string("0100-01-01") : text.toStdString();
    const auto current = rtl::TryParseDateTime(row.GetPropTextByName(prop));
    const auto wanted = rtl::TryParseDateTime(value);
    // Only the days are compared: a stored value of the same day with another time counts as
    // unchanged. If either text cannot be parsed, the new value is written.
    if (current && wanted && rtl::DateOf(*current) == rtl::DateOf(*wanted)) return false;
    row.SetPropTextByName(prop, value);
    return true;
}

// The edit is made on `fresh`, filled from the row, and reaches the row only in the last Assign. A
// refused value, a failed check or an exception before that leaves the row unchanged. The result
// is true only when the row was changed.
bool TZXFJKCEditController::EndCellEdit(IUlv_ZXFJKC_SBMXB* row,
                                        rtl::Ref<IUlv_ZXFJKC_SBMXB> fresh,
                                        const TApplyValue& apply, const TAfterVerify& after) {
    try {
        if (!row || !fresh || !RowEditable(row)) return false;
        rtl::Ref<IUlv_ZXFJKC_SBMXB> copy = std::move(fresh);
        copy->Assign(row);
        std::string prop;
        // False means the value is the same or ignored, so the edit ends without a message and
        // without setting Modified.
        if (!apply(*copy, prop)) return false;
        std::string param;
        framework::GetBaseFuncs()->SetParamValue(param, "VERIFY_PROP", prop);
        if (copy->Verify(param) != 0) {
            Message(ErrorText(copy->GetLastError().Get()));
            return false;
        }
        // Runs only after the value has passed. What it changes in turn is not covered by the
        // check above; DoSave verifies the whole record later.
        if (after) after(copy);
        // Tested before the reported state, because a reported row that DeleteRow marked matches
        // both conditions and the user must be told that the deletion is undone. Rows that are
        // neither deleted nor reported keep their change type.
        if (copy->GetBGLX() == deductcore::BGLXDeleted) {
            Message("本次修改了已删除的记录，保存后将自动撤销该记录的删除操作，如确需删除，"
                    "请重新进行删除操作。");
            copy->SetBGLX(deductcore::BGLXModified);
        } else if (copy->GetSBZT() == deductcore::SBZTReported) {
            copy->SetBGLX(deductcore::BGLXModified);
        }
        row->Assign(copy.Get());
        Modified = true;
        return true;
    } catch (const std::exception& e) {
        LogError("OnVSTEndEdit", e);
    }
    return false;
}

bool TZXFJKCEditController::CanAddRow() {
    if (FMode == ModeBrowse) return false;
    if (!HasPerson()) {
        Message("纳税人信息不完整，不能增加明细");
        return false;
    }
    return true;
}

bool TZXFJKCEditController::AddRow(rtl::Ref<IUlv_ZXFJKC_SBMXB> row) {
    try {
        if (!row || !CanAddRow()) return false;
        // The row takes the person of the record, which is why CanAddRow insists on one first.
        row->SetNSRID(FWorking->GetNSRID());
        row->SetCJLY("1");
        // The row joins the working record only; it is stored when DoSave succeeds.
        FWorking->GetSBMXBs()->AddSBMXB(row);
        Modified = true;
        return true;
    } catch (const std::exception& e) {
        LogError("btnAddClick", e);
    }
    return false;
}

bool TZXFJKCEditController::DeleteRow(IUlv_ZXFJKC_SBMXB* row) {
    try {
        if (FMode == ModeBrowse) return false;
        if (!row) {
            Message("请先选择要删除的记录！");
            return false;
        }
        if (row->GetCJLY() == "0") {
            Message("该信息由纳税人自行采集，请通知纳税人先自行修改或删除，成功后再通过【下载更新】"
                    "按钮更新。");
            return false;
        }
        // A reported row stays in the list, marked as deleted, because the deletion itself still
        // has to be reported. Any other row is taken out at once.
        if (row->GetSBZT() == deductcore::SBZTReported) {
            if (!Confirmed("该信息已报送成功，删除后需要重新报送方能真正删除。")) return false;
            row->SetBGLX(deductcore::BGLXDeleted);
        } else {
            auto rows = FWorking->GetSBMXBs();
            for (int32_t i = 0; i < rows->GetCount(); ++i)
                if (rows->GetSBMXB(i).Get() == row) {
                    rows->Delete(i);
                    // The loop must stop here: the indexes have shifted, and `row` may have lost
                    // its last reference.
                    break;
                }
        }
        Modified = true;
        return true;
    } catch (const std::exception& e) {
        LogError("btnDeleteClick", e);
    }
    return false;
}

bool TZXFJKCEditController::DoSave() {
    try {
        // Browse mode saves nothing: its inputs are all disabled.
        if (FMode == ModeBrowse || !FWorking) return false;
        if (!HasPerson()) {
            Message("纳税人信息不完整，不能保存！");
            return false;
        }
        // The inputs are collected first, so that the checks, the test for changes and Verify all
        // see their current values.
        if (OnCollectMainFields) OnCollectMainFields();
        if (OnCheckViewData && !OnCheckViewData()) return false;
        if (OnCheckMainFields && !OnCheckMainFields()) return false;
        // Only an existing record needs a change; a new one may be saved as it stands.
        if (FMode == ModeEdit && !AnyModified()) {
            Message("未修改，无需保存。");
            return false;
        }
        std::string param;
        // A result of -1 stops the save, 1 asks the user whether to go on, and other results pass.
        const int32_t check = FWorking->Verify(param);
        const std::string checkText = ErrorText(FWorking->GetLastError().Get());
        if (check == -1) {
            Message(checkText);
            return false;
        }
        if (check == 1 && !Confirmed(checkText)) return false;
        // Must come before Save to be stored with the record. Changed rows always clear the value;
        // a change to the main fields alone does so only when ClearBrowseOnlyAlways is set.
        if (FTexts.ClearBrowseOnlyAlways || Modified) FWorking->SetSFZDLL(0);
        if (OnBeforeSave) OnBeforeSave();
        // The checks ran above; a question was answered.
        if (!FWorking->Save(0)) {
            viewlib::ShowResultInfo(QString::fromUtf8(FTexts.SaveFailTitle),
                                    FWorking->GetLastError().Get(), QStringLiteral("关闭"));
            return false;
        }
        Message("保存成功！");
        if (FAfterSave) FAfterSave(FMode);
        // Reached only after a successful save, so after a failed one the user is still asked on
        // closing or stepping.
        Modified = MainModified = false;
        return true;
    } catch (const std::exception& e) {
        LogError("DoSave", e);
    }
    return false;
}

// Returns 0 without asking when there is nothing to save. Otherwise the callers take 1 as save and
// 3 as cancel, and go on without saving for any other answer.
int TZXFJKCEditController::AskSave() {
    if (FMode == ModeBrowse || !AnyModified()) return 0;
    return framework::GlobalVarsUIService()->AskThree("提示消息", AskSaveText, "保存;不保存;取消");
}

bool TZXFJKCEditController::Step(bool forward) {
    try {
        if (!FNavigate) return false;
        const int answer = AskSave();
        // Cancelling, or a save that fails, keeps the window on the present record.
        if (answer == 3 || (answer == 1 && !DoSave())) return false;
        rtl::Ref<IUlv_ZXFJKC_SBZB> next;
        bool atFirst = false, atLast = false;
        FNavigate(FGrid, forward, next, atFirst, atLast);
        // Without a neighbour nothing has been replaced yet, so the record, mode and step buttons
        // stay as they are.
        if (!next) return false;
        FListRecord = next;
        // A window opened for a new record leaves that mode here, since the record it steps to
        // already exists.
        FMode = ModeOf(next.Get()) == ModeBrowse ? ModeBrowse : ModeEdit;
        FWorking->Assign(next.Get());
        Modified = MainModified = false;
        PrevEnabled = !atFirst;
        NextEnabled = !atLast;
        if (OnInitForm) OnInitForm();
        // The window's show may have marked its own fields.
        Modified = MainModified = false;
        return true;
    } catch (const std::exception& e) {
        LogError("DoIterateData", e);
    }
    return false;
}

// True lets the window close. A failed save returns false, so the input is not lost; nothing to
// save and the choice not to save both take the default branch.
bool TZXFJKCEditController::CloseQuery() {
    switch (AskSave()) {
        case 1:
            return DoSave();
        case 3:
            return false;
        default:
            return true;
    }
}

}  // namespace deductview
