#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBValue.h"
#include "framework/BusinessObject.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"

// The base of the six income-item managers: everything of IUlv_YKYJ_TaxItemManager that does not
// depend on the item, and the virtual steps a derived manager fills in (its tables, its row
// class, its code and name, the statement that writes one row, the reading of one loaded field).
namespace withholdcore {

struct IUlv_YKYJ_SBCBItem;

// The column types of the column files that the conversions tell apart.
inline constexpr int32_t ColumnInteger = 1;
inline constexpr int32_t ColumnFloat = 2;
inline constexpr int32_t ColumnMoney = 3;
inline constexpr int32_t ColumnDate = 6;
inline constexpr int32_t ColumnPercent = 10;
inline constexpr int32_t ColumnYesNo = 11;

// Columns whose values are numbers (written as number cells, checked as numbers on import).
inline constexpr bool IsNumberColumn(int32_t columnType) {
    return columnType == ColumnFloat || columnType == ColumnMoney;
}

// Whether a cell's text for the column is stored as it is, by the property's own setter: no
// code lookup, month, yes/no, percent or date conversion (DoSetTextByColumn's cases).
inline bool IsPlainTextColumn(std::string_view prop, int32_t columnType) {
    return prop != "ZZLX" && prop != "SDYF" && prop != "SDXM" && prop != "GJ" &&
           columnType != ColumnYesNo && columnType != ColumnPercent && columnType != ColumnDate;
}

// A statement, or a fragment of one, with its values bound by position ("?"). Values never go
// into the text; table and column names come only from the managers' own constants.
struct TYKYJSQL {
    std::string SQL;
    std::vector<dbgate::DBParam> Params;

    TYKYJSQL() = default;
    TYKYJSQL(std::string_view sql, std::initializer_list<dbgate::DBParam> params = {})
        : SQL(sql), Params(params) {}

    // Appends text and the values of its "?" marks.
    TYKYJSQL& Add(std::string_view sql, std::initializer_list<dbgate::DBParam> params = {});
    TYKYJSQL& Add(const TYKYJSQL& other);
    bool Empty() const { return SQL.empty(); }

    // Binds the values to a query or command, after clearing earlier ones.
    void BindTo(dbgate::IDBQuery& query) const;
    void BindTo(dbgate::IDBCommand& command) const;
};

// The NSRIDs of a person list, in first-seen order, each once.
class TNsrIdSet {
public:
    void Add(std::string_view nsrid);
    bool Contains(std::string_view nsrid) const { return FSet.count(std::string(nsrid)) != 0; }
    const std::vector<std::string>& Items() const { return FItems; }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

private:
    std::vector<std::string> FItems;
    std::unordered_set<std::string> FSet;
};

// Makes a new row of the manager's item; the derived constructor sets it.
using TTaxItemFactory = std::function<rtl::Ref<IUlv_YKYJ_TaxItem>()>;

// The base manager. Integer operations catch every exception (code 1000001, the qualified name
// in square brackets and the text) and answer -1; the operations that read or write rows run
// Init first when it has not succeeded yet.
class TUlv_YKYJ_TaxItemManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_TaxItemManager> {
public:
    // Never raises: a part that cannot be made is logged and stored in the last error.
    TUlv_YKYJ_TaxItemManager();
    ~TUlv_YKYJ_TaxItemManager() override;

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_TaxItemManager>) {}

    // --- IBusinessObject: Clear resets the query, as ResetQuery does.
    void Clear() override;

    // --- IUlv_YKYJ_TaxItemManager
    rtl::Ref<framework::IColumnInfos> GetColumnInfos() override { return FColumnInfos; }
    std::string GetTableName() override = 0;
    std::string GetBBGTableName() override = 0;
    std::string GetSDXM() override { return FSDXM; }
    std::string GetSDXMName() override { return {}; }
    bool IsInited() override { return FInited; }
    rtl::Ref<framework::IPageInfo> GetPageInfo() override { return FPageInfo; }
    rtl::Ref<IUlv_YKYJ_TaxQueryCondition> GetQueryCondition() override { return FQueryCondition; }
    rtl::Ref<IUlv_YKYJ_TaxItems> GetAllTaxItems() override;
    rtl::Ref<IUlv_YKYJ_TaxItems> GetPageTaxItems() override;
    std::string GetTextByColumnCaption(IUlv_YKYJ_TaxItem* item, std::string_view caption) override;
    std::string GetTextByColumn(IUlv_YKYJ_TaxItem* item, int32_t column) override;
    std::string GetTextByPropName(IUlv_YKYJ_TaxItem* item, std::string_view prop) override;
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FLastError; }
    int32_t GetSummarySBRS() override;
    int32_t GetSummarySBRC() override;
    rtl::Currency GetSummarySRE() override;
    rtl::Currency GetSummaryMSSD() override;
    rtl::Currency GetSummaryKCJJCHJ() override;
    rtl::Ref<payeecore::INsrItems> GetNsrItems() override;
    void SetSDXM(std::string_view value) override { FSDXM = value; }
    void SetTextByColumnCaption(IUlv_YKYJ_TaxItem* item, std::string_view caption,
                                std::string_view text) override;
    void SetTextByColumnIndex(IUlv_YKYJ_TaxItem* item, int32_t column,
                              std::string_view text) override;
    void SetTextByPropName(IUlv_YKYJ_TaxItem* item, std::string_view prop,
                           std::string_view text) override;
    void AddColumnInfo(rtl::Ref<framework::IColumnInfo> column) override;
    int32_t NewTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>& item, std::string_view sdxm) override;
    rtl::Ref<IUlv_YKYJ_TaxItems> NewTaxItems() override;
    rtl::Ref<framework::IExportInfo> NewExportInfo() override;
    rtl::Ref<IUlv_YKYJ_TaxQueryCondition> NewQueryCondition() override;
    int32_t UpdateNsrInfo(std::string_view key, IUlv_YKYJ_TaxItem* item, bool byNsrid,
                          int32_t reserved, int32_t rowNo) override;
    int32_t QueryNsrInfos(std::string_view params, rtl::Ref<payeecore::INsrItems>& nsrs) override;
    int32_t Init() override;
    void ResetQuery() override;
    int32_t DownLoadTemplet() override;
    int32_t VerifyObject(IUlv_YKYJ_TaxItem* item, std::string_view rowNo) override;
    int32_t LoadExistData(IUlv_YKYJ_TaxItem* item, bool& found) override;
    int32_t LoadNsrByOption(rtl::Ref<payeecore::INsrItems>& nsrs, bool clear, std::string_view sdyf,
                            int32_t option, svclib::IProgressView* progress,
                            IUlv_YKYJ_TaxItems* items) override;
    int32_t LoadObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, bool clear, bool refreshNsr,
                        IUlv_YKYJ_TaxQueryCondition* condition, svclib::IProgressView* progress,
                        IUlv_YKYJ_TaxItems* rejected) override;
    int32_t QueryObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, IUlv_YKYJ_TaxItems* source,
                         bool flag1, bool flag2, IUlv_YKYJ_TaxQueryCondition* condition,
                         svclib::IProgressView* progress) override;
    int32_t SaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                        svclib::IProgressView* progress) override;
    // Virtual step 17: writes one row; the base writes nothing.
    int32_t SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) override;
    int32_t ExportObjects(framework::IExportInfo* info, svclib::IProgressView* progress) override;
    int32_t ExportObjects(framework::IExportInfo* info, framework::IColumnInfos* columns,
                          svclib::IProgressView* progress) override;
    int32_t ExportErrorObjects(framework::IExportInfo* info,
                               svclib::IProgressView* progress) override;
    int32_t ImportExcelObjects(const std::string& fileName, IUlv_YKYJ_TaxItems* items,
                               svclib::IProgressView* progress,
                               const std::vector<TExcelColumnInfoRec>& columns, bool reImport,
                               IUlv_YKYJ_TaxItems* failedItems) override;
    int32_t ModifyEntireColumn(IUlv_YKYJ_TaxItems* items, std::string_view op,
                               std::string_view caption, std::string_view operand,
                               svclib::IProgressView* progress) override;
    int32_t ClearMemItems() override;
    // Virtual step 24: whether the manager handles an income-item code; the base none.
    bool SupportsSDXM(std::string_view sdxm) override;
    std::string GetTempletFileName() override;

    // --- the virtual steps of the derived managers, in their order (1-4 and 17 above)

    // 5: the display text of a raw property text of a column.
    virtual std::string DoGetTextByColumn(std::string_view raw, framework::IColumnInfo& column);
    // 6: stores a converted text and answers true, or answers false when the column needs no
    // conversion (the caller then stores the text as it is).
    // Throws rtl::Exception with the refusal text when the text does not convert.
    virtual bool DoSetTextByColumn(IUlv_YKYJ_TaxItem& item, framework::IColumnInfo& column,
                                   std::string_view text);
    // 7: fills the column list; 0, or -1 with the reason in the last error.
    virtual int32_t DoInitColumnInfos();
    // 8: the name of the item's column file; the base has none.
    virtual std::string GetColumnFileName() { return {}; }
    // 9: a new row of the item with its defaults; code 1 when the code is not the manager's.
    virtual int32_t DoNewTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>& item, std::string_view sdxm);
    // 10: links the person of the key to the row (see UpdateNsrInfo).
    virtual int32_t DoUpdateNsrInfo(std::string_view key, IUlv_YKYJ_TaxItem* item, bool byNsrid,
                                    int32_t reserved, int32_t rowNo);
    // 11: 0 when the person may have rows in the month (empty: the current income month);
    // otherwise -1 with the reason in the last error and the offending field in fieldName.
    virtual int32_t DoFilterNsr(payeecore::INsrItem* person, std::string& fieldName,
                                std::string_view sdyf);
    // 12: the WHERE fragments of the condition; joinNsr tells whether they need the person table.
    virtual int32_t DoGetFilterSQL(TYKYJSQL& where, std::string_view params, bool& joinNsr,
                                   IUlv_YKYJ_TaxQueryCondition* condition);
    // 13: the load statement of the condition.
    virtual int32_t DoGetLoadSQL(TYKYJSQL& statement, std::string_view params,
                                 IUlv_YKYJ_TaxQueryCondition* condition);
    // 14: the statement that writes the row for its SAVETYPE; the base leaves it empty.
    virtual int32_t DoGetSQL(TYKYJSQL& statement, IUlv_YKYJ_TaxItem* item);
    // 15: stores one loaded column (not NSRID) into the row.
    virtual void DoSetFieldValue(std::string_view fieldName, dbgate::IDBValue& field,
                                 IUlv_YKYJ_TaxItem& item) = 0;
    // 16: reads the rows of the condition (LoadObjects after its checks).
    virtual int32_t DoLoadObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, bool clear, bool refreshNsr,
                                  IUlv_YKYJ_TaxQueryCondition* condition,
                                  svclib::IProgressView* progress, IUlv_YKYJ_TaxItems* rejected);
    // 18: gives every row its own SAVETYPE before the statements run.
    virtual int32_t DoBeforeSaveObjects(std::string_view saveType, IUlv_YKYJ_TaxItems* items,
                                        std::string_view params, svclib::IProgressView* progress);
    // 19: runs after the rows' statements, inside the save's transaction; the base does nothing.
    virtual int32_t DoAfterSaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                                       svclib::IProgressView* progress);
    // 20: marks a person's remaining rows for calculation; condition is a WHERE clause.
    virtual int32_t UpdateGXBZByNSR(const TYKYJSQL& condition);
    // 21: the fragment that limits SDXM to the manager's codes (" AND SDXM=?" ...); the base none.
    virtual TYKYJSQL GetSDXMCondition() { return {}; }
    // 22: fills defaults of an imported row; the base does nothing.
    virtual void PrepareImportItem(IUlv_YKYJ_TaxItem* item);
    // 23: the persons of the current income month without rows of the item in the month.
    virtual int32_t DoLoadNsrZeroData(rtl::Ref<payeecore::INsrItems>& nsrs, bool clear,
                                      std::string_view sdyf, svclib::IProgressView* progress,
                                      IUlv_YKYJ_TaxItems* items);

    // --- helpers for the derived managers and the manager's own units

    // The item name (captions, messages, the template file name).
    const std::string& ItemName() const { return FItemName; }
    // The current income month "YYYYMM", read anew from the income-month service.
    // Throws rtl::Exception when the month cannot be had.
    static std::string CurrentSDYF();
    // The current withholding agent.
    static rtl::Ref<framework::IKjywrInfo> CurrentKjywr();
    // The person manager.
    // Throws rtl::Exception when it cannot be had.
    static rtl::Ref<payeecore::ITaxNsrManager> NsrManager();
    // The main connection; nil when there is none.
    static rtl::Ref<dbgate::IDBMechanism> MainDB();
    // Stores code and message in the last error.
    void SetLastError(int32_t code, std::string_view message);
    void SetLastErrorFmt(int32_t code, std::string_view fmt,
                         std::initializer_list<rtl::FormatArg> args);
    // Init when it has not succeeded yet; 0 or -1.
    int32_t EnsureInited();
    // Marks the cached declaration summary for fetching again (after a save).
    void MarkSummaryStale() { FSummaryStale = true; }
    // -1 with 2002004 when the current income month is declared already, else 0.
    // Throws rtl::Exception when the category or declaration manager cannot be had.
    int32_t RefuseDeclaredMonth();
    // The given view, else a silent one.
    static rtl::Ref<svclib::IProgressView> ProgressOrDefault(svclib::IProgressView* progress);
    // The default row tag: STATE=1 and EDITSTATE=0.
    const std::string& DefaultRowTag();

    // --- person lists (options 0, 1, 2, 5 of LoadNsrByOption)
    int32_t DoLoadNsrZeroIncome(rtl::Ref<payeecore::INsrItems>& nsrs, bool clear,
                                std::string_view sdyf, svclib::IProgressView* progress,
                                IUlv_YKYJ_TaxItems* items);
    int32_t DoLoadNsrHasIncome(rtl::Ref<payeecore::INsrItems>& nsrs, bool clear,
                               std::string_view sdyf, svclib::IProgressView* progress,
                               IUlv_YKYJ_TaxItems* items);
    int32_t DoLoadNsrUnNormal(rtl::Ref<payeecore::INsrItems>& nsrs, bool clear,
                              std::string_view sdyf, svclib::IProgressView* progress,
                              IUlv_YKYJ_TaxItems* items);

    // The person of a row by its NSRID: a group pseudo-person, else the person of the current
    // income month, else nil. Every new row gets it as its lookup.
    static rtl::Ref<payeecore::INsrItem> LookupNsr(std::string_view nsrid);

protected:
    // --- workbooks and the whole-column edit (the Excel unit's)
    int32_t DoImportExcelObjects(const std::string& fileName, IUlv_YKYJ_TaxItems* items,
                                 svclib::IProgressView& progress,
                                 const std::vector<TExcelColumnInfoRec>& columns, bool reImport,
                                 IUlv_YKYJ_TaxItems* failedItems);
    // The columns to write: indexes into the manager's column list (-1: a caller's column the
    // manager lacks) with their captions; errorColumn puts the error details first.
    int32_t DoExportObjects(framework::IExportInfo* info, framework::IColumnInfos* columns,
                            bool errorColumn, svclib::IProgressView& progress);
    int32_t DoModifyEntireColumn(IUlv_YKYJ_TaxItems& items, std::string_view op,
                                 std::string_view caption, std::string_view operand,
                                 svclib::IProgressView& progress);

    // --- person matching
    int32_t DoQueryNsrInfos(std::string_view params, rtl::Ref<payeecore::INsrItems>& nsrs,
                            bool pumpMessages);

    // --- person lists: collecting NSRIDs and picking persons by them
    // The NSRIDs of the item's rows of the month (empty: the current income month) with the
    // grouping clause; sdxm empty means the manager's own codes. 0, or -1 with code 2002025.
    int32_t GetNsrListFromDB(TNsrIdSet& ids, std::string_view sdyf, std::string_view clause,
                             svclib::IProgressView& progress, std::string_view sdxm);
    // The NSRIDs of the given rows (of that income item when sdxm is not empty).
    int32_t LoadNsrZeroDataFromTaxItems(TNsrIdSet& ids, IUlv_YKYJ_TaxItems& items,
                                        std::string_view sdxm);
    // The company's persons with a collected NSRID.
    int32_t DoFilterNsrByNsrIdList(payeecore::INsrItems& nsrs, const TNsrIdSet& ids,
                                   svclib::IProgressView& progress);
    // The same, only those that fail the month check.
    int32_t DoFilterUnNormalNsrByNsrIdList(payeecore::INsrItems& nsrs, const TNsrIdSet& ids,
                                           svclib::IProgressView& progress);
    // The persons of the current income month without a collected NSRID that pass the check.
    int32_t DoFilterWJLNsrByNsrIdList(payeecore::INsrItems& nsrs, const TNsrIdSet& ids,
                                      svclib::IProgressView& progress);
    // The shared shape of the four person lists (options 0, 1, 2, 5); sdxm empty means the
    // manager's own codes.
    int32_t LoadNsrList(int32_t option, rtl::Ref<payeecore::INsrItems>& nsrs, bool clear,
                        std::string_view sdyf, svclib::IProgressView* progress,
                        IUlv_YKYJ_TaxItems* items, std::string_view sdxm = {});

    // --- loading, querying, saving and deleting (the save unit's)
    int32_t DoQueryObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, IUlv_YKYJ_TaxItems* source,
                           bool flag1, bool flag2, IUlv_YKYJ_TaxQueryCondition* condition,
                           svclib::IProgressView* progress);
    // `written` receives the rows whose statements ran; SaveObjects marks them saved after the
    // commit.
    int32_t DoSaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                          svclib::IProgressView* progress,
                          std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>>& written);
    int32_t DoSaveObjectsByList(IUlv_YKYJ_TaxItems* items, std::string_view params,
                                svclib::IProgressView* progress,
                                std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>>& written);
    // The keys (KJYWRID_NSRID_SDYF_SDXM, upper case) of the table's rows of the current income
    // month, so that an INSERT of a stored row becomes an UPDATE. 0, or -1 with code 2002007.
    int32_t CreateSaveFilter(std::unordered_set<std::string>& filter,
                             svclib::IProgressView* progress);
    int32_t DoDeleteObjectsBySDYF(std::string_view sdyf, std::string_view sjlyRange,
                                  std::string_view params, svclib::IProgressView* progress);
    // --- the declaration summary (the summary unit's)
    // The summary row's figures of the item's month.
    struct TSummaryFigures {
        rtl::Currency SRE, KCJJCHJ, MSSD;
        int64_t SBRC = 0, SBRS = 0;
    };
    // One person's rows of the item's month: their sums and their number.
    struct TPersonPart {
        rtl::Currency SRE, KCJJCHJ, MSSD;
        int64_t Rows = 0;
    };
    // A save that changes the figures by its persons' parts (before and after it) rather than
    // counting the whole month again.
    struct TSummaryDelta {
        TSummaryFigures Base;
        std::vector<std::string> Persons;
        std::vector<TPersonPart> Before;
    };
    // Figures the manager stored, what they are of, and the connection's write marks
    // (total_changes, data_version) once they were committed.
    struct TSummaryBase {
        std::string Scope;
        TSummaryFigures Figures;
        int64_t Changes = -1;
        int64_t DataVersion = -1;
    };
    // The delta of a save of items, read before its statements run; none (count the month)
    // when the kept figures may be out of date or the list has too many persons.
    std::optional<TSummaryDelta> StartSummaryDelta(IUlv_YKYJ_TaxItems* items);
    // Rebuilds the declaration summary row of the item and the current income month: by the
    // delta when there is one, else by counting the month's rows.
    int32_t UpdateSBCB(const TSummaryDelta* delta = nullptr);
    // After the save's commit: keeps the stored figures for the next save when the save was a
    // transaction of its own (a caller's transaction may still roll back), else forgets them.
    void KeepSummaryBase(bool ownTransaction);
    // "ROWID" on SQLite, else "ID" when the table has it, else empty.
    std::string GetKeyFieldName();

    // --- the fields
    bool FSummaryStale = false;
    std::optional<TSummaryBase> FSummaryBase;
    std::optional<TSummaryBase> FStoredSummary;
    // How often the summary was counted over the whole month.
    int32_t FSummaryRecounts = 0;
    rtl::Ref<IUlv_YKYJ_SBCBItem> FSummaryRow;
    rtl::Ref<framework::IColumnInfos> FColumnInfos;
    rtl::Ref<framework::IPageInfo> FPageInfo;
    rtl::Ref<IUlv_YKYJ_TaxQueryCondition> FQueryCondition;
    rtl::Ref<IUlv_YKYJ_TaxItems> FAllTaxItems;
    rtl::Ref<IUlv_YKYJ_TaxItems> FPageTaxItems;
    rtl::Ref<framework::IErrorInfo> FLastError;
    bool FInited = false;
    std::string FDefaultRowTag;
    // The row class: set by the derived constructor.
    TTaxItemFactory FItemClass;
    rtl::Ref<payeecore::INsrItems> FNsrItems;
    std::string FSDXM;
    std::string FItemName;

private:
    // The cached summary row, fetched again when stale; nil when it cannot be had.
    IUlv_YKYJ_SBCBItem* SummaryRow();
};

// The base as an implementation of a derived manager interface I (IUlv_YKYJ_TaxItemManagerGZXJ
// ...): I brings a second copy of the base interface's operations, which this class hands to the
// base. A derived manager derives from TUlv_YKYJ_TaxItemManagerOf<its interface>.
template <class I>
class TUlv_YKYJ_TaxItemManagerOf : public TUlv_YKYJ_TaxItemManager, public I {
    using B = TUlv_YKYJ_TaxItemManager;

public:
    using TProgress = svclib::IProgressView;
    int32_t QueryInterface(const rtl::Guid& iid, void** out) override {
        return B::QueryInterface(iid, out);
    }
    int32_t AddRef() override { return B::AddRef(); }
    int32_t Release() override { return B::Release(); }
    std::string GetObjectName() override { return B::GetObjectName(); }
    int32_t GetRefCount() override { return B::GetRefCount(); }
    framework::TPropKind PropKind(int32_t index) override { return B::PropKind(index); }
    framework::TPropKind PropKindByName(std::string_view name) override {
        return B::PropKindByName(name);
    }
    int32_t PropCount() override { return B::PropCount(); }
    std::string PropName(int32_t index) override { return B::PropName(index); }
    std::string GetPropText(int32_t index) override { return B::GetPropText(index); }
    std::string GetPropTextByName(std::string_view name) override {
        return B::GetPropTextByName(name);
    }
    void SetObjectName(std::string_view name) override { B::SetObjectName(name); }
    void SetPropText(int32_t index, std::string_view text) override { B::SetPropText(index, text); }
    void SetPropTextByName(std::string_view name, std::string_view text) override {
        B::SetPropTextByName(name, text);
    }
    rtl::TObject* GetObject() override { return B::GetObject(); }
    void CopyFrom(framework::IBusinessObject* source) override { B::CopyFrom(source); }
    void Clear() override { B::Clear(); }
    bool HasProp(std::string_view name) override { return B::HasProp(name); }
    int32_t IndexOfProp(std::string_view name) override { return B::IndexOfProp(name); }

    rtl::Ref<framework::IColumnInfos> GetColumnInfos() override { return B::GetColumnInfos(); }
    std::string GetTableName() override = 0;
    std::string GetBBGTableName() override = 0;
    std::string GetSDXM() override { return B::GetSDXM(); }
    std::string GetSDXMName() override { return B::GetSDXMName(); }
    bool IsInited() override { return B::IsInited(); }
    rtl::Ref<framework::IPageInfo> GetPageInfo() override { return B::GetPageInfo(); }
    rtl::Ref<IUlv_YKYJ_TaxQueryCondition> GetQueryCondition() override {
        return B::GetQueryCondition();
    }
    rtl::Ref<IUlv_YKYJ_TaxItems> GetAllTaxItems() override { return B::GetAllTaxItems(); }
    rtl::Ref<IUlv_YKYJ_TaxItems> GetPageTaxItems() override { return B::GetPageTaxItems(); }
    std::string GetTextByColumnCaption(IUlv_YKYJ_TaxItem* item, std::string_view caption) override {
        return B::GetTextByColumnCaption(item, caption);
    }
    std::string GetTextByColumn(IUlv_YKYJ_TaxItem* item, int32_t column) override {
        return B::GetTextByColumn(item, column);
    }
    std::string GetTextByPropName(IUlv_YKYJ_TaxItem* item, std::string_view prop) override {
        return B::GetTextByPropName(item, prop);
    }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return B::GetLastError(); }
    int32_t GetSummarySBRS() override { return B::GetSummarySBRS(); }
    int32_t GetSummarySBRC() override { return B::GetSummarySBRC(); }
    rtl::Currency GetSummarySRE() override { return B::GetSummarySRE(); }
    rtl::Currency GetSummaryMSSD() override { return B::GetSummaryMSSD(); }
    rtl::Currency GetSummaryKCJJCHJ() override { return B::GetSummaryKCJJCHJ(); }
    rtl::Ref<payeecore::INsrItems> GetNsrItems() override { return B::GetNsrItems(); }
    void SetSDXM(std::string_view value) override { B::SetSDXM(value); }
    void SetTextByColumnCaption(IUlv_YKYJ_TaxItem* item, std::string_view caption,
                                std::string_view text) override {
        B::SetTextByColumnCaption(item, caption, text);
    }
    void SetTextByColumnIndex(IUlv_YKYJ_TaxItem* item, int32_t column,
                              std::string_view text) override {
        B::SetTextByColumnIndex(item, column, text);
    }
    void SetTextByPropName(IUlv_YKYJ_TaxItem* item, std::string_view prop,
                           std::string_view text) override {
        B::SetTextByPropName(item, prop, text);
    }
    void AddColumnInfo(rtl::Ref<framework::IColumnInfo> column) override {
        B::AddColumnInfo(std::move(column));
    }
    int32_t NewTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>& item, std::string_view sdxm) override {
        return B::NewTaxItem(item, sdxm);
    }
    rtl::Ref<IUlv_YKYJ_TaxItems> NewTaxItems() override { return B::NewTaxItems(); }
    rtl::Ref<framework::IExportInfo> NewExportInfo() override { return B::NewExportInfo(); }
    rtl::Ref<IUlv_YKYJ_TaxQueryCondition> NewQueryCondition() override {
        return B::NewQueryCondition();
    }
    int32_t UpdateNsrInfo(std::string_view key, IUlv_YKYJ_TaxItem* item, bool byNsrid,
                          int32_t reserved, int32_t rowNo) override {
        return B::UpdateNsrInfo(key, item, byNsrid, reserved, rowNo);
    }
    int32_t QueryNsrInfos(std::string_view params, rtl::Ref<payeecore::INsrItems>& nsrs) override {
        return B::QueryNsrInfos(params, nsrs);
    }
    int32_t Init() override { return B::Init(); }
    void ResetQuery() override { B::ResetQuery(); }
    int32_t DownLoadTemplet() override { return B::DownLoadTemplet(); }
    int32_t VerifyObject(IUlv_YKYJ_TaxItem* item, std::string_view rowNo) override {
        return B::VerifyObject(item, rowNo);
    }
    int32_t LoadExistData(IUlv_YKYJ_TaxItem* item, bool& found) override {
        return B::LoadExistData(item, found);
    }
    int32_t LoadNsrByOption(rtl::Ref<payeecore::INsrItems>& nsrs, bool clear, std::string_view sdyf,
                            int32_t option, TProgress* progress,
                            IUlv_YKYJ_TaxItems* items) override {
        return B::LoadNsrByOption(nsrs, clear, sdyf, option, progress, items);
    }
    int32_t LoadObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, bool clear, bool refreshNsr,
                        IUlv_YKYJ_TaxQueryCondition* condition, TProgress* progress,
                        IUlv_YKYJ_TaxItems* rejected) override {
        return B::LoadObjects(items, clear, refreshNsr, condition, progress, rejected);
    }
    int32_t QueryObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, IUlv_YKYJ_TaxItems* source,
                         bool flag1, bool flag2, IUlv_YKYJ_TaxQueryCondition* condition,
                         TProgress* progress) override {
        return B::QueryObjects(items, source, flag1, flag2, condition, progress);
    }
    int32_t SaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                        TProgress* progress) override {
        return B::SaveObjects(items, params, progress);
    }
    int32_t SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) override {
        return B::SaveObject(item, params);
    }
    int32_t ExportObjects(framework::IExportInfo* info, TProgress* progress) override {
        return B::ExportObjects(info, progress);
    }
    int32_t ExportObjects(framework::IExportInfo* info, framework::IColumnInfos* columns,
                          TProgress* progress) override {
        return B::ExportObjects(info, columns, progress);
    }
    int32_t ExportErrorObjects(framework::IExportInfo* info, TProgress* progress) override {
        return B::ExportErrorObjects(info, progress);
    }
    int32_t ImportExcelObjects(const std::string& fileName, IUlv_YKYJ_TaxItems* items,
                               TProgress* progress, const std::vector<TExcelColumnInfoRec>& columns,
                               bool reImport, IUlv_YKYJ_TaxItems* failedItems) override {
        return B::ImportExcelObjects(fileName, items, progress, columns, reImport, failedItems);
    }
    int32_t ModifyEntireColumn(IUlv_YKYJ_TaxItems* items, std::string_view op,
                               std::string_view caption, std::string_view operand,
                               TProgress* progress) override {
        return B::ModifyEntireColumn(items, op, caption, operand, progress);
    }
    int32_t ClearMemItems() override { return B::ClearMemItems(); }
    bool SupportsSDXM(std::string_view sdxm) override { return B::SupportsSDXM(sdxm); }
    std::string GetTempletFileName() override { return B::GetTempletFileName(); }

protected:
    bool QueryExtra(const rtl::Guid& iid, void** out) override {
        return rtl::detail::FindInterface<I>(static_cast<I*>(this), iid, out);
    }
};

}  // namespace withholdcore
