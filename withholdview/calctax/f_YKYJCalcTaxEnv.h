#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "framework/f_Debug.h"
#include "rtl/Exceptions.h"
#include "svclib/IProgressView.h"
#include "viewlib/views/f_TaxServerChecks.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdview/calctax/f_YKYJCalcTaxRules.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_YKYJViewCenter.h"

namespace framework {
struct IErrorInfo;
}

namespace withholdview::calctax {

// Shows a manager's outcome (viewlib's result routine) with the button "关闭".
void ShowManagerResult(const QString& title, framework::IErrorInfo* error);

// Marks a view busy while a long call pumps events: a second click is dropped, not queued.
class TBusyScope {
public:
    explicit TBusyScope(bool& busy) : FBusy(busy), FTaken(!busy) { FBusy = true; }
    ~TBusyScope() {
        if (FTaken) FBusy = false;
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
    // False when the view was busy already: the caller does nothing.
    bool Taken() const { return FTaken; }

private:
    bool& FBusy;
    bool FTaken;
};

// The six income items' managers in the order of the calculation tabs (wages, labour, royalty,
// franchise, annual bonus, annuity); throws when the category manager cannot be had.
std::array<rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager>, TabCount> ItemManagersInTabOrder();

// The declaration manager of the month; throws when it cannot be had.
rtl::Ref<withholdcore::IYKYJDeclareManager> DeclareManager();

// A view of the main view's steps on a white ground.
void PaintWhite(QWidget& view);

// Opens a step's view in the main view's work panel: the view `instance` still refers to goes
// first; the new one fills the panel and reports to the panel's parent (the main view). Its
// window handle, or -1 (logged under `name`).
template <class F>
int32_t ShowStepView(QPointer<F>& instance, const char* name, int32_t hostValue,
                     QWidget* hostPanel) {
    framework::TDebugScope trace(name);
    try {
        if (!hostPanel) throw rtl::Exception("主界面不存在");
        delete instance.data();
        auto* form = new F(hostPanel);
        instance = form;
        form->HostValue = hostValue;
        form->MainViewHandle = WindowHandleOf(hostPanel->parentWidget());
        form->setParent(hostPanel, Qt::Widget);
        AlignClient(form, hostPanel);
        form->show();
        form->raise();
        return WindowHandleOf(form);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + name + "]" + e.what());
    }
    return -1;
}

}  // namespace withholdview::calctax
