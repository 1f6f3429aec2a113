#pragma once

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "viewlib/forms/DlgBase.h"
#include "withholdview/f_YKYJViewCodes.h"
#include "withholdview/reportfill/f_FrmYKYJReportFill.h"
#include "withholdview/tests/StepStatesFakes.h"
#include "withholdview/tests/ViewDataEnv.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview::testing {

// Counts the refresh messages the main view receives.
class TMainViewRecorder : public QWidget {
public:
    int Refreshes = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == host::TWindowMessageEvent::EventType() &&
            static_cast<host::TWindowMessageEvent*>(e)->Msg == CONST_UI_MSG_RefreshMain)
            ++Refreshes;
        return QWidget::event(e);
    }
};

// Answers every modal dialog through `Handler` (a refusal when none is set); records names.
class TDialogRunner : public viewlib::IModalRunner {
public:
    TDialogRunner() { viewlib::SetModalRunner(this); }
    ~TDialogRunner() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        Seen.push_back(dialog.objectName().toStdString());
        dialog.setResult(QDialog::Rejected);
        return Handler ? Handler(dialog) : QDialog::Rejected;
    }
    std::function<int(QDialog&)> Handler;
    std::vector<std::string> Seen;
};

// The real item managers over the shared view fixture (agent 7, month 201903), the host with a
// main view that records its refreshes, and the view opened through the host's entry.
class TReportFillEnv {
public:
    TReportFillEnv() {
        InstallManagers(Data, Declare);
        Main.resize(10, 10);
        MainHandle = Host.Windows.RegisterWindow(&Main);
    }
    ~TReportFillEnv() {
        for (auto& view : Views) delete view.data();
    }

    // Opens the view of `sdxm` through the host's entry; nullptr when no window was made.
    TFrm_YKYJView_ReportFill* Open(const std::string& sdxm, bool load = true,
                                   const char* code = "06-02-01-00") {
        std::string params;
        SetParamValue(params, PARAM_SDXM, sdxm);
        SetParamValue(params, PARAM_FYKYJMainForm, std::to_string(MainHandle));
        const int32_t handle = InternalViewCenter(0, code, params);
        auto* view = dynamic_cast<TFrm_YKYJView_ReportFill*>(Host.Windows.FindWindow(handle));
        if (!view) return nullptr;
        Views.emplace_back(view);
        view->resize(1200, 640);
        view->show();
        // The start-up the 10 ms timer runs, without waiting for it.
        if (load) view->tmrInitSystemTimer();
        QApplication::processEvents();
        return view;
    }

    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& r : Data.Env.UI().Records()) texts.push_back(r.Text);
        return texts;
    }

    TViewDataEnv Data;
    rtl::Ref<TDeclareManager> Declare = rtl::MakeRef<TDeclareManager>();
    TViewHost Host;
    TMainViewRecorder Main;
    host::THandle MainHandle = 0;
    TDialogRunner Dialogs;
    std::vector<QPointer<TFrm_YKYJView_ReportFill>> Views;
};

}  // namespace withholdview::testing
