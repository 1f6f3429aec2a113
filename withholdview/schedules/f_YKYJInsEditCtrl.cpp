/*
 * Keeps the editing state of one person's insurance rows: opening, changing cells, checking,
 * saving and moving to a neighbour. The rows live in the model, and the dialog is told of changes
 * through optional callbacks. SavedSnapshot is the baseline for finding unsaved work, so it is
 * retaken after opening, moving and an explicit save. An open calls ShowHeader before Refresh and
 * Snapshot, so that the blank starting row is both displayed and part of the baseline.
 */
#include "withholdview/schedules/f_YKYJInsEditCtrl.h"

#include <QString>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "viewlib/controls/ViewHelpers.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdview/f_YKYJScheduleMgrs.h"

namespace withholdview {

namespace {

// Gives the month for a new row and throws when a manager is missing, so no row is added without
// one. Adding and deleting log the exception, while Open lets it pass to its caller.
std::string IncomeMonth() {
    rtl::Ref<withholdcore::IUlv_YKYJ_CategoryManager> category =
        withholdcore::Ulv_YKYJ_CategoryManager();
    if (!category) throw rtl::Exception("创建所得项目管理接口失败！");
    rtl::Ref<withholdcore::IYKYJDeclareManager> declare;
    category->GetDeclareManager(declare);
    if (!declare) throw rtl::Exception("创建申报管理接口失败！");
    return declare->GetSDYF();
}

}  // namespace

TInsEditController::TInsEditController(TInsKind kind)
    : FKind(kind), FModel(NewInsEditModel(kind)) {}

void TInsEditController::LogError(const char* step, const std::exception& e) const {
    framework::DebugLogError(std::string("[") + Texts().EditLogName + "." + step + "]" + e.what());
}

void TInsEditController::Open(rtl::IInterface* summary, TInsNotify notify, TInsNavigate navigate) {
    // An amendment or another company since the last opening must not keep the old state.
    rtl::Ref<withholdcore::IUlv_DeclareInfo> info = CurrentDeclareInfo();
    // Without a declaration record the dialog is read-only, as it is for a status of 2.
    Editable = info && info->GetSBBZ() != 2;
    FNotify = std::move(notify);
    FNavigate = std::move(navigate);
    FModel->Open(summary);
    // The position in the list is not known yet; the first successful move reports whether an end
    // was reached.
    PrevEnabled = NextEnabled = true;
    ShowHeader();
    Refresh();
    SavedSnapshot = Snapshot();
}

void TInsEditController::ShowHeader() {
    // An editable grid gets a blank row when the person has none, so there is a cell to type into.
    if (Editable && FModel->RowCount() == 0) FModel->AddRow(IncomeMonth());
}

void TInsEditController::Refresh() {
    if (OnRefresh) OnRefresh();
}

// Joins the displayed cell texts, with commas between cells and bars between rows: rows (a, b) and
// (c, d) give "a,b|c,d". Only differences visible in the text count as changes.
std::string TInsEditController::Snapshot() {
    const int columns = static_cast<int>(InsEditColumns(FKind).size());
    std::string text;
    for (int32_t r = 0; r < FModel->RowCount(); ++r) {
        if (r > 0) text += '|';
        for (int c = 0; c < columns; ++c) {
            if (c > 0) text += ',';
            text += FModel->CellText(r, c);
        }
    }
    return text;
}

void TInsEditController::AddClicked() {
    if (!Editable) return;
    try {
        // Adding stops once MaxRows is reached, so that count itself is still allowed.
        if (FModel->RowCount() >= MaxRows) {
            framework::GlobalVarsUIService()->ShowMessage(Texts().RowLimit, "", svclib::mkInfo);
            return;
        }
        FModel->AddRow(IncomeMonth());
        Refresh();
    } catch (const std::exception& e) {
        LogError("DoAddItem", e);
    }
}

void TInsEditController::DeleteClicked(int32_t row) {
    if (!Editable || row < 0) return;
    try {
        FModel->DeleteRow(row);
        // Deleting the last row leaves a fresh blank one, keeping the rule that an editable grid
        // is not empty.
        if (FModel->RowCount() == 0) FModel->AddRow(IncomeMonth());
        Refresh();
    } catch (const std::exception& e) {
        LogError("DoDeleteItem", e);
    }
}

void TInsEditController::EndEdit(int32_t row, int column, const std::string& text) {
    framework::TDebugScope trace(std::string(Texts().EditLogName) + ".OnVSTEndEdit");
    if (!Editable) return;
    try {
        FModel->SetCell(row, column, text);
    } catch (const std::exception& e) {
        LogError("OnVSTEndEdit", e);
    }
    // The cells show the row as it now is, converted or not.
    if (OnRowChanged) OnRowChanged(row);
}

// Reduces the model's verdict to two results. A verdict of -1 shows the error, moves to the faulty
// cell and refuses; 1 shows its message but lets the save go on. An exception counts as a refusal.
int32_t TInsEditController::CheckSave() {
    try {
        std::string position;
        const int32_t result = FModel->Verify(position);
        const QString caption = QString::fromUtf8(Texts().EditCaption);
        if (result == -1) {
            viewlib::ShowResultInfo(caption, FModel->LastError(), QStringLiteral("关闭"));
            const auto cell = FModel->ErrorCell(FModel->LastError()->GetErrorMsg(), position);
            // A negative row means the error could not be tied to a cell, so the focus is left
            // alone.
            if (cell.first >= 0 && OnFocusCell) OnFocusCell(cell.first, cell.second);
            return -1;
        }
        if (result == 1)
            viewlib::ShowResultInfo(caption, FModel->LastError(), QStringLiteral("关闭"));
        return 0;
    } catch (const std::exception& e) {
        LogError("CheckSave", e);
    }
    return -1;
}

// Checks, saves and then notifies the opener, so the notification follows a completed save. The
// baseline is left to the callers: SaveClicked retakes it, and GotoRecord does so after loading
// the next person.
bool TInsEditController::DoSave() {
    try {
        if (CheckSave() != 0) return false;
        if (FModel->Save() != 0) {
            viewlib::ShowResultInfo(QString::fromUtf8(Texts().EditCaption), FModel->LastError(),
                                    QStringLiteral("关闭"));
            return false;
        }
        if (FNotify) FNotify();
        framework::GlobalVarsUIService()->ShowMessage("保存成功。", "", svclib::mkInfo);
        return true;
    } catch (const std::exception& e) {
        LogError("DoSave", e);
    }
    return false;
}

bool TInsEditController::SaveClicked() {
    if (!Editable || !DoSave()) return false;
    SavedSnapshot = Snapshot();
    return true;
}

bool TInsEditController::GotoRecord(bool forward) {
    if (!Editable || !FNavigate) return false;
    try {
        // Moving saves changes without asking. If that save fails, the current person stays open
        // with the edits intact.
        if (Changed() && !DoSave()) return false;
        TInsNavResult next = FNavigate(forward);
        if (!next.Summary) return false;
        FModel->Open(next.Summary.Get());
        // At the first person AtStart is true, so the previous button is disabled; AtEnd does the
        // same for the next button.
        PrevEnabled = !next.AtStart;
        NextEnabled = !next.AtEnd;
        ShowHeader();
        Refresh();
        SavedSnapshot = Snapshot();
        return true;
    } catch (const std::exception& e) {
        LogError("GotoRecord", e);
    }
    return false;
}

// Answer 1 lets the dialog close only if the save succeeds, and 2 gives up the changes. Any other
// answer keeps the dialog open.
bool TInsEditController::CanClose() {
    if (!Editable || !Changed()) return true;
    switch (framework::GlobalVarsUIService()->AskThree("提示消息", "您的数据尚未保存,是否保存?",
                                                       "保存;不保存;取消")) {
        case 1:
            return DoSave();
        case 2:
            return true;
        default:
            return false;
    }
}

}  // namespace withholdview
