#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "deductview/editors/f_ZXFJKCEditorRegistry.h"
#include "deductview/listviews/f_FrmZXFJKCList.h"
#include "host/window/HostWindows.h"
#include "testing/ViewFixture.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/tests/QtTestApp.h"
#include "withholdcore/core/tests/MgrTestEnv.h"

// The deduction views over the shared view fixture (20 persons of agent 7, income month 201903,
// their deduction records of 2019) and the real person and deduction managers; the host's window
// registry; dialogs recorded instead of run; an editor stub per kind that records its calls.
namespace deductview::testenv {

// One call of an editor entry.
struct TEditorCall {
    viewlib::TVSTGridViewer* Grid;
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> Record;
    TNavigateEvent Navigate;
    TAfterSaveEvent AfterSave;
};

class TDialogRecorder : public viewlib::IModalRunner {
public:
    int Exec(QDialog& dialog) override {
        Shown.push_back(dialog.objectName().toStdString());
        if (OnShow) OnShow(dialog);
        return 2;
    }
    std::vector<std::string> Shown;
    std::function<void(QDialog&)> OnShow;
};

class TDeductViewEnv : public withholdcore::testenv::TMgrEnv {
public:
    TDeductViewEnv() {
        testsupport::TViewFixture::Store(Env.DB());
        testsupport::TViewFixture::StoreDeductions(Env.DB());
        InitPersons();
        viewlib::SetHostWindows(&Windows);
        viewlib::SetModalRunner(&Dialogs);
        for (const TZXFJKCKindInfo& info : KindTable())
            RegisterEditor(info.Kind, [this](viewlib::TVSTGridViewer* grid,
                                             deductcore::IUlv_ZXFJKC_SBZB* record,
                                             const TNavigateEvent& navigate,
                                             const TAfterSaveEvent& afterSave) {
                Editors.push_back({grid, rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB>(record), navigate,
                                   afterSave});
                if (OnEditor) OnEditor(Editors.back());
            });
    }
    ~TDeductViewEnv() {
        for (const TZXFJKCKindInfo& info : KindTable()) {
            delete CurrentView(info.Kind);
            RegisterEditor(info.Kind, {});
        }
        viewlib::SetModalRunner(nullptr);
        viewlib::SetHostWindows(nullptr);
    }

    // The kind's view opened as the host does, shown and loaded.
    TFrm_ZXFJKCList* Show(TZXFJKCKind kind) {
        const int handle = InternalViewCenter(0, KindInfo(kind).ViewCode, "");
        auto* view = static_cast<TFrm_ZXFJKCList*>(Windows.FindWindow(handle));
        if (!view) return nullptr;
        view->resize(1500, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        WaitLoaded(*view);
        return view;
    }
    // Until the load started by the view's timer has run.
    static void WaitLoaded(TFrm_ZXFJKCList& view) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.tmrInit->isActive(); }));
        QApplication::processEvents();
    }

    // The texts of the message boxes so far.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& r : Env.UI().Records())
            if (r.What == svclib::TScriptedUIService::Call::ShowMessage) texts.push_back(r.Text);
        return texts;
    }

    host::THostWindows Windows;
    TDialogRecorder Dialogs;
    std::vector<TEditorCall> Editors;
    std::function<void(TEditorCall&)> OnEditor;
};

// The grid's texts of a column, by property name, top to bottom.
inline std::vector<std::string> ColumnTexts(viewlib::TVSTGridViewer& grid, const char* prop) {
    std::vector<std::string> texts;
    const int column = grid.Columns.IndexOfFieldName(QString::fromLatin1(prop));
    if (column < 0) return texts;
    for (int r = 0; r < grid.Model().rowCount(); ++r)
        texts.push_back(grid.Model().CellText(r, column).toStdString());
    return texts;
}

}  // namespace deductview::testenv
