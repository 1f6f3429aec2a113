// The plug-in's edge without a database: the view codes the host may hand over, the collection
// source names, the grid column of a column definition and the workbooks of a folder.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPointer>
#include <filesystem>
#include <fstream>

#include "deductview/listviews/f_FrmZXFJKCList.h"
#include "deductview/listviews/f_ZXFJKCViewManager.h"
#include "framework/f_ColumnInfoImpl.h"
#include "host/window/HostWindows.h"
#include "buildpaths/BuildPaths.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/tests/QtTestApp.h"
#include "winapi/TempDir.h"

namespace deductview {
namespace {

// Exercises the view entry twice over: directly, against a window registry owned by the fixture,
// and through the built library loaded with dlopen. A known code gives a positive handle that the
// registry resolves to a widget, and CurrentView names the same widget until it is deleted. The
// registry has to be set before a view is opened, and the destructor deletes the remaining views
// before it takes the registry away. The other tests need no registry and check the source names,
// the column mapping and the workbook listing.
class ViewCenterTest : public ::testing::Test {
protected:
    ViewCenterTest() { viewlib::SetHostWindows(&Windows); }
    ~ViewCenterTest() override {
        // Deleting null does nothing, so kinds that a test did not open need no check.
        for (const TZXFJKCKindInfo& info : KindTable()) delete CurrentView(info.Kind);
        viewlib::SetHostWindows(nullptr);
    }
    int Open(const char* code) { return InternalViewCenter(0, code, ""); }
    host::THostWindows Windows;
};

TEST_F(ViewCenterTest, OnlyTheSixCodesOpenAViewOfTheirKind) {
    for (const TZXFJKCKindInfo& info : KindTable()) {
        SCOPED_TRACE(info.ViewCode);
        const int handle = Open(info.ViewCode);
        ASSERT_GT(handle, 0);
        QWidget* view = Windows.FindWindow(handle);
        ASSERT_NE(view, nullptr);
        // The handle and the kind must lead to one and the same widget.
        EXPECT_EQ(view, CurrentView(info.Kind));
        EXPECT_EQ(view->objectName().toStdString(), info.ClassName);
        // Created, not shown: the host attaches it.
        EXPECT_FALSE(view->isVisible());
    }
    // Cleared first, so that the null checks below prove that a refused code created nothing.
    for (const TZXFJKCKindInfo& info : KindTable()) delete CurrentView(info.Kind);
    // Near misses of a valid code: a number past the six, a lost leading zero, a blank before or
    // after, an empty text, a cut end and another first group. The match is exact, with no
    // trimming.
    for (const char* code : {"08-07-00-00", "8-01-00-00", " 08-01-00-00", "08-01-00-00 ", "",
                             "08-01-00-0", "07-01-00-00"}) {
        // The brackets make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE(std::string("[") + code + "]");
        EXPECT_EQ(Open(code), -1);
        for (const TZXFJKCKindInfo& info : KindTable()) EXPECT_EQ(CurrentView(info.Kind), nullptr);
    }
}

TEST_F(ViewCenterTest, AKindOpenedAgainReplacesItsViewAndLeavesTheOthers) {
    const int first = Open("08-02-00-00");
    // A QPointer turns null when its widget is destroyed, so it can prove the deletion where a raw
    // pointer would dangle.
    QPointer<QWidget> firstView = Windows.FindWindow(first);
    ASSERT_NE(firstView, nullptr);
    const int second = Open("08-02-00-00");
    // A new handle is needed: a host still holding the old one must find nothing, not the
    // replacement.
    EXPECT_NE(second, first);
    EXPECT_TRUE(firstView.isNull());
    EXPECT_EQ(Windows.FindWindow(first), nullptr);
    EXPECT_EQ(Windows.FindWindow(second), CurrentView(TZXFJKCKind::ZFZJ));

    QPointer<QWidget> jxjy = Windows.FindWindow(Open("08-01-00-00"));
    QPointer<QWidget> znjy = Windows.FindWindow(Open("08-03-00-00"));
    EXPECT_FALSE(jxjy.isNull());
    EXPECT_FALSE(znjy.isNull());
    EXPECT_NE(jxjy, znjy);
    // Closed by the host: the kind has no view any more.
    delete jxjy.data();
    EXPECT_EQ(CurrentView(TZXFJKCKind::JXJY), nullptr);
    EXPECT_FALSE(znjy.isNull());
}

TEST_F(ViewCenterTest, TheHostValueAndParameterAreNotRead) {
    EXPECT_GT(InternalViewCenter(-7, "08-04-00-00", "anything=1;"), 0);
    // A default string_view has a null data pointer, unlike the empty literal that Open passes.
    EXPECT_GT(InternalViewCenter(0, "08-04-00-00", std::string_view()), 0);
    // A valid code inside the parameter does not rescue an unknown view code.
    EXPECT_EQ(InternalViewCenter(123, "08-09-00-00", "Code=08-04-00-00;"), -1);
}

// The built plug-in as the host loads it: the framework exports and the view entry by name, null
// texts at the entry, the host's registry handed over as the application handle.
TEST(ViewEntryPlugin, LoadedPluginOpensByCodeOnly) {
    // Declared before the library is loaded, so the registry outlives the views the plug-in enters
    // in it.
    host::THostWindows windows;
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // plug-in's names out of the global scope, so they are reached by dlsym.
    void* lib = dlopen(buildpaths::BuildPath(ULV_DEDUCTVIEW_SO).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"GetServiceClass_50F165E61988", "ServicesInit_50F165E61988",
                             "ServicesFinal_50F165E61988", "SetAppHandle_50F165E61988",
                             "SetServiceFactory_50F165E61988", "InternalViewCenter"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    using TSetApp = void (*)(intptr_t);
    using TCenter = int32_t (*)(int32_t, const char*, const char*);
    auto setApp = reinterpret_cast<TSetApp>(dlsym(lib, "SetAppHandle_50F165E61988"));
    auto center = reinterpret_cast<TCenter>(dlsym(lib, "InternalViewCenter"));
    ASSERT_TRUE(setApp && center);
    // The cast to IHostWindows must come first: the plug-in turns the integer straight back into
    // that interface pointer, and the address of the whole object could differ from it.
    setApp(reinterpret_cast<intptr_t>(static_cast<host::IHostWindows*>(&windows)));
    // The entry replaces null texts with empty ones, and an empty code opens nothing.
    EXPECT_EQ(center(0, nullptr, nullptr), -1);
    EXPECT_EQ(center(0, "08-07-00-00", nullptr), -1);
    const int32_t handle = center(0, "08-06-00-00", nullptr);
    ASSERT_GT(handle, 0);
    QWidget* view = windows.FindWindow(handle);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), QStringLiteral("Tfrm_ZXFJKCSYLR"));
    delete view;
    // The view classes live in the plug-in: none may outlive it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // As the host ends a view plug-in: its free ends what it keeps (LeakSanitizer tells what it
    // missed), then the unload.
    auto final = reinterpret_cast<void (*)()>(dlsym(lib, "ServicesFinal_50F165E61988"));
    ASSERT_TRUE(final);
    final();
    // The function pointers taken above must not be called past this line.
    dlclose(lib);
}

TEST(ViewEntry, CollectionSourceNames) {
    // Codes are compared as text, not as numbers: "01" is not "1", and an unknown code gives an
    // empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "纳税人"}, {"1", "扣缴义务人"}, {"2", ""}, {"", ""}, {"01", ""}};
    for (const auto& [code, name] : cases) EXPECT_EQ(GetCJLYName(code), name) << code;
}

TEST(ViewEntry, ColumnOfADefinitionTakesItsLookFromTheColumnType) {
    // Type and Prop go in, the other three are expected. For types 0 and 12 the property name
    // counts too: type 12 compares by 2 for GH but by 1 for XM.
    struct TCase {
        int Type;
        const char* Prop;
        int Alignment;
        int Compare;
        int Data;
    } cases[] = {
        {0, "XM", 0, 1, 0},  {12, "GH", 0, 2, 0}, {12, "XM", 0, 1, 0}, {0, "GH", 0, 2, 0},
        {10, "SL", 1, 2, 1}, {1, "JE", 1, 0, 1},  {3, "JE", 1, 0, 1},  {6, "RQ", 1, 0, 2},
        {8, "GXSJ", 1, 0, 2}, {11, "SF", 0, 1, 3},
        // Any other type keeps the new column's look: the defaults of TVSTColumn.
        {4, "XX", 0, 0, 0},  {99, "XX", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + " " + c.Prop);
        QWidget parent;
        viewlib::TVSTGridViewer grid(&parent);
        auto info = rtl::MakeRef<framework::TColumnInfo>();
        info->SetCaption("标题");
        info->SetPropName(c.Prop);
        info->SetColumnType(c.Type);
        info->SetWidth(133);
        info->SetTag("T1");
        info->SetVisible(false);
        info->SetFix(true);
        viewlib::TVSTColumn* column = AddColumnFromInfo(grid, *info);
        ASSERT_EQ(grid.Columns.Count(), 1);
        // The returned pointer is the grid's own column, not a copy.
        ASSERT_EQ(grid.Columns.GetColumn(0), column);
        EXPECT_EQ(column->Alignment, c.Alignment);
        EXPECT_EQ(column->CompareType, c.Compare);
        EXPECT_EQ(column->DataType, c.Data);
        EXPECT_EQ(column->Caption, QStringLiteral("标题"));
        EXPECT_EQ(column->PropName.toStdString(), c.Prop);
        EXPECT_EQ(column->Width, 133);
        EXPECT_EQ(column->Tag, QStringLiteral("T1"));
        EXPECT_FALSE(column->Visible);
        EXPECT_TRUE(column->Fixed);
        // Expected although the definition sets nothing of the kind.
        EXPECT_TRUE(column->ReadOnly);
    }
}

TEST(ViewEntry, WorkbookListHoldsTheRegularWorkbooksOnly) {
    namespace fs = std::filesystem;
    winapi::TRemoveGuard folder(winapi::NewTempFolder("excellist"));
    const fs::path dir = folder.Path();
    // "C.XLSX" shows that letter case in the extension does not matter, "~$b.xlsx" that the prefix
    // of an Office owner file excludes it, and "g.xlsx.bak" that only the last extension counts.
    for (const char* name : {"a.xls", "b.xlsx", "~$b.xlsx", "C.XLSX", "d.csv", ".~lock.a.xls#",
                             "noext", "g.xlsx.bak"})
        std::ofstream(dir / name) << "x";
    // A folder named like a workbook is neither listed nor searched for the workbook inside it.
    fs::create_directory(dir / "e.xls");
    std::ofstream(dir / "e.xls" / "inner.xlsx") << "x";
    // A pipe has the right extension but is no regular file; opening one to read would block until
    // a writer came.
    ASSERT_EQ(mkfifo((dir / "f.xlsx").c_str(), 0600), 0);
    // The order is part of the result: by character code, so the capital C comes before the small
    // a.
    const std::vector<std::string> expected{(dir / "C.XLSX").string(), (dir / "a.xls").string(),
                                            (dir / "b.xlsx").string()};
    EXPECT_EQ(GetExcelFileList(dir.string()), expected);
    // A missing folder and an empty path give an empty list, not an exception.
    EXPECT_TRUE(GetExcelFileList((dir / "missing").string()).empty());
    EXPECT_TRUE(GetExcelFileList("").empty());
}

}  // namespace
}  // namespace deductview
