#pragma once

#include <QCoreApplication>
#include <string>
#include <vector>

#include "framework/f_GlobalVarsGetters.h"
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

// The host as the views see it: its window registry and its open-function operation, which
// records what it is asked to open (answering `HostAnswer`, writing `HostReply` as "ExecuteMsg"
// when it refuses); message boxes are read from the scripted UI service.
class TViewHost {
public:
    TViewHost() {
        viewlib::SetHostWindows(&Windows);
        SetOpenFunction([this](std::string_view first, const std::string& code,
                               std::string& params) {
            Opened.push_back({std::string(first), code, params});
            if (!HostAnswer)
                framework::GlobalVarsBaseFuncs()->SetParamValue(params, "ExecuteMsg", HostReply);
            return HostAnswer;
        });
    }
    ~TViewHost() {
        SetOpenFunction({});
        viewlib::SetHostWindows(nullptr);
    }
    TViewHost(const TViewHost&) = delete;
    TViewHost& operator=(const TViewHost&) = delete;

    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& r : FShownBy->Records()) texts.push_back(r.Text);
        return texts;
    }

    host::THostWindows Windows;
    std::vector<TOpenCall> Opened;
    bool HostAnswer = true;
    std::string HostReply;

protected:
    svclib::TScriptedUIService* FShownBy = nullptr;
};

// The client over a fixture database with a scripted UI service, and the host.
class TViewTestEnv : public TViewHost {
public:
    TViewTestEnv() : FUI(rtl::MakeRef<svclib::TScriptedUIService>()) {
        FDB.Factory().RegisterNamedService(svclib::IUIService::IID, framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(FUI));
        FShownBy = FUI.Get();
    }

    testsupport::TDBTestEnv& DB() { return FDB; }
    svclib::TScriptedUIService& UI() { return *FUI; }

private:
    testsupport::TDBTestEnv FDB{"wview"};
    rtl::Ref<svclib::TScriptedUIService> FUI;
};

}  // namespace withholdview::testing
