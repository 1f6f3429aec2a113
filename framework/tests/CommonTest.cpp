#include "framework/f_CommonImpl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "testing/FakeServiceFactory.h"

namespace framework {
namespace {

using testsupport::TDebugLine;

// --- error info

TEST(ErrorInfo, TextShowsMessagesOfUserCodesOnly) {
    struct Case {
        int32_t code;
        const char* msg;
        const char* text;
    };
    const Case cases[] = {
        {999999, "", "系统处理失败，请联系服务商。错误代码[999999]"},
        {999999, "保存失败", "保存失败"},
        {2000001, "连接代扣代缴数据库失败！", "系统处理失败，请联系服务商。错误代码[2000001]"},
        {1000000, "x", "系统处理失败，请联系服务商。错误代码[1000000]"},
        {0, "", "系统处理失败，请联系服务商。错误代码[0]"},
        {-5, "负数", "负数"},
    };
    auto err = NewErrorInfoObject();
    for (const Case& c : cases) {
        err->SetErrorCode(c.code);
        err->SetErrorMsg(c.msg);
        EXPECT_EQ(err->GetErrorText(), c.text) << c.code << " " << c.msg;
    }
}

TEST(ErrorInfo, StartsAtZeroAndClearGivesCodeOne) {
    auto err = NewErrorInfoObject();
    EXPECT_EQ(err->GetErrorCode(), 0);
    err->SetError(5, "x");
    err->Clear();
    EXPECT_EQ(err->GetErrorCode(), 1);
    EXPECT_EQ(err->GetErrorMsg(), "");
    EXPECT_EQ(err->GetErrorText(), "系统处理失败，请联系服务商。错误代码[1]");
}

TEST(ErrorInfo, AssignAndFormattedErrors) {
    testsupport::TFakeFactoryScope scope;
    auto err = NewErrorInfoObject();
    err->SetErrorFmt(12, "第%d行：%s", {3, "姓名为空"});
    EXPECT_EQ(err->GetErrorMsg(), "第3行：姓名为空");
    err->SetError(13, "");
    auto copy = CreateErrorInfo();  // no export reachable: this library's own class
    copy->Assign(err.Get());
    EXPECT_EQ(copy->GetErrorCode(), 13);
    EXPECT_EQ(copy->GetErrorMsg(), "");
    EXPECT_EQ(scope.Debugger().Texts(TDebugLine::Line),
              (std::vector<std::string>{"UpdateError:第3行：姓名为空"}));
    EXPECT_EQ(copy->GetObject()->ClassName(), "TErrorInfo");
}

// --- guard helper

class GuardTest : public ::testing::Test {
protected:
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<IErrorInfo> FErr = NewErrorInfoObject();
};

TEST_F(GuardTest, StoresTheQualifiedNameAndMessageOnFailure) {
    int32_t r = RunGuarded(FErr.Get(), "TNsrManager.Load",
                           []() -> int32_t { throw rtl::EConvertError("bad"); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(FErr->GetErrorCode(), 1000001);
    EXPECT_EQ(FErr->GetErrorMsg(), "[TNsrManager.Load]bad");
    EXPECT_EQ(FErr->GetErrorText(), "系统处理失败，请联系服务商。错误代码[1000001]");
    auto& d = FScope.Debugger();
    EXPECT_EQ(d.Texts(TDebugLine::Exception), (std::vector<std::string>{"[TNsrManager.Load]bad"}));
    EXPECT_EQ(d.Texts(TDebugLine::Enter), (std::vector<std::string>{"TNsrManager.Load"}));
    EXPECT_EQ(d.Texts(TDebugLine::Leave), (std::vector<std::string>{"TNsrManager.Load"}));
    EXPECT_EQ(d.Lines().back().Kind, TDebugLine::Leave);
}

TEST_F(GuardTest, PassesResultsThrough) {
    EXPECT_EQ(RunGuarded(FErr.Get(), "T.A", [] {}), 0);
    EXPECT_EQ(RunGuarded(FErr.Get(), "T.B", [] { return 7; }), 7);
    EXPECT_TRUE(RunGuardedBool(FErr.Get(), "T.C", [] {}));
    EXPECT_FALSE(RunGuardedBool(FErr.Get(), "T.D", [] { return false; }));
    EXPECT_EQ(FErr->GetErrorCode(), 0);
    EXPECT_FALSE(RunGuardedBool(nullptr, "T.E", []() -> bool { throw std::runtime_error("x"); }));
    EXPECT_EQ(RunGuarded(
                  FErr.Get(), "T.F", [] { throw 1; }, -2),
              -2);
    EXPECT_EQ(FErr->GetErrorMsg(), "[T.F]");
}

// --- paging

class PageInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2001; ++i)
            FItems->Add(rtl::Query<rtl::IInterface>(rtl::MakeRef<TErrorInfo>()));
        ASSERT_EQ(FPage->Init(FItems, FPageItems, 1000), 0);
    }
    rtl::Ref<IPageInfo> FPage = rtl::MakeRef<TPageInfo>();
    rtl::Ref<IItems> FItems = NewItems();
    rtl::Ref<IItems> FPageItems = NewItems();
};

TEST_F(PageInfoTest, SplitsTheListIntoPages) {
    EXPECT_EQ(FPage->GetRecordCount(), 2001);
    EXPECT_EQ(FPage->GetPageCount(), 3);
    EXPECT_EQ(FPage->GetErrorInfo()->GetErrorCode(), 1);  // Init clears the error info
    const int32_t sizes[] = {1000, 1000, 1};
    for (int32_t page = 1; page <= 3; ++page) {
        FPage->GotoPage(page);
        auto items = FPage->GetPageItems();
        ASSERT_EQ(items->GetCount(), sizes[page - 1]) << page;
        EXPECT_EQ(items->GetItem(0), FItems->GetItem((page - 1) * 1000));
    }
}

TEST_F(PageInfoTest, ClampsThePageIndex) {
    FPage->SetPageIndex(5);
    EXPECT_EQ(FPage->GetPageIndex(), 3);
    EXPECT_TRUE(FPage->IsLast());
    FPage->SetPageIndex(0);
    EXPECT_EQ(FPage->GetPageIndex(), 1);
    EXPECT_TRUE(FPage->IsFirst());
    EXPECT_TRUE(FPage->Next());  // page 2 is not the last
    EXPECT_FALSE(FPage->Next());
    EXPECT_EQ(FPage->GetPageIndex(), 3);
    EXPECT_TRUE(FPage->Prior());
    EXPECT_FALSE(FPage->Prior());
    EXPECT_EQ(FPage->GetPageIndex(), 1);
}

TEST_F(PageInfoTest, ChangesOfTheFullListRebuildThePage) {
    FPage->GotoPage(3);
    EXPECT_EQ(FPage->GetPageItems()->GetCount(), 1);
    FItems->Add(nullptr);
    EXPECT_EQ(FPage->GetPageItems()->GetCount(), 2);
    FItems->Delete(0);
    FItems->Delete(0);
    EXPECT_EQ(FPage->GetPageItems()->GetCount(), 0);
    for (int i = 0; i < 1000; ++i) FItems->Delete(0);
    EXPECT_EQ(FPage->GetPageCount(), 1);
    EXPECT_EQ(FPage->GetPageIndex(), 1);  // lowered to the last page
}

TEST_F(PageInfoTest, PageSizeChangesRebuildThePage) {
    FPage->SetPageSize(500);
    EXPECT_EQ(FPage->GetPageCount(), 5);
    FPage->GotoPage(5);
    EXPECT_EQ(FPage->GetPageItems()->GetCount(), 1);
    FPage->SetPageSize(0);
    EXPECT_EQ(FPage->GetPageSize(), 1);
}

TEST_F(PageInfoTest, HandlerOutlivesThePageInfo) {
    FPage = nullptr;
    FItems->Add(nullptr);  // the old handler must not touch the freed page info
    EXPECT_EQ(FItems->GetCount(), 2002);
}

TEST(PageInfo, WithoutListsThereAreNoPages) {
    auto page = rtl::MakeRef<TPageInfo>();
    EXPECT_EQ(page->GetPageSize(), 1000);
    EXPECT_EQ(page->GetPageCount(), 0);
    EXPECT_EQ(page->GetPageIndex(), 0);
    EXPECT_EQ(page->GetRecordCount(), 0);
    EXPECT_FALSE(page->GetPageItems());
    EXPECT_EQ(page->InitWithNewPage(NewItems(), 10), 0);
    EXPECT_EQ(page->GetPageCount(), 0);
    EXPECT_EQ(page->GetPageIndex(), 0);
    ASSERT_TRUE(page->GetPageItems());
    EXPECT_EQ(page->GetPageItems()->GetCount(), 0);
    EXPECT_TRUE(page->IsLast());
}

// --- descriptors

TEST(Descriptors, ResetRules) {
    auto import = rtl::MakeRef<TImportInfo>();
    import->SetFileName("a.xls");
    import->SetFileType(1);
    import->SetImportRule("r");
    import->SetParams("p");
    import->Reset();
    EXPECT_EQ(import->GetFileName() + import->GetImportRule() + import->GetParams(), "");
    EXPECT_EQ(import->GetFileType(), 0);

    auto exp = rtl::MakeRef<TExportInfo>();
    EXPECT_EQ(exp->GetFileType(), 0);
    EXPECT_EQ(exp->GetExportRange(), 0);
    EXPECT_FALSE(exp->GetItems());
    exp->Reset();  // without items
    auto items = NewItems();
    items->Add(nullptr);
    exp->SetItems(items);
    exp->SetFileName("b.xlsx");
    exp->SetParams("q");
    exp->SetExportRange(2);
    exp->Reset();
    EXPECT_EQ(exp->GetExportRange(), -1);
    EXPECT_EQ(exp->GetFileName() + exp->GetParams(), "");
    EXPECT_EQ(exp->GetItems(), items);
    EXPECT_EQ(items->GetCount(), 0);

    auto print = NewPrintInfoObject();
    EXPECT_EQ(print->GetPrintType(), 0);
    print->SetPrintType(4);
    print->SetPrintFlag(7);
    print->SetPrintText("t");
    print->SetPrintData(rtl::Query<rtl::IInterface>(NewErrorInfoObject()));
    print->Reset();
    EXPECT_EQ(print->GetPrintType(), -1);
    EXPECT_EQ(print->GetPrintFlag(), 7);
    EXPECT_EQ(print->GetPrintText(), "");
    EXPECT_FALSE(print->GetPrintData());
}

// --- registration by GUID

TEST(CommonRegistration, RegistersTheValueClassesAndRemovesThemAgain) {
    testsupport::TFakeFactoryScope scope;
    ServicesInit("");
    auto list = scope.Factory().ClassList();
    const std::pair<rtl::Guid, const char*> expected[] = {
        {IErrorInfo::IID, "TErrorInfo"},
        {IPageInfo::IID, "TPageInfo"},
        {IImportInfo::IID, "TImportInfo"},
        {IExportInfo::IID, "TExportInfo"},
    };
    int32_t previous = -1;
    for (const auto& [iid, name] : expected) {
        int32_t index = list->IndexOf(iid.ToString());
        ASSERT_GE(index, 0) << name;
        EXPECT_GT(index, previous) << name;
        previous = index;
        EXPECT_STREQ(list->GetClass(index)->Name, name);
    }
    rtl::Ref<rtl::IInterface> created;
    ASSERT_TRUE(scope.Factory().CreateService(IPageInfo::IID.ToString(), IPageInfo::IID, created));
    auto page = rtl::Query<IPageInfo>(created);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetPageSize(), 1000);

    ServicesFinal();
    for (const auto& [iid, name] : expected) EXPECT_LT(list->IndexOf(iid.ToString()), 0) << name;
}

}  // namespace
}  // namespace framework
