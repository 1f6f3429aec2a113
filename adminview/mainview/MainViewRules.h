#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "adminview/mainview/MainFrameBusiness.h"
#include "adminview/mainview/MainViewWorld.h"

// The rules of the earlier layout's main window without the window: the income month shown and
// its limits, the feedback download and the payment it offers, and the guards over the agent's
// data. The window mirrors SDYF(), PickerVisible() and YearLabel() after each call.
namespace adminview {

// Posted to the window itself: refresh the cells' counts.
inline constexpr int MsgCountRefresh = 0x414;

inline constexpr const char* SDYFFormat = "yyyy年MM月";
inline constexpr const char* TextRejectSDYF =
    "您选择的所得月份[%1]小于系统最小可用月份，请重新选择。";
inline constexpr const char* TextAskSwitchLayout =
    "当前版面只用于办理2018年及之前的业务，是否需要切换到新版面？";
inline constexpr const char* TextPeriodNotSupported = "抱歉，系统尚不支持计算该属期税款。";
inline constexpr const char* TextCurrentMonthStopped =
    "为确保2019年新税制的顺利实施，Tavrelin申报当月税款所属期的功能已停用。您仍可以在系统中计算当月的"
    "税款，但应当按照税法要求，于次月的申报期内办理申报。";
inline constexpr const char* TextHistoryMonthsJiangsu =
    "因税局要求，目前可对近一年内的更正数据进行在线申报发送，近3个月每个月可发送3次，其他月份每月可发送1"
    "次。其他历史月份无法完成在线申报发送，请在申报发送前，通过【系统设置-申报管理-申报模式设置】功能修改"
    "为【介质申报】后，导出申报介质包前往税局大厅申报。";
inline constexpr const char* TextHistoryMonths =
    "因税局要求，历史月份无法完成在线申报发送，请在申报发送前，通过【系统设置-申报管理-申报模式设置】功能"
    "修改为【介质申报】后，导出申报介质包前往税局大厅申报！";
inline constexpr const char* TextMenuInitFailed = "初始化菜单失败！";
inline constexpr const char* NewLayoutCode = "M9";

inline constexpr const char* PayButtons = "立即缴款;取消";
inline constexpr const char* PayTitle = "网络反馈结果";
inline constexpr const char* CloseButton = "关闭";
inline constexpr const char* LastResultTitle = "上次网络反馈结果";
inline constexpr const char* PayByAgreementCode = "104-04-01-00-00";
inline constexpr const char* PayByVoucherCode = "104-04-03-00-00";
inline constexpr const char* PayByCounterCode = "104-01-01-00-00";
inline constexpr const char* SwitchPaymentCode = "104-04-04-00-00";

inline constexpr const char* TextSystemError = "系统异常，请重启软件后重试";
inline constexpr const char* MixUpEventCode = "0100000002";
inline constexpr const char* MixUpEventTitle = "串号保护机制";
inline constexpr const char* TextNewDeduction =
    "根据政策，自2018年10月1日起，工资薪金减除费用调整为5000，且工资薪金税率级距也做了部分调整，系统检测"
    "到您本月使用的仍为调整前的内容，将按照最新政策为您重新计算应缴税款。";
inline constexpr const char* TextRecalculating = "正在重新计算税额，请稍后";

// The feedback service's last result: a file to show or a text.
struct TFeedbackResult {
    bool IsFile = false;
    std::string Value;
};

// The payment function for the agent's "PayTaxModel" and the system's "PayType"; empty when
// neither names one.
std::string PayFunctionCode(std::string_view payTaxModel, int payType);

class TMainViewerRules {
public:
    explicit TMainViewerRules(IMainViewWorld& world) : FWorld(world), FBusiness(world) {}

    TMainFrameBusiness& Business() { return FBusiness; }
    // Messages the rules post to the window.
    void SetPostMessage(std::function<void(int)> post) { FPost = std::move(post); }

    // --- the income month
    QDate SDYF() const { return FSDYF; }
    void SetSDYF(const QDate& date) { FSDYF = QDate(date.year(), date.month(), 1); }
    bool PickerVisible() const { return FPickerVisible; }
    void SetPickerVisible(bool visible) { FPickerVisible = visible; }
    // The picker's year label as the rules left it.
    QString YearLabel() const { return FYearLabel; }
    void SetYearLabel(const QString& year) { FYearLabel = year; }

    void InitSDYF();
    // The menus the month decides; failures are logged.
    void InitMenus();
    void RefreshDeclareState();
    // The month in SDYF() was chosen. Failures of the services are logged and put the month back.
    void dtSDYFCloseUp();
    // The picker's select event: a month click gives both labels, a year change the year only,
    // the current-month link neither.
    void SDYFSelected(const std::optional<QString>& year, const std::optional<QString>& month);

    // --- feedback and payment
    rtl::Ref<zedur::IDeclareInfos> CollectFeedbackInfos(bool withPreviousMonth);
    void DownLoadFeedback(zedur::IDeclareInfos* list, svclib::IProgressView* progress);
    // Over the records as the fetch left them; `mainUnpaid` is set by an unpaid SB0603.
    bool HasTaxToPay(zedur::IDeclareInfos& list, zedur::IDeclareInfos& answered,
                     bool& mainUnpaid);
    bool ShowFeedbackAndPay(std::string_view buttons, std::string_view title,
                            const TFeedbackResult& result);
    // The last feedback as the declaration list shows it (SBListProvider.h), "关闭" only.
    void ShowLastResult(zedur::IDeclareFeedback& feedback);
    void GoToPayPage(const std::string& functionCode);

    // --- guards over the agent's data
    void ChuanHaoProtection(bool showMessage);
    void CheckJCFY();

private:
    void ShowMenu101_02_01_15(zedur::ISBInfo& info);
    void CloseUp();
    void PutBackSDYF();
    void RejectSDYF();
    bool BelowRegionalMinimum(const std::string& month, const zedur::TZedurAgent* agent);
    void CJErrorData(dbgate::IDBMechanism& db);
    bool ChuanHaoCheck(dbgate::IDBMechanism& db, const zedur::TZedurAgent& agent,
                       const std::string& wysbh);
    void RecalculateDeductions();

    IMainViewWorld& FWorld;
    TMainFrameBusiness FBusiness;
    std::function<void(int)> FPost;
    QDate FSDYF;
    bool FPickerVisible = false;
    QString FYearLabel;
};

}  // namespace adminview
