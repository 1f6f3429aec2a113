#include "framework/config/f_KjywrInfoImpl.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "testing/FakeServiceFactory.h"

namespace framework {
namespace {

// Every published property in declaration order: its text on a new record, a text to store
// (nullptr: not stored by text here) and whether storing it is announced.
struct TPropCase {
    const char* Name;
    const char* Initial;
    const char* Sample;
    bool Notifies;
};

constexpr const char* Day0 = "1899-12-30 00:00:00";
constexpr const char* ADay = "2024-03-05 06:07:08";

const TPropCase PropCases[] = {
    {"KJYWRID", "0", "12", true},
    {"KJYWRBM", "", "91440300MA5F'X", true},
    {"KJYWRMC", "", "深圳'某某公司", true},
    {"DZBSZH", "", "a-1", true},
    {"SWDJZH", "", "s", true},
    {"ZGSWJG", "", "z", true},
    {"ZGSWJGMC", "", "税务局", true},
    {"DJXH", "", "100", true},
    {"SFTDHY", "0", "1", true},
    {"LXDZ", "", "地址", true},
    {"LXDH", "", "0755", true},
    {"YZBM", "", "518000", true},
    {"DZXX", "", "a@b.c", true},
    {"CWFZR", "", "c", true},
    {"FRDB", "", "f", true},
    {"HYDM", "", "h", true},
    {"HYMC", "", "hm", true},
    {"JJLX", "", "510", true},
    {"JJLXMC", "", "jm", true},
    {"GSGBZE", "0.00", "1234.56", true},
    {"BSRXM", "", "b", true},
    {"XSJGDM", "", "x", true},
    {"DWLSGX_DM", "", "d", true},
    {"ZGSWSKFJ_DM", "", "z", true},
    {"SSGLY_DM", "", "s", true},
    {"XJHZBZ", "", "Y", true},
    {"SFSS", "0", "1", true},
    {"XZQH", "", "440300", true},
    {"NJBABZ", "1", "0", true},
    {"GXBZ", "0", "1", true},
    {"IsTemp", "0", nullptr, false},
    {"SFZC", "0", "1", true},
    {"LXR", "", "l", true},
    {"QQHM", "", "q", true},
    {"GSFWDQSJ", Day0, ADay, true},
    {"DLFWDQSJ", Day0, ADay, true},
    {"BZ", "", "备注", true},
    {"DLMKDQSJ", Day0, ADay, true},
    {"NJLQBABZ", "1", "2", true},
    {"SFZDGS", "0", "1", true},
    {"SBMS", "0", "3", true},
    {"NeedDownLoad", "1", "0", false},
    {"YXBZ", "1", "0", true},
    {"DJXHGHBZ", "0", "1", false},
    {"FBMSBBABZ", "0", "1", true},
    {"BMBH", "", "001", true},
    {"BMMC", "", "财务部", true},
    {"FBMSBSFQY", "0", "1", true},
    {"KJYWRBM_OLD", "", "old", true},
    {"SWGLM", "", "g", false},
    {"IsAdminInstitute", "0", nullptr, false},
    {"SFTFDW", "0", "2", false},
    {"ZGSWSKFJ_MC", "", "m", false},
    {"KZZTDJLX_MC", "", "k", false},
    {"KZZTDJLX_DM", "", "k", false},
    {"DJRQ", Day0, ADay, false},
    {"YHM", "", "u", false},
    {"ZCLY", "0", "4", false},
    {"JDXZDM", "", "j", false},
    {"GXSJ", Day0, ADay, false},
    {"RegisteTime", Day0, ADay, false},
    {"BTFDWList", "", "1,2", false},
    {"NSRZTMC", "", "正常", false},
};

class KjywrInfoTest : public ::testing::Test {
protected:
    void Watch(IKjywrInfo* info) {
        rtl::Query<IBaseGlobalVar>(info)->AddNotify("test",
                                                    [this](svclib::INamedStringList* changes) {
                                                        FChanges.push_back(ReadChanges(changes));
                                                    });
    }

    testsupport::TFakeFactoryScope FScope;
    std::vector<std::vector<TPropChange>> FChanges;
};

TEST_F(KjywrInfoTest, PublishesEveryFieldInOrderWithItsInitialValue) {
    auto info = rtl::MakeRef<TKjywrInfo>(false);
    ASSERT_EQ(info->PropCount(), static_cast<int32_t>(std::size(PropCases)));
    for (int32_t i = 0; i < info->PropCount(); ++i) {
        const TPropCase& c = PropCases[i];
        EXPECT_EQ(info->PropName(i), c.Name);
        EXPECT_EQ(info->GetPropText(i), c.Initial) << c.Name;
    }
    EXPECT_EQ(info->PropKindByName("GSGBZE"), pkCurrency);
    EXPECT_EQ(info->PropKindByName("DJRQ"), pkDateTime);
    EXPECT_EQ(info->PropKindByName("SFSS"), pkEnumeration);
    EXPECT_EQ(info->ClassName(), "TKjywrInfo");
    EXPECT_TRUE(rtl::MakeRef<TKjywrInfo>(true)->GetIsTemp());
    EXPECT_FALSE(info->GetIsLoaded());
    EXPECT_EQ(info->Init(), 0);
}

TEST_F(KjywrInfoTest, InterfacesOfTheRecord) {
    auto info = rtl::MakeRef<TKjywrInfo>();
    auto asRecord = rtl::Query<IKjywrInfo>(info.Get());
    ASSERT_TRUE(asRecord);
    EXPECT_TRUE(rtl::Query<IBaseGlobalVar>(asRecord));
    EXPECT_TRUE(rtl::Query<IBusinessObject>(asRecord));
    EXPECT_EQ(asRecord->GetPropTextByName("NJBABZ"), "1");
}

TEST_F(KjywrInfoTest, DetachedRecordStoresEveryValueSilently) {
    auto info = rtl::MakeRef<TKjywrInfo>(true);
    Watch(info.Get());
    for (const TPropCase& c : PropCases) {
        if (!c.Sample) continue;
        info->SetPropTextByName(c.Name, c.Sample);
        EXPECT_EQ(info->GetPropTextByName(c.Name), c.Sample) << c.Name;
    }
    EXPECT_TRUE(FChanges.empty());
    EXPECT_TRUE(info->GetIsTemp());
}

TEST_F(KjywrInfoTest, AttachedRecordAnnouncesEachChangeOnce) {
    auto info = rtl::MakeRef<TKjywrInfo>(false);
    Watch(info.Get());
    for (const TPropCase& c : PropCases) {
        if (!c.Sample) continue;
        const size_t before = FChanges.size();
        info->SetPropTextByName(c.Name, c.Sample);
        EXPECT_EQ(info->GetPropTextByName(c.Name), c.Sample) << c.Name;
        if (!c.Notifies) {
            EXPECT_EQ(FChanges.size(), before) << c.Name;
            continue;
        }
        ASSERT_EQ(FChanges.size(), before + 1) << c.Name;
        ASSERT_EQ(FChanges.back().size(), 1u) << c.Name;
        const TPropChange& change = FChanges.back()[0];
        EXPECT_EQ(change.Name, c.Name);
        EXPECT_EQ(change.OldValue, c.Initial) << c.Name;
    }
}

TEST_F(KjywrInfoTest, TypedSettersRouteExactValues) {
    auto info = rtl::MakeRef<TKjywrInfo>(false);
    Watch(info.Get());
    const rtl::Currency capital = rtl::Currency::Parse("1.2345");
    const rtl::TDateTime day = rtl::EncodeDateTime(2023, 12, 31, 23, 59, 58);
    info->SetGSGBZE(capital);
    info->SetDLFWDQSJ(day);
    info->SetKJYWRMC("单位'名称");
    info->SetSFSS(true);
    EXPECT_EQ(info->GetGSGBZE(), capital) << "all four decimals survive the text route";
    EXPECT_DOUBLE_EQ(info->GetDLFWDQSJ(), day);
    EXPECT_EQ(info->GetKJYWRMC(), "单位'名称");
    EXPECT_TRUE(info->GetSFSS());
    ASSERT_EQ(FChanges.size(), 4u);
    EXPECT_EQ(FChanges[0][0].NewValue, "1.2345");

    // Inside an update the changes are announced together and applied at its end.
    info->BeginUpdate();
    info->SetKJYWRBM("A1");
    info->SetKJYWRID(9);
    EXPECT_EQ(info->GetKJYWRBM(), "");
    info->EndUpdate();
    ASSERT_EQ(FChanges.size(), 5u);
    EXPECT_EQ(FChanges.back().size(), 2u);
    EXPECT_EQ(info->GetKJYWRBM(), "A1");
    EXPECT_EQ(info->GetKJYWRID(), 9);

    // The unpublished flag and the direct setters announce nothing.
    info->SetIsLoaded(true);
    info->SetYHM("user");
    info->SetNeedDownLoad(false);
    EXPECT_TRUE(info->GetIsLoaded());
    EXPECT_EQ(FChanges.size(), 5u);
}

TEST_F(KjywrInfoTest, ResetDefaultsEmptiesAndRestoresTheDefaults) {
    auto info = rtl::MakeRef<TKjywrInfo>(true);
    info->SetKJYWRID(5);
    info->SetKJYWRBM("X");
    info->SetNJBABZ(7);
    info->SetNJLQBABZ(8);
    info->SetNeedDownLoad(false);
    info->SetYXBZ(false);
    info->SetSFZC(true);
    info->SetIsLoaded(true);
    info->SetGSGBZE(rtl::Currency::Parse("9"));
    info->SetDJRQ(rtl::EncodeDate(2020, 1, 1));
    info->ResetDefaults();

    EXPECT_FALSE(info->GetIsTemp());
    EXPECT_FALSE(info->GetIsLoaded());
    EXPECT_EQ(info->GetNJBABZ(), 1);
    EXPECT_EQ(info->GetNJLQBABZ(), 1);
    EXPECT_TRUE(info->GetNeedDownLoad());
    EXPECT_TRUE(info->GetYXBZ());
    EXPECT_FALSE(info->GetSFZC());
    EXPECT_EQ(info->GetKJYWRID(), 0);
    EXPECT_EQ(info->GetKJYWRBM(), "");
    EXPECT_EQ(info->GetGSGBZE(), rtl::Currency());
    for (rtl::TDateTime d : {info->GetDJRQ(), info->GetGXSJ(), info->GetDLFWDQSJ(),
                             info->GetGSFWDQSJ(), info->GetDLMKDQSJ()}) {
        EXPECT_EQ(d, rtl::MinDateTime);
    }
    EXPECT_EQ(info->GetPropTextByName("RegisteTime"), "0100-01-01 00:00:00");
}

// --- IsAdminInstitute

class AdminInstituteTest : public ::testing::Test {
protected:
    void TearDown() override { SetAdminInstituteSource(nullptr); }
};

TEST_F(AdminInstituteTest, AnswersForTheCurrentAgent) {
    struct Case {
        int32_t sftfdw;
        const char* jjlx;
        const char* region;
        bool expected;
    };
    const Case cases[] = {
        {0, "", "", false},     {1, "", "", true},          {2, "", "", true},
        {3, "", "", false},     {0, "", "360102", true},    {0, "", "36", true},
        {0, "", "3", false},    {0, "", "440300", false},   {0, "510", "", true},
        {0, "523", "", true},   {0, "560", "440300", true}, {0, "511", "", false},
        {0, "5100", "", false}, {0, "", "", false},
    };
    auto current = rtl::MakeRef<TKjywrInfo>(true);
    auto other = rtl::MakeRef<TKjywrInfo>(true);
    // The record asked is not the current agent: its own values do not count.
    other->SetSFTFDW(1);
    other->SetJJLX("510");
    std::string region;
    SetAdminInstituteSource([&] {
        return TAdminInstituteInputs{rtl::Ref<IKjywrInfo>(current.Get()), region};
    });
    for (const Case& c : cases) {
        current->SetSFTFDW(c.sftfdw);
        current->SetJJLX(c.jjlx);
        region = c.region;
        EXPECT_EQ(other->GetIsAdminInstitute(), c.expected)
            << c.sftfdw << " " << c.jjlx << " " << c.region;
        EXPECT_EQ(other->GetPropTextByName("IsAdminInstitute"), c.expected ? "1" : "0");
    }
}

TEST_F(AdminInstituteTest, WithoutSourceThereIsNoAgentAndNoRegion) {
    auto info = rtl::MakeRef<TKjywrInfo>(true);
    info->SetSFTFDW(1);
    info->SetIsAdminInstitute(true);  // stored, never read
    EXPECT_FALSE(info->GetIsAdminInstitute());

    SetAdminInstituteSource([] { return TAdminInstituteInputs{nullptr, "3601"}; });
    EXPECT_TRUE(info->GetIsAdminInstitute());
}

// --- the list

class KjywrInfosTest : public ::testing::Test {
protected:
    rtl::Ref<IKjywrInfo> Make(int32_t id, const char* code, bool temp = true) {
        auto info = rtl::MakeRef<TKjywrInfo>(temp);
        info->SetKJYWRID(id);
        info->SetKJYWRBM(code);
        return rtl::Ref<IKjywrInfo>(info.Get());
    }

    rtl::Ref<IKjywrInfos> FList = rtl::MakeRef<TKjywrInfos>();
};

TEST_F(KjywrInfosTest, SearchesCompareCodesWithoutCaseAndStopAtTheFirstMatch) {
    auto abc = Make(1, "ABC");
    auto twin = Make(2, "abc", false);
    FList->Add(abc);
    FList->Add(twin);
    EXPECT_EQ(FList->FindByKJYWRBM("abc"), abc);
    EXPECT_EQ(FList->IndexOfKJYWRBM("aBc"), 0);
    EXPECT_EQ(FList->FindByKJYWRID(2), twin);
    EXPECT_EQ(FList->IndexOfKJYWRID(2), 1);
    EXPECT_FALSE(FList->FindByKJYWRBM("abd"));
    EXPECT_EQ(FList->IndexOfKJYWRID(3), -1);
    EXPECT_EQ(FList->GetTempCount(), 1);
    EXPECT_EQ(FList->GetCount(), 2);
    EXPECT_EQ(FList->First(), abc);
    EXPECT_EQ(FList->Last(), twin);
}

TEST_F(KjywrInfosTest, EmptyListFindsNothing) {
    EXPECT_FALSE(FList->FindByKJYWRID(0));
    EXPECT_FALSE(FList->FindByKJYWRBM(""));
    EXPECT_EQ(FList->GetTempCount(), 0);
    EXPECT_THROW(FList->First(), rtl::EListError);
    EXPECT_THROW(FList->Last(), rtl::EListError);
}

TEST_F(KjywrInfosTest, IndexOfAndRemoveGoByTheVeryRecord) {
    auto a = Make(1, "A");
    auto lookalike = Make(1, "A");
    FList->Add(a);
    EXPECT_EQ(FList->IndexOf(lookalike.Get()), -1);
    EXPECT_EQ(FList->Remove(lookalike.Get()), -1);
    EXPECT_EQ(FList->GetCount(), 1);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(FList->Remove(a.Get()), 0);
    EXPECT_EQ(FList->GetCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 1) << "deleting an entry releases its reference";
}

TEST_F(KjywrInfosTest, ReplacingByKeyOrIndex) {
    FList->Add(Make(1, "A"));
    FList->Add(Make(2, "B"));
    auto c = Make(3, "C");
    FList->SetByKJYWRBM("b", c);
    EXPECT_EQ(FList->GetInfo(1), c);
    auto d = Make(4, "D");
    FList->SetByKJYWRID(1, d);
    EXPECT_EQ(FList->GetInfo(0), d);
    FList->SetByKJYWRID(99, Make(5, "E"));  // no match: nothing happens
    FList->SetByKJYWRBM("zz", Make(5, "E"));
    EXPECT_EQ(FList->IndexOfKJYWRID(5), -1);
    auto e = Make(6, "F");
    FList->SetInfo(1, e);
    EXPECT_EQ(FList->GetInfo(1), e);
    EXPECT_EQ(c->GetRefCount(), 1) << "a replaced entry releases its record";
}

TEST_F(KjywrInfosTest, IndexErrorsOfTheIndexedOperations) {
    FList->Add(Make(1, "A"));
    EXPECT_THROW(FList->GetInfo(1), rtl::EListError);
    EXPECT_THROW(FList->GetInfo(-1), rtl::EListError);
    EXPECT_THROW(FList->SetInfo(1, Make(2, "B")), rtl::EListError);
    EXPECT_THROW(FList->Delete(1), rtl::EListError);
    EXPECT_THROW(FList->Insert(2, Make(2, "B")), rtl::EListError);
    EXPECT_FALSE(FList->GetItem(1));
    EXPECT_FALSE(FList->GetItem(-1));

    FList->Insert(1, Make(2, "B"));  // the count appends
    FList->Insert(0, Make(0, "Z"));
    EXPECT_EQ(FList->GetInfo(0)->GetKJYWRBM(), "Z");
    EXPECT_EQ(FList->GetInfo(2)->GetKJYWRBM(), "B");
    EXPECT_EQ(FList->GetCount(), 3);
}

TEST_F(KjywrInfosTest, ItemListOperationsAndReleases) {
    auto a = Make(1, "A");
    std::vector<TListNotification> actions;
    FList->SetOnChange([&](void*, TListNotification action) { actions.push_back(action); });
    EXPECT_EQ(FList->Add(rtl::Ref<rtl::IInterface>(static_cast<rtl::IInterface*>(a.Get()))), 0);
    EXPECT_EQ(FList->Add(Make(2, "B")), 1);
    auto item = GetItemAs<IKjywrInfo>(*FList, 0);
    EXPECT_EQ(item, a);
    FList->Exchange(0, 1);
    EXPECT_EQ(FList->GetInfo(1), a);
    EXPECT_TRUE(rtl::Query<IItems>(FList));
    EXPECT_EQ(a->GetRefCount(), 3);
    item = nullptr;
    FList->Clear();
    EXPECT_EQ(FList->GetCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(actions, (std::vector<TListNotification>{lnAdded, lnAdded, lnDeleted, lnDeleted}));
}

}  // namespace
}  // namespace framework
