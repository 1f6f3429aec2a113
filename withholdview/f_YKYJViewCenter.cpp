/*
 * Routes view codes to the functions that open the withholding windows and hands their handles to
 * the host. InternalViewCenter looks a code up among the Center entries, OpenYKYJView among the
 * Router entries; the latter either shows a view in the given panel or passes the code through
 * ExecuteYKYJFunction::CallFunc to a replaceable open-function, by default the platform manager's.
 * Parameters travel as one text, read and written with the host's base functions. The opening
 * functions turn exceptions into a result of -1, so none crosses into the host.
 */
#include "withholdview/f_YKYJViewCenter.h"

#include <QApplication>
#include <QWidget>
#include <charconv>

#include "admincore/api/f_MenuMgrIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "withholdview/calctax/f_FrmYKYJCalcTax.h"
#include "withholdview/calctax/f_FrmYKYJReportDeclare.h"
#include "withholdview/f_FrmYKYJMain.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_YKYJViewCodes.h"
#include "withholdview/reportfill/f_FrmYKYJReportFill.h"
#include "withholdview/schedules/f_FrmYKYJFuBFill_Ins.h"
#include "withholdview/reduction/f_FrmYKYJFuBFill_JMSE.h"

namespace withholdview {

namespace {

// Traces a Show function's entry and exit under its name.
struct TTrace {
    // Name is a view, not a copy, so the text must outlive the trace; the string literals passed
    // here do. Leaving the scope by return or exception runs the destructor and closes the trace.
    explicit TTrace(std::string_view name) : Name(name) { framework::DebugEnter(Name); }
    ~TTrace() { framework::DebugLeave(Name); }
    std::string_view Name;
};

// The host's open-function through the platform manager of the global variables.
bool OpenThroughPlatform(std::string_view, const std::string& funcCode, std::string& params) {
    rtl::Ref<host::IPlatformManager> platform = framework::GlobalVarsPlatformManager();
    // CallFunc catches and logs this; the user sees no message for it.
    if (!platform) throw rtl::Exception("主程序未提供功能打开接口。");
    return platform->OpenFunction(0, funcCode, params);
}

// Hands out a reference so that SetOpenFunction can replace the stored function; the lambda
// supplies the platform's function to start with.
TOpenFunction& OpenFunction() {
    static rtl::TPluginOwned<TOpenFunction> open;
    return open.Get([] { return TOpenFunction(OpenThroughPlatform); });
}

rtl::Ref<admincore::IMenuManager> MenuManager() {
    return framework::AccessService<admincore::IMenuManager, framework::TAccessorKind::Guarded>(
        "创建菜单管理接口失败！", "[MenuManager]");
}

// A view whose unit has not landed yet: the user is told, nothing opens.
int32_t NotOffered() {
    framework::GlobalVarsUIService()->ShowMessage(NotOfferedText, "", svclib::mkInfo);
    return -1;
}

}  // namespace

std::string ParamValue(const std::string& params, std::string_view name) {
    return framework::GlobalVarsBaseFuncs()->GetParamValue(params, name);
}

void SetParamValue(std::string& params, std::string_view name, std::string_view value) {
    framework::GlobalVarsBaseFuncs()->SetParamValue(params, name, value);
}

// The whole text must be a number that fits the handle type: "1234" gives 1234, while "", "12x", "
// 12" and an overflowing number give 0, which PostRefreshMain takes as no window.
host::THandle ParamHandle(const std::string& params, std::string_view name) {
    const std::string text = ParamValue(params, name);
    host::THandle value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end ? value : 0;
}

bool PostRefreshMain(host::THandle mainView) {
    host::IHostWindows* windows = viewlib::HostWindows();
    // The handle may be older than this call and its window closed since, so the host is asked
    // before anything is posted.
    if (mainView == 0 || !windows || !windows->IsWindow(mainView)) return false;
    return windows->PostMessage(mainView, CONST_UI_MSG_RefreshMain, 0, 0);
}

// Registers the widget with the host and returns the handle under which the host knows it, or -1
// without a widget or without the host's window service.
int32_t WindowHandleOf(QWidget* widget) {
    host::IHostWindows* windows = viewlib::HostWindows();
    return widget && windows ? windows->RegisterWindow(widget) : -1;
}

int32_t ShowFillYKYJReport(int32_t hostValue) {
    TTrace trace("ShowFillYKYJReport");
    try {
        // Owned by nobody: the host closes it and releases it then.
        auto* form = new Tfrm_YKYJView_Main(nullptr);
        form->HostValue = hostValue;
        return WindowHandleOf(form);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowFillYKYJReport]:") + e.what());
    }
    return -1;
}

int32_t InternalViewCenter(int32_t hostValue, std::string_view viewCode, std::string_view params) {
    try {
        // The entry kind is part of the lookup: Center here, Router in OpenYKYJView, so each
        // function accepts the codes listed for its own entry.
        const TViewCodeRow* row = FindViewCode(TViewEntry::Center, viewCode);
        if (!row) return -1;
        switch (row->Action) {
            case TViewAction::MainView:
                return ShowFillYKYJReport(hostValue);
            case TViewAction::ScheduleSYJKBX:
                return ShowSYJKBXFuBInfoExt(hostValue, std::string(params));
            case TViewAction::ScheduleSYYLBX:
                return ShowSYYLBXFuBInfoExt(hostValue, std::string(params));
            case TViewAction::ReportFill:
                return ShowReportFillExt(hostValue, std::string(params));
            case TViewAction::ScheduleJMSE:
                return ShowJMFuBInfoExt(hostValue, std::string(params));
            default:
                // The report fill and schedule views come with their own units.
                framework::DebugLogError(std::string("[InternalViewCenter]") + NotOfferedText,
                                         std::string(viewCode));
                return -1;
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[InternalViewCenter]") + e.what());
    } catch (...) {
    }
    // Any exception ends here. Those not derived from std::exception carry no text to log and give
    // -1 silently.
    return -1;
}

int32_t OpenYKYJView(int32_t hostValue, QWidget* hostPanel, const std::string& params) {
    try {
        if (!hostPanel) {
            framework::DebugLogError("主界面不存在");
            return -1;
        }
        const std::string code = ParamValue(params, PARAM_Code);
        const TViewCodeRow* row = FindViewCode(TViewEntry::Router, code);
        if (!row) return -1;
        switch (row->Action) {
            case TViewAction::HostByNbFuncCode:
                // The function code comes from its own parameter, whereas HostByCode below passes
                // the view code itself.
                ExecuteYKYJFunction::CallFunc(ParamValue(params, PARAM_NbFuncCode), params);
                // Here -1 says that there is no window handle to return, not that opening failed:
                // CallFunc reports no outcome to its caller.
                return -1;
            case TViewAction::HostByCode:
                ExecuteYKYJFunction::CallFunc(code, params);
                return -1;
            case TViewAction::ChooserSDXM:
                return ShowSelectSDXM(hostValue, hostPanel);
            case TViewAction::ChooserFuB:
                return ShowSelectFuB(hostValue, hostPanel);
            case TViewAction::CalcTax:
                return ShowCalcTaxInfo(hostValue, hostPanel);
            case TViewAction::ReportDeclare:
                return ShowReportDeclare(hostValue, hostPanel);
            default:
                return NotOffered();
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[OpenYKYJView]") + e.what());
    } catch (...) {
    }
    return -1;
}

void SetOpenFunction(TOpenFunction open) {
    // An empty function restores the platform's, so CallFunc always finds something callable.
    OpenFunction() = open ? std::move(open) : TOpenFunction(OpenThroughPlatform);
}

// Resolves the menu's full function code, calls the open-function and shows its message if it
// declines. Failures end here, in the log or in that message.
void ExecuteYKYJFunction::CallFunc(const std::string& viewCode, const std::string& params) {
    TTrace trace("ExecuteYKYJFunction.CallFunc");
    try {
        rtl::Ref<admincore::IMenuManager> menus = MenuManager();
        if (!menus) throw rtl::Exception("创建菜单管理接口失败！");
        // The menu is asked with the "300-" prefix: view code "X" becomes "300-X".
        const std::string funcCode = menus->GetFullFuncCode("300-" + viewCode);
        // A copy, because the open-function takes the text by non-const reference and may write
        // its answer into it; `params` stays as the caller gave it.
        std::string reply = params;
        // On false the user is shown PARAM_ExecuteMsg from the reply, not from the original
        // parameters.
        if (!OpenFunction()("", funcCode, reply))
            framework::GlobalVarsUIService()->ShowMessage(ParamValue(reply, PARAM_ExecuteMsg), "",
                                                          svclib::mkInfo);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ExecuteYKYJFunction.CallFunc]") + e.what());
    }
}

}  // namespace withholdview
