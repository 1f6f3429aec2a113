/*
 * Opens the deduction editors over seeded data and plays the user's part inside their modal loop.
 * TEditorEnv registers the dictionaries, stores the persons, sets month and year and registers the
 * editors, so it has to be built before TListHarness::Open looks an editor up. Open hands the
 * editor the grid, a record and two callbacks; once a TDriveRunner is installed with
 * viewlib::SetModalRunner, the dialog reaches its Exec, which runs the test's Drive function and
 * then hides the window. TEditorEnv gathers the messages shown on the way, and its destructor
 * takes the runner out again.
 */
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

#include "HousingTestDicts.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "deductcore/api/f_Ulv_ZXFJKC_MgrIntf.h"
#include "deductcore/core/f_ZXFJKCManagers.h"
#include "deductview/editors/f_ZXFJKCEditorRegistry.h"
#include "deductview/editors/f_ZXFJKCEditors.h"
#include "framework/f_Accessors.h"
#include "rtl/DateTime.h"
#include "testing/ViewFixture.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/views/f_VSTIterator.h"
#include "withholdcore/core/tests/MgrTestEnv.h"

// The editors' environment: the managers' one (agent 7, a real agent database and the real person
// and deduction managers) with four persons of Chinese names and valid resident ids, the third
// not in normal state, the income month 202403, a country dictionary with the Chinese areas and
// the housing dictionaries.
namespace deductview::testenv {

using deductview::TEditorEntry;
using deductview::TNavigateEvent;
using deductview::TZXFJKCKind;

using withholdcore::testenv::TMgrEnv;

class TEditorDicts : public payeecore::testenv::TLoadedCodeDictService {
public:
    // Each row is code, full name and short name; the editors' cells show the short one, so code
    // 156 appears as 中国. FGJDQ has its own initializer and thus exists before this body runs.
    TEditorDicts() {
        const char* rows[][3] = {{"156", "中华人民共和国", "中国"}, {"344", "香港特别行政区", "中国香港"},
                                 {"446", "澳门特别行政区", "中国澳门"}, {"158", "台湾地区", "中国台湾"},
                                 {"840", "美利坚合众国", "美国"},   {"392", "日本国", "日本"}};
        for (const auto& r : rows) FGJDQ->Add(r[0], r[1], r[2]);
    }
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FGJDQ; }
    rtl::Ref<codedict::IJZDZCodeDict> GetJZDZCodeDict() override { return FAddress; }
    rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict() override { return FCities; }

private:
    class TGJDQ : public codedict::TGJDQCodeDict {
    public:
        void Add(const char* code, const char* name, const char* ext) {
            FTable.Add(code, name, ext);
        }
    };
    rtl::Ref<TGJDQ> FGJDQ = rtl::MakeRef<TGJDQ>();
    rtl::Ref<codedict::IJZDZCodeDict> FAddress = rtl::MakeRef<THousingAddress>();
    rtl::Ref<codedict::IZFZJDKJECodeDict> FCities = rtl::MakeRef<THousingCities>();
};

// A valid resident id born on the day "yyyymmdd".
inline std::string ResidentId(const std::string& born, const char* serial = "001") {
    // Six digits of area, eight of birth date and three of serial make the 17 that the check
    // character is computed from, so born must have exactly eight digits. For 20150601 and serial
    // 003 the first part is 11010120150601003. By the standard an odd serial is a man's and an
    // even one a woman's.
    const std::string first17 = "110101" + born + serial;
    return first17 + testsupport::IdCheckChar(first17);
}

class TEditorEnv : public TMgrEnv {
public:
    static constexpr const char* Month = "202403";
    static constexpr const char* Year = "2024";

    TEditorEnv() {
        // Dicts is ready here although it is declared further down, because member initializers
        // run before the constructor's body.
        Env.Factory().RegisterService(codedict::ICodeDictService::IID,
                                      rtl::Query<rtl::IInterface>(Dicts));
        const char* names[] = {"张三", "李四", "王五", "赵六"};
        std::vector<TPerson> persons;
        for (int i = 0; i < 4; ++i) {
            // The birth days run from 19850101 for P1 to 19850104 for P4, so the four ids differ;
            // the zero pads a one-digit day.
            TPerson p = Normal("P" + std::to_string(i + 1),
                               ResidentId("198501" + std::string(i < 9 ? "0" : "") +
                                          std::to_string(i + 1)));
            p.XM = names[i];
            // The month 202403 falls in the second period, from 201902 on, whose state is 1; the
            // period with state 0 ended in 201901.
            if (i == 2) p.Rows = {{"201801", "201901", 0}, {"201902", "999999", 1}};
            persons.push_back(p);
        }
        StorePersons(persons);
        Env.Exec("UPDATE NSRJCXXZB SET GH = 'G' || NSRID");
        payeecore::testenv::TNsrTestEnv::SetSDYF(Month);
        framework::GetGlobalVars()->GetSystemBusinessInfo()->SetSDNF(Year);
        InitPersons();
        RegisterDeductionEditors();
        // Copied before the two handlers below replace it. They capture this, so the destructor
        // has to put the copy back before the environment is gone.
        SavedResultUi = viewlib::ResultInfoUi();
        viewlib::ResultInfoUi().MessageBox = [this](const QString& text) {
            Results.push_back(text.toStdString());
        };
        viewlib::ResultInfoUi().ResultView = [this](const QString& title, const QString& text,
                                                    const QString&) {
            Results.push_back(title.toStdString() + ":" + text.toStdString());
        };
    }
    ~TEditorEnv() {
        // The process's own boxes again: a later case may show its results through them.
        viewlib::ResultInfoUi() = SavedResultUi;
        viewlib::SetModalRunner(nullptr);
    }

    rtl::Ref<payeecore::INsrItem> Person(std::string_view nsrid) {
        return payeecore::TaxNsrManager()->GetNsrItemByNsrid(nsrid);
    }
    svclib::TScriptedUIService& UI() { return Env.UI(); }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& r : Env.UI().Records()) texts.push_back(r.Text);
        return texts;
    }
    // Compares whole texts; part of a message does not match.
    bool Said(const std::string& text) {
        for (const auto& m : Messages())
            if (m == text) return true;
        return false;
    }
    // The query must yield a number as its text, as COUNT(*) does: std::stoi throws on text that
    // does not begin with one.
    int Count(const std::string& sql) { return std::stoi(Env.Text(sql)); }

    rtl::Ref<TEditorDicts> Dicts = rtl::MakeRef<TEditorDicts>();
    viewlib::TResultInfoUi SavedResultUi;
    std::vector<std::string> Results;
};

// Runs the editor's modal loop as the test's own steps: shown, driven, hidden.
class TDriveRunner : public viewlib::IModalRunner {
public:
    int Exec(QDialog& dialog) override {
        // Checks written in Drive are skipped silently when no editor opens, so tests compare this
        // count as well.
        ++Count;
        // show() returns at once where exec() would block, and keystrokes need an active window,
        // hence the wait before Drive starts.
        dialog.show();
        dialog.activateWindow();
        (void)QTest::qWaitForWindowActive(&dialog);
        QApplication::processEvents();
        if (Drive) Drive(dialog);
        dialog.hide();
        return 0;
    }
    std::function<void(QDialog&)> Drive;
    int Count = 0;
};

// The list the editors step through: a real grid over the records of the year, focused on one
// row, and the navigate callback stepping it as the list view does.
class TListHarness {
public:
    TListHarness() : Grid(&Host) {
        viewlib::InitVst(&Grid, false, false);
        viewlib::TVSTColumn* c = Grid.Columns.Add();
        c->SetCaption(QStringLiteral("姓名"));
        c->SetPropName(QStringLiteral("XM"));
        Grid.BuildColumns();
        Host.resize(400, 300);
    }
    void Load(deductcore::IUlv_ZXFJKC_Manager& manager) {
        Records = manager.NewSBZBItems();
        rtl::Ref<deductcore::IUlv_ZXFJKC_SBZBs> unusable;
        ASSERT_TRUE(manager.QueryObjects(TEditorEnv::Year, Records.Get(), unusable, nullptr));
        // Emptied so that a second Load does not double the rows. Filling in the order of Records
        // makes grid row i the record GetSBZB(i), which the tests rely on.
        Grid.DataList.clear();
        for (int32_t i = 0; i < Records->GetCount(); ++i)
            Grid.DataList.push_back(rtl::Query<framework::IBusinessObject>(Records->GetSBZB(i)));
        Grid.RefreshData();
    }
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> Focus(int row) {
        Grid.SelectRows({row});
        Grid.Frame().Main()->setCurrentIndex(Grid.Model().index(row, 0));
        return rtl::Query<deductcore::IUlv_ZXFJKC_SBZB>(Grid.GetFocusedData());
    }
    // Opens the kind's editor through the registry on the focused row (nullptr: a new one).
    void Open(TZXFJKCKind kind, deductcore::IUlv_ZXFJKC_SBZB* record) {
        TEditorEntry entry = FindEditor(kind);
        ASSERT_TRUE(entry);
        entry(&Grid, record, Navigate, [this](int mode) { SavedModes.push_back(mode); });
    }

    QWidget Host;
    viewlib::TVSTGridViewer Grid;
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZBs> Records;
    std::vector<int> SavedModes;
    TNavigateEvent Navigate = [](viewlib::TVSTGridViewer* grid, bool forward,
                                 rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB>& record, bool& atFirst,
                                 bool& atLast) {
        // The flags come from this one step: a forward step can set atLast alone, a backward one
        // atFirst alone. The record is read after the move, so it is the newly focused row's.
        viewlib::TVSTIteator it(*grid->Frame().Main());
        const bool more = forward ? it.Next() : it.Prior();
        atLast = forward && !more;
        atFirst = !forward && !more;
        record = rtl::Query<deductcore::IUlv_ZXFJKC_SBZB>(grid->GetFocusedData());
    };
};

// A date of the fixtures.
inline rtl::TDateTime D(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }

// A manager as the views reach it.
template <class I>
rtl::Ref<I> Manager() {
    return framework::AccessService<I, framework::TAccessorKind::Guarded>("", "");
}

}  // namespace deductview::testenv
