#include "svclib/ListService.h"

#include <gtest/gtest.h>

namespace svclib {
namespace {

const ServiceClass ClassA{"A", nullptr};
const ServiceClass ClassB{"B", nullptr};

TEST(NamedClassListTest, NamesCompareExactlyAndIndexesOutsideReadEmpty) {
    auto list = rtl::MakeRef<TNamedClassList>();
    EXPECT_EQ(list->AddClass("{ABC}", &ClassA), 0);
    EXPECT_EQ(list->AddClass("Other", &ClassB), 1);
    EXPECT_EQ(list->IndexOf("{ABC}"), 0);
    EXPECT_EQ(list->IndexOf("{abc}"), -1);
    EXPECT_EQ(list->GetName(1), "Other");
    EXPECT_EQ(list->GetClass(1), &ClassB);

    list->SetClass(0, &ClassB);
    EXPECT_EQ(list->GetClass(0), &ClassB);
    list->Delete(0);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->IndexOf("Other"), 0);

    for (int32_t outside : {-1, 1, 100}) {
        EXPECT_EQ(list->GetClass(outside), nullptr);
        EXPECT_EQ(list->GetName(outside), "");
        list->SetClass(outside, &ClassA);
        list->Delete(outside);
    }
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetClass(0), &ClassB);
}

TEST(NamedStringListTest, AddReplacesTheValueOfANameInAnyCase) {
    auto list = rtl::MakeRef<TNamedStringList>();
    EXPECT_EQ(list->Add("DJXH", "1"), 0);
    EXPECT_EQ(list->Add("token", "t"), 1);
    EXPECT_EQ(list->Add("djxh", "2"), 0);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetName(0), "DJXH");
    EXPECT_EQ(list->GetValueByName("Djxh"), "2");
    EXPECT_EQ(list->GetValueByName("absent"), "");
    EXPECT_EQ(list->IndexOf("TOKEN"), 1);
    EXPECT_EQ(list->IndexOf("absent"), -1);

    list->Delete(0);
    EXPECT_EQ(list->GetValue(0), "t");
    EXPECT_EQ(list->GetValue(5), "");
    list->Delete(5);
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
}

TEST(StringListIntfTest, IndexOfIsExactAndValuesAndTextsWork) {
    auto list = rtl::MakeRef<TStringListIntf>();
    list->Add("Alpha");
    list->Add("beta");
    EXPECT_EQ(list->IndexOf("Alpha"), 0);
    EXPECT_EQ(list->IndexOf("alpha"), -1);

    list->SetString(1, "gamma");
    EXPECT_EQ(list->GetString(1), "gamma");
    EXPECT_EQ(list->GetString(2), "");
    list->SetString(2, "ignored");
    EXPECT_EQ(list->GetCount(), 2);

    list->SetDelimiter(';');
    EXPECT_EQ(list->GetDelimiter(), ';');
    EXPECT_EQ(list->GetDelimitedText(), "Alpha;gamma");
    list->SetDelimitedText("x;y;z");
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetString(2), "z");

    list->SetText("a=1\nb=2");
    EXPECT_EQ(list->GetValue("B"), "2");
    list->SetValue("c", "3");
    EXPECT_EQ(list->GetText(), "a=1\nb=2\nc=3\n");
    list->Delete(0);
    list->Delete(-1);
    EXPECT_EQ(list->GetString(0), "b=2");
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
}

TEST(ListServiceTest, ListsAreSharedPerIdentifierAndStringListsAreNew) {
    auto service = rtl::MakeRef<TListService>();
    auto registry = service->GetNamedClassList(ServiceClassListId);
    registry->AddClass("X", &ClassA);
    EXPECT_EQ(service->GetNamedClassList(ServiceClassListId).Get(), registry.Get());
    EXPECT_EQ(service->GetNamedClassList(ServiceClassListId)->IndexOf("X"), 0);
    EXPECT_NE(service->GetNamedClassList(1).Get(), registry.Get());

    auto values = service->GetValueList(7);
    values->Add("k", "v");
    EXPECT_EQ(service->GetValueList(7)->GetValueByName("k"), "v");
    EXPECT_EQ(service->GetValueList(8)->GetCount(), 0);

    auto s1 = service->NewStringList();
    auto s2 = service->NewStringList();
    ASSERT_TRUE(s1 && s2);
    EXPECT_NE(s1.Get(), s2.Get());
}

}  // namespace
}  // namespace svclib
