#include <exception>
#include <string>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_MessagePump.h"
#include "framework/f_WorkbookImport.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeImportRow.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/core/f_YKYJExcelEntries.h"

// The import of income rows from a workbook: the rows are made, matched to persons, filled from
// the mapped cells, checked and sorted into the caller's success and failure lists. Nothing is
// written to the database; the success list goes to SaveObjects afterwards.
namespace withholdcore {

namespace {

constexpr const char* ImportName = "TUlv_YKYJ_TaxItemManager.ImportExcelObjects";
constexpr const char* DoImportName = "TUlv_YKYJ_TaxItemManager.DoImportExcelObjects";
constexpr const char* NotTemplateText = "您选择的文件非系统模板，请下载系统导入模板进行信息填写。";
constexpr const char* KeyColumnText = "[%s]为必导入列，请重新选择。";
constexpr int32_t CodeKeyColumn = 2002021;

// Finishes the view on every way out of the pass (after the workbook is closed).
struct TFinishProgress {
    svclib::IProgressView& View;
    ~TFinishProgress() { framework::FinishQuietly(View); }
};

// The dictionaries of the row reading, fetched once for the import.
class TIncomeImportLookup final : public IIncomeImportLookup {
public:
    TIncomeImportLookup()
        : FSDXM(framework::GetCodeDictService()->GetSDXMCodeDict()),
          FZZLX(framework::GetCodeDictService()->GetZZLXCodeDict()) {}
    std::string SDXMCodeByName(std::string_view name) override {
        return FSDXM->GetCodeByName(name);
    }
    std::string SDXMNameByCode(std::string_view code) override {
        return FSDXM->GetNameByCode(code);
    }
    std::string ZZLXCodeByName(std::string_view name) override {
        return FZZLX->GetCodeByName(name);
    }
    codedict::ISDXMCodeDict& SDXM() { return *FSDXM; }

private:
    rtl::Ref<codedict::ISDXMCodeDict> FSDXM;
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX;
};

// What the tag writes of a row made of its tag the last time. The result is a function of the
// tag and the written value alone, so a row that starts with the same tag and writes the same
// value takes the result at once: the rows of an import mostly do.
struct TTagMemo {
    bool Known = false;
    std::string Before, Value, After;
};

// Runs `write` (tag writes of `value`) on the row, or sets the remembered result.
template <class Write>
void WriteTags(TTagMemo& memo, IUlv_YKYJ_TaxItem& item, std::string_view value, Write&& write) {
    std::string tag = item.GetTag();
    if (memo.Known && tag == memo.Before && value == memo.Value) {
        item.SetTag(memo.After);
        return;
    }
    write();
    memo.Known = false;
    memo.Before = std::move(tag);
    memo.Value.assign(value);
    memo.After = item.GetTag();
    memo.Known = true;
}

// Marks a new row as imported and to be inserted.
void MarkImported(TTagMemo& memo, IUlv_YKYJ_TaxItem& item) {
    WriteTags(memo, item, {}, [&] {
        item.SetTagValue("EDITSTATE", "3");
        item.SetTagValue("SAVETYPE", "INSERT");
    });
}

// What every row of a pass reads; Failed describes the row just made. The buffers keep their
// capacity from row to row.
struct TImportContext {
    const TIncomeImportPlan& Plan;
    TIncomeImportLookup& Lookup;
    std::string OwnRowSDXM;
    bool Failed = false;
    TIncomeImportRow Parsed;
    std::string Changed;
    // The row's cells as its ExcelContent, written into one buffer for all rows.
    TExcelContentWriter Content;
    // The tag writes of the last row, for the next row that starts alike.
    TTagMemo Marks, Changes;
};

void ReImportRows(IUlv_YKYJ_TaxItems& failed, svclib::IExcelSheet& sheet,
                  svclib::IProgressView& progress, std::vector<int32_t>& rows,
                  std::vector<int32_t>& failedIndexes) {
    const int32_t count = failed.GetCount();
    const int32_t sheetRows = sheet.GetRowCount();
    progress.SetMax(count);
    // From the last entry to the first, so that deleting a passed entry never moves one that is
    // still to be visited.
    for (int32_t i = count - 1; i >= 0; --i) {
        const auto rowId = FirstErrorRowId(failed.GetTaxItem(i)->GetErrorMsg());
        if (rowId && *rowId >= 1 && *rowId <= sheetRows) {
            rows.push_back(static_cast<int32_t>(*rowId - 1));
            failedIndexes.push_back(i);
        }
        progress.SetPosition(count - i);
        framework::ProcessMessages();
    }
}

// The code of a row of the manager's own kind: its own code, or for the labour manager, whose
// own code is the group's, the general labour remuneration.
std::string OwnRowCode(TUlv_YKYJ_TaxItemManager& manager) {
    const std::string own = manager.GetSDXM();
    if (manager.SupportsSDXM(own)) return own;
    auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
    return own == dict->GetLWBCCode() ? dict->GetYBLWBCCode() : own;
}

// The row of the cells just read and parsed, made by the manager: its item, its person, its
// mapped values, its calculation and checks. Context.Failed tells whether it passed.
rtl::Ref<IUlv_YKYJ_TaxItem> ImportRow(TUlv_YKYJ_TaxItemManager& manager, TImportContext& context,
                                      int32_t row, const std::vector<std::string>& cells) {
    const TIncomeImportRow& parsed = context.Parsed;
    const int64_t rowNo = int64_t{row} + 1;
    context.Failed = false;
    rtl::Ref<IUlv_YKYJ_TaxItem> item;
    auto addError = [&](std::string_view prop, std::string_view message) {
        std::string list = item->GetErrorMsg();
        if (AddImportError(list, prop, message, rowNo)) item->SetErrorMsg(list);
        context.Failed = true;
    };
    auto content = [&]() -> const std::string& { return context.Content.Row(row, cells); };

    if (manager.NewTaxItem(item, parsed.SDXM) != 0 || !item) {
        // An item the manager does not handle fails this row only; it is kept as a row of the
        // manager's own item so that the user sees it with its cells.
        if (manager.NewTaxItem(item, context.OwnRowSDXM) != 0 || !item)
            throw rtl::Exception(manager.GetLastError()->GetErrorMsg());
        MarkImported(context.Marks, *item);
        item->SetExcelContent(content());
        addError("SDXM", UnsupportedSDXMText(parsed, context.Lookup));
        return item;
    }
    MarkImported(context.Marks, *item);
    item->SetExcelContent(content());
    if (parsed.ZZHM.empty()) {
        addError("ZZHM", IncomeEmptyZZHMText);
        return item;
    }
    if (manager.UpdateNsrInfo(parsed.ZZLX + "_" + parsed.ZZHM, item.Get(), false, 0,
                              static_cast<int32_t>(rowNo)) != 0) {
        context.Failed = true;
        return item;
    }
    manager.PrepareImportItem(item.Get());

    try {
        std::string& changed = context.Changed;
        changed = "|";
        for (size_t i = 0; i < parsed.Values.size(); ++i) {
            const TIncomeImportValue& value = parsed.Values[i];
            const TIncomeImportColumn& column = context.Plan.Columns[i];
            if (value.State == TIncomeImportValue::Skip) continue;
            if (value.State == TIncomeImportValue::BadNumber) {
                addError(column.Prop, IncomeBadNumberText);
                continue;
            }
            // A plain text skips the column lookup: a row without the property ignores the set
            // as the lookup's own check would.
            if (column.Plain)
                item->SetPropTextByName(column.Prop, value.Text);
            else if (!column.Caption.empty())
                manager.SetTextByColumnIndex(item.Get(), column.Index, value.Text);
            changed += column.Prop;
            changed += '|';
        }
        WriteTags(context.Changes, *item, changed,
                  [&] { item->SetTagValue("COL_USERCHANGE", changed); });
    } catch (const std::exception& e) {
        addError("XM", e.what());
    }
    if (context.Failed) return item;
    item->Calc("SAVETYPE=IMPORT_EXCEL;");
    if (item->Verify(std::to_string(rowNo)) == -1) context.Failed = true;
    return item;
}

}  // namespace

int32_t TUlv_YKYJ_TaxItemManager::ImportExcelObjects(
    const std::string& fileName, IUlv_YKYJ_TaxItems* items, svclib::IProgressView* progress,
    const std::vector<TExcelColumnInfoRec>& columns, bool reImport,
    IUlv_YKYJ_TaxItems* failedItems) {
    return framework::RunGuarded(FLastError.Get(), ImportName, [&]() -> int32_t {
        FLastError->Clear();
        if (EnsureInited() != 0) return -1;
        auto view = ProgressOrDefault(progress);
        return DoImportExcelObjects(fileName, items, *view, columns, reImport, failedItems);
    });
}

int32_t TUlv_YKYJ_TaxItemManager::DoImportExcelObjects(
    const std::string& fileName, IUlv_YKYJ_TaxItems* items, svclib::IProgressView& progress,
    const std::vector<TExcelColumnInfoRec>& columns, bool reImport,
    IUlv_YKYJ_TaxItems* failedItems) {
    return framework::RunGuarded(FLastError.Get(), DoImportName, [&]() -> int32_t {
        if (!items || !failedItems) throw rtl::Exception("导入结果列表不能为空。");
        progress.Start("正在导入数据，请稍候...", 100, "进度");
        TFinishProgress finish{progress};
        framework::TImportWorkbook workbook(GlobalVarsExcelService());
        if (!workbook.Open(fileName)) {
            SetLastError(1, workbook.Error());
            return -1;
        }
        if (!workbook.Sheet()) {
            SetLastError(1, framework::WorkbookReadFailedText);
            return -1;
        }
        svclib::IExcelSheet& sheet = *workbook.Sheet();
        auto cancelled = [&] {
            SetLastError(1, framework::ImportCancelledText);
            return -1;
        };

        // Every required importable column must be mapped (a workbook of another layout).
        for (int32_t i = 0; i < FColumnInfos->GetCount(); ++i) {
            auto column = FColumnInfos->GetItem(i);
            if (!column || !column->GetIsMust() || !column->GetIsImport()) continue;
            const std::string prop = column->GetPropName();
            bool mapped = false;
            for (const auto& entry : columns) mapped = mapped || entry.PropName == prop;
            if (!mapped) {
                SetLastError(1, NotTemplateText);
                return -1;
            }
        }

        TIncomeImportLookup lookup;
        auto& dict = lookup.SDXM();
        TIncomeImportKinds kinds;
        kinds.Own = GetSDXM();
        kinds.OwnRow = OwnRowCode(*this);
        kinds.WageGroup = dict.GetGZXJCode();
        kinds.NormalWage = dict.GetZCGZXJCode();
        kinds.Labour = dict.GetLWBCCode();
        kinds.Termination = dict.GetJCLDHTBCJCode();
        kinds.Equity = SupportsSDXM(dict.GetGRGQJLCode());
        const TIncomeImportPlan plan = MakeIncomeImportPlan(columns, *FColumnInfos, kinds);
        // An unmapped key entry counts as missing: without it every row would be dropped.
        if (plan.ZZLXEntry < 0) {
            SetLastErrorFmt(CodeKeyColumn, KeyColumnText, {"证照类型"});
            return -1;
        }
        if (plan.ZZHMEntry < 0) {
            SetLastErrorFmt(CodeKeyColumn, KeyColumnText, {"证照号码"});
            return -1;
        }

        // The sheet rows to read; for a re-import, each one's entry in the failure list too.
        std::vector<int32_t> rows, failedIndexes;
        if (reImport) {
            ReImportRows(*failedItems, sheet, progress, rows, failedIndexes);
        } else {
            const std::string_view captions[] = {plan.ZZLXCaption, plan.ZZHMCaption,
                                                 plan.SDXMCaption};
            const framework::TCaptionMap heading(captions);
            framework::TRowWalk walk;
            walk.FirstRow = 0;
            walk.SeekHeading = &heading;
            progress.SetMax(sheet.GetRowCount());
            if (framework::WalkRows(sheet, progress, walk, {},
                                    [&](int32_t row, const std::vector<std::string>&) {
                                        rows.push_back(row);
                                    }) == framework::TWalkEnd::Cancelled)
                return cancelled();
        }

        TImportContext context{plan, lookup, kinds.OwnRow, false, {}, {}, {}, {}, {}};
        progress.SetMax(static_cast<int32_t>(rows.size()));
        progress.SetPosition(0);
        size_t k = 0;  // the row's place in the list
        const auto end = framework::WalkRowList(
            sheet, progress, rows, 0, plan.CellColumns,
            [&](int32_t sheetRow, const std::vector<std::string>& cells) {
                const size_t at = k++;
                ParseIncomeRow(plan, cells, lookup, context.Parsed);
                rtl::Ref<IUlv_YKYJ_TaxItem> row = ImportRow(*this, context, sheetRow, cells);
                if (!row) return;
                if (!context.Failed) {
                    if (reImport) failedItems->Delete(failedIndexes[at]);
                    items->AddTaxItem(row);
                } else if (reImport) {
                    failedItems->GetTaxItem(failedIndexes[at])->CopyFrom(row.Get());
                } else {
                    failedItems->AddTaxItem(row);
                }
            });
        if (end == framework::TWalkEnd::Cancelled) return cancelled();
        return 0;
    });
}

}  // namespace withholdcore
