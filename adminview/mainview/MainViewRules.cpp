/*
 * Decides what happens when an income month is chosen, when declaration feedback is fetched and
 * when the agent's stored data is checked. A chosen month is stored in FSDYF and tested by
 * CloseUp(), which either reloads the declarations or restores the month the services still hold.
 * A feedback download goes from the fetched records to the question whether tax is due, and from
 * there to a result display or a payment function. Months are compared as "yyyyMM" text, whose
 * alphabetical order is also date order. The handlers for window events log a std::exception
 * instead of passing it on.
 */
#include "adminview/mainview/MainViewRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <exception>

#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "adminview/mainview/SBListProvider.h"
#include "hostlib/ParamString.h"
#include "rtl/Text.h"

namespace adminview {

namespace {

// 1 October 2018 becomes "201810"; an invalid date becomes an empty text.
std::string MonthOf(const QDate& date) { return date.toString("yyyyMM").toStdString(); }

// The "01" supplies the day the format needs: "201810" becomes 1 October 2018. Text that does not
// fit gives an invalid QDate.
QDate DateOfMonth(const std::string& month) {
    return QDate::fromString(QString::fromStdString(month) + "01", "yyyyMMdd");
}

// Opens a function with the application window's handle; the host's refusal is shown.
void OpenWithHandle(IMainViewWorld& world, const std::string& code) {
    // The same string is handed over and read back, because a refusal leaves its reason in it
    // under "ExecuteMsg".
    std::string params = shellview::SetParamValue("", "Handle", std::to_string(world.AppHandle()));
    if (world.OpenFunction(code, params)) return;
    const std::string reason = shellview::GetParamValue(params, "ExecuteMsg");
    if (!reason.empty()) world.ShowMessage(reason);
}

// Only the existence of a row matters, hence the constant 1. The placeholders are filled by
// position: the agent's Id first, then the number.
constexpr const char* SqlChuanHaoCheck = "SELECT 1 FROM SBZB WHERE KJYWRID = ? AND WYSBH = ?";
// The agent code of a declaration number: after its seventh character up to the first "_".
constexpr const char* SqlErrorData =
    "SELECT count(KJYWRID), KJYWRBM FROM (SELECT DISTINCT KJYWRID, substr(substr(WYSBH, 8, "
    "length(WYSBH) -7), 0,  instr(substr(WYSBH, 8, length(WYSBH) -7), '_')) AS KJYWRBM FROM SBZB "
    ") GROUP BY KJYWRBM  HAVING count(KJYWRID) >1";

}  // namespace

// The model outranks the type: "SFXY" with type 1 still gives the agreement code, and any other
// non-empty model gives the voucher code. Only an empty model lets the type decide; a type such as
// 0 or 4 then gives an empty code, for which ShowFeedbackAndPay() opens no page.
std::string PayFunctionCode(std::string_view payTaxModel, int payType) {
    if (payTaxModel == "SFXY") return PayByAgreementCode;
    if (!payTaxModel.empty()) return PayByVoucherCode;
    switch (payType) {
    case 1: return PayByCounterCode;
    case 2: return PayByVoucherCode;
    case 3: return PayByAgreementCode;
    default: return {};
    }
}

// --- the income month

void TMainViewerRules::ShowMenu101_02_01_15(zedur::ISBInfo& info) {
    // Both conditions must hold: with the flag set, a count of 1 shows the menu and a count of 2
    // hides it.
    FWorld.SetMenu101_02_01_15Visible(FWorld.CodeDict()->MenuFlag() && info.CountValue() < 2);
}

void TMainViewerRules::InitMenus() {
    FWorld.Enter("Tfrm_MainViewer.InitMenus");
    try {
        FWorld.RefreshReportFillMode();
        // A non-zero state is only logged, so the two menus below are still set; an exception, by
        // contrast, skips whatever follows it.
        if (FWorld.SetMenusState() != 0) FWorld.Log(TextMenuInitFailed);
        if (auto info = FWorld.SBInfo()) ShowMenu101_02_01_15(*info);
        zedur::TZedurAgent agent;
        // The && keeps MenuFlag from being read when no agent was filled in; the menu is then
        // hidden.
        FWorld.SetMenu101_02_05_02Visible(FWorld.Agent(agent) && agent.MenuFlag);
    } catch (const std::exception& e) {
        FWorld.Log(std::string("[Tfrm_MainViewer.InitMenus]") + e.what());
    }
    FWorld.Leave("Tfrm_MainViewer.InitMenus");
}

void TMainViewerRules::InitSDYF() {
    FWorld.Enter("Tfrm_MainViewer.InitSDYF");
    try {
        PutBackSDYF();
    } catch (const std::exception& e) {
        FWorld.Log(std::string("[Tfrm_MainViewer.InitSDYF]") + e.what());
    }
    FWorld.Leave("Tfrm_MainViewer.InitSDYF");
}

// The load is not guarded here, so its exception reaches the caller; only the step that restores
// the month logs its own.
void TMainViewerRules::RefreshDeclareState() {
    FBusiness.LoadDeclareInfos();
    InitSDYF();
}

// Overwrites the user's choice with the services' month. The picker's visibility and year label
// stay as they are, so callers that need them changed do it themselves.
void TMainViewerRules::PutBackSDYF() { FSDYF = DateOfMonth(FWorld.SBInfo()->CurrentSDYF()); }

void TMainViewerRules::RejectSDYF() {
    // The text must be built first: PutBackSDYF() overwrites FSDYF, and the message would
    // otherwise name the restored month instead of the rejected one.
    const QString text = QString::fromUtf8(TextRejectSDYF).arg(FSDYF.toString(SDYFFormat));
    PutBackSDYF();
    FWorld.ShowMessage(text.toStdString());
}

bool TMainViewerRules::BelowRegionalMinimum(const std::string& month,
                                            const zedur::TZedurAgent* agent) {
    if (FWorld.RegionCode().substr(0, 2) != "31" || !agent) return false;
    std::string minimum;
    // Mode 0 starts at "201512". Mode 1 looks at six characters of the office code after its
    // first: "13102290000" yields "310229" and also starts at "201512", other offices at "201601".
    // Other modes leave the minimum empty, which means no limit. std::min keeps substr from
    // throwing on an empty code. The minimum month itself is accepted.
    if (agent->DeclareMode == 0)
        minimum = "201512";
    else if (agent->DeclareMode == 1)
        minimum = agent->TaxOfficeCode.substr(std::min<size_t>(1, agent->TaxOfficeCode.size()), 6) ==
                          "310229"
                      ? "201512"
                      : "201601";
    return !minimum.empty() && month < minimum;
}

void TMainViewerRules::dtSDYFCloseUp() {
    try {
        CloseUp();
    } catch (const std::exception& e) {
        // Nothing may reach the event loop: the month the layout holds is shown again.
        FWorld.Log(std::string("[Tfrm_MainViewer.dtSDYFCloseUp]") + e.what());
        // Restoring the month asks the same services that may just have failed, so it needs its
        // own guard; if it fails too, FSDYF keeps the chosen month.
        try {
            PutBackSDYF();
        } catch (const std::exception& again) {
            FWorld.Log(std::string("[Tfrm_MainViewer.dtSDYFCloseUp]") + again.what());
        }
    }
}

void TMainViewerRules::CloseUp() {
    // At this point FSDYF already holds the choice while the services still hold the previous
    // month; equal months mean there is nothing to test or reload.
    const std::string chosen = MonthOf(FSDYF);
    auto info = FWorld.SBInfo();
    if (chosen == info->CurrentSDYF()) return;
    zedur::TZedurAgent agent;
    const bool hasAgent = FWorld.Agent(agent);

    if (BelowRegionalMinimum(chosen, hasAgent ? &agent : nullptr)) return RejectSDYF();
    const std::string configured = FWorld.SysConfig("XTZXKYYF");
    if (!configured.empty() && chosen < configured) return RejectSDYF();

    // Only this local copy is moved on by "SelectNextSDYF"; the notice further down asks for
    // SystemMonth() again and so uses the unshifted month.
    std::string systemMonth = info->SystemMonth();
    if (FWorld.SysConfig("SelectNextSDYF") == "1") systemMonth = FollowingMonth(systemMonth);
    // A choice of "201901" against a system month of "201812" enters here; a choice of "201812"
    // does not, whatever the system month.
    if (chosen >= "201901" && systemMonth < "201901") {
        if (FWorld.NewLayoutInstalled()) {
            if (FWorld.Ask(TextAskSwitchLayout)) {
                // A switch ends the call without restoring the month. A declined switch or an
                // absent new layout goes on to the restore below.
                FWorld.SwitchSubApp(NewLayoutCode);
                return;
            }
        } else {
            FWorld.ShowMessage(TextPeriodNotSupported);
        }
        PutBackSDYF();
        // Has to follow PutBackSDYF(), so that the label shows the restored year and not the
        // rejected one.
        FYearLabel = QString::number(FSDYF.year());
        FPickerVisible = false;
        return;
    }

    // This notice and the next one only inform; the chosen month is still processed afterwards.
    if (PriorMonth(info->SystemMonth()) < chosen && FWorld.SysConfig("CanDeclareCurrentSDYF") == "1")
        FWorld.ShowMessage(TextCurrentMonthStopped);
    // hasAgent stands before DeclareMode because the agent's fields count only when Agent()
    // returned true.
    if (FWorld.SysConfig("ShowSDYFChangeMessage") == "1" &&
        chosen < PriorMonth(MonthOf(FWorld.Today())) && hasAgent && agent.DeclareMode == 1)
        FWorld.ShowMessage(FWorld.RegionCode().substr(0, 2) == "32" ? TextHistoryMonthsJiangsu
                                                                    : TextHistoryMonths);

    // True means the month needs the add dialog before it can be used. The custom hint is off only
    // while that dialog is open and comes back on whether or not the user accepts.
    if (FWorld.Manager()->CheckSDYF(chosen, zedur::KindWithholding)) {
        FWorld.UseCustomHint(false);
        const bool added = FWorld.ShowAddWSBDialog(chosen);
        FWorld.UseCustomHint(true);
        if (!added) {
            PutBackSDYF();
            FPickerVisible = false;
            return;
        }
        // `info` was obtained before the dialog, and RefreshDeclareState() ends by taking FSDYF
        // from the services' current month, so the reload must come first.
        info->Reload();
    }
    // Calling an empty std::function throws, and FPost is empty until SetPostMessage() has been
    // called.
    if (FPost) FPost(MsgCountRefresh);
    ShowMenu101_02_01_15(*info);
    RefreshDeclareState();
}

void TMainViewerRules::SDYFSelected(const std::optional<QString>& year,
                                    const std::optional<QString>& month) {
    try {
        if (year && month) {
            SetSDYF(QDate(year->trimmed().toInt(), month->trimmed().toInt(), 1));
            FYearLabel = *year;
            // Hidden before the month is processed, so that the test below can tell whether the
            // picker is still closed afterwards.
            FPickerVisible = false;
            dtSDYFCloseUp();
            const int today = FWorld.Today().year();
            // Caps the label alone, not the month: with today in 2019, a label of "2020" becomes
            // "2019" while FSDYF is left as it is.
            if (!FPickerVisible && today < FYearLabel.trimmed().toInt())
                FYearLabel = QString::number(today);
        } else if (year) {
            FYearLabel = *year;
            // Keeps the month number: October 2018 with the year "2017" becomes October 2017. No
            // limit is tested and nothing is loaded until a month is clicked.
            SetSDYF(QDate(year->trimmed().toInt(), FSDYF.month(), 1));
        } else {
            const QDate today = FWorld.Today();
            // Picks the month before today's, across a year's end too: 15 January 2019 gives 1
            // December 2018.
            SetSDYF(QDate(today.year(), today.month(), 1).addMonths(-1));
            dtSDYFCloseUp();
            FPickerVisible = false;
        }
    } catch (const std::exception& e) {
        FWorld.Log(std::string("[Tfrm_MainViewer.SDYFSelected]") + e.what());
        // dtSDYFCloseUp() deals with its own exceptions, so this catches those of the calls around
        // it. A second failure while restoring is dropped, as the first is already logged.
        try {
            PutBackSDYF();
        } catch (const std::exception&) {
        }
    }
}

// --- feedback and payment

rtl::Ref<zedur::IDeclareInfos> TMainViewerRules::CollectFeedbackInfos(bool withPreviousMonth) {
    auto info = FWorld.SBInfo();
    // The early exits return this list still empty, and DownLoadFeedback() does nothing for a list
    // with a count of 0.
    auto list = info->NewDeclareInfos();
    if (FBusiness.GetFeedbackState(withPreviousMonth) == 0) return list;
    zedur::TZedurAgent agent;
    const bool hasAgent = FWorld.Agent(agent);
    if (hasAgent && agent.DeclareMode == 0 && FWorld.SysConfig("SimpleDeclareMode") == "1")
        return list;
    // A DJXH made only of blanks counts as missing, because it is trimmed before the test.
    if (!hasAgent || rtl::Trim(agent.DJXH).empty()) return list;
    const std::string month = info->CurrentSDYF();
    auto all = FWorld.DeclareData()->AllDeclares();
    for (int32_t i = 0; i < all->Count(); ++i) {
        auto record = all->Item(i);
        if (record->SDYF() == month && record->AwaitsFeedback()) list->Add(record);
    }
    // The earlier month's records need both the caller's request and the setting; either alone is
    // not enough.
    if (withPreviousMonth && FWorld.SysConfig("isNeedPreMonthFeedBack") == "1")
        FBusiness.AcquirePreUnFeedBackInfos(list, false);
    return list;
}

bool TMainViewerRules::HasTaxToPay(zedur::IDeclareInfos& list, zedur::IDeclareInfos& answered,
                                   bool& mainUnpaid) {
    bool taxToPay = false;
    mainUnpaid = false;
    // The comparison is strictly greater: a tax of exactly 1 is not offered for payment, 1.01 is.
    const rtl::Currency threshold = rtl::Currency::FromInt(1);
    for (int32_t i = 0; i < list.Count(); ++i) {
        auto record = list.Item(i);
        // The records the fetch answered stand as it left them; the others as they were read.
        for (int32_t j = 0; j < answered.Count(); ++j) {
            auto now = answered.Item(j);
            // A record is identified by month and kind together, and the first match wins. Only
            // the local reference is replaced; the caller's list keeps its entries.
            if (now->SDYF() == record->SDYF() && now->Kind() == record->Kind()) {
                record = now;
                break;
            }
        }
        // A record without invalid information counts as state 0 and stays in; states 1 and 2 take
        // it out of both results.
        const int32_t invalid = record->InvalidInfo() ? record->InvalidInfo()->State() : 0;
        if (invalid == 1 || invalid == 2) continue;
        if (record->ProcessState() != 3 || record->PayState() != 0) continue;
        if (record->TaxToPay() > threshold) taxToPay = true;
        // Independent of the amount: an unpaid withholding record with a tax of 0 sets mainUnpaid
        // but not taxToPay. DownLoadFeedback() uses that to open the switch page even when there
        // is no payment to offer.
        if (record->Kind() == zedur::KindWithholding) mainUnpaid = true;
    }
    return taxToPay;
}

void TMainViewerRules::DownLoadFeedback(zedur::IDeclareInfos* list,
                                        svclib::IProgressView* progress) {
    try {
        if (!list) {
            FWorld.Log("Tfrm_MainViewer.DownLoadFeedback函数传入的参数ADeclareInfos为nil");
            return;
        }
        if (list->Count() == 0) return;
        auto feedback = FWorld.DeclareData()->Feedback();
        auto answered = FWorld.SBInfo()->NewDeclareInfos();
        // Any non-zero result ends the download here, with no display and no payment offer.
        if (feedback->Fetch(*answered, *list, progress) != 0) return;
        bool mainUnpaid = false;
        const bool taxToPay = HasTaxToPay(*list, *answered, mainUnpaid);
        const TFeedbackResult result{feedback->LastResultIsFile(), feedback->LastResult()};
        bool paying = false;
        // A PayType that is not a number reads as 0, so payment is not offered and the last result
        // is merely shown.
        if (taxToPay && rtl::StrToIntDef(FWorld.SysConfig("PayType"), 0) >= 1)
            paying = ShowFeedbackAndPay(PayButtons, PayTitle, result);
        else
            ShowLastResult(*feedback);
        // `paying` is also true when the result was a text or an empty file name, so the switch
        // page stays closed in those cases too.
        if (FWorld.SysConfig("ShowSwitchSKJN") == "1" && mainUnpaid && !paying)
            OpenWithHandle(FWorld, FWorld.SubAppCode() + SwitchPaymentCode);
    } catch (const std::exception& e) {
        FWorld.Log(std::string("[Tfrm_MainViewer.DownLoadFeedback]") + e.what());
    }
}

void TMainViewerRules::ShowLastResult(zedur::IDeclareFeedback& feedback) {
    // The declaration list's display, over the host's dialogs: a file in the result window and
    // then deleted, a text in a message box.
    const viewlib::TResultInfoUi ui{
        [this](const QString& text) { FWorld.ShowMessage(text.toStdString()); },
        [this](const QString& title, const QString& text, const QString& buttons) {
            // The display passes title, text and buttons, while the window takes text, buttons and
            // title, hence the changed order.
            FWorld.ShowResultWindow(text.toStdString(), buttons.toStdString(), title.toStdString());
        }};
    ShowFeedbackResult(LastResultTitle, feedback, CloseButton, ui);
}

// True does not mean that a payment was made: it is also returned for a text and for an empty file
// name. False means that the window was answered with something other than 1.
bool TMainViewerRules::ShowFeedbackAndPay(std::string_view buttons, std::string_view title,
                                          const TFeedbackResult& result) {
    if (!result.IsFile) {
        if (!result.Value.empty()) FWorld.ShowMessage(result.Value);
        return true;
    }
    if (result.Value.empty()) return true;
    if (FWorld.ShowResultWindow(result.Value, buttons, title) != 1) return false;
    zedur::TZedurAgent agent;
    // Without an agent the model stays empty, which leaves the choice to PayType.
    const std::string model =
        FWorld.Agent(agent) ? FWorld.UserConfig(agent.Code, "PayTaxModel", "") : std::string();
    const std::string code =
        PayFunctionCode(rtl::Trim(model), rtl::StrToIntDef(FWorld.SysConfig("PayType"), 0));
    if (!code.empty()) GoToPayPage(FWorld.SubAppCode() + code);
    // GoToPayPage() logs a std::exception instead of passing it on, so the file is deleted even
    // when the page could not be opened that way.
    FWorld.DeleteFile(result.Value);
    return true;
}

void TMainViewerRules::GoToPayPage(const std::string& functionCode) {
    FWorld.Enter("TFrmDeclareFeedback.GoToPayPage");
    try {
        OpenWithHandle(FWorld, functionCode);
    } catch (const std::exception& e) {
        FWorld.Log(std::string("[TFrmDeclareFeedback.GoToPayPage]") + e.what());
    }
    FWorld.Leave("TFrmDeclareFeedback.GoToPayPage");
}

// --- guards

void TMainViewerRules::CJErrorData(dbgate::IDBMechanism& db) {
    try {
        auto query = db.NewQuery();
        if (!query->OpenSQL(SqlErrorData)) {
            FWorld.Log(std::string("[CJErrorData]执行失败 SQL:") + SqlErrorData + "：" +
                       query->GetLastError());
        } else if (!query->Eof()) {
            // Looks for codes shared by more than one KJYWRID, across all agents. "1234567ABC_9"
            // is cut to "ABC_9", where "_" is at 4; where substr treats a start of 0 as SQLite
            // does, a length of 4 then yields "ABC". Field 1 is the code, as field 0 is the count.
            // Two rows with A and B give {"KJYWRBM0":"A","KJYWRBM1":"B"}; with no rows nothing is
            // recorded.
            QJsonObject codes;
            for (int index = 0; !query->Eof(); query->Next(), ++index)
                codes.insert(QString("KJYWRBM%1").arg(index),
                             QString::fromStdString(query->GetRecord()->Field(1)->AsString()));
            FWorld.HotSpot()->RecordData(
                QJsonDocument(codes).toJson(QJsonDocument::Compact).toStdString());
        }
    } catch (const std::exception& e) {
        FWorld.Log(std::string("Tfrm_MainViewer.ChuanHaoProtection出错[CJErrorData SQL:") +
                   SqlErrorData + "]:" + e.what());
    }
    // Written after a failure as well, so this line shows that the check ended, not that it
    // succeeded.
    FWorld.Log("调用[CJErrorData]完成");
}

bool TMainViewerRules::ChuanHaoCheck(dbgate::IDBMechanism& db, const zedur::TZedurAgent& agent,
                                     const std::string& wysbh) {
    // Text for the log only; the query itself gets its values through SetParam(), whose positions
    // 0 and 1 follow the order of the placeholders.
    const std::string shown = std::string(SqlChuanHaoCheck) + " [" + std::to_string(agent.Id) +
                              ", " + wysbh + "]";
    try {
        auto query = db.NewQuery();
        query->SetSQL(SqlChuanHaoCheck);
        query->SetParam(0, agent.Id);
        query->SetParam(1, wysbh);
        if (query->Open()) return !query->Eof();
        FWorld.Log("[ChuanHaoCheck]执行失败 SQL:" + shown + "：" + query->GetLastError());
    } catch (const std::exception& e) {
        FWorld.Log("Tfrm_MainViewer.ChuanHaoProtection出错[ChuanHaoCheck SQL:" + shown + "]:" +
                   e.what());
    }
    // A failed query ends in the same answer as a number with no row, and ChuanHaoProtection()
    // handles both alike.
    return false;
}

void TMainViewerRules::ChuanHaoProtection(bool showMessage) {
    try {
        auto db = FWorld.MainConnection();
        if (!db) return FWorld.Log("[Tfrm_MainViewer.ChuanHaoProtection]数据库尚未打开");
        // Runs before the agent is looked up because it searches the whole table and needs no
        // current agent.
        CJErrorData(*db);
        zedur::TZedurAgent agent;
        if (!FWorld.Agent(agent)) return;
        auto current = FWorld.SBInfo()->CurrentDeclare();
        if (!current) return;
        const std::string wysbh = current->WYSBH();
        if (!ChuanHaoCheck(*db, agent, wysbh)) {
            // The flag silences only the message; the log entry, the recorded event and
            // AfterNumberMixUp() follow in either case.
            if (showMessage) FWorld.ShowMessage(TextSystemError);
            FWorld.Log("系统[" + agent.Name + "(" + agent.Code + ")]出现串号[" + wysbh + "]。");
            FWorld.HotSpot()->RecordEvent(MixUpEventCode, MixUpEventTitle);
            FWorld.AfterNumberMixUp(wysbh);
        }
        FWorld.Log("调用[ChuanHaoCheck]完成");
    } catch (const std::exception& e) {
        FWorld.Log(std::string("[Tfrm_MainViewer.ChuanHaoProtection]") + e.what());
    }
}

void TMainViewerRules::CheckJCFY() {
    try {
        RecalculateDeductions();
    } catch (const std::exception& e) {
        FWorld.Log(std::string("[Tfrm_MainViewer.CheckJCFY]") + e.what());
        // The exception may have come after the progress view was shown, so it is hidden here; an
        // error from hiding it is ignored.
        try {
            FWorld.ProgressView()->Hide();
        } catch (const std::exception&) {
        }
    }
}

void TMainViewerRules::RecalculateDeductions() {
    auto dict = FWorld.CodeDict();
    const std::string month = FWorld.SBInfo()->CurrentSDYF();
    if (!dict->IsNewDeductionMonth(month)) return;
    zedur::TZedurAgent agent;
    if (!FWorld.Agent(agent)) return;
    // The marker is kept per agent: Id 7 uses the section "HasCheckJcfy_7". A missing entry reads
    // as "0", and any other value means the work is done.
    const std::string section = "HasCheckJcfy_" + std::to_string(agent.Id);
    if (FWorld.UserConfig(section, "HasCheckJcfy", "0") != "0") return;
    auto reports = FWorld.ReportManage();
    int32_t count = 0;
    // Leaves without the marker, so a failed count is tried again on the next call; a count of 0
    // sets it, since there is nothing to convert.
    if (reports->OldRuleCount(month, count) != 0) return;
    if (count <= 0) {
        FWorld.WriteUserConfig(section, "HasCheckJcfy", "1");
        return;
    }
    FWorld.ShowMessage(TextNewDeduction);
    auto progress = FWorld.ProgressView();
    progress->SetCaption(TextRecalculating);
    progress->Show();
    const rtl::Currency oldLow = rtl::Currency::FromInt(3500), oldHigh = rtl::Currency::FromInt(4800);
    const rtl::Currency amount = dict->DeductionAmount(month);
    for (const auto& manager : reports->ItemManagers()) {
        if (!manager->ItemCode().starts_with("01")) continue;
        if (manager->Load(month) != 0) {
            FWorld.ShowMessage(manager->ErrorText());
            progress->Hide();
            return;
        }
        for (const auto& row : manager->Rows()) {
            const rtl::Currency deduction = row->Deduction();
            // Only rows holding exactly 3500 or 4800 get the month's amount; a row with 4000, for
            // instance, keeps its value.
            if (deduction != oldLow && deduction != oldHigh) continue;
            row->SetDeduction(amount);
            row->Update();
        }
        // Unlike Load(), where any non-zero result is an error, only -1 counts as one here. Both
        // exits skip the marker, so the next call starts over with the first manager.
        if (manager->Save("SAVETYPE=UPDATE;") == -1) {
            FWorld.ShowMessage(manager->ErrorText());
            progress->Hide();
            return;
        }
    }
    // Written only after every "01" manager has been saved, because the marker stops later calls
    // from doing this work.
    FWorld.WriteUserConfig(section, "HasCheckJcfy", "1");
    progress->Hide();
}

}  // namespace adminview
