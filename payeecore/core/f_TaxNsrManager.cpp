/*
 * Holds the lifetime, identifier source, import rule and service registration of the person
 * manager, and passes saving, loading and submission calls on to three helper objects. The manager
 * owns the person lists, and the helpers reach it through the reference to itself it gives them
 * when it is built. Init renews the database connection, loads the columns, and then has the
 * loader fill the lists; UnInit empties them again. The list getters report an error until an Init
 * has succeeded, but still return their list. Failures inside the guarded blocks end up in the
 * error info shared by the whole manager.
 */
#include "payeecore/core/f_TaxNsrManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "payeecore/core/f_NsrDAO.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/f_NsrQueryConditionImpl.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace payeecore {

namespace {

constexpr int64_t MillisecondsPerDay = 86400000;

// A new object of the class the factory registered under I's GUID; empty when it cannot.
template <class I>
rtl::Ref<I> CreateByGuid() {
    // Three things can leave the result empty: no factory, a refused creation, or an object that
    // does not answer for I. Callers therefore test the reference before using it.
    auto factory = framework::GetServiceFactory();
    if (!factory) return {};
    rtl::Ref<rtl::IInterface> created;
    if (!factory->CreateService(I::IID.ToString(), I::IID, created)) return {};
    return rtl::Query<I>(created);
}

// The clock value counts days, with the time as a fraction, so 1.5 gives 129600000. Rounding
// instead of truncating keeps a fraction stored slightly too low from losing a millisecond.
int64_t NowInMilliseconds() {
    return std::llround(rtl::Now() * static_cast<double>(MillisecondsPerDay));
}

// "yyyyMMddhhmmsszzz" of a moment in milliseconds since 1899-12-30, computed in whole numbers
// so that consecutive milliseconds always give consecutive texts.
std::string MillisecondsText(int64_t ms) {
    // For 176523004 this gives 2 days and a rest of 3723004. The days become 1900-01-01; the rest
    // splits into 1 hour, 2 minutes, 3 seconds and 4 milliseconds, so the text is
    // "19000101010203004".
    const int64_t days = ms / MillisecondsPerDay;
    int64_t rest = ms % MillisecondsPerDay;
    const rtl::DateParts date = rtl::DecodeDateTime(static_cast<double>(days));
    const int hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    const int minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    char text[32];
    // Fixed widths with leading zeros give 17 characters for a four-digit year and make the texts
    // sort in time order.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", date.Year, date.Month,
                  date.Day, hour, minute, static_cast<int>(rest / 1000),
                  static_cast<int>(rest % 1000));
    return text;
}

}  // namespace

// Members are built in the order the class declares them, not the order of this list. The lists
// and the error info are declared ahead of the loader and the saver, and the submission object
// after the saver it receives; keep that order when adding members.
TTaxNsrManager::TTaxNsrManager()
    : FCaption("纳税人基础信息管理"),
      FPageInfo(rtl::MakeRef<TNsrPageInfo>()),
      FQueryCondition(rtl::MakeRef<TNsrQueryCondition>()),
      FCurSdyfNsrItems(NewNsrItems()),
      FAllNsrItems(NewNsrItems()),
      FWorkNsrItems(NewNsrItems()),
      FPageNsrItems(NewNsrItems()),
      FErrorInfo(framework::CreateErrorInfo()),
      FUniqueIDTime(NowInMilliseconds()),
      FLoader(*this),
      FSaver(*this) {
    // The three steps share one guarded block, so an exception in one skips those after it. A
    // column list that merely comes back empty does not stop the others.
    framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.Create", [&] {
        FColumnInfos = CreateByGuid<framework::IColumnInfos>();
        // The counters come before the connection: views show them without a database.
        ReadNsrCounters();
        RenewConnection();
    });
}

TTaxNsrManager::~TTaxNsrManager() {
    // An exception leaving a destructor would end the process, so whatever UnInit raises is
    // dropped here.
    try {
        UnInit();
    } catch (...) {
    }
}

// The old query and command are released before the main connection is asked for, so without a
// connection both stay empty instead of pointing at a former one.
void TTaxNsrManager::RenewConnection() {
    FQuery = nullptr;
    FCommand = nullptr;
    if (auto db = framework::GetGlobalVars()->GetMainDB()) {
        FQuery = db->NewQuery();
        FCommand = db->NewCommand();
    }
}

// Before Init the lists are handed out empty and the error is reported, never raised: the
// caller sits in another plug-in.
rtl::Ref<INsrItems> TTaxNsrManager::GetAllNsrItems() {
    if (!FInited) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TTaxNsrManager.GetAllNsrItems",
                                      NsrInitFirstText);
    }
    // This is the manager's own list, not a copy: a caller that keeps it sees later loads, and
    // sees it emptied by UnInit.
    return FAllNsrItems;
}

rtl::Ref<INsrItems> TTaxNsrManager::GetNsrItems() {
    if (!FInited) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TTaxNsrManager.GetNsrItems",
                                      NsrInitFirstText);
    }
    return FCurSdyfNsrItems;
}

std::string TTaxNsrManager::GetTableName() { return NsrZBTable; }

rtl::Ref<framework::IColumnInfo> TTaxNsrManager::NewColumnInfo() {
    return CreateByGuid<framework::IColumnInfo>();
}

void TTaxNsrManager::AddColumnInfo(rtl::Ref<framework::IColumnInfo> column) {
    // Without a column list, which happens when the factory could not make one, the column is
    // dropped silently.
    if (FColumnInfos) FColumnInfos->Add(std::move(column));
}

rtl::Ref<INsrItems> TTaxNsrManager::NewNsrItems() { return rtl::MakeRef<TNsrItems>(); }

rtl::Ref<framework::IExportInfo> TTaxNsrManager::NewExportInfo() {
    auto info = CreateByGuid<framework::IExportInfo>();
    // The export gets a fresh empty list of its own, so filling it leaves the manager's lists
    // alone.
    if (info) info->SetItems(NewNsrItems());
    return info;
}

rtl::Ref<framework::IImportInfo> TTaxNsrManager::NewImportInfo() {
    return CreateByGuid<framework::IImportInfo>();
}

rtl::Ref<INsrItem> TTaxNsrManager::NewNsrItem() { return rtl::MakeRef<TNsrItem>(); }

rtl::Ref<INsrQueryCondition> TTaxNsrManager::NewQueryCondition() {
    return rtl::MakeRef<TNsrQueryCondition>();
}

int32_t TTaxNsrManager::Init(std::string& /*message*/, svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.Init", [&]() -> int32_t {
        // A repeated call succeeds without reading anything again; a full reload needs UnInit
        // first.
        if (FInited) return 0;
        GetNsrDAO().ResetConnection();
        RenewConnection();
        // Never back: an identifier handed out before stays unique after a new Init.
        FUniqueIDTime = std::max(FUniqueIDTime, NowInMilliseconds());
        FErrorInfo->Clear();
        // Without columns Init stops before any person is loaded, and FInited stays false, so a
        // later call starts over.
        if (DoInitColumnInfos() != 0) return -1;
        FSaver.DealWithErrorData();
        // Result 0 marks the manager ready and restarts the two import counts. Result 3 also
        // answers 0 to the caller but leaves FInited false, so the list getters go on reporting
        // and the next Init runs all steps again. Other results become -1.
        switch (FLoader.DoInitNsrItems(rtl::Ref<svclib::IProgressView>(view))) {
            case 0:
                FInited = true;
                FImportZGJCount = 0;
                FImportWJRCount = 0;
                return 0;
            case 3:
                return 0;
            default:
                return -1;
        }
    });
}

// The lists are emptied in place, so references held elsewhere stay valid and become empty. The
// month counters, the import counts, the connection and the identifier time are left as they are;
// resetting the last could repeat identifiers.
void TTaxNsrManager::UnInit() {
    FPageInfo->SetPageIndex(1);
    FQueryCondition->InitDefaults();
    FCurSdyfNsrItems->Clear();
    FPageNsrItems->Clear();
    FWorkNsrItems->Clear();
    FAllNsrItems->Clear();
    FErrorInfo->Clear();
    if (FColumnInfos) FColumnInfos->Clear();
    FInited = false;
}

// The stored time is advanced before use and the clock is not read, so two calls within one
// millisecond still differ. With 176523003 stored, the result is "F19000101010203004" and the next
// one ends in 005.
std::string TTaxNsrManager::NewUniqueID() { return "F" + MillisecondsText(++FUniqueIDTime); }

void TTaxNsrManager::NotifyNsrTablesChanged() {
    // No error info is passed, so a failed notification does not replace the error a caller may be
    // about to read from the manager.
    framework::RunGuarded(nullptr, "TTaxNsrManager.NotifyNsrTablesChanged", [&] {
        auto root = framework::GetGlobalVars();
        auto platform = root->GetPlatformManager();
        if (!platform) return;
        auto agent = root->GetKjywrInfo();
        for (const char* table : {NsrZBTable, NsrBDBTable, NsrFBTable}) {
            platform->NotifyDataChanged(table, agent->GetDJXH(), 0, "FULL", agent->GetSWDJZH(),
                                        rtl::IntToStr(agent->GetKJYWRID()));
        }
    });
}

void TTaxNsrManager::ReadImportRule(int32_t kind, std::string& rule, bool& hasHeader) {
    rule.clear();
    hasHeader = false;
    framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.ReadImportRule", [&] {
        // Both outputs were reset above, so another kind, an empty setting or an exception while
        // reading leaves an empty rule and no header.
        if (kind != 0 && kind != 1) return;
        const std::string stored = framework::GetGlobalVars()->GetUserConfig()->GetImportRule(
            kind == 0 ? "NSRJCXXZBEXCEL" : "NSRJCXXZB");
        if (stored.empty()) return;
        // "1," or "0," ahead of the rule says whether the file has a header row.
        const std::u32string chars = rtl::Utf8ToUtf32(stored);
        // "1,AB" gives a header and the rule "AB"; "0," gives no header and an empty rule. The
        // first two characters are cut off without checking that the second is a comma.
        hasHeader = chars[0] == U'1';
        rule = chars.size() > 2 ? rtl::Utf32ToUtf8(chars.substr(2)) : std::string();
    });
}

// --- writing: the saver's, with the batch edit limited to its seven properties

int32_t TTaxNsrManager::SaveObjects(INsrItems* persons, std::string_view params, bool askUpdate,
                                    svclib::IProgressView* view) {
    return FSaver.SaveObjects(persons, params, askUpdate, rtl::Ref<svclib::IProgressView>(view));
}

int32_t TTaxNsrManager::VerifyObject(INsrItem* person, std::string& caption,
                                     std::string_view params) {
    return FSaver.VerifyObject(person, caption, params);
}

int32_t TTaxNsrManager::UpdateNsrsbh(std::string_view zzlx, std::string_view zzhm,
                                     std::string_view nsrsbh) {
    return FSaver.UpdateNsrsbh(zzlx, zzhm, nsrsbh);
}

int32_t TTaxNsrManager::UpdateNsrGXBZ() { return FSaver.UpdateNsrGXBZ(); }

int32_t TTaxNsrManager::VerifyChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX,
                                             std::string_view newZZHM) {
    return FSaver.VerifyChangeZZLXZZHM(person, newZZLX, newZZHM);
}

int32_t TTaxNsrManager::ChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX,
                                       std::string_view newZZHM) {
    return FSaver.ChangeZZLXZZHM(person, newZZLX, newZZHM);
}

int32_t TTaxNsrManager::ChangeBLSDYF(std::string_view month) { return FSaver.ChangeBLSDYF(month); }

int32_t TTaxNsrManager::PLXGSX(INsrItems* persons, std::string_view propName,
                               std::string_view value, int32_t unused) {
    // Passing through the longer overload applies the same property check to calls without a
    // progress view.
    return PLXGSX(persons, propName, value, unused, nullptr);
}

int32_t TTaxNsrManager::PLXGSX(INsrItems* persons, std::string_view propName,
                               std::string_view value, int32_t /*unused*/,
                               svclib::IProgressView* view) {
    // Only the batch edit's own properties may be set for many persons at once; the state is
    // written as its decimal code.
    bool editable = false;
    for (const char* name : {"GH", "NSRZT", "RZSGRQ", "LZRQ", "SFGD", "XL", "KHYH"})
        editable = editable || rtl::SameText(name, propName);
    // A state must be one to nine decimal digits: "1" passes, while "", "-1" and "1234567890" are
    // refused. Nine digits reach at most 999999999, which fits a 32-bit integer. Whether the code
    // names a known state is not checked here.
    if (editable && rtl::SameText(propName, "NSRZT"))
        editable = !value.empty() && value.size() <= 9 &&
                   value.find_first_not_of("0123456789") == std::string_view::npos;
    // A refused edit is logged, stored as error 1 and answered with -1 before the saver is called,
    // so no person is changed.
    if (!editable) {
        const std::string text = "批量修改传入的属性错误，错误属性为：" + std::string(propName);
        framework::DebugLogError("[批量修改传入的属性错误，错误属性为：]" + std::string(propName));
        FErrorInfo->SetError(1, text);
        return -1;
    }
    return FSaver.PLXGSX(persons, propName, value, rtl::Ref<svclib::IProgressView>(view));
}

bool TTaxNsrManager::CheckExistMxData(INsrItem* person, std::string_view month) {
    return FSaver.CheckExistMxData(person, month);
}

int32_t TTaxNsrManager::CheckErrorData() { return FSaver.CheckErrorData(); }

// --- loading: the loader's

int32_t TTaxNsrManager::ChangeSDYF(std::string_view sdyf) { return FLoader.ChangeSDYF(sdyf); }

rtl::Ref<INsrItem> TTaxNsrManager::GetNsrItemByNsrid(std::string_view nsrid) {
    return FLoader.GetNsrItemByNsrid(nsrid);
}

// --- the submissions and identity lookups: the submission unit's (f_NsrSubmit.cpp,
// f_NsrFeedback.cpp, f_NsrLookup.cpp)

int32_t TTaxNsrManager::VerifySFZYCRYInfo(int32_t mode, INsrItems* persons,
                                          svclib::IProgressView* view) {
    return FSubmission.VerifySFZYCRYInfo(mode, persons, view);
}

int32_t TTaxNsrManager::SearchNSRInfo(INsrItem* person, std::string_view,
                                      svclib::IProgressView* view) {
    return FSubmission.SearchNSRInfo(person, view);
}

int32_t TTaxNsrManager::DeclareNSRJCXX(INsrItems* persons, std::string_view params,
                                       svclib::IProgressView* view) {
    return FSubmission.DeclareNSRJCXX(persons, params, view);
}

int32_t TTaxNsrManager::FeedBackNSRJCXX(svclib::IProgressView* view) {
    return FSubmission.FeedBackNSRJCXX(view);
}

int32_t TTaxNsrManager::GetIdentityVerifyResult(INsrItems* persons, svclib::IProgressView* view) {
    return FSubmission.GetIdentityVerifyResult(persons, view);
}

// --- registration: the class under the interface's GUID while the library is loaded

namespace {

ULV_SERVICE_CLASS(TTaxNsrManager);

// The month switch of the global services is the process's one person manager, not another.
const svclib::ServiceClass NsrMonthFollowerClass{
    "TTaxNsrManager",
    []() -> rtl::Ref<rtl::IInterface> { return rtl::Query<rtl::IInterface>(TaxNsrManager()); }};

void RegisterNsrManager() {
    // The macro's class record makes managers for this GUID, while the second record looks up the
    // existing manager when its function is called, not at registration.
    framework::RegisterServiceClass(ITaxNsrManager::IID, &TTaxNsrManager_Class);
    framework::RegisterServiceClass(framework::INsrMonthFollower::IID, &NsrMonthFollowerClass);
}

void UnRegisterNsrManager() {
    framework::UnRegisterServiceClass(framework::INsrMonthFollower::IID);
    framework::UnRegisterServiceClass(ITaxNsrManager::IID);
}

// Objects at namespace scope in one source file are constructed in the order they are defined.
// This one must stay below the class records, because registration hands out their addresses.
const framework::TUnitRegistration NsrManagerRegistration(RegisterNsrManager, UnRegisterNsrManager);

}  // namespace

}  // namespace payeecore
