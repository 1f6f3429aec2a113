#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The two insurance schedules (commercial health insurance and tax-deferred pension) as their
// view and row editor see them: one set of texts per kind and two small models over the kind's
// details manager, so that one view and one editor serve both.
namespace withholdview {

enum class TInsKind { Health, Pension };

// What differs between the two schedules on screen.
struct TInsTexts {
    const char* ShowName;         // Show function of the view
    const char* ViewLogName;      // class name of the view
    const char* Title;            // lblBBInfo, export proposed name
    const char* AmountCounter;    // lbl6
    const char* AmountColumn;     // grid column 4
    int IdColumnWidth;            // grid column 3
    const char* NothingSelected;  // edit without a selected row
    bool WarnAbove200;            // warning before the editor opens
    const char* NoRecords;        // export of an empty month, "%s" the month
    const char* TemplateFile;     // below the help folder
    const char* TemplateName;     // proposed name of the downloaded template
    const char* ExportTemplate;   // the export's template, below the templates folder
    const char* EditShowName;     // Show function of the editor
    const char* EditLogName;      // class name of the editor
    const char* EditCaption;      // caption and title of the editor
    const char* EditTotal;        // header label of the total
    const char* RowLimit;         // refusal of a sixth row
};
const TInsTexts& InsTexts(TInsKind kind);

// One line of the schedule, or the header of the editor.
struct TInsSummaryRow {
    std::string GH, XM, ZZLX, ZZHM;
    rtl::Currency BXHJ;
    int32_t FillState = 1;
    int32_t Rows = 0;
};

enum class TInsCellKind { None, Text, Date, Number };

struct TInsEditColumn {
    const char* Caption;
    int Width;
    bool Right;
    TInsCellKind Kind;
    // The field the manager names in a refusal ("" for none).
    const char* Field;
};
std::span<const TInsEditColumn> InsEditColumns(TInsKind kind);
// The operation column of the editor.
int InsOperationColumn(TInsKind kind);

// The view's side: the month's summaries of the manager.
class IInsSchedule {
public:
    virtual ~IInsSchedule() = default;
    virtual TInsKind Kind() const = 0;
    virtual framework::IErrorInfo* LastError() = 0;
    virtual int32_t Init(const std::string& sdyf, bool carryForward) = 0;
    virtual int32_t ZeroCount() = 0;
    virtual int32_t ClearZeroList() = 0;
    // Takes the manager's summary list of the loaded month.
    virtual void TakeSummaries() = 0;
    virtual int32_t Count() = 0;
    virtual TInsSummaryRow Row(int32_t index) = 0;
    // The summary object of a line (nil outside), handed to the editor.
    virtual rtl::Ref<rtl::IInterface> Summary(int32_t index) = 0;
    virtual int32_t FilledCount() = 0;
    virtual rtl::Currency DetailTotal() = 0;
    // Reads a workbook into a list of its own; `persons` the summaries read.
    virtual int32_t Import(const std::string& fileName, svclib::IProgressView* progress,
                           int32_t& persons) = 0;
    virtual int32_t SaveImported(svclib::IProgressView* progress) = 0;
    // The rows of every summary, in order, into the workbook.
    virtual int32_t Export(const std::string& fileName) = 0;
};
// Over the category manager's manager of the kind; throws when there is none.
std::unique_ptr<IInsSchedule> NewInsSchedule(TInsKind kind);

// The editor's side: the working copy of one person's summary.
class IInsEditModel {
public:
    virtual ~IInsEditModel() = default;
    virtual TInsKind Kind() const = 0;
    virtual framework::IErrorInfo* LastError() = 0;
    // Takes the manager anew, keeps `summary` as the current one and copies it to work on.
    virtual void Open(rtl::IInterface* summary) = 0;
    virtual TInsSummaryRow Header() = 0;
    virtual int32_t RowCount() = 0;
    virtual std::string CellText(int32_t row, int column) = 0;
    // Throws when the text does not convert; the row then keeps its values.
    virtual void SetCell(int32_t row, int column, const std::string& text) = 0;
    virtual void AddRow(const std::string& incomeMonth) = 0;
    virtual void DeleteRow(int32_t row) = 0;
    // The manager's check of the working copy: -1, 0 or 1; message in LastError.
    virtual int32_t Verify(std::string& position) = 0;
    virtual int32_t Save() = 0;
    // The cell a refusal points at, (-1, -1) for none.
    virtual std::pair<int32_t, int> ErrorCell(const std::string& message,
                                              const std::string& position) = 0;
};
std::unique_ptr<IInsEditModel> NewInsEditModel(TInsKind kind);

// A cell text as an amount; throws for a text that is not one (an empty text included).
rtl::Currency CellAmount(const std::string& text);

}  // namespace withholdview
