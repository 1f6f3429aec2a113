#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBQuery.h"
#include "framework/BusinessObject.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_NeighbourIntf.h"
#include "framework/f_QueryCondition.h"
#include "host/IReportData.h"
#include "payeecore/core/f_NsrImportRow.h"
#include "payeecore/core/f_NsrLoader.h"
#include "payeecore/core/f_NsrManagerHost.h"
#include "payeecore/core/f_NsrSaver.h"
#include "payeecore/core/f_NsrSubmit.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace svclib {
struct IExcelService;
struct IExcelSheet;
}  // namespace svclib

namespace codedict {
struct IZZLXCodeDict;
}

namespace framework {
class TImportReport;
}

namespace payeecore {

struct TNsrTemplateImport;
struct TNsrRuleImport;

// The column file of the person grid, in the client's column folder.
inline constexpr const char* NsrColumnFileName = "NSRJCXXB_ZGJ.dat";
// The counter file in the client's user-data folder and its section.
inline constexpr const char* NsrCounterFileName = "NsrTemp.ini";
inline constexpr const char* NsrCounterSection = "NsrCount";
inline constexpr const char* NsrInitFirstText = "请先调用TTaxNsrManager.Init函数";

// The nine counters of the current income month, named as their keys in the counter file.
struct TNsrCounters {
    int32_t FCurSdyfDecNsrCount = 0;     // leave in the month
    int32_t FCurSdyfNewIncNsrCount = 0;  // new or back in the month
    int32_t FCurSdyfNsrCount = 0;        // normal employees
    int32_t FCurSdyfWjrCount = 0;        // of those, persons from abroad
    int32_t FCurSdyfFGYCount = 0;        // normal non-employees
    int32_t FCurSdyfDBSCount = 0;        // submission state 0
    int32_t FCurSdyfDFKCount = 0;        // submission state 1
    int32_t FCurSdyfYBSCount = 0;        // submission state 2 or 3
    int32_t FCurSdyfRZBTGCount = 0;      // verification state 3

    // Adds one person of the month list.
    void Count(INsrItem& person);

    // Key and member of every counter, in the order of the counter file.
    struct TField {
        const char* Key;
        int32_t TNsrCounters::*Member;
    };
    static const std::vector<TField>& Fields();
};

// The rules of the person query condition. `now` is the moment ages are counted to.
bool FlagMatches(uint8_t option, bool flag);
bool MatchQueryCondition(INsrItem& person, framework::IQueryCondition& condition,
                         rtl::TDateTime now);

// A date text read tolerantly ("2019.1.5", "20190105", "2019年1月5日" ...); the empty date
// rtl::MinDateTime when it is empty or no date.
rtl::TDateTime TolerantDate(std::string_view text);

// The state names in code order, and a code's name: empty, with an error line, for a code
// outside the table.
const std::vector<std::string>& NsrRZZTNames();
const std::vector<std::string>& NsrSBZTNames();
std::string NsrRZZTNameOfCode(int32_t code);
std::string NsrSBZTNameOfCode(int32_t code);

// The conversions of the person column texts: the display text of the person's value in the
// column (never fails on unknown codes), and the stored value of a display text. DoSetColumnText
// answers false when the column is not converted (the caller then stores the text as it is); a
// text that does not convert leaves the field as it was.
// Throws rtl::Exception (or a kin) from DoSetColumnText when a text does not convert.
std::string DoGetColumnText(INsrItem& person, framework::IColumnInfo& column);
bool DoSetColumnText(INsrItem& person, framework::IColumnInfo& column, std::string_view text);
// The field of the column from a display text: converted, or else stored as it is.
// Throws rtl::Exception (or a kin) when the text does not convert.
void StoreColumnText(INsrItem& person, framework::IColumnInfo& column, std::string_view text);

// The codes of a person import, from the dictionaries and the agent.
TNsrImportCodes NsrImportCodes();
// The person imports' dictionary: the document kinds by name.
class TNsrDictLookup final : public INsrImportLookup {
public:
    TNsrDictLookup();
    ~TNsrDictLookup();
    std::string ZZLXCodeByName(std::string_view name) override;

private:
    rtl::Ref<codedict::IZZLXCodeDict> FDict;
};

// The person manager: one per process, created by the service factory under ITaxNsrManager's
// GUID. It keeps all persons of the current company and those of the current income month in
// memory (the same objects), the person columns, the paging and query condition of the person
// view, nine counters of the current income month (also kept in "NsrTemp.ini" so that views can
// show them before Init) and the names of the states. Loading is TNsrLoader's and saving
// TNsrSaver's; both work on the lists the manager lends them (INsrManagerHost). The global
// services reach the same object as framework::INsrMonthFollower, for the month switch only.
class TTaxNsrManager
    : public framework::TBusinessObjectImpl<ITaxNsrManager, framework::INsrMonthFollower>,
      public INsrManagerHost {
public:
    // Construction never raises: a part that cannot be made is logged, stored in the error info
    // (code 1000001) and left empty.
    TTaxNsrManager();
    ~TTaxNsrManager() override;

    std::string ClassName() const override { return "TTaxNsrManager"; }

    // ITaxNsrManager
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    std::string GetFieldText(INsrItem* person, std::string_view caption) override;
    std::string GetColumnText(INsrItem* person, int32_t index) override;
    std::string GetCaptionText(INsrItem* person, std::string_view propName) override;
    rtl::Ref<INsrItem> FindNsrItem(std::string_view zzlx, std::string_view zzhm) override;
    rtl::Ref<framework::IColumnInfos> GetColumnInfos() override { return FColumnInfos; }
    rtl::Ref<INsrItems> GetPageNsrItems() override;
    rtl::Ref<INsrItems> GetAllNsrItems() override;
    rtl::Ref<INsrItems> GetNsrItems() override;
    rtl::Ref<INsrPageInfo> GetPageInfo() override { return FPageInfo; }
    rtl::Ref<INsrQueryCondition> GetQueryCondition() override { return FQueryCondition; }
    rtl::Ref<INsrItems> GetWorkNsrItems() override { return FWorkNsrItems; }
    int32_t GetCurSdyfDecNsrCount() override { return FCounters.FCurSdyfDecNsrCount; }
    int32_t GetCurSdyfNewIncNsrCount() override { return FCounters.FCurSdyfNewIncNsrCount; }
    int32_t GetCurSdyfNsrCount() override { return FCounters.FCurSdyfNsrCount; }
    int32_t GetCurSdyfWjrCount() override { return FCounters.FCurSdyfWjrCount; }
    int32_t GetCurSdyfFGYCount() override { return FCounters.FCurSdyfFGYCount; }
    int32_t SetFieldText(INsrItem* person, std::string_view caption,
                         std::string_view text) override;
    int32_t SetColumnText(INsrItem* person, int32_t index, std::string_view text) override;
    int32_t SetCaptionText(INsrItem* person, std::string_view propName,
                           std::string_view text) override;
    std::string GetCaption() override { return FCaption; }
    std::string GetTableName() override;
    rtl::Ref<framework::IColumnInfo> NewColumnInfo() override;
    void AddColumnInfo(rtl::Ref<framework::IColumnInfo> column) override;
    rtl::Ref<INsrItems> NewNsrItems() override;
    rtl::Ref<framework::IExportInfo> NewExportInfo() override;
    rtl::Ref<framework::IImportInfo> NewImportInfo() override;
    rtl::Ref<INsrItem> NewNsrItem() override;
    rtl::Ref<INsrQueryCondition> NewQueryCondition() override;
    int32_t ChangeSDYF(std::string_view sdyf) override;
    int32_t UpdateNsrsbh(std::string_view zzlx, std::string_view zzhm,
                         std::string_view nsrsbh) override;
    int32_t UpdateNsrGXBZ() override;
    int32_t VerifyChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX,
                                 std::string_view newZZHM) override;
    int32_t ChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX,
                           std::string_view newZZHM) override;
    int32_t Init(std::string& message, svclib::IProgressView* view) override;
    void Clear() override { UnInit(); }
    void UnInit() override;
    void ReadImportRule(int32_t kind, std::string& rule, bool& hasHeader) override;
    int32_t VerifyObject(INsrItem* person, std::string& caption, std::string_view params) override;
    int32_t LoadObjects(INsrItems* list, bool clear, framework::IQueryCondition* condition,
                        svclib::IProgressView* view) override;
    int32_t FilterObjects(INsrItems* list, framework::IQueryCondition* condition,
                          svclib::IProgressView* view) override;
    int32_t QueryOppositeObjects(INsrItems* list, INsrItems* result,
                                 svclib::IProgressView* view) override;
    int32_t QueryObjects(svclib::IStringList* keys, INsrItems* result,
                         svclib::IProgressView* view) override;
    int32_t QuerySFZ15Objects(INsrItems* result, bool clear, svclib::IProgressView* view) override;
    int32_t SaveObjects(INsrItems* persons, std::string_view params, bool askUpdate,
                        svclib::IProgressView* view) override;
    int32_t ExprotObjects(framework::IExportInfo* info, svclib::IProgressView* view) override;
    int32_t ImportObjects(INsrItems* list, framework::IImportInfo* info,
                          svclib::IProgressView* view, bool clear) override;
    int32_t PrintObjects(INsrItems* persons, std::string_view params,
                         svclib::IProgressView* view) override;
    int32_t ChangeBLSDYF(std::string_view month) override;
    int32_t GetAbnormalCount(INsrItems* persons) override;
    std::string NewUniqueID() override;
    int32_t PLXGSX(INsrItems* persons, std::string_view propName, std::string_view value,
                   int32_t unused) override;
    int32_t GetCurSdyfFirstNsrCount() override;
    int32_t PLXGSX(INsrItems* persons, std::string_view propName, std::string_view value,
                   int32_t unused, svclib::IProgressView* view) override;
    bool CheckExistMxData(INsrItem* person, std::string_view month) override;
    int32_t CheckErrorData() override;
    int32_t GetImportZGJCount() override { return FImportZGJCount; }
    int32_t GetImportWJRCount() override { return FImportWJRCount; }
    rtl::Ref<INsrItem> GetNsrItemByNsrid(std::string_view nsrid) override;
    int32_t CheckWarningData() override { return FSaver.CheckWarningData(); }
    int32_t VerifySFZYCRYInfo(int32_t mode, INsrItems* persons,
                              svclib::IProgressView* view) override;
    int32_t SearchNSRInfo(INsrItem* person, std::string_view unused,
                          svclib::IProgressView* view) override;
    int32_t DeclareNSRJCXX(INsrItems* persons, std::string_view params,
                           svclib::IProgressView* view) override;
    int32_t FeedBackNSRJCXX(svclib::IProgressView* view) override;
    int32_t LoadDataByClipboard(INsrItems* result, std::string_view params,
                                svclib::IProgressView* view) override;
    int32_t GetCurSdyfDBSCount() override { return FCounters.FCurSdyfDBSCount; }
    int32_t GetCurSdyfDFKCount() override { return FCounters.FCurSdyfDFKCount; }
    int32_t GetCurSdyfYBSCount() override { return FCounters.FCurSdyfYBSCount; }
    int32_t GetIdentityVerifyResult(INsrItems* persons, svclib::IProgressView* view) override;
    int32_t GetCurSdyfRZBTGCount() override { return FCounters.FCurSdyfRZBTGCount; }
    const std::vector<std::string>& GetRZZTNames() override { return NsrRZZTNames(); }
    const std::vector<std::string>& GetSBZTNames() override { return NsrSBZTNames(); }
    std::string GetRZZTNameByCode(int32_t code) override { return NsrRZZTNameOfCode(code); }
    std::string GetSBZTNameByCode(int32_t code) override { return NsrSBZTNameOfCode(code); }
    int32_t GetRZZTCodeByName(std::string_view name) override;
    int32_t GetSBZTCodeByName(std::string_view name) override;
    int32_t ImportExcelObjects(const std::string& fileName, INsrItems* persons,
                               svclib::IProgressView* view,
                               const std::vector<TExcelColumnInfoRec>& columns, bool reImport,
                               INsrItems* failed) override;
    int32_t ExportExcelObjects(const std::string& fileName, INsrItems* persons,
                               svclib::IProgressView* view,
                               framework::IColumnInfos* columns) override;

    // INsrManagerHost
    rtl::Ref<INsrItems> HostAllNsrItems() override { return FAllNsrItems; }
    rtl::Ref<INsrItems> HostCurSdyfNsrItems() override { return FCurSdyfNsrItems; }
    rtl::Ref<framework::IErrorInfo> HostErrorInfo() override { return FErrorInfo; }
    void RecountCurSdyf() override;
    void CountAddedCurSdyf(INsrItems& added) override;
    void WriteNsrCounters() override;
    void NotifyNsrTablesChanged() override;
    std::string ColumnCaptionOf(std::string_view propName) override;
    std::string RZZTNameOf(int32_t code) override { return GetRZZTNameByCode(code); }
    void SetVerifyHint(bool value) override { FVerifyHint = value; }

    // Loads the person columns from the column file. 0, or -1 (only logged).
    int32_t DoInitColumnInfos();
    // Reads the counters from the counter file (0 for a missing file or key).
    void ReadNsrCounters();
    // The page size of LoadObjects: the user's, else the system configuration's.
    int32_t GetPageSize();
    // The path of the counter file.
    static std::string NsrCounterFile();

private:
    // The month list's persons matching the condition, appended to `list`.
    int32_t QueryNsrFromNsrItems(INsrItems& list, framework::IQueryCondition& condition,
                                 svclib::IProgressView* view);
    // The column of the index, or empty when the person is empty or the index is outside.
    rtl::Ref<framework::IColumnInfo> ColumnAt(INsrItem* person, int32_t index);
    // A new query and command of the main connection (empty without one).
    void RenewConnection();

    // --- imports (f_TaxNsrManagerImport.cpp, f_TaxNsrManagerExcelImport.cpp)
    int32_t DoImportObjects(INsrItems& items, framework::IImportInfo& info,
                            svclib::IProgressView* view, bool clear);
    // A new Excel service of the factory, for one import; empty when it cannot be made.
    rtl::Ref<svclib::IExcelService> NewExcelService();
    int32_t DoImportExcelObjects(const std::string& fileName, INsrItems& items,
                                 svclib::IProgressView* view,
                                 const std::vector<TExcelColumnInfoRec>& mapping, bool reImport,
                                 INsrItems& failed);
    // The person of a parsed row of each import, made, completed from the register and
    // checked; nil when the row is dropped. `stop` is set when no person can be made.
    rtl::Ref<INsrItem> ImportTemplatePerson(const TNsrTemplateImport& import,
                                            const TNsrTemplateRow& parsed,
                                            const std::vector<std::string>& cells, int32_t row,
                                            bool& stop);
    // A person of a template import whose work number an earlier row of the file holds gets the
    // row's error, as the text import refuses it.
    static void RefuseGHTakenInFile(INsrItems& items, INsrItem& person, int32_t row);
    rtl::Ref<INsrItem> ImportRulePerson(const TNsrRuleImport& import, const TNsrRuleRow& parsed,
                                        int32_t row, INsrItems& items,
                                        framework::TImportReport& report, bool& stop);
    int32_t DoExportExcelObjects(const std::string& fileName, INsrItems& persons,
                                 svclib::IProgressView* view, framework::IColumnInfos& columns);
    // A display text into a cell: a number for the amount columns (0 when it is none), else
    // the text.
    static void WriteDisplayCell(svclib::IExcelSheet& sheet, int32_t col, int32_t row,
                                 framework::IColumnInfo& column, const std::string& text);

    // --- export, print, clipboard query (f_TaxNsrManagerExport.cpp)
    // The person columns that are exported, in file order (the list's own objects).
    std::vector<rtl::Ref<framework::IColumnInfo>> GetExportLColunms();
    int32_t DoExprotObjects(framework::IItems& items, const std::string& fileName, bool workbook,
                            svclib::IProgressView* view);
    host::TReportData DoCreatePrintDataSet(INsrItems& persons);
    bool PrintReportOf(INsrItems& persons, const char* templateName, const char* configName,
                       bool summary, std::string& message);
    bool DoPrintObjects_Summary(INsrItems& persons, std::string& message);
    bool DoPrintObjects_Details(INsrItems& persons, std::string& message);
    // Clipboard text past this size is not read.
    static constexpr size_t MaxClipboardBytes = 16 * 1024 * 1024;
    int32_t GetNsrItemsByClipboard(INsrItems& list, svclib::IProgressView* view);
    int32_t GetColIndex(const std::vector<std::string>& lines, const char* prop);
    void DoGetNsrItemsByClipboard(const std::vector<std::string>& lines, INsrItems& list,
                                  const char* prop, int32_t col);

    rtl::Ref<framework::IColumnInfos> FColumnInfos;
    std::string FCaption;
    rtl::Ref<INsrPageInfo> FPageInfo;
    rtl::Ref<INsrQueryCondition> FQueryCondition;
    rtl::Ref<INsrItems> FCurSdyfNsrItems;
    rtl::Ref<INsrItems> FAllNsrItems;
    rtl::Ref<INsrItems> FWorkNsrItems;
    rtl::Ref<INsrItems> FPageNsrItems;
    bool FInited = false;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    TNsrCounters FCounters;
    // Milliseconds since 1899-12-30 of the last identifier handed out; only moves forward, so
    // no identifier repeats, also after UnInit and Init.
    int64_t FUniqueIDTime = 0;
    rtl::Ref<dbgate::IDBQuery> FQuery;
    rtl::Ref<dbgate::IDBCommand> FCommand;
    int32_t FImportZGJCount = 0;
    int32_t FImportWJRCount = 0;
    bool FVerifyHint = false;
    TNsrLoader FLoader;
    TNsrSaver FSaver;
    TNsrSubmission FSubmission{*this, FSaver};
};

}  // namespace payeecore
