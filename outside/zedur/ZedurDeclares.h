#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "outside/zedur/IDeclareInfo.h"
#include "outside/zedur/IZedurServices.h"
#include "outside/zedur/ZedurServices.h"

// The declaration, report and notice services of the earlier layout's stand-in, over the
// layout's database (TZedurStore). Records are read as snapshots; the services never throw.
namespace zedur {

class TInvalidInfo : public rtl::TInterfacedObject<IInvalidInfo> {
public:
    explicit TInvalidInfo(int32_t state) : FState(state) {}
    std::string ClassName() const override { return "TInvalidInfo"; }
    int32_t State() override { return FState; }

private:
    int32_t FState;
};

// The fields of one SBZB row.
struct TDeclareRow {
    int64_t Id = 0;
    std::string Kind, SDYF, WYSBH;
    int32_t SubmitMark = 0, ProcessState = 0, PayState = 0, InvalidState = 0, DetailCount = 0,
            DeclareType = 0;
    rtl::Currency TaxToPay;
    bool AwaitsFeedback = false;
};

class TDeclareInfo : public rtl::TInterfacedObject<IDeclareInfo> {
public:
    explicit TDeclareInfo(TDeclareRow row) : FRow(std::move(row)) {}
    std::string ClassName() const override { return "TDeclareInfo"; }
    int64_t Id() override { return FRow.Id; }
    std::string Kind() override { return FRow.Kind; }
    std::string SDYF() override { return FRow.SDYF; }
    int32_t SubmitMark() override { return FRow.SubmitMark; }
    int32_t ProcessState() override { return FRow.ProcessState; }
    int32_t PayState() override { return FRow.PayState; }
    rtl::Currency TaxToPay() override { return FRow.TaxToPay; }
    std::string WYSBH() override { return FRow.WYSBH; }
    rtl::Ref<IInvalidInfo> InvalidInfo() override;
    int32_t DetailCount() override { return FRow.DetailCount; }
    bool AwaitsFeedback() override { return FRow.AwaitsFeedback; }
    int32_t DeclareType() override { return FRow.DeclareType; }

private:
    TDeclareRow FRow;
};

class TDeclareInfos : public rtl::TInterfacedObject<IDeclareInfos> {
public:
    std::string ClassName() const override { return "TDeclareInfos"; }
    int32_t Count() override { return static_cast<int32_t>(FItems.size()); }
    rtl::Ref<IDeclareInfo> Item(int32_t index) override;
    void Add(rtl::Ref<IDeclareInfo> info) override;
    rtl::Ref<IDeclareInfo> AddNew(std::string_view sdyf, std::string_view kind) override;
    void Clear() override { FItems.clear(); }
    bool Sort(std::string_view property, bool descending) override;

private:
    std::vector<rtl::Ref<IDeclareInfo>> FItems;
};

// The company's records, by SDYF then kind; `sdyf`/`kind` empty for all. Empty without a
// logged-in company.
rtl::Ref<IDeclareInfos> ReadDeclares(TZedurStore& store, std::string_view sdyf = {},
                                     std::string_view kind = {});

class TSBInfo : public rtl::TInterfacedObject<ISBInfo> {
public:
    explicit TSBInfo(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TSBInfo"; }
    std::string CurrentSDYF() override { return FStore.CurrentSDYF(); }
    std::string SystemMonth() override { return FStore.SystemMonth(); }
    int32_t CountValue() override;
    rtl::Ref<IDeclareInfo> CurrentDeclare() override;
    rtl::Ref<IDeclareInfo> FindDeclare(std::string_view sdyf, std::string_view kind) override;
    rtl::Ref<IDeclareInfos> AllDeclares() override { return ReadDeclares(FStore); }
    rtl::Ref<IDeclareInfos> NewDeclareInfos() override;
    int32_t CreateDeclare(std::string_view sdyf, std::string_view kind,
                          int32_t declareType) override;
    int32_t SaveDeclare(IDeclareInfo& info) override;
    std::string GetErrorMsg() override { return FError; }
    // Everything is read from the database at each call: nothing is kept to reload.
    void Reload() override {}

private:
    TZedurStore& FStore;
    std::string FError;
};

// Answers from the records' state: a submitted record whose processing state is no longer 0,
// 1 or 5 has its feedback; it stops awaiting it and goes into the results. A test may set the
// answer of the next fetches (SetAnswer).
class TDeclareFeedback : public rtl::TInterfacedObject<IDeclareFeedback> {
public:
    explicit TDeclareFeedback(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TDeclareFeedback"; }
    int32_t Fetch(IDeclareInfos& results, IDeclareInfos& list,
                  svclib::IProgressView* progress) override;
    std::string LastResult() override { return FLastResult; }
    bool LastResultIsFile() override { return false; }
    // A non-zero answer makes the fetches fail with `text` until set back to 0.
    void SetAnswer(int32_t answer, std::string text) {
        FAnswer = answer;
        FAnswerText = std::move(text);
    }

private:
    TZedurStore& FStore;
    std::string FLastResult;
    int32_t FAnswer = 0;
    std::string FAnswerText;
};

class TDatabaseAccessService : public rtl::TInterfacedObject<IDatabaseAccessService> {
public:
    explicit TDatabaseAccessService(TZedurStore& store)
        : FStore(store), FFeedback(rtl::MakeRef<TDeclareFeedback>(store)) {}
    std::string ClassName() const override { return "TDatabaseAccessService"; }
    rtl::Ref<IDeclareInfos> AllDeclares() override { return ReadDeclares(FStore); }
    rtl::Ref<IDeclareFeedback> Feedback() override {
        return rtl::Query<IDeclareFeedback>(FFeedback.Get());
    }
    TDeclareFeedback& FeedbackObject() { return *FFeedback; }

private:
    TZedurStore& FStore;
    rtl::Ref<TDeclareFeedback> FFeedback;
};

class TReportFillModeManager : public rtl::TInterfacedObject<IReportFillModeManager> {
public:
    std::string ClassName() const override { return "TReportFillModeManager"; }
    // Every income item is filled into SB0603 in the stand-in: nothing to reread.
    void Refresh() override {}
};

class TReportManageService : public rtl::TInterfacedObject<IReportManageService> {
public:
    explicit TReportManageService(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TReportManageService"; }
    std::vector<rtl::Ref<IIncomeItemManager>> ItemManagers() override;
    int32_t OldRuleCount(std::string_view sdyf, int32_t& count) override;
    void Reset() override {
        FManagers.clear();
        FLoaded = false;
    }

private:
    TZedurStore& FStore;
    std::vector<rtl::Ref<IIncomeItemManager>> FManagers;
    bool FLoaded = false;
};

class TKjywrInfoManager : public rtl::TInterfacedObject<IKjywrInfoManager> {
public:
    explicit TKjywrInfoManager(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TKjywrInfoManager"; }
    std::vector<TKjywrEntry> CompanyList() override;
    int32_t LoadList(int32_t mode, int32_t scope, std::vector<TKjywrKey>& list) override;

private:
    TZedurStore& FStore;
};

class TZedurNsrManager : public rtl::TInterfacedObject<IZedurNsrManager> {
public:
    explicit TZedurNsrManager(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TZedurNsrManager"; }
    int32_t ChangeBLSDYF(std::string_view month) override;
    std::string ErrorText() override { return FError; }

private:
    TZedurStore& FStore;
    std::string FError;
};

// Notices in FXTSXX (unread: YDBZ 0); the address is the code parameter "FXTSDZ".
class TFXTSManager : public rtl::TInterfacedObject<IFXTSManager> {
public:
    explicit TFXTSManager(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TFXTSManager"; }
    std::vector<std::string> Entries() override;
    std::string Address() override;

private:
    TZedurStore& FStore;
};

// Deadlines are the code parameters "SBQX_<kind>_<YYYYMM>" (the 15th of the system month when
// missing); the menu flag is "CDBZ" = "1".
class TZedurCodeDict : public rtl::TInterfacedObject<IZedurCodeDict> {
public:
    explicit TZedurCodeDict(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TZedurCodeDict"; }
    std::string Deadline(std::string_view kind) override;
    bool IsNewDeductionMonth(std::string_view sdyf) override;
    rtl::Currency DeductionAmount(std::string_view sdyf) override;
    bool MenuFlag() override;

private:
    TZedurStore& FStore;
};

// A code parameter of DMCS, `fallback` when missing or unreadable.
std::string CodeParameter(TZedurStore& store, std::string_view name, std::string_view fallback);

// Registers the services above with `factory` (the code dictionary under the GUID of the
// framework's code dictionary service).
void RegisterDeclareServices(svclib::IServiceFactory& factory, TZedurStore& store);

}  // namespace zedur
