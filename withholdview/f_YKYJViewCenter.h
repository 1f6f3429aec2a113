#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/window/IHostWindows.h"

class QWidget;

// How withholding views come into being: the host's entry (InternalViewCenter), the router inside
// the main view (OpenYKYJView) and the hand-over of a view to the host as a menu function.
namespace withholdview {

// Posted by every view that changes the month's data to the main view.
inline constexpr uint32_t CONST_UI_MSG_RefreshMain = 35225;
// Shown when a code names a view this library does not offer yet.
inline constexpr const char* NotOfferedText = "该功能暂未提供。";

// The window handle of the new view, or -1 for a code the host may not open here or a failure.
int32_t InternalViewCenter(int32_t hostValue, std::string_view viewCode, std::string_view params);

// The router: the handle of the view it placed in `hostPanel`, else -1 (also when the host was
// asked to open the view).
int32_t OpenYKYJView(int32_t hostValue, QWidget* hostPanel, const std::string& params);

// The host-frame Show function of the main view.
int32_t ShowFillYKYJReport(int32_t hostValue);

// The host's open-function operation: (empty text, full function code, parameter text that the
// host may write its reply into) → true when the function ran.
using TOpenFunction =
    std::function<bool(std::string_view first, const std::string& funcCode, std::string& params)>;
// Installs another operation (an empty one restores the default: the platform manager's
// open-function).
void SetOpenFunction(TOpenFunction open);

struct ExecuteYKYJFunction {
    static void CallFunc(const std::string& viewCode, const std::string& params);
};

// Parameter texts, through the common functions.
std::string ParamValue(const std::string& params, std::string_view name);
void SetParamValue(std::string& params, std::string_view name, std::string_view value);
// A window handle written as decimal text; 0 when empty or not a number.
host::THandle ParamHandle(const std::string& params, std::string_view name);

// Posts CONST_UI_MSG_RefreshMain to the main view; false (and nothing sent) when the handle is 0
// or no living window has it.
bool PostRefreshMain(host::THandle mainView);

// The view's handle in the host's registry, -1 without one.
int32_t WindowHandleOf(QWidget* widget);

}  // namespace withholdview
