#include "payeecore/core/f_NsrLoader.h"

#include <vector>

#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_MessagePump.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/core/f_NsrBDImpl.h"
#include "payeecore/core/f_NsrColumns.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrDAO.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"

namespace payeecore {

namespace {

constexpr const char* PersonCaption = "正在初始化人员信息，请稍等";
constexpr const char* BDCaption = "正在初始化纳税人信息，请稍等";
constexpr const char* LoadProgressTitle = "进度";
// From this many persons of the first pass on, the caller's progress view is shown.
constexpr int32_t VisibleProgressRows = 1000;
// Window messages run every this many rows.
constexpr int32_t MessageInterval = 100;

// Closes a progress view on every way out.
class TProgressScope {
public:
    TProgressScope(svclib::IProgressView& view, std::string_view caption, int32_t max)
        : FView(view) {
        FView.Start(caption, max, LoadProgressTitle);
    }
    ~TProgressScope() { FView.Finish(); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    svclib::IProgressView& FView;
};

// The reader of a selected column, or nullptr for a column that is no person field.
const TNsrColumn* ColumnOf(std::string_view name) {
    for (const auto& column : NsrColumns()) {
        if (rtl::SameText(column.Name, name)) return &column;
    }
    return nullptr;
}

// How the columns of one open select fill a person: the live fields of the query with their
// readers, the person's own columns apart from those of the attached table.
class TLoadPlan {
public:
    explicit TLoadPlan(dbgate::IDBQuery& query) : FSFZCode(SFZCode()) {
        auto record = query.GetRecord();
        for (int32_t i = 0; i < query.GetFieldCount(); ++i) {
            const TNsrColumn* column = ColumnOf(query.GetFieldName(i));
            if (!column) continue;
            (column->Table == TNsrTable::Attached ? FAttached : FOwn)
                .push_back({record->Field(i), column->Read});
        }
    }

    // Fills a new person from the current row.
    void Fill(INsrItem& person) {
        for (auto& column : FOwn) column.Read(person, *column.Value);
        // Sex and birth date missing from a resident identity card come from its number.
        if ((person.GetXB() == 0 || person.GetXB() == -1 || person.GetCSNY() == rtl::MinDateTime) &&
            person.GetZZLX() == FSFZCode) {
            person.RefreshData("ZZHM");
        }
        if (!FAttached.empty() && person.IsWJR()) {
            for (auto& column : FAttached) column.Read(person, *column.Value);
        }
    }

private:
    struct TBound {
        rtl::Ref<dbgate::IDBValue> Value;
        void (*Read)(INsrItem&, dbgate::IDBValue&);
    };
    std::vector<TBound> FOwn;
    std::vector<TBound> FAttached;
    std::string FSFZCode;
};

// The loop of both person loaders. 0, 3 (the query lost its rows mid-way) or -1.
int32_t LoadPersons(INsrItems& list, dbgate::IDBQuery& query,
                    rtl::Ref<svclib::IProgressView> view) {
    auto shown = framework::ProgressViewOrDefault(std::move(view));
    const int32_t count = query.GetRecordCount();
    TProgressScope progress(*shown, PersonCaption, count);
    TLoadPlan plan(query);
    query.First();
    for (int32_t i = 0; i < count; ++i) {
        shown->SetPosition(i);
        if (i % MessageInterval == 0) framework::ProcessMessages();
        // A query read ahead can also lose its rows while they are read: no row is there.
        if (query.GetRecordCount() == 0 || query.Eof()) return 3;
        auto person = rtl::MakeRef<TNsrItem>(TNsrItem::TStoredRow{});
        plan.Fill(*person);
        person->ShrinkTexts();
        list.AddNsr(rtl::Ref<INsrItem>(person));
        query.Next();
    }
    return 0;
}

// Reads the change rows of an open change-row select into the persons of `list` that they name.
// False when the rows ended before the count the query gave (its reading failed).
bool ReadBDRows(INsrItems& list, dbgate::IDBQuery& query, svclib::IProgressView* view) {
    // The person's key first, then the change-row fields in their order.
    const auto columns = NsrBDColumns();
    auto record = query.GetRecord();
    std::vector<rtl::Ref<dbgate::IDBValue>> fields;
    for (size_t i = 0; i <= columns.size(); ++i) {
        fields.push_back(record->Field(static_cast<int32_t>(i)));
    }
    const int32_t count = query.GetRecordCount();
    std::string lastNsrid;
    rtl::Ref<INsrItem> person;
    query.First();
    for (int32_t i = 0; i < count; ++i, query.Next()) {
        if (view) {
            view->SetPosition(i);
            if (i % MessageInterval == 0) framework::ProcessMessages();
        }
        if (query.Eof()) return false;
        // The rows come grouped by person.
        std::string nsrid = fields[0]->AsString();
        if (nsrid != lastNsrid || i == 0) {
            person = list.GetNsrItem(list.IndexOfNsrID(nsrid));
            lastNsrid = std::move(nsrid);
        }
        if (!person) continue;
        auto rows = person->GetNsrBDItems();
        if (!rows) {
            rows = rtl::MakeRef<TNsrBDItems>();
            person->SetNsrBDItems(rows);
        }
        auto row = rtl::MakeRef<TNsrBDItem>(TNsrBDItem::TStoredRow{});
        for (size_t c = 0; c < columns.size(); ++c) columns[c].Read(*row, *fields[c + 1]);
        rows->AddNsrBDItem(row);
    }
    return true;
}

// Drops the change rows a person holds, before they are read again.
void EmptyBDRows(INsrItem& person) {
    if (auto rows = person.GetNsrBDItems()) rows->Clear();
}

// Switches a list's hashing off for a bulk append and back on, marked for rebuilding, on every
// way out.
class THashingPaused {
public:
    explicit THashingPaused(INsrItems& list) : FList(list), FWasOn(list.GetHashEnabled()) {
        FList.SetHashEnabled(false);
    }
    ~THashingPaused() {
        FList.SetNeedReHash(true);
        FList.SetHashEnabled(FWasOn);
    }
    THashingPaused(const THashingPaused&) = delete;
    THashingPaused& operator=(const THashingPaused&) = delete;

private:
    INsrItems& FList;
    bool FWasOn;
};

}  // namespace

int32_t TNsrLoader::DoInitNsrItems(rtl::Ref<svclib::IProgressView> view) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.DoInitNsrItems", [&]() -> int32_t {
        err->Clear();
        auto all = FHost.HostAllNsrItems();
        all->Clear();
        const int32_t agent = framework::GlobalVarsKJYWRID();
        auto& dao = GetNsrDAO();
        rtl::Ref<dbgate::IDBQuery> query;
        if (dao.QueryNsrFromDB(query, agent, NsrLoadKind10, false) != 0) return -1;

        auto shown = (!view || query->GetRecordCount() < VisibleProgressRows)
                         ? framework::ProgressViewOrDefault(nullptr)
                         : view;
        TProgressScope progress(*shown, PersonCaption, 100);

        shown->BeginSubRange(0, 60);
        int32_t result = LoadNsrFromQuery_YH(*all, *query, shown, NsrLoadKind10);
        shown->EndSubRange();
        if (result != 0) return result;

        query->Close();
        if (dao.QueryNsrFromDB(query, agent, NsrLoadKindOther, false) != 0) return -1;
        shown->BeginSubRange(60, 80);
        result = LoadNsrFromQuery_YH(*all, *query, shown, NsrLoadKindOther);
        shown->EndSubRange();
        if (result != 0) return result;
        query->Close();

        shown->SetPosition(80);
        shown->BeginSubRange(80, 95);
        result = DoInitNsrBDInfo(*all, agent, shown);
        shown->EndSubRange();
        if (result != 0) return -1;

        if (ChangeSDYF(CurrentSDYF()) != 0) return -1;
        shown->SetPosition(100);
        FHost.WriteNsrCounters();
        return 0;
    });
}

int32_t TNsrLoader::LoadNsrFromQuery_YH(INsrItems& list, dbgate::IDBQuery& query,
                                        rtl::Ref<svclib::IProgressView> view, int32_t /*kind*/) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.LoadNsrFromQuery_YH",
                                 [&] { return LoadPersons(list, query, view); });
}

int32_t TNsrLoader::LoadNsrFromQuery(INsrItems& list, dbgate::IDBQuery& query,
                                     rtl::Ref<svclib::IProgressView> view) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.LoadNsrFromQuery",
                                 [&] { return LoadPersons(list, query, view); });
}

int32_t TNsrLoader::DoInitNsrBDInfo(INsrItems& list, int32_t agent,
                                    rtl::Ref<svclib::IProgressView> view) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.DoInitNsrBDInfo", [&]() -> int32_t {
        auto shown = framework::ProgressViewOrDefault(std::move(view));
        rtl::Ref<dbgate::IDBQuery> query;
        if (GetNsrDAO().QueryNsrBDInfo(query, agent == -1 ? -1 : agent) != 0) return -1;
        TProgressScope progress(*shown, BDCaption, query->GetRecordCount());
        for (int32_t i = 0; i < list.GetCount(); ++i) EmptyBDRows(*list.GetNsrItem(i));
        if (!ReadBDRows(list, *query, shown.Get())) {
            framework::DebugLogError(query->GetLastError(), "TTaxNsrManager.DoInitNsrBDInfo");
            return -1;
        }
        return 0;
    });
}

int32_t TNsrLoader::DoInitNsrBDInfo(INsrItem* person) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.DoInitNsrBDInfo", [&]() -> int32_t {
        if (!person) {
            framework::DebugWriteLog("TTaxNsrManager.DoInitNsrBDInfo 参数错误");
            return -1;
        }
        rtl::Ref<dbgate::IDBQuery> query;
        if (GetNsrDAO().QueryNsrBDInfo(query, person->GetNSRID()) != 0) return -1;
        auto single = rtl::MakeRef<TNsrItems>();
        single->AddNsr(rtl::Ref<INsrItem>(person));
        EmptyBDRows(*person);
        ReadBDRows(*single, *query, nullptr);
        return 0;
    });
}

int32_t TNsrLoader::ChangeSDYF(std::string_view month) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.ChangeSDYF", [&] {
        auto all = FHost.HostAllNsrItems();
        auto current = FHost.HostCurSdyfNsrItems();
        current->Clear();
        const std::string target(month);
        {
            // The persons come from the all-persons list and so are distinct already: they are
            // appended unhashed, and the month list indexes them all at its first lookup.
            THashingPaused paused(*current);
            for (int32_t i = 0; i < all->GetCount(); ++i) {
                auto person = all->GetNsrItem(i);
                // The record keeps the row of the current income month whatever month is
                // listed: a later save writes its flags back to that month alone.
                person->LoadCurBDInfo();
                // An empty BDYF sorts before every month.
                if (person->GetSDYF() > target || person->GetBDYF() < target) continue;
                current->AddNsr(person);
            }
        }
        FHost.RecountCurSdyf();
    });
}

rtl::Ref<INsrItem> TNsrLoader::GetNsrItemByNsrid(std::string_view nsrid) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuardedAs<rtl::Ref<INsrItem>>(
        err.Get(), "TTaxNsrManager.GetNsrItemByNsrid", nullptr, [&]() -> rtl::Ref<INsrItem> {
            auto all = FHost.HostAllNsrItems();
            const int32_t index = all->IndexOfNsrID(nsrid);
            if (index >= 0) return all->GetNsrItem(index);

            auto& dao = GetNsrDAO();
            TNsrSelect select;
            dao.GetLoadNsrSQL(select, nsrid);
            rtl::Ref<dbgate::IDBQuery> query = framework::GetGlobalVars()->GetMainDB()->NewQuery();
            select.Prepare(*query);
            if (!query->Open()) {
                framework::DebugWriteLog(select.Text);
                return nullptr;
            }
            auto found = rtl::MakeRef<TNsrItems>();
            if (LoadNsrFromQuery(*found, *query, nullptr) != 0) {
                framework::DebugWriteLog("TTaxNsrManager.GetNsrItemByNsrid失败。");
                return nullptr;
            }
            if (found->GetCount() != 1) {
                framework::DebugWriteLog(
                    "TTaxNsrManager.GetNsrItemByNsrid异常，一个ID查询到了0个或多个人员。");
                return nullptr;
            }
            auto person = found->GetNsrItem(0);
            if (DoInitNsrBDInfo(person.Get()) != 0) return nullptr;
            return person;
        });
}

}  // namespace payeecore
