// The records of an exchange: header, file lists and envelope.
#include "framework/net/f_NetInfoImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Exceptions.h"

namespace framework {
namespace {

TEST(HttpHeadTest, ANewHeaderHoldsItsDefaults) {
    auto head = rtl::MakeRef<THttpHead>();
    for (int f = 0; f < THttpHead::hfCount; ++f) {
        const auto field = static_cast<THttpHead::TField>(f);
        const char* expected = field == THttpHead::hfRESUME || field == THttpHead::hfRESUME_BEGIN
                                   ? "0"
                               : field == THttpHead::hfXJHZBZ ? "N"
                                                              : "";
        EXPECT_EQ(head->Get(field), expected) << "field " << f;
    }
    EXPECT_EQ(head->GetYBFKSJ(), 0);
    EXPECT_EQ(head->GetYBQQCS(), 0);
}

TEST(HttpHeadTest, EachSetterReachesItsOwnField) {
    auto head = rtl::MakeRef<THttpHead>();
    IHttpHead& h = *head;
    // Every text field through its interface setter, each with a value of its own.
    void (IHttpHead::*setters[])(std::string_view) = {
        &IHttpHead::SetACTION_CODE, &IHttpHead::SetCPBM,         &IHttpHead::SetCREATE_DATE,
        &IHttpHead::SetDATA,        &IHttpHead::SetHAS_BODY,     &IHttpHead::SetIS_COMPRESS,
        &IHttpHead::SetIS_CRYPT,    &IHttpHead::SetNEWSBMM,      &IHttpHead::SetRESERVE,
        &IHttpHead::SetRESUME,      &IHttpHead::SetRESUME_BEGIN, &IHttpHead::SetSBMM,
        &IHttpHead::SetSENDER,      &IHttpHead::SetSJJMFS,       &IHttpHead::SetWYSBH,
        &IHttpHead::SetXJHZBZ,      &IHttpHead::SetZIPFILENAME,  &IHttpHead::SetZYXX,
        &IHttpHead::SetZZDJXH,      &IHttpHead::SetSBPCH,        &IHttpHead::SetSWJGDM,
        &IHttpHead::SetVERSION,     &IHttpHead::SetDZBSZHH,      &IHttpHead::SetCAXLH,
        &IHttpHead::SetZFPCH,       &IHttpHead::SetTAG,          &IHttpHead::SetDJXHHZBZ,
        &IHttpHead::SetYBLSH,       &IHttpHead::SetYBFK,         &IHttpHead::SetJSONUrl,
        &IHttpHead::SetJSONUrlFK,   &IHttpHead::Setsfpz,
    };
    std::string (IHttpHead::*getters[])() = {
        &IHttpHead::GetACTION_CODE, &IHttpHead::GetCPBM,         &IHttpHead::GetCREATE_DATE,
        &IHttpHead::GetDATA,        &IHttpHead::GetHAS_BODY,     &IHttpHead::GetIS_COMPRESS,
        &IHttpHead::GetIS_CRYPT,    &IHttpHead::GetNEWSBMM,      &IHttpHead::GetRESERVE,
        &IHttpHead::GetRESUME,      &IHttpHead::GetRESUME_BEGIN, &IHttpHead::GetSBMM,
        &IHttpHead::GetSENDER,      &IHttpHead::GetSJJMFS,       &IHttpHead::GetWYSBH,
        &IHttpHead::GetXJHZBZ,      &IHttpHead::GetZIPFILENAME,  &IHttpHead::GetZYXX,
        &IHttpHead::GetZZDJXH,      &IHttpHead::GetSBPCH,        &IHttpHead::GetSWJGDM,
        &IHttpHead::GetVERSION,     &IHttpHead::GetDZBSZHH,      &IHttpHead::GetCAXLH,
        &IHttpHead::GetZFPCH,       &IHttpHead::GetTAG,          &IHttpHead::GetDJXHHZBZ,
        &IHttpHead::GetYBLSH,       &IHttpHead::GetYBFK,         &IHttpHead::GetJSONUrl,
        &IHttpHead::GetJSONUrlFK,   &IHttpHead::Getsfpz,
    };
    static_assert(std::size(setters) == THttpHead::hfCount);
    for (size_t i = 0; i < std::size(setters); ++i) (h.*setters[i])("v" + std::to_string(i));
    for (size_t i = 0; i < std::size(getters); ++i) {
        EXPECT_EQ((h.*getters[i])(), "v" + std::to_string(i)) << "field " << i;
    }
    h.SetYBFKSJ(7);
    h.SetYBQQCS(3);
    EXPECT_EQ(h.GetYBFKSJ(), 7);
    EXPECT_EQ(h.GetYBQQCS(), 3);
    // The agent flag is never empty.
    h.SetXJHZBZ("");
    EXPECT_EQ(h.GetXJHZBZ(), "N");
}

class NetFileItemsTest : public ::testing::Test {
protected:
    rtl::Ref<INetFileItem> Item(const std::string& name) {
        auto item = FItems->NewItem();
        item->SetFileName(name);
        item->SetFilePath("/work/" + name);
        return item;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < FItems->GetCount(); ++i) {
            names.push_back(FItems->GetNetItem(i)->GetFileName());
        }
        return names;
    }

    rtl::Ref<TNetFileItems> FItems = rtl::MakeRef<TNetFileItems>();
};

TEST_F(NetFileItemsTest, ItemsAreFoundByIdentityAndRemovedByIt) {
    auto a = Item("a.xml"), b = Item("b.xml"), c = Item("c.xml");
    EXPECT_EQ(FItems->Add(a), 0);
    EXPECT_EQ(FItems->Add(c), 1);
    FItems->Insert(1, b);
    EXPECT_TRUE(FItems->Modified());
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.xml", "b.xml", "c.xml"}));
    EXPECT_EQ(FItems->GetNetItem(1)->GetFilePath(), "/work/b.xml");

    // An item of the same name is another item.
    auto twin = Item("b.xml");
    EXPECT_EQ(FItems->IndexOf(twin.Get()), -1);
    EXPECT_EQ(FItems->Remove(twin.Get()), -1);
    EXPECT_EQ(FItems->GetCount(), 3);
    EXPECT_EQ(FItems->IndexOf(b.Get()), 1);
    EXPECT_EQ(FItems->Remove(b.Get()), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.xml", "c.xml"}));
    EXPECT_EQ(FItems->IndexOf(nullptr), -1);

    FItems->Insert(2, b);
    FItems->Insert(0, twin);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.xml", "a.xml", "c.xml", "b.xml"}));
    EXPECT_THROW(FItems->Insert(5, Item("x")), rtl::EListError);
}

TEST_F(NetFileItemsTest, OutOfRangeAndForeignEntriesGiveNoItem) {
    FItems->Add(Item("a.xml"));
    // An entry that is no file item, put there through the plain list operations.
    FItems->Add(rtl::Ref<rtl::IInterface>(rtl::MakeRef<THttpHead>()));
    EXPECT_FALSE(FItems->GetNetItem(-1));
    EXPECT_FALSE(FItems->GetNetItem(2));
    EXPECT_FALSE(FItems->GetNetItem(1));
    EXPECT_TRUE(FItems->GetNetItem(0));
    // The list is also an item list of the framework.
    auto asItems = rtl::Query<IItems>(rtl::Ref<INetFileItems>(FItems));
    ASSERT_TRUE(asItems);
    EXPECT_EQ(asItems->GetCount(), 2);
    int changes = 0;
    asItems->SetOnChange([&](void*, TListNotification) { ++changes; });
    FItems->Add(Item("b.xml"));
    FItems->Clear();
    EXPECT_EQ(FItems->GetCount(), 0);
    EXPECT_GE(changes, 1);
}

TEST(NetInfoTest, ANewEnvelopeHasFreshHeadersAndEmptyLists) {
    auto info = rtl::MakeRef<TNetInfo>();
    ASSERT_TRUE(info->GetRequestHead());
    ASSERT_TRUE(info->GetResponseHead());
    EXPECT_NE(info->GetRequestHead().Get(), info->GetResponseHead().Get());
    EXPECT_EQ(info->GetRequestHead()->GetRESUME(), "0");
    EXPECT_EQ(info->GetRequestFiles()->GetCount(), 0);
    EXPECT_EQ(info->GetResponseFiles()->GetCount(), 0);
    EXPECT_NE(info->GetRequestFiles().Get(), info->GetResponseFiles().Get());
    info->SetErrorCode("10042");
    info->SetErrorMessage("处理中");
    info->SetReason("r");
    info->SetRequestText("{}");
    info->SetResponseText("{\"type\":\"SUCCESS\"}");
    EXPECT_EQ(info->GetErrorCode(), "10042");
    EXPECT_EQ(info->GetErrorMessage(), "处理中");
    EXPECT_EQ(info->GetReason(), "r");
    EXPECT_EQ(info->GetRequestText(), "{}");
    EXPECT_EQ(info->GetResponseText(), "{\"type\":\"SUCCESS\"}");
    auto head = rtl::MakeRef<THttpHead>();
    info->SetResponseHead(head);
    EXPECT_EQ(info->GetResponseHead().Get(), static_cast<IHttpHead*>(head.Get()));
}

}  // namespace
}  // namespace framework
