#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "viewlib/forms/DlgBase.h"
#include "winapi/TempDir.h"
#include "viewlib/import/f_FrmImportConfig.h"
#include "viewlib/import/f_FrmImportExcelRole.h"
#include "viewlib/import/tests/ImportTestEnv.h"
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

// The fixture month without the wage rows of these persons.
inline void DropWageRows(TReportFillEnv& env, const std::vector<std::string>& nsrids) {
    for (const auto& nsrid : nsrids)
        env.Data.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB WHERE NSRID = '" + nsrid + "'");
}

// A workbook in the item template's columns in another order: the four filled ones first (the
// encoder takes the first column holding a known caption as its key column), the rest reversed.
// Another header than the template's, so the mapping dialog opens and proposes the columns by
// their captions.
struct TWorkbookImport {
    TWorkbookImport(TReportFillEnv& env, TFrm_YKYJView_ReportFill& view) : Env(env) {
        import::testenv::InstallImportFiles(env.Data.Env);
        Header = import::testenv::WorkbookHeader(view.Manager()->GetTempletFileName());
        std::reverse(Header.begin(), Header.end());
        size_t front = 0;
        for (const char* caption : {"本期收入", "证照号码", "姓名", "证照类型"})
            std::swap(Header[front++], Header[Column(caption)]);
    }
    size_t Column(const std::string& caption) const {
        for (size_t c = 0; c < Header.size(); ++c)
            if (Header[c] == caption || Header[c] == "*" + caption) return c;
        ADD_FAILURE() << caption;
        return 0;
    }
    // Further cells of every row, by the template's caption.
    std::map<std::string, std::string> Extra;
    // One row a person with its income text.
    std::string Write(const std::vector<std::pair<testsupport::TViewPerson, std::string>>& rows) {
        import::testenv::TSheet sheet{Header};
        for (const auto& [person, income] : rows) {
            std::vector<std::string> row(Header.size());
            row[Column("姓名")] = person.Name;
            row[Column("证照类型")] = "居民身份证";
            row[Column("证照号码")] = person.Id;
            row[Column("本期收入")] = income;
            for (const auto& [caption, text] : Extra) row[Column(caption)] = text;
            sheet.push_back(row);
        }
        return import::testenv::WriteWorkbook(sheet, Folder / "工资表.xlsx");
    }
    // The user's answers: "导入" in the options dialog, "下一步" in the mapping dialog (or
    // closing it); the mapping dialogs seen are counted.
    void Answer(bool mapping) {
        Env.Dialogs.Handler = [this, mapping](QDialog& d) {
            d.show();
            QApplication::processEvents();
            if (Shown) Shown(d);
            if (auto* options = dynamic_cast<import::TFrm_ImportConfig*>(&d)) {
                EXPECT_TRUE(options->RBtnImport->isChecked());
                options->btnOk->click();
                return options->result();
            }
            auto& form = dynamic_cast<import::TfrmImportExcelRole&>(d);
            ++Mappings;
            auto* grid = form.VSTDataView;
            for (int i = 0; i < grid->topLevelItemCount(); ++i)
                if (grid->topLevelItem(i)->text(1) == QStringLiteral("*本期收入"))
                    Proposed = grid->topLevelItem(i)->text(2).toStdString();
            if (!mapping) return int(QDialog::Rejected);
            form.btnNext->click();
            return form.result();
        };
    }
    // Writes the rows, answers the dialogs and runs the import; the file.
    std::string Import(TFrm_YKYJView_ReportFill& view,
                       const std::vector<std::pair<testsupport::TViewPerson, std::string>>& rows,
                       bool mapping = true) {
        const std::string file = Write(rows);
        Answer(mapping);
        Run(view, file);
        return file;
    }
    // "导入" → "导入数据", the file chosen.
    void Run(TFrm_YKYJView_ReportFill& view, const std::string& file) {
        Env.Data.Env.UI().Clear();
        Env.Data.Env.UI().QueueText(file);
        viewlib::TPopRec entry;
        entry.ItemName = QStringLiteral("M_ImportFile");
        view.pc_ImportPopSelect(entry);
        QApplication::processEvents();
    }

    TReportFillEnv& Env;
    std::vector<std::string> Header;
    int Mappings = 0;
    std::string Proposed;
    // Each dialog as it shows, before it is answered.
    std::function<void(QDialog&)> Shown;
    std::filesystem::path Folder = winapi::NewTempFolder("reportfill_import");
    winapi::TRemoveGuard FolderGuard{Folder};
};

}  // namespace withholdview::testing
