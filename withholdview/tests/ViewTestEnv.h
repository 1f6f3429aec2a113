#pragma once

#include <QCoreApplication>
#include <string>
#include <vector>

#include "host/window/HostWindows.h"
#include "svclib/ScriptedUIService.h"
#include "testing/tests/DBTestEnv.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/tests/QtTestApp.h"
#include "withholdview/f_YKYJViewCenter.h"

namespace withholdview::testing {

// One call of the host's open-function operation.
struct TOpenCall {
    std::string First, FuncCode, Params;
};

// The client over a fixture database, a scripted UI service, the host's window registry and a
// host that records what it is asked to open (answering `HostAnswer`, writing `HostReply` as
// "ExecuteMsg" when it refuses).
class TViewTestEnv {
public:
    TViewTestEnv() : FUI(rtl::MakeRef<svclib::TScriptedUIService>()) {
        FDB.Factory().RegisterNamedService(svclib::IUIService::IID, framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(FUI));
        viewlib::SetHostWindows(&Windows);
        SetOpenFunction([this](std::string_view first, const std::string& code,
                               std::string& params) {
            Opened.push_back({std::string(first), code, params});
            if (!HostAnswer)
                framework::GlobalVarsBaseFuncs()->SetParamValue(params, "ExecuteMsg", HostReply);
            return HostAnswer;
        });
    }
    ~TViewTestEnv() {
        SetOpenFunction({});
        viewlib::SetHostWindows(nullptr);
    }

    testsupport::TDBTestEnv& DB() { return FDB; }
    svclib::TScriptedUIService& UI() { return *FUI; }
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& r : FUI->Records()) texts.push_back(r.Text);
        return texts;
    }

    host::THostWindows Windows;
    std::vector<TOpenCall> Opened;
    bool HostAnswer = true;
    std::string HostReply;

private:
    testsupport::TDBTestEnv FDB{"wview"};
    rtl::Ref<svclib::TScriptedUIService> FUI;
};

}  // namespace withholdview::testing
